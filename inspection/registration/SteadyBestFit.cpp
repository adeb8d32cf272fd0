#include "inspection/registration/SteadyBestFit.h"

#include <vector>

#include "VKMCldBestFitByICP.h"
#include "inspection/registration/PointPairs.h"

namespace vkm {
namespace {

using Pair = VKMCldBestFitByICP::PointPair;
constexpr double kResolutionShare = 0.1;

std::optional<VKMMathTransformation> FitStep(const std::vector<Pair>& pairs) {
  VKMMathVector moving, projected;
  int count = 0;
  for (const Pair& pair : ValidPairs(pairs)) {
    moving += pair.moving.AsVector().ToDouble();
    projected += pair.projected.AsVector().ToDouble();
    ++count;
  }
  if (count == 0) return std::nullopt;
  const Pair centroids{VKMMathPointf(VKMMathPoint(moving / count)),
                       VKMMathPointf(VKMMathPoint(projected / count))};
  VKMMathTransformation step;
  if (!FitRigidMotion(pairs, centroids, step)) return std::nullopt;
  return step;
}

}  // namespace

std::optional<VKMMathTransformation> SteadyBestFit(const VKMListPtrVKMGeometry& targets,
                                                   std::span<const float> xyz) {
  if (xyz.size() < 3) return std::nullopt;
  VKMCldProjectionOper projector;
  PrepareProjector(projector, VKMCldProjectionOper::kExact);
  if (!projector.LoadTargets(targets, false)) return std::nullopt;

  std::vector<Pair> pairs(xyz.size() / 3);
  const auto project = [&] {
    for (Pair& pair : pairs) ProjectPair(pair, projector, VKMCldProjectionOper::kExact);
    return !ValidPairs(pairs).empty();
  };
  VKMMathTransformation pose;
  MovePairs(pairs, xyz, pose);
  const VKMMathBox box = BoxOf(xyz);
  Convergence convergence(box, kResolutionShare * ResolutionOf(targets));
  for (int i = 0; i < kMaxSteadyFitSteps; ++i) {
    if (!project()) return std::nullopt;
    const auto step = FitStep(pairs);
    if (!step) return std::nullopt;
    const VKMMathTransformation before = pose;
    if (convergence.IsSteady(*step, before)) return *step * before;
    const double boost = convergence.Boost();
    convergence.SetBoosted(boost > 0);
    pose = (boost > 0 ? Power(*step, 1 + boost, before * box.GetCenter()) : *step) * before;
    MovePairs(pairs, xyz, pose);
  }
  return std::nullopt;
}

}  // namespace vkm
