/*
 * Provides the numerical steps of an iterative registration: ordering and boxing the points,
 * solving for the rigid motion of one fit, and judging when the fits have come to rest.
 * BestRotation and MotionBetween together make up a fit. Convergence keeps the shift, rate and
 * corner moves of earlier steps, so IsSteady has to see the steps in sequence, and Carried has to
 * follow it because it uses the boost just computed. Power does the actual lengthening of a step.
 */
#include "inspection/registration/PointPairs.h"

#include "VKMCldTolerance.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include "platform/base/VKMEnvironment.h"
#include "platform/math/VKMMathLine.h"
#include "platform/math/VKMMathNxNMatrix.h"

namespace vkm {
namespace {

/// The tessellation only seeds an exact projection, but stands for the surface otherwise.
constexpr double kSeedSag = 0.2;
constexpr double kRoundingShare = 0.01;
/// The points are floats: a few units in their last place is as still as they can keep.
constexpr double kRoundingUnits = 4;
/// The cosine above which two steps move the points the same way.
constexpr double kAlignment = 0.99;

// Negating one column turns a determinant of -1 into 1 and keeps the columns orthonormal.
VKMMath3x3Matrix RightHanded(const VKMMath3x3Matrix& columns) {
  if (columns.Determinant() >= 0) return columns;
  return VKMMath3x3Matrix::FromColumns(columns.GetColumn(1), columns.GetColumn(2),
                                       -columns.GetColumn(3));
}

}  // namespace

VKMCldProjectionOper::VKMCldPrjResultType RegistrationResultType() {
  return VKMGetEnv("VKMCldBestFitExact") ? VKMCldProjectionOper::kExact
                                         : VKMCldProjectionOper::kOnMesh;
}

void PrepareProjector(VKMCldProjectionOper& projector,
                      VKMCldProjectionOper::VKMCldPrjResultType type) {
  projector.SetParameters(true, false, 0,
                          type == VKMCldProjectionOper::kExact ? kSeedSag : kMeshSag);
}

// The translation is what the turned `from` still lacks to reach `to`. With a quarter turn about
// z, (1,0,0) goes to (0,1,0), so for a target of (5,0,0) the translation is (5,-1,0).
VKMMathTransformation MotionBetween(const VKMMathPointf& from, const VKMMathPointf& to,
                                    const VKMMath3x3Matrix& rotation) {
  return {rotation, to.ToDouble().AsVector() - rotation * from.ToDouble().AsVector()};
}

std::optional<VKMMath3x3Matrix> BestRotation(const VKMMath3x3Matrix& crossCovariance) {
  VKMMathNxNMatrix left, values, right;
  if (VKMMathNxNMatrix(crossCovariance).SVD(left, values, right) != 0) return std::nullopt;
  // For a covariance U S V^T of moving times projected, the rotation is V U^T. If both factors are
  // left-handed, the two negated columns cancel out; if one is, the third direction is reversed,
  // which keeps the result from being a reflection.
  const VKMMath3x3Matrix rotation =
      RightHanded(right.To3x3()) * RightHanded(left.To3x3()).Transposed();
  return rotation.IsIsometry() ? std::optional(rotation) : std::nullopt;
}

std::vector<int> SpatialOrder(std::span<const float> xyz) {
  constexpr int kBits = 10;
  constexpr double kCells = 1 << kBits;
  const VKMMathBox box = BoxOf(xyz);
  const VKMMathVector size = box.GetDiagonal();
  const auto cell = [&](double value, double low, double extent) {
    const double place = extent > 0 ? (value - low) / extent * kCells : 0;
    // The upper border would fall into cell 1024, so it is held to 1023. The comparison also sends
    // a NaN to cell 0 before the cast, which is undefined for it.
    return place >= 0 ? static_cast<std::uint32_t>(std::min(place, kCells - 1)) : 0;
  };
  // Three interleaved coordinates of ten bits each.
  const auto spread = [](std::uint64_t bits) {
    std::uint64_t code = 0;
    // Each bit moves to three times its place, leaving room for the other two axes: 5, binary 101,
    // becomes 1 + 64 = 65.
    for (int bit = 0; bit < kBits; ++bit) code |= ((bits >> bit) & 1) << (3 * bit);
    return code;
  };
  const int count = static_cast<int>(xyz.size() / 3);
  std::vector<std::pair<std::uint64_t, int>> keys(count);
  const VKMMathPoint low = box.GetLow();
  for (int i = 0; i < count; ++i) {
    const VKMMathPoint point(&xyz[3 * i]);
    if (!point.IsFinite()) {
      // Real codes use 30 bits, so a key of all ones puts non-finite points last.
      keys[i] = {~std::uint64_t{0}, i};
      continue;
    }
    keys[i] = {spread(cell(point.x, low.x, size.x)) | spread(cell(point.y, low.y, size.y)) << 1 |
                   spread(cell(point.z, low.z, size.z)) << 2,
               i};
  }
  // Points in one cell follow their coordinates, so that the order is that of the points, not of
  // their numbers.
  std::ranges::sort(keys, [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    const auto coordinates = [&](int i) {
      return std::tuple(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    };
    const auto first = coordinates(a.second), second = coordinates(b.second);
    // The number decides only between points with equal coordinates, which makes the result
    // definite although the sort is not stable.
    return first != second ? first < second : a.second < b.second;
  });
  std::vector<int> order(count);
  std::ranges::transform(keys, order.begin(), [](const auto& key) { return key.second; });
  return order;
}

VKMMathBox BoxOf(std::span<const float> xyz) {
  VKMMathBox box;
  // The bound leaves out an incomplete triple at the end.
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) box.AddInside(VKMMathPoint(&xyz[i]));
  return box;
}

Convergence::Convergence(const VKMMathBox& box, double resolution)
    : _box(box), _resolution(resolution) {
  double largest = 0;
  for (int corner = 0; corner < 8; ++corner) {
    const VKMMathPoint point = box.GetCorner(corner);
    largest = std::max({largest, std::abs(point.x), std::abs(point.y), std::abs(point.z)});
  }
  // Far from the origin this term takes over: at coordinates of 1000 it is about 0.00048, against
  // 0.0001 from a resolution of 0.01.
  const double floatRounding = kRoundingUnits * std::numeric_limits<float>::epsilon() * largest;
  _rounding = std::max(kRoundingShare * resolution, floatRounding);
}

// The eight corners stand for all points in the box: a rigid step's displacement is affine in the
// position, so its length is greatest at a corner. The corners are first brought to the pose
// `before`, where the step applies.
bool Convergence::IsSteady(const VKMMathTransformation& step, const VKMMathTransformation& before) {
  double shift = 0;
  double along = 0;
  double squareNorm = 0;
  double lastSquareNorm = 0;
  std::vector<VKMMathVector> moves;
  for (int corner = 0; corner < 8; ++corner) {
    const VKMMathPoint moved = before * _box.GetCorner(corner);
    moves.push_back(step * moved - moved);
    shift = std::max(shift, moves.back().Norm());
    squareNorm += moves.back().SquareNorm();
    if (!_lastMoves.empty()) {
      along += Dot(moves.back(), _lastMoves[corner]);
      lastSquareNorm += _lastMoves[corner].SquareNorm();
    }
  }
  // This is the cosine between the two steps, with all corner moves taken as one long vector. The
  // strict comparison yields false on the first call, when both sides are zero.
  const bool isAligned = along > kAlignment * std::sqrt(squareNorm * lastSquareNorm);
  // The step after a carried one is compared with a shift that did not lead to it alone, so the
  // ratio would say nothing about the rate and the old rates stay.
  if (!_isBoosted) {
    _previousRate = _rate;
    // Dividing the first shift by infinity would give a rate of 0, which would pass for instant
    // convergence.
    _rate = std::isinf(_lastShift) ? _lastShift : shift / _lastShift;
  }
  // The steps to come add r + r^2 + ... = r / (1 - r) of this one: a rate of 0.8 gives 4, while
  // 0.95 would give 19 and is capped at 8.
  _boost = isAligned && !_isBoosted && _rate < 1 ? std::min(_rate / (1 - _rate), kMaxBoost) : 0;
  _lastShift = shift;
  _lastMoves = std::move(moves);
  _isBoosted = false;
  // A fast mode of the error can die out in one step and leave a slow one: the rate is the slower
  // of the last two, and unknown until two are known.
  const double rate = std::max(_rate, _previousRate);
  // Steps that no longer shrink are rounding once they are this small.
  if (!(rate < 1)) return shift <= _rounding;
  // Linear convergence: the steps to come add up to a geometric series.
  return shift / (1 - rate) <= _resolution;
}

VKMMathTransformation Convergence::Carried(const VKMMathTransformation& step,
                                           const VKMMathPoint& centre) {
  // The flag lasts until the next IsSteady, which then grants no boost, so a plain step follows a
  // carried one.
  _isBoosted = _boost > 0;
  return _isBoosted ? Power(step, 1 + _boost, centre) : step;
}

VKMMathTransformation Power(const VKMMathTransformation& step, double times,
                            const VKMMathPoint& centre) {
  const VKMMath3x3Matrix& turn = step.GetMatrix();
  const VKMMathVector axis(turn.GetCoef(3, 2) - turn.GetCoef(2, 3),
                           turn.GetCoef(1, 3) - turn.GetCoef(3, 1),
                           turn.GetCoef(2, 1) - turn.GetCoef(1, 2));
  // The axis has length 2 sin(angle) and the trace is 1 + 2 cos(angle). Using both keeps small
  // angles accurate, where an arc cosine alone would lose digits.
  const double angle = std::atan2(axis.Norm() / 2, (turn.Trace() - 1) / 2);
  const VKMMathVector move = times * (step * centre - centre);
  // A pure translation has no axis to build a line from, so only the move is scaled.
  if (axis.IsZero()) return VKMMathTransformation(move);
  // The turn acts first and leaves the centre in place; the move then shifts it by exactly the
  // scaled amount.
  return VKMMathTransformation(move) *
         VKMMathTransformation(times * angle, VKMMathLine(centre, axis));
}

double ResolutionOf(const VKMListPtrVKMGeometry& targets) {
  // The list counts from 1, so this is the first target, and an empty list passes null on.
  const VKMGeometry* first = targets.IsEmpty() ? nullptr : targets[1];
  return VKMCldTolerance::TolG0(VKMCldTolerance::GetTolerance(first));
}

VKMMathBox TargetBox(const VKMListPtrVKMGeometry& targets) {
  VKMMathBox box;
  for (int i = 1; i <= targets.Size(); ++i) {
    // Null entries are skipped, so they add nothing to the box.
    if (targets[i]) box.AddInside(targets[i]->GetBoundingBox());
  }
  return box;
}

}  // namespace vkm
