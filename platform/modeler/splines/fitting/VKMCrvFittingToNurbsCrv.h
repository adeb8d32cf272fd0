#pragma once

#include <memory>
#include <optional>

#include "platform/base/VKMRefCounted.h"
#include "platform/modeler/splines/VKMMathNurbsMultiForm.h"

class VKMCurve;

/// Fits a NURBS to any curve within limits. The result keeps both ends and, point by point, the
/// curve's parameter. The creator releases the operator, which the curve must outlive.
///
/// With neither degree nor segment count set, a line or a NURBS comes back exactly, and any other
/// curve keeps its corners. Otherwise inner knots are C2 where the degree allows, and no smoother.
class VKM_EXPORT VKMCrvFittingToNurbsCrv final : public vkm::RefCounted {
public:
  VKMCrvFittingToNurbsCrv(VKMGeoFactory& factory, const VKMCurve& curve, const VKMCrvLimits& limits,
                          double tolerance)
      : _factory(factory), _curve(curve), _limits(limits), _tolerance(tolerance) {}

  /// A positive value is used as given, a degree up to 25; any other, as at first, is chosen to
  /// meet the tolerance.
  void SetDegree(int degree) { _degree = degree; }
  void SetSegmentCount(int count) { _segmentCount = count; }

  /// 0 whenever there is a result, **even above the tolerance**; 1 for limits without extent; 2 for
  /// more than `kMaxSegmentCount` segments, or a fit that does not fit in memory.
  int Run();

  static constexpr int kMaxSegmentCount = 1024;

  /// The largest distance between the two curves at equal parameters; -1 without a result.
  double GetMaxDeviation() const { return _deviation; }

  /// Each call makes a new curve in the factory, or a new multiform. Null without a result.
  VKMNurbsCurve* GetResult() const;
  std::unique_ptr<VKMFrFNurbsMultiForm> GetMultiForm() const;

private:
  VKMGeoFactory& _factory;
  const VKMCurve& _curve;
  VKMCrvLimits _limits;
  double _tolerance;
  int _degree = 0;
  int _segmentCount = 0;
  std::optional<vkm::NurbsCurveData> _result;
  double _deviation = -1;
};

/// Null without a factory or a curve. A tolerance that is not positive stands for the resolution.
/// The configuration, the mode and the skill have no effect.
VKM_EXPORT VKMCrvFittingToNurbsCrv* VKMPGMCreateCrvFittingToNurbsCrv(
    VKMGeoFactory* factory, const VKMSoftwareConfiguration* configuration, const VKMCurve* curve,
    const VKMCrvLimits& limits, double tolerance, int mode = 0, int skill = 1);

inline VKMCrvFittingToNurbsCrv* VKMCreateCrvFittingToNurbsCrv(
    VKMGeoFactory* factory, const VKMSoftwareConfiguration* configuration, const VKMCurve* curve,
    const VKMCrvLimits& limits, double tolerance, int mode = 0, int skill = 1) {
  return VKMPGMCreateCrvFittingToNurbsCrv(factory, configuration, curve, limits, tolerance, mode,
                                          skill);
}
