#pragma once

#include <optional>

#include "platform/base/VKMRefCounted.h"
#include "platform/geometry/plain/NurbsSurfaceData.h"

class VKMGeoFactory;
class VKMNurbsSurface;
class VKMSoftwareConfiguration;
class VKMSurface;

/// Fits a NURBS to any surface within limits. The result keeps the four corners and, point by
/// point, the surface's parameters. The creator releases the operator, which the surface must
/// outlive.
///
/// With no degree or patch count set, a plane or a NURBS comes back exactly. Otherwise inner knots
/// are C2 where the degree allows, and no smoother.
class VKM_EXPORT VKMSurFittingToNurbsSur final : public vkm::RefCounted {
public:
  VKMSurFittingToNurbsSur(VKMGeoFactory& factory, const VKMSurface& surface,
                          const VKMSurLimits& limits, double tolerance)
      : _factory(factory), _surface(surface), _limits(limits), _tolerance(tolerance) {}

  /// One that is not positive stands for the resolution.
  void SetTolerance(double tolerance) { _tolerance = tolerance; }

  /// A positive value is used as given, a degree up to 25; any other, as at first, is chosen to
  /// meet the tolerance.
  void SetDegreeU(int degree) { _degrees[0] = degree; }
  void SetDegreeV(int degree) { _degrees[1] = degree; }
  void SetPatchCountU(int count) { _patchCounts[0] = count; }
  void SetPatchCountV(int count) { _patchCounts[1] = count; }

  /// 0 whenever there is a result, **even above the tolerance**; 1 for limits without extent; 2
  /// for more than `kMaxPatchCount` patches in a direction, or more than `kMaxPatchTotal` in all,
  /// which would not fit in memory.
  int Run();

  static constexpr int kMaxPatchCount = 1024;
  static constexpr long long kMaxPatchTotal = 65'536;

  /// The largest distance between the two surfaces at equal parameters; -1 without a result.
  double GetMaxDeviation() const { return _deviation; }

  /// Each call makes a new surface in the factory. Null without a result.
  VKMNurbsSurface* GetResult() const;

private:
  VKMGeoFactory& _factory;
  const VKMSurface& _surface;
  VKMSurLimits _limits;
  double _tolerance;
  int _degrees[2] = {0, 0};
  int _patchCounts[2] = {0, 0};
  std::optional<vkm::NurbsSurfaceData> _result;
  double _deviation = -1;
};

/// Null without a factory or a surface. The configuration, the mode and the skill have no effect.
VKM_EXPORT VKMSurFittingToNurbsSur* VKMPGMCreateSurFittingToNurbsSur(
    VKMGeoFactory* factory, const VKMSoftwareConfiguration* configuration,
    const VKMSurface* surface, const VKMSurLimits& limits, double tolerance, int mode = 0,
    int skill = 1);
