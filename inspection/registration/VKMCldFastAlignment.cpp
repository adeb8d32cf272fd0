#include "VKMCldFastAlignment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <ranges>
#include <utility>

#include "inspection/registration/PointPairs.h"
#include "inspection/registration/Roughness.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/math/VKMMathNxNFullSymMatrix.h"

namespace {

using Pair = VKMCldFastAlignment::PointPair;
using Rows = std::array<double, 9>;

constexpr int kMaxFittingSteps = 100;
constexpr int kAnnouncedSteps = kMaxFittingSteps + 2;
constexpr int kStepsBeforeLookingFurther = kMaxFittingSteps / 2;
/// A pair farther than this many robust spreads of the distances is an outlier.
constexpr double kTrimmingSpreads = 4;
/// The spread of distances |N(0, s)| over their median.
constexpr double kSpreadOverMedian = 1.4826;
/// The share of the projected points that a pose at rest may leave out. Beyond it, points that the
/// run stopped short of are too many to be told from outliers by their distances.
constexpr double kMostLeftOut = 0.3;
/// In the motion that the kept pairs hold most weakly, the least share of the firmness with which
/// all projected pairs hold it. Outliers strewn over the part, or gathered on one face, take less
/// than half of any motion's firmness; where the points left out alone hold a motion, as the far
/// end of a part slid along its length does, the pose has stalled short of them.
constexpr double kLeastHoldShare = 0.25;
/// Below this share of the firmest motion's firmness, a motion counts as held by no pair at all,
/// kept or not: a plane does not hold its own slides.
constexpr double kFirmnessFloor = 1e-9;
/// A pose at rest is one of the poses where the steps of a fit stop, and the start decides which.
/// No pose is more than about 63 degrees from one of the 24 turns that take the axes onto the axes,
/// and the steps reach the true pose from farther than that on a part without symmetry. A sample
/// of this many points judges the turns.
constexpr std::size_t kSampleSize = 300;
constexpr int kMostSampleSteps = 100;
/// A sample's steps stop once its mean distance has fallen by less than this share of the
/// resolution in this many steps.
constexpr double kLeastSampleGain = 0.1;
constexpr int kMostSampleStepsWithoutGain = 3;
/// Another pose is taken only when the mean distance of the sample falls below this share of the
/// one at rest, and by more than the resolution: a symmetric part rests equally well in each of its
/// poses, and keeps the one that it came to.
constexpr double kClearlyNearer = 0.5;
/// The search is skipped where the sample's mean distance at rest is within this many times the
/// scan's roughness, the mean of its noise off its surface as measured on its own points. At any
/// pose, a point lies off the targets by about its own noise or more, and a fit of 300 points
/// takes up no more of the noise than its six degrees of freedom do, so no rest brings the mean
/// much below the noise's: from a rest within 1 / kClearlyNearer = 2 times it, the search has
/// nowhere to go. The roughness is a median, over 300 points, which scatters by about 7 % for a
/// normal noise; a lighter tail than the normal's, as of a rounding, makes it at most 18 % more
/// than the noise's mean, a heavier one less. 1.5 stays under 2 by both (1.5 x 1.18 = 1.77), while
/// at the true pose the mean is the noise's, from 1.0 to 1.46 times the roughness as measured on
/// scans of 60 to 100,000 points. Form adds to the roughness only where the offsets to the targets
/// of a point's neighbours do not follow a quadric, at a wrong rest; it was no more than 0.4 of the
/// mean there. Both means scale alike and neither depends on where the part lies.
constexpr double kWithinRoughness = 1.5;
/// The search is skipped only on a scan of at least this many points, so that a point's neighbours
/// hold at most a fiftieth of it: on a sparse scan they span much of the part, and at a wrong rest
/// the quadric through their offsets may take up the gap between the part and the targets.
constexpr std::size_t kLeastPointsToSkip = 50 * vkm::kRoughnessNeighbours;
/// Rests whose means differ by less than this share are alike.
constexpr double kAlike = 0.1;
/// The farthest that a point counts in that mean, in sizes of the sample.
constexpr double kFarthestShare = 0.1;
/// The side of the lattice of points over the targets' box whose feet on them tell their axes.
constexpr int kLatticeSide = 8;
/// The starts that the turns of the axes give: 23 about the points and 24 onto the targets.
constexpr std::size_t kStartsOfTheAxes = 23 + 24;
/// A sample of fewer points than `kSampleSize` is fitted from more starts, as many as a full
/// sample's starts cost in projections: its fewer points let a fit reach the true pose from nearer
/// only. Of 45 points on a casting, about one start in 40 evenly spread over all turns led there,
/// from within some 30 degrees, where the turns of the axes leave up to 63.
constexpr std::size_t kSampleStartsBudget = kStartsOfTheAxes * kSampleSize;

/// How firmly pairs on a surface hold each small motion: the sum of J J^T, J being the surface's
/// normal followed by its moment about the middle of the points, in rows of six.
using Firmness = std::array<double, 36>;

void AddFirmness(Firmness& firmness, const VKMMathVector& normal, const VKMMathVector& lever) {
  const VKMMathVector moment = Cross(lever, normal);
  const std::array<double, 6> row{normal.x, normal.y, normal.z, moment.x, moment.y, moment.z};
  for (std::size_t i = 0; i < 6; ++i) {
    for (std::size_t j = 0; j < 6; ++j) firmness[6 * i + j] += row[i] * row[j];
  }
}

/// A small motion: a translation and a turn, the turn in radians times the size of the levers.
using Motion = std::array<double, 6>;

/// How firmly pairs of `firmness` hold the motions that combine `motions`, in rows of their count.
std::vector<double> FirmnessAmong(const Firmness& firmness, const std::vector<Motion>& motions) {
  const std::size_t count = motions.size();
  std::vector<double> among(count * count);
  for (std::size_t a = 0; a < count; ++a) {
    for (std::size_t b = 0; b < count; ++b) {
      for (std::size_t i = 0; i < 6; ++i) {
        for (std::size_t j = 0; j < 6; ++j) {
          among[count * a + b] += motions[a][i] * firmness[6 * i + j] * motions[b][j];
        }
      }
    }
  }
  return among;
}

/// The least, over the motions that combine `motions`, of how firmly `kept` holds a motion over
/// how firmly `all` does; 0 when that cannot be told.
double LeastHoldShare(const Firmness& kept, const Firmness& all,
                      const std::vector<Motion>& motions) {
  const int size = static_cast<int>(motions.size());
  const std::vector<double> keptAmong = FirmnessAmong(kept, motions);
  const std::vector<double> allAmong = FirmnessAmong(all, motions);
  VKMMathNxNFullSymMatrix allMatrix(size);
  for (int i = 0; i < size; ++i) {
    for (int j = i; j < size; ++j) allMatrix.SetCoef(i + 1, j + 1, allAmong[size * i + j]);
  }
  VKMMathNxNMatrix axes(size);
  std::vector<double> firmness(size);
  if (allMatrix.EvalEigenVal(axes, firmness.data()) != 0 || !(firmness[0] > 0)) return 0;
  const double floor = kFirmnessFloor * firmness[0];

  // In axes scaled so that all pairs hold every motion alike, the kept pairs' least firmness.
  std::vector<double> scaled(size * size);
  for (int a = 0; a < size; ++a) {
    for (int i = 0; i < size; ++i) {
      scaled[size * i + a] =
          axes.GetCoef(i + 1, a + 1) / std::sqrt(std::max(firmness[a], 0.0) + floor);
    }
  }
  VKMMathNxNFullSymMatrix keptMatrix(size);
  for (int a = 0; a < size; ++a) {
    for (int b = a; b < size; ++b) {
      double sum = 0;
      for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
          const double entry = keptAmong[size * i + j] + (i == j ? floor : 0.0);
          sum += scaled[size * i + a] * entry * scaled[size * j + b];
        }
      }
      keptMatrix.SetCoef(a + 1, b + 1, sum);
    }
  }
  if (keptMatrix.EvalEigenVal(axes, firmness.data()) != 0) return 0;
  return firmness[size - 1];
}

