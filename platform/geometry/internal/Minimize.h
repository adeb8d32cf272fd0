#pragma once

#include "platform/geometry/internal/SequenceBoxHierarchy.h"
#include "platform/geometry/plain/ParametricSurface.h"

namespace vkm {

/// A function of two parameters near one place, to second order.
struct LocalModel {
  double value;
  double gradient[2];
  double hessian[2];  ///< the diagonal
  double mixed;
  double noise;  ///< the rounding error of `value`
};

/// Half the squared length of a gap, whose derivatives are those of `jet`. `rounding` is the error
/// of the gap.
inline LocalModel HalfSquare(const VKMMathVector& gap, const SurfaceJet& jet, double rounding) {
  return {gap.SquareNorm() / 2,
          {Dot(gap, jet.du), Dot(gap, jet.dv)},
          {jet.du.SquareNorm() + Dot(gap, jet.duu), jet.dv.SquareNorm() + Dot(gap, jet.dvv)},
          Dot(jet.du, jet.dv) + Dot(gap, jet.duv),
          rounding * (gap.Norm() + rounding)};
}

inline LocalModel HalfSquareDistance(const SurfaceJet& jet, const VKMMathPoint& point) {
  return HalfSquare(jet.point - point, jet, RoundingAt(jet.point) + RoundingAt(point));
}

struct Minimum {
  VKMSurParam at;
  double value;

  /// The steps shrank to nothing against a kink of the function, perhaps short of the minimum.
  bool stalled = false;
};

/// The least change of the model about `from` within a region that holds `from`, convex or not.
Minimum MinimizeModel(const LocalModel& model, const VKMSurParam& from, const VKMSurLimits& region);

/// A local minimum within `box`, by Newton's method in a trust region whose first size is `reach`
/// times that of the box. A minimum on a side of the box has exactly that side's parameter.
template <class Objective>
Minimum Minimize(const Objective& objective, const VKMSurLimits& box, const VKMSurParam& start,
                 double reach = 1) {
  constexpr int kMaxSteps = 200;
  constexpr double kShrink = 0.25;
  constexpr double kLeastGain = 0.1;
  constexpr double kStalledReach = 1e-5;
  VKMSurParam at = box.Clamp(start);
  LocalModel model = objective(at);
  for (int step = 0; step < kMaxSteps; ++step) {
    VKMSurLimits region;
    for (const int d : {0, 1}) {
      const double radius = reach * box[d].GetSpan();
      region[d] = {box[d].Clamp(at[d] - radius), box[d].Clamp(at[d] + radius)};
    }
    const Minimum trial = MinimizeModel(model, at, region);
    if (!(trial.value < 0) || trial.at == at) break;

    const LocalModel next = objective(trial.at);
    // Values no longer tell the last step from noise, but the gradient still makes it right.
    if (-trial.value <= model.noise) {
      if (next.value <= model.value + model.noise)
        return {trial.at, next.value, reach < kStalledReach};
      break;
    }
    if (next.value - model.value <= kLeastGain * trial.value) {
      at = trial.at;
      model = next;
      reach = std::min(1.0, 2 * reach);
      continue;
    }
    reach = 0;
    for (const int d : {0, 1})
      if (box[d].GetSpan() > 0)
        reach = std::max(reach, kShrink * std::abs(trial.at[d] - at[d]) / box[d].GetSpan());
  }
  return {at, model.value, reach < kStalledReach};
}

}  // namespace vkm
