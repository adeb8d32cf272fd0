#pragma once

#include "platform/geometry/VKMCurve.h"
#include "platform/geometry/measure/LocalShape.h"

class VKMSoftwareConfiguration;

/// How a curve, on which it holds a reference, bends at a parameter. All three answers are zero
/// where the curve is straight.
class VKM_EXPORT VKMLocalAnalysis1D final : public vkm::RefCounted {
public:
  VKMLocalAnalysis1D(VKMCurve& curve, const VKMCrvParam& param) : _curve(&curve) {
    SetParam(param);
  }

  void SetParam(const VKMCrvParam& param) { _bending = vkm::BendingOf(_curve->Eval(param)); }

  /// One over the radius.
  double GetCurvature() const { return _bending.curvature; }

  /// Unit, towards the centre of curvature.
  const VKMMathVector& GetNormal() const { return _bending.normal; }
  VKMMathVector GetCurvatureVector() const { return _bending.curvature * _bending.normal; }

private:
  VKMCurve_var _curve;
  vkm::CurveBending _bending;
};

/// A new analysis, which the caller releases, or null for a null curve. The configuration has no
/// effect.
inline VKMLocalAnalysis1D* VKMHWBCreateLocalAnalysis1D(VKMSoftwareConfiguration*, VKMCurve* curve,
                                                       const VKMCrvParam& param) {
  return curve ? new VKMLocalAnalysis1D(*curve, param) : nullptr;
}
