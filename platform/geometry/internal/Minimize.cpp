#include "platform/geometry/internal/Minimize.h"

namespace vkm {

Minimum MinimizeModel(const LocalModel& model, const VKMSurParam& from,
                      const VKMSurLimits& region) {
  const double* gradient = model.gradient;
  const double* hessian = model.hessian;
  const auto changeTo = [&](const VKMSurParam& to) {
    const double du = to[0] - from[0];
    const double dv = to[1] - from[1];
    return du * (gradient[0] + hessian[0] * du / 2) + dv * (gradient[1] + hessian[1] * dv / 2) +
           model.mixed * du * dv;
  };

  const double determinant = hessian[0] * hessian[1] - Square(model.mixed);
  if (hessian[0] > 0 && determinant > 0) {
    const VKMSurParam newton(
        from[0] - (hessian[1] * gradient[0] - model.mixed * gradient[1]) / determinant,
        from[1] - (hessian[0] * gradient[1] - model.mixed * gradient[0]) / determinant);
    if (region.Contains(newton)) return {newton, changeTo(newton)};
  }

  // The minimum lies on a side. The lines through `from` come first, so that a parameter without
  // effect stays where it is, and the bottom of a level valley is reached by a short step.
  Minimum best{from, 0};
  const auto searchLine = [&](int fixed, double value) {
    const int free = 1 - fixed;
    VKMSurParam to;
    to[fixed] = value;
    const double slope = gradient[free] + model.mixed * (value - from[fixed]);
    const double bottom =
        hessian[free] > 0 ? region[free].Clamp(from[free] - slope / hessian[free]) : from[free];
    for (const double candidate : {bottom, region[free].GetLow(), region[free].GetHigh()}) {
      to[free] = candidate;
      if (const double change = changeTo(to); change < best.value * (1 + kNumericalEpsilon))
        best = {to, change};
    }
  };
  for (const int fixed : {0, 1}) searchLine(fixed, from[fixed]);
  for (const int fixed : {0, 1}) {
    searchLine(fixed, region[fixed].GetLow());
    searchLine(fixed, region[fixed].GetHigh());
  }
  return best;
}

}  // namespace vkm
