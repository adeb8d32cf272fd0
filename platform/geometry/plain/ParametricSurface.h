#pragma once

#include <vector>

#include "platform/geometry/VKMSurLimits.h"
#include "platform/math/VKMMathPoint.h"

namespace vkm {

class AnalyticSurface;

/// A surface's point and its partial derivatives up to the second at one parameter.
struct SurfaceJet {
  VKMMathPoint point;
  VKMMathVector du, dv;
  VKMMathVector duu, duv, dvv;
};

/// What every computation asks of a surface, whether a factory holds it or it is a plain value.
///
/// Direction 0 is u and 1 is v. Beyond its limits a surface continues, and does not raise.
class VKM_EXPORT ParametricSurface {
public:
  virtual ~ParametricSurface() = default;

  virtual SurfaceJet Eval(const VKMSurParam& at) const = 0;
  virtual VKMMathPoint EvalPoint(const VKMSurParam& at) const = 0;

  /// The unit vector along Su x Sv. At a pole it is the limit along the line of that parameter.
  virtual VKMMathVector EvalNormal(const VKMSurParam& at) const = 0;

  /// 0 unless the surface is periodic in that direction.
  virtual double GetPeriod(int direction) const = 0;

  /// The parameters of a direction, strictly inside the range, at which two patches join, rising.
  virtual std::vector<double> GetBreaks(int /*direction*/, const VKMCrvLimits&) const { return {}; }

  /// The closed form of a plane, cylinder, cone, sphere or torus; null for other surfaces.
  virtual const AnalyticSurface* GetAnalyticSurface() const { return nullptr; }

  /// `at`, moved by whole periods into the box or as near to it as they bring it.
  VKMSurParam WrapInto(const VKMSurParam& at, const VKMSurLimits& box) const {
    return {box[0].Wrap(at[0], GetPeriod(0)), box[1].Wrap(at[1], GetPeriod(1))};
  }

  /// `at`, moved by whole periods as near to `other` as they bring it.
  VKMSurParam WrapNear(const VKMSurParam& at, const VKMSurParam& other) const {
    return WrapInto(at, VKMSurLimits(other, other));
  }

protected:
  ParametricSurface() = default;
  ParametricSurface(const ParametricSurface&) = default;
  ParametricSurface& operator=(const ParametricSurface&) = default;
};

}  // namespace vkm
