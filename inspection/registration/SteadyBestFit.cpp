/*
 * Fits points to the targets by alternating two steps: `project` moves the loaded points by the
 * current pose and pairs them with their feet, and `FitPairs` turns the valid pairs into one
 * further rigid motion. Both work on one buffer of pairs, which every round overwrites, so a fit
 * must follow the projection at the same pose. Poses and steps stay in coordinates about the
 * targets' centre, and only the answer is taken back to place.
 */
#include "inspection/registration/SteadyBestFit.h"

#include <algorithm>
#include <vector>

#include "inspection/registration/PointPairs.h"

namespace vkm {
namespace {

constexpr double kResolutionShare = 0.1;

/// A pair in coordinates about the targets' centre.
struct Pair {
  VKMMathPoint moving;
  VKMMathPoint projected;
  bool isValid = false;
};

/// The rigid motion that best takes the valid moving points onto their projections.
std::optional<VKMMathTransformation> FitPairs(const std::vector<Pair>& pairs) {
  VKMMathVector moving, projected;
  int count = 0;
  for (const Pair& pair : ValidPairs(pairs)) {
    moving += pair.moving.AsVector();
    projected += pair.projected.AsVector();
    ++count;
  }
  if (count == 0) return std::nullopt;
  const Pair centres{VKMMathPoint(moving / count), VKMMathPoint(projected / count)};
  const auto rotation = BestRotation(CrossCovariance(pairs, centres));
  if (!rotation) return std::nullopt;
  // The translation takes the moving centroid c exactly onto the projected one p: R c + (p - R c)
  // = p.
  return VKMMathTransformation(
      *rotation, centres.projected.AsVector() - *rotation * centres.moving.AsVector());
}

}  // namespace

std::optional<VKMMathTransformation> SteadyBestFit(const VKMListPtrVKMGeometry& targets,
                                                   std::span<const double> xyz) {
  if (xyz.size() < 3) return std::nullopt;
  const VKMMathBox targetBox = TargetBox(targets);
  if (targetBox.IsEmpty() || !ArePointsOfTheTargets(xyz, targets)) return std::nullopt;
  const VKMMathPoint centre = targetBox.GetCenter();
  std::vector<VKMMathPoint> local;
  VKMMathBox box;
  // Stops before an incomplete triple: seven values give two points.
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
    local.push_back(VKMMathPoint(VKMMathPoint(&xyz[i]) - centre));
    box.AddInside(local.back());
  }

  VKMCldProjectionOper projector;
  PrepareProjector(projector, VKMCldProjectionOper::kExact);
  if (!projector.LoadTargets(targets, false)) return std::nullopt;

  std::vector<Pair> pairs(local.size());
  const auto project = [&](const VKMMathTransformation& pose) {
    bool isAny = false;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      Pair& pair = pairs[i];
      // Starts from the loaded place in every round, so that rounding does not pile up in the
      // points.
      pair.moving = pose * local[i];
      VKMMathPoint foot;
      VKMMathVector normal;
      // Only a foot on the exact faces counts: the tessellation's own point is no answer.
      pair.isValid = projector.Run(centre + pair.moving.AsVector()) &&
                     projector.GetResult(foot, VKMCldProjectionOper::kExact) !=
                         VKMCldProjectionOper::kNoProjection &&
                     projector.GetNormal(normal);
      // Without a foot this place means nothing, and `isValid` keeps it out of the fit.
      pair.projected = VKMMathPoint(foot - centre);
      isAny = isAny || pair.isValid;
    }
    return isAny;
  };
  VKMMathTransformation pose;
  Convergence convergence(box, kResolutionShare * ResolutionOf(targets));
  const VKMMathTransformation toLocal(-centre.AsVector()), toPlace(centre.AsVector());
  for (int i = 0; i < kMaxSteadyFitSteps; ++i) {
    if (!project(pose)) return std::nullopt;
    const auto step = FitPairs(pairs);
    if (!step) return std::nullopt;
    const VKMMathTransformation before = pose;
    // Read from right to left: to the centre, the pose so far, the last step, and back. The plain
    // step is used here, not a carried one.
    if (convergence.IsSteady(*step, before)) return toPlace * (*step * before) * toLocal;
    // The step was fitted to points already moved by `before`, so it multiplies from the left.
    pose = convergence.Carried(*step, before * box.GetCenter()) * before;
  }
  return std::nullopt;
}

}  // namespace vkm
