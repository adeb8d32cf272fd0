#pragma once

#include "platform/modeler/splines/fitting/VKMCrvFittingToNurbsCrv.h"

/// Converts any curve, over its limits and in its own parameter, into a multiform. Lines and NURBS
/// are exact. Others are fitted within a tenth of the resolution, a circle in its angle.
class VKM_EXPORT VKMConvertCrvToNurbsCrv {
public:
  VKMConvertCrvToNurbsCrv(VKMGeoFactory& factory, const VKMCurve& curve)
      : _factory(factory), _curve(curve) {}

  /// 0 when done; 1 when the limits have no extent or the accuracy cannot be reached.
  int Run();

  /// A new multiform; null without a result.
  std::unique_ptr<VKMFrFNurbsMultiForm> GetMultiForm() const;

private:
  VKMGeoFactory& _factory;
  const VKMCurve& _curve;
  std::optional<vkm::NurbsCurveData> _result;
};

/// Null without a factory or a curve. `Remove` deletes it. The skill has no effect.
VKM_EXPORT VKMConvertCrvToNurbsCrv* VKMPGMCreateConvertCrvToNurbsCrv(VKMGeoFactory* factory,
                                                                     const VKMCurve* curve,
                                                                     int skill = 1);
inline void Remove(VKMConvertCrvToNurbsCrv* converter) { delete converter; }
