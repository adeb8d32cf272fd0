#include "inspection/registration/SteadyBestFit.h"

#include <vector>

#include "VKMCldBestFitByICP.h"
#include "inspection/registration/PointPairs.h"

namespace vkm {
namespace {

using Pair = VKMCldBestFitByICP::PointPair;
constexpr double kResolutionShare = 0.1;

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
    VKMMathTransformation step;
    if (!FitAtMeans(pairs, step)) return std::nullopt;
    const VKMMathTransformation before = pose;
    if (convergence.IsSteady(step, before)) return step * before;
    pose = convergence.Carried(step, before * box.GetCenter()) * before;
    MovePairs(pairs, xyz, pose);
  }
  return std::nullopt;
}

}  // namespace vkm