VKMMath3x3Matrix MatrixOf(const double* rows) {
  return VKMMath3x3Matrix::FromRows(VKMMathVector(rows), VKMMathVector(rows + 3),
                                    VKMMathVector(rows + 6));
}

/// The two centroids, each summed from the middle of its points' box, so that points far from the
/// origin keep their digits. One pass for the boxes and one for the sums serve both.
template <class Pairs>
Pair Centroids(const Pairs& pairs) {
  auto valid = vkm::ValidPairs(pairs);
  const Pair& first = valid.front();
  Pair low = first;
  Pair high = first;
  for (const Pair& pair : valid) {
    low.moving = ComponentMin(low.moving, pair.moving);
    high.moving = ComponentMax(high.moving, pair.moving);
    low.projected = ComponentMin(low.projected, pair.projected);
    high.projected = ComponentMax(high.projected, pair.projected);
  }
  const VKMMathPointf movingMiddle = Midpoint(low.moving, high.moving);
  const VKMMathPointf projectedMiddle = Midpoint(low.projected, high.projected);
  VKMMathVector movingSum, projectedSum;
  int count = 0;
  for (const Pair& pair : valid) {
    movingSum += (pair.moving - movingMiddle).ToDouble();
    projectedSum += (pair.projected - projectedMiddle).ToDouble();
    ++count;
  }
  return {VKMMathPointf(movingMiddle.ToDouble() + movingSum / count),
          VKMMathPointf(projectedMiddle.ToDouble() + projectedSum / count)};
}

/// The 24 turns that take the axes onto the axes, the identity first.
std::vector<VKMMath3x3Matrix> TurnsOfTheAxes() {
  std::vector<VKMMath3x3Matrix> turns;
  std::array<int, 3> order{0, 1, 2};
  do {
    for (int signs = 0; signs < 8; ++signs) {
      std::array<VKMMathVector, 3> rows;
      for (std::size_t row = 0; row < 3; ++row) {
        const double sign = (signs >> row) & 1 ? -1.0 : 1.0;
        rows[row] = sign * VKMMathVector::Axis(order[row]);
      }
      const auto turn = VKMMath3x3Matrix::FromRows(rows[0], rows[1], rows[2]);
      if (turn.Determinant() > 0) turns.push_back(turn);
    }
  } while (std::ranges::next_permutation(order).found);
  return turns;
}

