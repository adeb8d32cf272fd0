#include "VKMCldBestFitByICP.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "inspection/registration/PointPairs.h"

namespace {

constexpr int kMaxFittingSteps = 25;
constexpr int kAnnouncedSteps = kMaxFittingSteps + 2;

/// Below this share of the size of the loaded points, what the steps of a run would still move is
/// no motion, even where the points lie on their targets and leave no spread to judge it by.
constexpr double kStillShare = 1e-5;

/// The mean distances of the steps kept, to tell whether their fall has died out.
class MeanFall {
public:
  explicit MeanFall(double first) : _means{first} {}

  void Add(double mean) { _means.push_back(mean); }

  /// Whether the falls still to come, at the rate at which the last falls shrank (the slower of
  /// the last two rates; a halving while only one fall is known), add up to no more than `still`.
  /// With no fall yet, the first step already raised the mean: it has died out.
  bool HasDiedOut(double still) const {
    const std::size_t count = _means.size();
    if (count < 2) return true;
    const auto fall = [&](std::size_t back) {
      return _means[count - back - 1] - _means[count - back];
    };
    double rate = 0.5;
    if (count >= 3) rate = fall(1) > 0 ? fall(1) / fall(2) : 0;
    if (count >= 4 && fall(2) > 0) rate = std::max(rate, fall(2) / fall(3));
    return rate < 1 && fall(1) * rate / (1 - rate) <= still;
  }

private:
  std::vector<double> _means;
};

/// The motion of the steps of a run, to tell how far its pose would still go.
class StepMotion {
public:
  explicit StepMotion(const VKMMathBox& box) : _box(box) {}

  /// Takes the step fitted at the accumulated pose `before`.
  void Add(const VKMMathTransformation& step, const VKMMathTransformation& before) {
    double shift = 0;
    for (int corner = 0; corner < 8; ++corner) {
      const VKMMathPoint moved = before * _box.GetCorner(corner);
      shift = std::max(shift, (step * moved).DistanceTo(moved));
    }
    _shifts.push_back(shift);
  }

  /// Whether the last step, with the steps still to come at the rate at which the last ones
  /// shrank (the slower of the last two rates; a halving while only one step is known), moves no
  /// point of the box by more than `spread`, or than a share of the box too small to be motion.
  /// Steps that no longer shrink are at rest only where they are that small.
  bool IsAtRest(double spread) const {
    const std::size_t count = _shifts.size();
    if (count == 0) return false;
    const double still = Still();
    double rate = 0.5;
    for (std::size_t back = 1; back <= 2 && back < count; ++back) {
      const double ratio = _shifts[count - back] / _shifts[count - back - 1];
      rate = back == 1 ? ratio : std::max(rate, ratio);
    }
    if (!(rate < 1)) return _shifts.back() <= still;
    return _shifts.back() / (1 - rate) <= std::max(spread, still);
  }

  /// The length that is no motion beside the box.
  double Still() const { return kStillShare * _box.GetDiagonal().Norm(); }

private:
  VKMMathBox _box;
  std::vector<double> _shifts;
};

/// The median distance of the valid pairs; 0 when there is none.
template <class Pairs>
double MedianDistance(const Pairs& pairs) {
  std::vector<double> squares;
  for (const auto& pair : vkm::ValidPairs(pairs)) squares.push_back(vkm::SquareGap(pair));
  if (squares.empty()) return 0;
  const auto middle = squares.begin() + static_cast<std::ptrdiff_t>(squares.size() / 2);
  std::nth_element(squares.begin(), middle, squares.end());
  return std::sqrt(*middle);
}

/// `pose` in coordinates about `centre`.
VKMMathTransformation About(const VKMMathPoint& centre, const VKMMathTransformation& pose) {
  return VKMMathTransformation(-centre.AsVector()) * pose *
         VKMMathTransformation(centre.AsVector());
}

}  // namespace

VKMCldBestFitByICP::VKMCldBestFitByICP()
    : _resultType(vkm::RegistrationResultType()),
      _projector(std::make_unique<VKMCldProjectionOper>()) {}

VKMCldBestFitByICP::VKMCldBestFitByICP(const VKMCldBestFitByICP& other) : VKMCldBestFitByICP() {
  *this = other;
}

VKMCldBestFitByICP& VKMCldBestFitByICP::operator=(const VKMCldBestFitByICP& other) {
  if (this == &other) return *this;
  VKMCldBestFitRegistration::operator=(other);
  _resultType = other._resultType;
  _centre = other._centre;
  _xyz = other._xyz;
  _pairs = other._pairs;
  _context = other._context;
  _callback = other._callback;
  VKMCldBestFitByICP::LoadTargets(other._targets);
  return *this;
}

VKMCldBestFitByICP::~VKMCldBestFitByICP() = default;

bool VKMCldBestFitByICP::LoadTargets(const VKMListPtrVKMGeometry& targets) {
  _targets = targets;
  _centre = vkm::TargetBox(targets).GetCenter();
  vkm::PrepareProjector(*_projector, _resultType);
  return _projector->LoadTargets(targets, false);
}

