#pragma once

#include "platform/base/VKMList.h"
#include "platform/geometry/plain/ParametricSurface.h"
#include "platform/model/VKMGeometry.h"

class VKMKnotVector;

namespace vkm {
class GeometryCloner;
}

/// A surface in a factory. `vkm::ParametricSurface` has its evaluations.
///
/// It has current and maximum limits, finite and equal at first. Whoever makes a surface for a face
/// sets its current limits to the face's parameter box. The factory's creation calls make each
/// kind, and raise a `VKMError` for values that describe no surface.
class VKM_EXPORT VKMSurface : public VKMGeometry, public vkm::ParametricSurface {
  VKM_DECLARE_GEOMETRY(VKMSurface, VKMGeometry, 0x6000002)

  /// The current limits.
  const VKMSurLimits& GetLimits() const { return _limits; }
  const VKMSurLimits& GetMaxLimits() const { return _maxLimits; }

  /// Sets the current limits. Wider ones widen the maximum limits of an analytic surface, and are
  /// cut back to those of a NURBS. In a periodic direction they may start anywhere. Limits that are
  /// not finite raise a `VKMError`.
  void SetLimits(const VKMSurLimits& limits);

  /// Null unless the surface is a NURBS. Direction 0 is u and 1 is v.
  virtual const VKMKnotVector* GetKnotVector(int /*direction*/) const { return nullptr; }

  vkm::SurfaceJet Eval(const VKMSurParam& at) const final { return Shape().Eval(at); }
  VKMMathPoint EvalPoint(const VKMSurParam& at) const final { return Shape().EvalPoint(at); }
  VKMMathVector EvalNormal(const VKMSurParam& at) const final { return Shape().EvalNormal(at); }
  double GetPeriod(int direction) const final { return Shape().GetPeriod(direction); }
  std::vector<double> GetBreaks(int direction, const VKMCrvLimits& within) const final {
    return Shape().GetBreaks(direction, within);
  }
  const vkm::AnalyticSurface* GetAnalyticSurface() const final {
    return Shape().GetAnalyticSurface();
  }

  /// Over the current limits.
  VKMMathBox GetBoundingBox() const override;

protected:
  explicit VKMSurface(const VKMSurLimits& limits);
  void SetMaxLimits(const VKMSurLimits& limits) { _maxLimits = limits; }

private:
  friend class vkm::GeometryCloner;
  virtual VKMSurface* Clone(vkm::GeometryCloner& cloner) const = 0;
  virtual const vkm::ParametricSurface& Shape() const = 0;

  VKMSurLimits _limits;
  VKMSurLimits _maxLimits;
};

using VKMSurface_var = VKMRef<VKMSurface>;
using VKMListPtrVKMSurface = VKMListPtr<VKMSurface>;
