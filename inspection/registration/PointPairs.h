#pragma once

#include <algorithm>
#include <optional>
#include <ranges>
#include <span>
#include <utility>
#include <vector>

#include "VKMCldBestFitRegistration.h"
#include "VKMCldProjectionOper.h"
#include "platform/math/VKMMathBox.h"

// What the two registration operators share. A pair has `moving`, `projected` and `isValid`.
namespace vkm {

/// `kExact` when the environment asks for it, else `kOnMesh`.
VKMCldProjectionOper::VKMCldPrjResultType RegistrationResultType();

/// The sag with which B-rep targets are tessellated where the tessellation stands for their
/// surface: how far from a target's true surface, or border, a point on the targets may lie.
inline constexpr double kMeshSag = 0.01;

/// Sets the sag that suits the result type.
void PrepareProjector(VKMCldProjectionOper& projector,
                      VKMCldProjectionOper::VKMCldPrjResultType type);

/// The points' numbers from 0, in an order that keeps near points together (Morton's), so that
/// their projections find in the cache what the last one used. It follows the points alone: the
/// same points in another order come in the same order.
std::vector<int> SpatialOrder(std::span<const float> xyz);

/// The box of the loaded points.
VKMMathBox BoxOf(std::span<const float> xyz);

/// Tells when the steps of a registration have come to rest: the last step, and what the steps
/// still to come add at the rate at which steps shrink, move no loaded point by more than the
/// resolution; the rate is the slower of the last two at which steps shrank, so that no run comes
/// to rest by it before its third step. Steps that do not shrink come to rest only below a
/// hundredth of the resolution, or at the rounding of the points' float coordinates.
///
/// It also tells how far a step may be carried beyond its fit: when two fitted steps in a row move
/// the points the same way, the steps to come would go on that way, and the pose can take the rest
/// of their geometric series at once (Besl and McKay, 1992).
class Convergence {
public:
  Convergence(const VKMMathBox& box, double resolution);

  /// Takes the step fitted at the accumulated pose `before`.
  bool IsSteady(const VKMMathTransformation& step, const VKMMathTransformation& before);
  /// The step to take in place of the one just judged by `IsSteady`: carried on about `centre`
  /// by up to `kMaxBoost` more of its length when it goes the way of the one before, else itself.
  VKMMathTransformation Carried(const VKMMathTransformation& step, const VKMMathPoint& centre);
  /// Whether the step that `Carried` gave goes beyond its fit.
  bool IsCarrying() const { return _isBoosted; }
  /// The step was taken as fitted after all, so that the next one tells the rate again.
  void Withdraw() { _isBoosted = false; }

  /// The length below which a step that does not shrink is rounding.
  double Rounding() const { return _rounding; }

  static constexpr double kMaxBoost = 8;

private:
  VKMMathBox _box;
  double _resolution;
  /// Below this a step that does not shrink is rounding.
  double _rounding;
  double _lastShift = std::numeric_limits<double>::infinity();
  double _rate = std::numeric_limits<double>::infinity();
  double _previousRate = std::numeric_limits<double>::infinity();
  double _boost = 0;
  bool _isBoosted = false;
  std::vector<VKMMathVector> _lastMoves;
};

/// The rigid motion that best takes the valid moving points onto their projections, about their
/// mean points.
template <class Pairs>
bool FitAtMeans(const Pairs& pairs, VKMMathTransformation& motion);

/// `step` taken `times` times, for any real number of times, about `centre`: the turn's angle and
/// the centre's move scale alike.
VKMMathTransformation Power(const VKMMathTransformation& step, double times,
                            const VKMMathPoint& centre);

/// The resolution of the first target's factory.
double ResolutionOf(const VKMListPtrVKMGeometry& targets);

/// The box of all targets.
VKMMathBox TargetBox(const VKMListPtrVKMGeometry& targets);

/// A point farther than this many sizes of the targets from their centre is no point of the part.
inline constexpr double kFarthestInTargetSizes = 1e6;

/// Whether every point is finite and within `kFarthestInTargetSizes` of the targets' centre.
template <class Real>
bool ArePointsOfTheTargets(std::span<const Real> xyz, const VKMListPtrVKMGeometry& targets) {
  const VKMMathBox box = TargetBox(targets);
  const double reach =
      kFarthestInTargetSizes * std::max(box.GetDiagonal().Norm(), ResolutionOf(targets));
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
    const VKMMathPoint point(xyz[i], xyz[i + 1], xyz[i + 2]);
    if (!point.IsFinite() || !(point.DistanceTo(box.GetCenter()) <= reach)) return false;
  }
  return true;
}

/// Counts the steps of a run for its callback.
class Progress {
public:
  Progress(VKMCldBestFitRegistration::InterruptionCallback callback, void* context, int total)
      : _callback(callback), _context(context), _total(total) {}