/// `count` turns spread evenly over all turns, as unit quaternions on a super-Fibonacci spiral
/// (Alexa, 2022).
std::vector<VKMMath3x3Matrix> EvenlySpreadTurns(std::size_t count) {
  // Irrationals that keep the spiral's two angles from repeating together.
  const double firstRatio = std::sqrt(2.0);
  constexpr double kSecondRatio = 1.533751168755204288118041;
  std::vector<VKMMath3x3Matrix> turns;
  for (std::size_t i = 0; i < count; ++i) {
    const double place = (static_cast<double>(i) + 0.5) / static_cast<double>(count);
    const double inner = std::sqrt(place);
    const double outer = std::sqrt(1 - place);
    const double first = VKM2PI * place * static_cast<double>(count) / firstRatio;
    const double second = VKM2PI * place * static_cast<double>(count) / kSecondRatio;
    const double w = inner * std::sin(first), x = inner * std::cos(first);
    const double y = outer * std::sin(second), z = outer * std::cos(second);
    turns.push_back(VKMMath3x3Matrix::FromRows(
        {1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
        {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
        {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}));
  }
  return turns;
}

/// The principal axes of points, in columns, and their centroid.
std::pair<VKMMath3x3Matrix, VKMMathPoint> AxesInColumns(const std::vector<VKMMathPoint>& points) {
  const vkm::PrincipalAxes found = vkm::FindPrincipalAxes(points);
  const auto& [first, second, third] = found.axes;
  return {VKMMath3x3Matrix::FromColumns(first, second, third), found.center};
}

/// The farthest that a corner of `box` lies between its places under two poses.
double ShiftBetween(const VKMMathTransformation& first, const VKMMathTransformation& second,
                    const VKMMathBox& box) {
  double shift = 0;
  for (int corner = 0; corner < 8; ++corner) {
    const VKMMathPoint point = box.GetCorner(corner);
    shift = std::max(shift, (first * point).DistanceTo(second * point));
  }
  return shift;
}

/// Which pairs are kept, in loading order.
std::vector<bool> KeptOf(const std::vector<std::vector<Pair>>& blocks) {
  std::vector<bool> kept;
  for (const Pair& pair : vkm::AllPairs(blocks)) kept.push_back(pair.isValid);
  return kept;
}

/// The pairs kept at each step of a run, and the pose after it, about the targets' centre.
class KeptHistory {
public:
  void Add(std::vector<bool> kept, const VKMMathTransformation& pose) {
    _hashes.push_back(std::hash<std::vector<bool>>{}(kept));
    _kept.push_back(std::move(kept));
    _poses.push_back(pose);
  }
  void Clear() {
    _hashes.clear();
    _kept.clear();
    _poses.clear();
  }

  /// Whether the run has come to rest going round a cycle: the pairs kept in its last steps are,
  /// set for set, those kept a period of at least two steps before, through at least two sets,
  /// and the net motion over a period, with what the periods to come would add at the rate at
  /// which it shrinks, moves no point of `box` by more than `resolution`, or is rounding. Steps
  /// that take a point out and back in at rest never shrink, but bring the pose round again.
  bool IsAtRestInACycle(const VKMMathBox& box, double resolution, double rounding) const {
    const std::size_t count = _kept.size();
    for (std::size_t period = 2; 2 * period < count; ++period) {
      // The sets' hashes tell most periods apart; only a period that they allow is compared set
      // for set.
      bool isRepeated = true;
      bool isVaried = false;
      for (std::size_t back = 1; back <= period && isRepeated; ++back) {
        isVaried = isVaried || _hashes[count - back] != _hashes[count - 1];
        isRepeated = _hashes[count - back] == _hashes[count - back - period];
      }
      for (std::size_t back = 1; back <= period && isRepeated && isVaried; ++back) {
        isRepeated = _kept[count - back] == _kept[count - back - period];
      }
      if (!isRepeated || !isVaried) continue;
      const VKMMathTransformation& last = _poses[count - 1];
      const VKMMathTransformation& aPeriodBefore = _poses[count - 1 - period];
      const double shift = ShiftBetween(last, aPeriodBefore, box);
      const double shiftBefore = ShiftBetween(aPeriodBefore, _poses[count - 1 - 2 * period], box);
      if (shift <= rounding) return true;
      const double rate = shift / shiftBefore;
      return rate < 1 && shift / (1 - rate) <= resolution;
    }
    return false;
  }

private:
  std::vector<std::size_t> _hashes;
  std::vector<std::vector<bool>> _kept;
  std::vector<VKMMathTransformation> _poses;
};

/// The points of a sample, in coordinates about the targets' centre, brought towards the targets
/// by a trimmed fit as the run's own steps do.
class SampleFit {
public:
  SampleFit(VKMCldProjectionOper& projector, VKMCldProjectionOper::VKMCldPrjResultType type,
            const VKMMathPoint& centre, std::vector<VKMMathPoint> sample, double resolution,
            double threshold)
      : _projector(projector),
        _type(type),
        _centre(centre),
        _sample(std::move(sample)),
        _resolution(resolution),
        _threshold(threshold) {
    for (const VKMMathPoint& point : _sample) _box.AddInside(point);
  }

  /// A pose and the sample's mean distance there.
  struct Rest {
    VKMMathTransformation pose;
    double mean;
  };

  /// The mean distance of the sample's points to the targets at `pose`, each at most a tenth of
  /// the sample's size, so that outliers weigh alike in every pose; a point that does not project
  /// counts as that far.
  double MeanDistance(const VKMMathTransformation& pose) {
    Project(pose);
    return ProjectedMean();
  }

  /// The pose at which the fit's steps from `start` come to rest, or stop: also the nearest pose
  /// met once the mean distance has not fallen by a tenth of the resolution in some steps, as on a
  /// noisy scan, whose pairs change from step to step long after the pose has settled. A pose that
  /// the steps have projected keeps the mean they measured there, which is what projecting it again
  /// gives.
  Rest Settled(const VKMMathTransformation& start) {
    vkm::Convergence convergence(_box, _resolution);
    VKMMathTransformation pose = start;
    std::optional<Rest> nearest;
    int stepsWithoutGain = 0;
    for (int step = 0; step < kMostSampleSteps; ++step) {
      Project(pose);
      const double mean = ProjectedMean();
      const double nearestMean = nearest ? nearest->mean : std::numeric_limits<double>::infinity();
      if (mean < nearestMean - kLeastSampleGain * _resolution) {
        nearest = Rest{pose, mean};
        stepsWithoutGain = 0;
      } else if (++stepsWithoutGain == kMostSampleStepsWithoutGain) {
        if (mean < nearestMean) return {pose, mean};
        return nearest ? *nearest : At(start);
      }
      const auto fitted = Fit();
      if (!fitted) return {pose, mean};
      if (convergence.IsSteady(*fitted, pose)) return At(*fitted * pose);
      pose = convergence.Carried(*fitted, pose * _box.GetCenter()) * pose;
    }
    return At(pose);
  }

  /// `pose`, projected once more for its mean distance.
  Rest At(const VKMMathTransformation& pose) { return {pose, MeanDistance(pose)}; }

  /// The sample's points at `pose`.
  std::vector<VKMMathPoint> Moved(const VKMMathTransformation& pose) const {
    std::vector<VKMMathPoint> moved;
    for (const VKMMathPoint& point : _sample) moved.push_back(pose * point);
    return moved;
  }

private:
  struct Pair {
    VKMMathPoint moving;
    VKMMathPoint projected;
    double distance = std::numeric_limits<double>::infinity();
    bool isValid = false;
  };

  void Project(const VKMMathTransformation& pose) {
    _pairs.assign(_sample.size(), {});
    std::vector<double>& distances = _distances;
    distances.clear();
    for (std::size_t i = 0; i < _sample.size(); ++i) {
      Pair& pair = _pairs[i];
      pair.moving = pose * _sample[i];
      VKMMathPoint foot;
      if (!_projector.Run(_centre + pair.moving.AsVector())) continue;
      const auto position = _projector.GetResult(foot, _type);
      if (position == VKMCldProjectionOper::kNoProjection) continue;
      pair.projected = VKMMathPoint(foot - _centre);
      pair.distance = pair.moving.DistanceTo(pair.projected);
      pair.isValid = position == VKMCldProjectionOper::kOrthogonal &&
                     (_threshold <= 0 || pair.distance <= _threshold);
      if (pair.isValid) distances.push_back(pair.distance);
    }
    if (distances.empty()) return;
    const auto middle = distances.begin() + distances.size() / 2;
    std::ranges::nth_element(distances, middle);
    const double trimming = std::max(kTrimmingSpreads * kSpreadOverMedian * *middle, _resolution);
    for (Pair& pair : _pairs) pair.isValid = pair.isValid && pair.distance <= trimming;
  }

  double ProjectedMean() const {
    const double farthest = kFarthestShare * _box.GetDiagonal().Norm();
    double sum = 0;
    for (const Pair& pair : _pairs) sum += std::min(pair.distance, farthest);
    return sum / static_cast<double>(_pairs.size());
  }

  std::optional<VKMMathTransformation> Fit() const {
    VKMMathVector moving, projected;
    int count = 0;
    for (const Pair& pair : vkm::ValidPairs(_pairs)) {
      moving += pair.moving.AsVector();
      projected += pair.projected.AsVector();
      ++count;
    }
    if (count == 0) return std::nullopt;
    const Pair centres{VKMMathPoint(moving / count), VKMMathPoint(projected / count)};
    const auto rotation = vkm::BestRotation(vkm::CrossCovariance(_pairs, centres));
    if (!rotation) return std::nullopt;
    return VKMMathTransformation(
        *rotation, centres.projected.AsVector() - *rotation * centres.moving.AsVector());
  }

  VKMCldProjectionOper& _projector;
  VKMCldProjectionOper::VKMCldPrjResultType _type;
  VKMMathPoint _centre;
  std::vector<VKMMathPoint> _sample;
  double _resolution;
  double _threshold;
  VKMMathBox _box;
  std::vector<Pair> _pairs;
  /// The distances of the valid pairs, kept from one projection to the next.
  std::vector<double> _distances;
};

}  // namespace

VKMCldFastAlignment::SharedProjector::SharedProjector(const VKMListPtrVKMGeometry& targets)
    : _targets(targets),
      _operator(targets.IsEmpty() ? nullptr : VKMCldProjectionOper::GetOperator(targets)) {}

VKMCldFastAlignment::SharedProjector& VKMCldFastAlignment::SharedProjector::operator=(
    SharedProjector other) {
  std::swap(_targets, other._targets);
  std::swap(_operator, other._operator);
  return *this;
}

VKMCldFastAlignment::SharedProjector::~SharedProjector() {
  if (_operator) VKMCldProjectionOper::ReleaseOperator(_targets);
}

VKMCldFastAlignment::VKMCldFastAlignment() = default;

VKMCldFastAlignment::~VKMCldFastAlignment() = default;

bool VKMCldFastAlignment::LoadTargets(const VKMListPtrVKMGeometry& targets) {
  _resultType = vkm::RegistrationResultType();
  _projector = SharedProjector(targets);
  _resolution = vkm::ResolutionOf(targets);
  _targets = targets;
  _centre = vkm::TargetBox(targets).GetCenter();
  if (!_projector.Get()) return false;
  // The shared operator may hold another list with the same first target, or a coarser sag.
  vkm::PrepareProjector(*_projector.Get(), _resultType);
  return _projector.Get()->LoadTargets(targets, true);
}

bool VKMCldFastAlignment::LoadMovingPoints(int count, const float* xyz) {
  if (count < 1 || !xyz) return false;
  _xyz = {xyz, 3 * static_cast<std::size_t>(count)};
  vkm::FillPairs(_pairs, count);
  _order = vkm::SpatialOrder(_xyz);
  _transformation = {};
  return _ApplyTransformation({});
}

VKMMathTransformation VKMCldFastAlignment::LocalPose() const {
  return VKMMathTransformation(-_centre.AsVector()) * _transformation *
         VKMMathTransformation(_centre.AsVector());
}

void VKMCldFastAlignment::SetConstrainedAxis(const double* axis) {
  if (axis) _axis = VKMMathVector(axis);
}

void VKMCldFastAlignment::GetConstrainedAxis(double* axis) const {
  if (axis) _axis.CopyTo(axis);
}

void VKMCldFastAlignment::SetConstrainedOrigin(const double* origin) {
  if (origin) _origin = VKMMathPoint(origin);
}

void VKMCldFastAlignment::GetConstrainedOrigin(double* origin) const {
  if (origin) _origin.CopyTo(origin);
}

HRESULT VKMCldFastAlignment::SetProgressTaskUI(void* context) {
  _context = context;
  return S_OK;
}

VKMCldBestFitRegistration::Code VKMCldFastAlignment::Run() {
  StartRun();
  const bool isAxisSound = _axis.IsFinite() && !_axis.IsZero() &&
                           (!_isOriginConstrained || VKMMathPointf(_origin).IsFinite());
  if (!_projector.Get() || (_isAxisConstrained && !isAxisSound)) return EndRun(kNotDone);
  _projector.Get()->SetProjectionMode(VKMCldProjectionOper::kNearest);

  vkm::Progress progress(_callback, _context, kAnnouncedSteps);
  if (progress.IsInterrupted()) return EndRun(kInterrupted);
  if (!vkm::ArePointsOfTheTargets(_xyz, _targets) || !_ApplyTransformation({}) ||
      !_ComputeProjections() || !_ComputeStatistics(_statistics)) {
    return EndRun(kNotDone);
  }
  if (progress.IsInterrupted()) return EndRun(kInterrupted);

  Rows frame{};
  if (_isAxisConstrained) _ComputeRotMatrixBetween2Vect(_axis, {0, 0, 1}, frame.data());
  VKMMathBox box;
  for (const Pair& pair : vkm::AllPairs(_pairs)) box.AddInside(pair.moving.ToDouble());
  vkm::Convergence convergence(box, _resolution);
  const VKMMathPoint localOrigin(_origin - _centre);
  bool hasLookedFurther = false;
  KeptHistory history;
  for (int i = 1; i <= kMaxFittingSteps; ++i) {
    if (progress.IsInterrupted()) return EndRun(kInterrupted);
    VKMMathTransformation step;
    const bool isFitted = _isAxisConstrained
                              ? _ComputeBestFit2D(frame.data(), _axis.ToArray().data(), step)
                              : _ComputeBestFit3D(step);
    if (!isFitted) break;
    const VKMMathTransformation before = LocalPose();
    const PairDistances& previous = ValidDistances();
    const bool isSteady = convergence.IsSteady(step, before);
    // About the constrained origin, a step carried on still leaves it in place.
    const VKMMathPoint centre =
        _isAxisConstrained && _isOriginConstrained ? localOrigin : before * box.GetCenter();
    Statistics statistics;
    if (!Advance(isSteady ? step : convergence.Carried(step, centre), step, previous, convergence,
                 statistics)) {
      break;
    }
    // The pairs within the threshold change from step to step: the gain is measured on those that
    // the step was fitted to. A step carried too far is mended by the next one.
    // A mean of squares that grows by less than the rounding of its float distances has not grown:
    // on a sparse noisy scan at rest, it wavers so as the pairs kept change.
    const bool isPlain = !convergence.IsCarrying();
    const LikeForLike means = isPlain ? MeanGain(previous) : LikeForLike();
    const double rounding = 2 * std::sqrt(std::max(means.before, 0.0)) * convergence.Rounding();
    _statistics = statistics;
    _statistics.iterationCount = i;
    history.Add(KeptOf(_pairs), LocalPose());
    const bool isAtRest =
        isSteady || history.IsAtRestInACycle(box, _resolution, convergence.Rounding());
    const bool hasStopped = isAtRest || !(means.Gain() >= -rounding);
    // A run still moving halfway through its steps may be sliding slowly towards another pose.
    if ((hasStopped || i == kStepsBeforeLookingFurther) && !_isAxisConstrained &&
        !hasLookedFurther) {
      hasLookedFurther = true;
      const auto elsewhere = NearerRest();
      if (elsewhere) {
        _transformation = VKMMathTransformation(_centre.AsVector()) * *elsewhere *
                          VKMMathTransformation(-_centre.AsVector());
        if (!_ApplyTransformation({}) || !_ComputeProjections() ||
            !_ComputeStatistics(_statistics)) {
          return EndRun(kNotDone);
        }
        convergence = vkm::Convergence(box, _resolution);
        history.Clear();
        continue;
      }
    }
    if (hasStopped) return EndRun(isAtRest && HoldsItsInliers() ? kDone : kNotDone);
  }
  return EndRun(kNotDone);
}

std::vector<VKMMathPoint> VKMCldFastAlignment::LatticeFeet() const {
  const VKMMathBox box = vkm::TargetBox(_targets);
  const VKMMathVector size = box.GetDiagonal();
  VKMCldProjectionOper& projector = *_projector.Get();
  std::vector<VKMMathPoint> feet;
  for (int i = 0; i < kLatticeSide; ++i) {
    for (int j = 0; j < kLatticeSide; ++j) {
      for (int k = 0; k < kLatticeSide; ++k) {
        const VKMMathVector place((i + 0.5) * size.x, (j + 0.5) * size.y, (k + 0.5) * size.z);
        VKMMathPoint foot;
        if (projector.Run(box.GetLow() + place / kLatticeSide) &&
            projector.GetResult(foot, _resultType) != VKMCldProjectionOper::kNoProjection) {
          feet.push_back(VKMMathPoint(foot - _centre));
        }
      }
    }
  }
  return feet;
}

std::optional<VKMMathTransformation> VKMCldFastAlignment::NearerRest() const {
  const std::size_t count = _order.size();
  const std::size_t size = std::min(count, kSampleSize);
  std::vector<VKMMathPoint> scanned, sample;
  for (std::size_t k = 0; k < size; ++k) {
    scanned.emplace_back(&_xyz[3 * static_cast<std::size_t>(_order[k * count / size])]);
    sample.push_back(scanned.back() - _centre.AsVector());
  }
  SampleFit fit(*_projector.Get(), _resultType, _centre, std::move(sample), _resolution,
                _threshold);
  const VKMMathTransformation rest = LocalPose();
  // The sample, brought on from the pose found as from every other start, so that a pose that
  // stopped short of its rest is judged by the rest that it leads to.
  const auto [atRest, restMean] = fit.Settled(rest);
  if (!(restMean > _resolution)) return std::nullopt;
  VKMCldProjectionOper& projector = *_projector.Get();
  const auto offsetOf = [&](const VKMMathPoint& scannedPoint,
                            const VKMMathVector& normal) -> std::optional<double> {
    const VKMMathPoint moved = atRest * (scannedPoint - _centre.AsVector());
    VKMMathPoint foot;
    if (!projector.Run(_centre + moved.AsVector()) ||
        projector.GetResult(foot, _resultType) == VKMCldProjectionOper::kNoProjection) {
      return std::nullopt;
    }
    return Dot(moved - VKMMathPoint(foot - _centre), atRest * normal);
  };
  const double roughness = vkm::RoughnessAt(_xyz, scanned, offsetOf);
  if (count >= kLeastPointsToSkip && restMean <= kWithinRoughness * roughness) return std::nullopt;

  // Turns about the middle of the points where they rest, and turns that lay their principal axes
  // on those of the targets' surface, as points of a lattice over the targets' box find it.
  std::vector<VKMMathTransformation> starts;
  const auto [axes, middle] = AxesInColumns(fit.Moved(rest));
  const auto [loadedAxes, loadedMiddle] = AxesInColumns(fit.Moved({}));
  const auto [targetAxes, targetMiddle] = AxesInColumns(LatticeFeet());
  for (const VKMMath3x3Matrix& turn : TurnsOfTheAxes()) {
    const VKMMath3x3Matrix about = axes * turn * axes.Transposed();
    if (turn != VKMMath3x3Matrix()) {
      starts.emplace_back(
          VKMMathTransformation(about, middle.AsVector() - about * middle.AsVector()) * rest);
    }
    const VKMMath3x3Matrix onto = targetAxes * turn * loadedAxes.Transposed();
    starts.emplace_back(onto, targetMiddle.AsVector() - onto * loadedMiddle.AsVector());
  }
  const std::size_t startsDue = (kSampleStartsBudget + size - 1) / size;
  if (startsDue > starts.size()) {
    for (const VKMMath3x3Matrix& turn : EvenlySpreadTurns(startsDue - starts.size())) {
      starts.emplace_back(
          VKMMathTransformation(turn, middle.AsVector() - turn * middle.AsVector()) * rest);
    }
  }
  std::vector<SampleFit::Rest> rests;
  double best = std::numeric_limits<double>::infinity();
  for (const VKMMathTransformation& start : starts) {
    rests.push_back(fit.Settled(start));
    best = std::min(best, rests.back().mean);
  }
  if (!(best < kClearlyNearer * restMean && restMean - best > _resolution)) return std::nullopt;

  // A part with a symmetry rests as well in each of its poses: the one nearest that found.
  const std::vector<VKMMathPoint> found = fit.Moved(rest);
  std::optional<VKMMathTransformation> nearest;
  double shortest = std::numeric_limits<double>::infinity();
  for (const auto& [pose, mean] : rests) {
    if (mean > best + std::max(kAlike * best, _resolution)) continue;
    const std::vector<VKMMathPoint> moved = fit.Moved(pose);
    double shift = 0;
    for (std::size_t i = 0; i < moved.size(); ++i) shift += moved[i].DistanceTo(found[i]);
    if (shift < shortest) {
      nearest = pose;
      shortest = shift;
    }
  }
  return nearest;
}

bool VKMCldFastAlignment::Advance(const VKMMathTransformation& taken,
                                  const VKMMathTransformation& fitted,
                                  const PairDistances& previous, vkm::Convergence& convergence,
                                  Statistics& statistics) {
  const VKMMathTransformation before = _transformation;
  const double promised = convergence.IsCarrying() ? FittedMean(fitted) : 0;
  const auto moveAndMeasure = [&](const VKMMathTransformation& step) {
    return _ApplyTransformation(step) && _ComputeProjections() && _ComputeStatistics(statistics);
  };
  if (!moveAndMeasure(taken)) return false;
  if (!convergence.IsCarrying() || MeanGain(previous).after <= promised) return true;
  convergence.Withdraw();
  _transformation = before;
  return moveAndMeasure(fitted);
}

bool VKMCldFastAlignment::HoldsItsInliers() const {
  std::size_t projected = 0;
  VKMMathBox box;
  for (const PointPair& pair : vkm::AllPairs(_pairs)) {
    if (pair.squareDistance == kNoDistance) continue;
    ++projected;
    box.AddInside(pair.projected.ToDouble());
  }
  const std::size_t leftOut = projected - static_cast<std::size_t>(_statistics.pairCount);
  if (static_cast<double>(leftOut) > kMostLeftOut * static_cast<double>(projected)) return false;
  const VKMMathPoint middle = box.GetCenter();
  const double size = std::max(box.GetDiagonal().Norm(), _resolution);
  const std::vector<Motion> motions = FreeMotions(middle, size);
  const bool hasUnprojected = projected < _order.size();
  if ((leftOut == 0 && !hasUnprojected) || motions.empty()) return true;

  // A point that overhangs a border of the targets by more than the trimming distance is left out
  // too: it holds the pose along its way back to the border, which the steps never take, as a part
  // slid along an open tube shows by its points beyond the tube's end alone. Within the sag of a
  // tessellation, a point on the border of the part as measured may overhang the targets' border.
  const double overhang = std::max(_trimming, vkm::kMeshSag);
  Firmness kept{}, all{};
  bool isOverhanging = false;
  VKMCldProjectionOper& projector = *_projector.Get();
  for (const PointPair& pair : vkm::AllPairs(_pairs)) {
    const VKMMathPoint point = _centre + pair.moving.ToDouble().AsVector();
    VKMMathPoint foot;
    if (!projector.Run(point)) continue;
    const auto position = projector.GetResult(foot, _resultType);
    VKMMathVector normal;
    if (pair.squareDistance != kNoDistance) {
      if (position == VKMCldProjectionOper::kNoProjection || !projector.GetNormal(normal)) continue;
    } else {
      if (position != VKMCldProjectionOper::kNotOrthogonal ||
          !(point.DistanceTo(foot) > overhang)) {
        continue;
      }
      normal = (point - foot).Normalized();
      isOverhanging = true;
    }
    const VKMMathVector lever = (pair.projected.ToDouble() - middle) / size;
    AddFirmness(all, normal, lever);
    if (pair.isValid) AddFirmness(kept, normal, lever);
  }
  if (leftOut == 0 && !isOverhanging) return true;
  return LeastHoldShare(kept, all, motions) >= kLeastHoldShare;
}

// The motions that the fitting steps can make, as `_ComputeBestFit2D` and `_ComputeBestFit3D` do.
std::vector<std::array<double, 6>> VKMCldFastAlignment::FreeMotions(const VKMMathPoint& middle,
                                                                    double size) const {
  const auto translation = [](const VKMMathVector& along) {
    return Motion{along.x, along.y, along.z, 0, 0, 0};
  };
  std::vector<Motion> motions;
  if (!_isAxisConstrained) {
    for (int axis = 0; axis < 3; ++axis) {
      motions.push_back(translation(VKMMathVector::Axis(axis)));
      Motion turn{};
      turn[3 + axis] = 1;
      motions.push_back(turn);
    }
    return motions;
  }
  const VKMMathVector unit = _axis.Normalized();
  if (!_isRotationLocked) {
    // A turn about the axis through the constrained origin, or through the middle of the points.
    const VKMMathPoint pivot = _isOriginConstrained ? VKMMathPoint(_origin - _centre) : middle;
    const VKMMathVector shift = Cross(unit, middle - pivot) / size;
    motions.push_back({shift.x, shift.y, shift.z, unit.x, unit.y, unit.z});
  }
  // About the constrained origin both centres stay in place, so no step translates.
  if (_isOriginConstrained || (_isRotationLocked && _isTranslationLocked)) return motions;
  if (_isTranslationNormal) {
    const double leastComponent = std::min({std::abs(unit.x), std::abs(unit.y), std::abs(unit.z)});
    const int away = std::abs(unit.x) == leastComponent   ? 0
                     : std::abs(unit.y) == leastComponent ? 1
                                                          : 2;
    const VKMMathVector first = Cross(unit, VKMMathVector::Axis(away)).Normalized();
    motions.push_back(translation(first));
    motions.push_back(translation(Cross(unit, first)));
  } else {
    for (int axis = 0; axis < 3; ++axis) motions.push_back(translation(VKMMathVector::Axis(axis)));
  }
  return motions;
}

double VKMCldFastAlignment::TrimmingDistance() const {
  std::vector<double> distances;
  for (const PointPair& pair : vkm::AllPairs(_pairs)) {
    if (pair.squareDistance == kNoDistance) continue;
    if (_threshold > 0 && pair.squareDistance > vkm::Square(_threshold)) continue;
    distances.push_back(std::sqrt(pair.squareDistance));
  }
  if (distances.empty()) return std::numeric_limits<double>::infinity();
  const auto middle = distances.begin() + distances.size() / 2;
  std::ranges::nth_element(distances, middle);
  return std::max(kTrimmingSpreads * kSpreadOverMedian * *middle, _resolution);
}

const VKMCldFastAlignment::PairDistances& VKMCldFastAlignment::ValidDistances() {
  _distances.clear();
  std::ranges::transform(
      vkm::AllPairs(_pairs), std::back_inserter(_distances),
      [](const PointPair& pair) { return pair.isValid ? pair.squareDistance : kNoDistance; });
  return _distances;
}

VKMCldFastAlignment::LikeForLike VKMCldFastAlignment::MeanGain(
    const PairDistances& previous) const {
  LikeForLike means;
  int count = 0;
  auto pairs = vkm::AllPairs(_pairs);
  auto pair = pairs.begin();
  for (const double square : previous) {
    if (square != kNoDistance && pair->squareDistance != kNoDistance) {
      means.before += square;
      means.after += pair->squareDistance;
      ++count;
    }
    ++pair;
  }
  if (count == 0) return {0, std::numeric_limits<double>::infinity()};
  return {means.before / count, means.after / count};
}

double VKMCldFastAlignment::FittedMean(const VKMMathTransformation& step) const {
  double sum = 0;
  int count = 0;
  for (const PointPair& pair : vkm::ValidPairs(vkm::AllPairs(_pairs))) {
    sum += (step * pair.moving.ToDouble()).SquareDistanceTo(pair.projected.ToDouble());
    ++count;
  }
  return count == 0 ? 0 : sum / count;
}

bool VKMCldFastAlignment::_ComputeProjections() {
  if (!_projector.Get()) return false;
  // Near points are far apart in the store: its next records are fetched while a point projects.
  constexpr std::size_t kFetchAhead = 8;
  for (std::size_t place = 0; place < _order.size(); ++place) {
    if (place + kFetchAhead < _order.size()) {
      __builtin_prefetch(&vkm::PairAt(_pairs, _order[place + kFetchAhead]));
    }
    PointPair& pair = vkm::PairAt(_pairs, _order[place]);
    ProjectAboutCentre(pair);
    pair.squareDistance = kNoDistance;
    if (!pair.isValid) continue;
    pair.squareDistance = vkm::SquareGap(pair);
    pair.isValid = _threshold <= 0 || pair.squareDistance <= vkm::Square(_threshold);
  }
  _trimming = TrimmingDistance();
  for (PointPair& pair : vkm::AllPairs(_pairs)) {
    pair.isValid = pair.isValid && pair.squareDistance <= vkm::Square(_trimming);
  }
  return !vkm::ValidPairs(vkm::AllPairs(_pairs)).empty();
}

bool VKMCldFastAlignment::_ComputeStatistics(Statistics& statistics) const {
  return vkm::MeasurePairs(vkm::AllPairs(_pairs), _tolerance, statistics);
}

// `step` is taken about the targets' centre, like the pairs' coordinates.
bool VKMCldFastAlignment::_ApplyTransformation(const VKMMathTransformation& step) {
  const VKMMathTransformation toPlace(_centre.AsVector()), toLocal(-_centre.AsVector());
  _transformation = toPlace * step * toLocal * _transformation;
  const VKMMathTransformation pose = LocalPose();
  const float* loaded = _xyz.data();
  for (PointPair& pair : vkm::AllPairs(_pairs)) {
    pair.moving = VKMMathPointf(pose * VKMMathPoint(VKMMathPoint(loaded) - _centre));
    loaded += 3;
  }
  return !_xyz.empty();
}

void VKMCldFastAlignment::ProjectAboutCentre(PointPair& pair) {
  VKMCldProjectionOper& projector = *_projector.Get();
  pair.isValid = projector.Run(_centre + pair.moving.ToDouble().AsVector());
  if (!pair.isValid) return;
  VKMMathPoint foot;
  pair.isValid = projector.GetResult(foot, _resultType) == VKMCldProjectionOper::kOrthogonal;
  pair.projected = VKMMathPointf(VKMMathPoint(foot - _centre));
}

bool VKMCldFastAlignment::_ComputeBarycenters(PointPair& centroids) const {
  if (vkm::ValidPairs(vkm::AllPairs(_pairs)).empty()) return false;
  const Pair found = Centroids(vkm::AllPairs(_pairs));
  centroids.moving = found.moving;
  centroids.projected = found.projected;
  return true;
}

bool VKMCldFastAlignment::_ComputeBestFit3D(VKMMathTransformation& step) const {
  PointPair centroids;
  return _ComputeBarycenters(centroids) &&
         vkm::FitRigidMotion(vkm::AllPairs(_pairs), centroids, step);
}

bool VKMCldFastAlignment::_ComputeBestFit2D(const double* frame, const double* axis,
                                            VKMMathTransformation& step) const {
  const VKMMathPointf localOrigin(VKMMathPoint(_origin - _centre));
  PointPair centres{localOrigin, localOrigin};
  if (_xyz.empty() || (!_isOriginConstrained && !_ComputeBarycenters(centres))) return false;
  const VKMMathVector unit = VKMMathVector(axis).Normalized();

  VKMMath3x3Matrix rotation;
  if (!_isRotationLocked) {
    // In the plane, the rotation of the singular value decomposition has a closed form.
    const VKMMath3x3Matrix toPlane = MatrixOf(frame);
    const VKMMath3x3Matrix flat =
        toPlane * vkm::CrossCovariance(vkm::AllPairs(_pairs), centres) * toPlane.Transposed();
    const double angle = std::atan2(flat.GetCoef(1, 2) - flat.GetCoef(2, 1),
                                    flat.GetCoef(1, 1) + flat.GetCoef(2, 2));
    Rows rows;
    _ComputeRotMatrix(unit.ToArray().data(), angle, rows.data());
    rotation = MatrixOf(rows.data());
    if (!rotation.IsIsometry()) return false;
  }

  step = vkm::MotionBetween(centres.moving, centres.projected, rotation);
  if (_isRotationLocked && _isTranslationLocked) step.SetVector({});
  if (_isAxisConstrained && _isTranslationNormal) step.SetVector(step.GetVector().Across(unit));
  return true;
}

void VKMCldFastAlignment::_ComputeRotMatrix(const double* axis, double angle, double* matrix) {
  const VKMMathVector a(axis);
  for (int row = 0; row < 3; ++row) {
    const VKMMathVector unit = VKMMathVector::Axis(row);
    const VKMMathVector along = a[row] * a;
    (along + std::cos(angle) * (unit - along) + std::sin(angle) * Cross(unit, a))
        .CopyTo(matrix + 3 * row);
  }
}

void VKMCldFastAlignment::_ComputeRotMatrixBetween2Vect(const VKMMathVector& from,
                                                        const VKMMathVector& to, double* matrix) {
  // Opposite directions have no cross product: any half turn across them serves, about x for z.
  const VKMMathVector across = Cross(from.Normalized(), to.Normalized()).Normalized();
  const VKMMathVector axis = across.IsZero() ? to.AnyPerpendicular() : across;
  _ComputeRotMatrix(axis.ToArray().data(), from.GetAngleTo(to), matrix);
}

void VKMCldFastAlignment::_ComputeLocalRotationOnPoint(const double* point, const double* matrix,
                                                       double* result) {
  (MatrixOf(matrix) * VKMMathVector(point)).CopyTo(result);
}
