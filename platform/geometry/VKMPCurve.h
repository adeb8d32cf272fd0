#pragma once

#include "platform/geometry/VKMCurve.h"

class VKMPlane;
class VKMSurface;

/// A curve on a surface: the image of a trace in the surface's parameter plane.
///
/// This class is the general kind, and the only one that the platform's operators make, on planes
/// too. It uses its surface.
class VKM_EXPORT VKMPCurve : public VKMCurve {
  VKM_DECLARE_GEOMETRY(VKMPCurve, VKMCurve, 0x3700003)

  VKMPCurve(VKMSurface& surface, vkm::PlainCurve trace, const VKMCrvLimits& limits);

  VKMSurface* GetSurface() const { return _surface; }

  /// The curve in the parameter plane: x is u and y is v.
  const vkm::PlainCurve& GetTrace() const { return _trace; }
  vkm::CurveJet EvalTrace(double t) const { return vkm::AsParametric(_trace).Eval(t); }
  VKMSurParam EvalSurParam(double t) const {
    return vkm::ToSurParam(vkm::AsParametric(_trace).EvalPoint(t));
  }

  vkm::CurveJet Eval(double t) const override;
  VKMMathPoint EvalPoint(double t) const override;
  double GetPeriod() const override;
  std::vector<double> GetBreaks(const VKMCrvLimits& within) const override;
  std::vector<double> GetCorners(const VKMCrvLimits& within) const override;
  std::optional<double> GetConstantSpeed() const override;
  std::optional<vkm::PlainCurve> GetPlainCurve() const override;

private:
  VKMCurve* Clone(vkm::GeometryCloner& cloner) const override;

  VKMSurface* _surface;
  vkm::PlainCurve _trace;
};

/// A line on a plane. Its parameter is length.
class VKM_EXPORT VKMPLine final : public VKMPCurve {
  VKM_DECLARE_GEOMETRY(VKMPLine, VKMPCurve, 0x3740004)

  VKMPLine(VKMPlane& plane, const VKMSurParam& start, const VKMSurParam& end);

private:
  VKMPLine(VKMSurface& plane, const VKMPLine& original)
      : VKMPCurve(plane, original.GetTrace(), original.GetLimits()) {}
  VKMCurve* Clone(vkm::GeometryCloner& cloner) const override;
};

/// A circle on a plane. Its parameter is the angle in radians from the direction of u.
class VKM_EXPORT VKMPCircle final : public VKMPCurve {
  VKM_DECLARE_GEOMETRY(VKMPCircle, VKMPCurve, 0x3710004)

  VKMPCircle(VKMPlane& plane, double radius, const VKMSurParam& center, const VKMCrvLimits& limits);

private:
  VKMPCircle(VKMSurface& plane, const VKMPCircle& original)
      : VKMPCurve(plane, original.GetTrace(), original.GetLimits()) {}
  VKMCurve* Clone(vkm::GeometryCloner& cloner) const override;
};

using VKMPCurve_var = VKMRef<VKMPCurve>;
using VKMListPtrVKMPCurve = VKMListPtr<VKMPCurve>;