  /// Announces the next step.
  bool IsInterrupted() {
    ++_step;
    return _callback && _callback(_context, _step, _total);
  }

private:
  VKMCldBestFitRegistration::InterruptionCallback _callback;
  void* _context;
  int _total;
  int _step = 0;
};

/// A pair store keeps its pairs in blocks of this many, so that a large scan needs no contiguous
/// room, while a pass over the pairs still reads memory straight through.
inline constexpr std::size_t kPairsPerBlock = 1024;

template <class Pair>
using PairBlocks = std::vector<std::vector<Pair>>;

/// `count` default pairs.
template <class Pair>
void FillPairs(PairBlocks<Pair>& blocks, std::size_t count) {
  blocks.clear();
  for (std::size_t first = 0; first < count; first += kPairsPerBlock) {
    blocks.emplace_back(std::min(kPairsPerBlock, count - first));
  }
}

/// From 0.
template <class Pair>
Pair& PairAt(PairBlocks<Pair>& blocks, std::size_t place) {
  return blocks[place / kPairsPerBlock][place % kPairsPerBlock];
}

/// The pairs of a store, one block after the other.
template <class Blocks>
auto AllPairs(Blocks& blocks) {
  return std::views::join(blocks);
}

template <class Pairs>
auto ValidPairs(Pairs&& pairs) {
  return std::views::filter(std::forward<Pairs>(pairs),
                            [](const auto& pair) { return pair.isValid; });
}

template <class Pair>
double SquareGap(const Pair& pair) {
  return (pair.moving - pair.projected).ToDouble().SquareNorm();
}

/// False, with zeros, without a valid pair.
template <class Pairs>
bool MeasurePairs(const Pairs& pairs, double tolerance,
                  VKMCldBestFitRegistration::Statistics& statistics) {
  VKMCldBestFitRegistration::Statistics found{.minimum = VKMdoubleMax};
  double sum = 0;
  double squareSum = 0;
  int closeCount = 0;
  for (const auto& pair : ValidPairs(pairs)) {
    const double distance = std::sqrt(SquareGap(pair));
    found.minimum = std::min(found.minimum, distance);
    found.maximum = std::max(found.maximum, distance);
    sum += distance;
    squareSum += distance * distance;
    closeCount += distance < tolerance;
    ++found.pairCount;
  }
  statistics = {};
  if (found.pairCount == 0 || !std::isfinite(squareSum)) return false;
  found.mean = sum / found.pairCount;
  found.standardDeviation =
      std::sqrt(std::max(squareSum / found.pairCount - Square(found.mean), 0.0));
  found.percentage = closeCount * 100.0 / found.pairCount;
  statistics = found;
  return true;
}

/// The sum over the valid pairs of (moving - its centre) (projected - its centre)^T.
template <class Pairs, class Pair>
VKMMath3x3Matrix CrossCovariance(const Pairs& pairs, const Pair& centres) {
  VKMMath3x3Matrix sum(0);
  for (const Pair& pair : ValidPairs(pairs)) {
    sum += VKMMath3x3Matrix::OuterProduct(pair.moving - centres.moving,
                                          pair.projected - centres.projected);
  }
  return sum;
}

/// `sum / count`, rounded to floats.
inline VKMMathPointf MeanPoint(const VKMMathVector& sum, int count) {
  return VKMMathPointf(VKMMathPoint(sum / count));
}

/// The rotation that best turns the moving offsets onto the projected ones, never a reflection
/// (Arun, Huang and Blostein, 1987).
std::optional<VKMMath3x3Matrix> BestRotation(const VKMMath3x3Matrix& crossCovariance);

/// The motion with this rotation that takes the float centre `from` onto the float centre `to`.
/// Out of line, so that every fit hands over centres rounded to floats: inlined into a fit that has
/// just rounded them, GCC 12 at -O2 (its straight-line vectoriser) forms two components of the
/// translation from the unrounded doubles.
VKMMathTransformation MotionBetween(const VKMMathPointf& from, const VKMMathPointf& to,
                                    const VKMMath3x3Matrix& rotation);

template <class Pairs, class Pair>
bool FitRigidMotion(const Pairs& pairs, const Pair& centroids, VKMMathTransformation& motion) {
  const auto rotation = BestRotation(CrossCovariance(pairs, centroids));
  if (rotation) motion = MotionBetween(centroids.moving, centroids.projected, *rotation);
  return rotation.has_value();
}

template <class Pairs>
bool FitAtMeans(const Pairs& pairs, VKMMathTransformation& motion) {
  VKMMathVector moving, projected;
  int count = 0;
  for (const auto& pair : ValidPairs(pairs)) {
    moving += pair.moving.AsVector().ToDouble();
    projected += pair.projected.AsVector().ToDouble();
    ++count;
  }
  if (count == 0) return false;
  using Pair = std::ranges::range_value_t<Pairs>;
  return FitRigidMotion(pairs, Pair{MeanPoint(moving, count), MeanPoint(projected, count)}, motion);
}

}  // namespace vkm