bool VKMCldBestFitByICP::LoadMovingPoints(int count, const float* xyz) {
  if (count < 1 || !xyz) return false;
  _xyz = {xyz, 3 * static_cast<std::size_t>(count)};
  vkm::FillPairs(_pairs, count);
  _transformation = {};
  return Transformation();
}

HRESULT VKMCldBestFitByICP::SetProgressTaskUI(void* context) {
  _context = context;
  return S_OK;
}

VKMCldBestFitRegistration::Code VKMCldBestFitByICP::Run() {
  StartRun();
  vkm::Progress progress(_callback, _context, kAnnouncedSteps);
  if (progress.IsInterrupted()) return EndRun(kInterrupted);
  if (!vkm::ArePointsOfTheTargets(_xyz, _targets) || !Transformation() || !Projection()) {
    return EndRun(kNotDone);
  }
  if (progress.IsInterrupted()) return EndRun(kInterrupted);
  if (!Distances(_statistics, _tolerance)) return EndRun(kNotDone);

  // A run has come to rest where its pose would go no farther than its own fit can tell: what its
  // last step, with those still to come at the rate at which its steps shrink, would move a point
  // is within the spread of its pairs at the pose answered (their median distance, which the noise
  // and the part's departures from its reference set, and a few stray points do not swell). Where
  // a step raised the mean distance, the run has also come to rest where the fall of that mean
  // had died out: on a part that departs from its reference the fit may still creep a little
  // towards its least squares while the mean rises. A mean still falling by whole steps, or a pose
  // still sliding by more than its spread, is a pose that its points do not tell yet. A positive
  // precision that ends the steps is the caller's own measure of rest. Lengths below a hundred
  // thousandth of the size of the loaded points are no motion, so that the verdict does not change
  // with the part's scale.
  VKMMathBox box;
  for (const PointPair& pair : vkm::AllPairs(_pairs)) box.AddInside(pair.moving.ToDouble());
  StepMotion motion(box);
  MeanFall fall(_statistics.mean);
  bool isEndedByPrecision = false;
  bool hasDiedOut = false;
  bool isMeasured = true;
  for (int i = 0; i < kMaxFittingSteps; ++i) {
    if (progress.IsInterrupted()) return EndRun(kInterrupted);
    VKMMathTransformation step;
    if (!BestFit(step)) break;
    motion.Add(step, About(_centre, _transformation));
    Accumulate(step);
    Statistics statistics;
    if (!Transformation() || !Projection() || !Distances(statistics, _tolerance)) {
      isMeasured = false;
      break;
    }
    const bool hasRisen = statistics.mean > _statistics.mean;
    if (!KeepImprovement(statistics)) {
      isEndedByPrecision = !hasRisen;
      hasDiedOut = hasRisen && fall.HasDiedOut(motion.Still());
      break;
    }
    fall.Add(_statistics.mean);
  }
  const bool isAtRest = isMeasured && (isEndedByPrecision || hasDiedOut ||
                                       motion.IsAtRest(MedianDistance(vkm::AllPairs(_pairs))));
  return EndRun(isAtRest ? kDone : kNotDone);
}

bool VKMCldBestFitByICP::Projection() {
  for (PointPair& pair : vkm::AllPairs(_pairs)) {
    pair.isValid = _projector->Run(_centre + pair.moving.ToDouble().AsVector());
    if (!pair.isValid) continue;
    VKMMathPoint foot;
    pair.isValid = _projector->GetResult(foot, _resultType) == VKMCldProjectionOper::kOrthogonal;
    pair.projected = VKMMathPointf(VKMMathPoint(foot - _centre));
  }
  return !vkm::ValidPairs(vkm::AllPairs(_pairs)).empty();
}

bool VKMCldBestFitByICP::Distances(Statistics& statistics, double tolerance) const {
  return vkm::MeasurePairs(vkm::AllPairs(_pairs), tolerance, statistics);
}

bool VKMCldBestFitByICP::BestFit(VKMMathTransformation& step) const {
  return vkm::FitAtMeans(vkm::AllPairs(_pairs), step);
}

bool VKMCldBestFitByICP::Transformation() {
  const VKMMathTransformation pose = About(_centre, _transformation);
  const float* loaded = _xyz.data();
  for (PointPair& pair : vkm::AllPairs(_pairs)) {
    pair.moving = VKMMathPointf(pose * VKMMathPoint(VKMMathPoint(loaded) - _centre));
    loaded += 3;
  }
  return !_xyz.empty();
}

void VKMCldBestFitByICP::Accumulate(const VKMMathTransformation& step) {
  _transformation = VKMMathTransformation(_centre.AsVector()) * step *
                    VKMMathTransformation(-_centre.AsVector()) * _transformation;
}

bool VKMCldBestFitByICP::FarPoints(const Statistics& statistics) {
  const double squareLimit = vkm::Square(statistics.mean + statistics.standardDeviation);
  for (PointPair& pair : vkm::AllPairs(_pairs)) pair.isValid &= vkm::SquareGap(pair) <= squareLimit;
  return !_xyz.empty();
}
