#include "VKMCldBestFitByICP.h"

#include <algorithm>
#include <vector>

#include "inspection/registration/PointPairs.h"

namespace {

constexpr int kMaxFittingSteps = 25;
constexpr int kAnnouncedSteps = kMaxFittingSteps + 2;

/// The mean distances of the steps kept, to tell whether their fall has died out.
class MeanFall {
public:
  explicit MeanFall(double first) : _means{first} {}

  void Add(double mean) { _means.push_back(mean); }

  /// Whether the falls still to come, at the rate at which the last falls shrank (the slower of
  /// the last two rates; a halving while only one fall is known), add up to no more than
  /// `resolution`. With no fall yet, the first step already raised the mean: it has died out.
  bool HasDiedOut(double resolution) const {
    const std::size_t count = _means.size();
    if (count < 2) return true;
    const auto fall = [&](std::size_t back) {
      return _means[count - back - 1] - _means[count - back];
    };
    double rate = 0.5;
    if (count >= 3) rate = fall(1) > 0 ? fall(1) / fall(2) : 0;
    if (count >= 4 && fall(2) > 0) rate = std::max(rate, fall(2) / fall(3));
    return rate < 1 && fall(1) * rate / (1 - rate) <= resolution;
  }

private:
  std::vector<double> _means;
};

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

  // A run has come to rest where the fall of its mean distance has died out, as when its steps end
  // at the first that raises it: the falls still to come, at the rate at which the last ones
  // shrank, add up to no more than the resolution. A mean that still falls by whole steps before
  // a rise is a pose sliding on while its pairs change. A run that takes all its steps has come
  // to rest only if its motion has: its last step, with what the steps to come would still add at
  // the rate at which its steps shrink, moves no loaded point by more than the resolution. A
  // positive precision that ends the steps is the caller's own measure of rest.
  VKMMathBox box;
  for (const PointPair& pair : vkm::AllPairs(_pairs)) box.AddInside(pair.moving.ToDouble());
  const double resolution = vkm::ResolutionOf(_targets);
  vkm::Convergence convergence(box, resolution);
  MeanFall fall(_statistics.mean);
  bool isAtRest = false;
  for (int i = 0; i < kMaxFittingSteps; ++i) {
    if (progress.IsInterrupted()) return EndRun(kInterrupted);
    VKMMathTransformation step;
    if (!BestFit(step)) break;
    isAtRest = convergence.IsSteady(step, About(_centre, _transformation));
    Accumulate(step);
    Statistics statistics;
    if (!Transformation() || !Projection() || !Distances(statistics, _tolerance)) break;
    const bool hasRisen = statistics.mean > _statistics.mean;
    if (!KeepImprovement(statistics)) {
      isAtRest = !hasRisen || fall.HasDiedOut(resolution);
      break;
    }
    fall.Add(_statistics.mean);
  }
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
