#include "VKMCldBestFitByICP.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "inspection/registration/PointPairs.h"
#include "inspection/registration/Roughness.h"

namespace {

constexpr int kMaxFittingSteps = 25;
constexpr int kAnnouncedSteps = kMaxFittingSteps + 2;

/// The most points of the scan at which its roughness is measured.
constexpr std::size_t kRoughnessSample = 300;
/// A fit is poor where the points' typical distance to the targets is more than this many times
/// their roughness. At the true pose the two are alike: the roughness measures the noise of the
/// points off their surface, 1.0 to 1.5 times below the mean distance on scans of 60 to 100,000
/// points. At a pose where the steps stopped elsewhere, the distance was 2.5 to 18 times the
/// roughness on scans of at least 1,000 points; on sparser ones, a quadric through a point's
/// neighbours spans much of the part and may take up the gap, so that such a pose can pass.
constexpr double kPoorOverRoughness = 2;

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
  _resolution = other._resolution;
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
  _resolution = vkm::ResolutionOf(targets);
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

  for (int i = 0; i < kMaxFittingSteps; ++i) {
    if (progress.IsInterrupted()) return EndRun(kInterrupted);
    VKMMathTransformation step;
    if (!BestFit(step)) break;
    Accumulate(step);
    Statistics statistics;
    if (!Transformation() || !Projection() || !Distances(statistics, _tolerance)) break;
    if (!KeepImprovement(statistics)) break;
  }
  // Wherever the steps ended, still on their way or at another pose, the points tell by how far
  // they lie off the targets beyond their own noise.
  return EndRun(IsPoor() ? kNotFitted : kDone);
}

bool VKMCldBestFitByICP::IsPoor() {
  // The typical distance: a median, since no pair is left out and outliers would weigh on a mean.
  std::vector<double> distances;
  for (const PointPair& pair : vkm::ValidPairs(vkm::AllPairs(_pairs))) {
    distances.push_back(std::sqrt(vkm::SquareGap(pair)));
  }
  const double typical = vkm::MeanOfNormalSpread(std::move(distances));
  // Within the sag of a tessellation, points of a surface lie off a mesh that samples it.
  const double least = std::max(_resolution, vkm::kMeshSag);
  if (!(typical > kPoorOverRoughness * least)) return false;

  const std::vector<int> order = vkm::SpatialOrder(_xyz);
  const std::size_t count = order.size();
  const std::size_t size = std::min(count, kRoughnessSample);
  std::vector<VKMMathPoint> sample;
  for (std::size_t k = 0; k < size; ++k) {
    sample.emplace_back(&_xyz[3 * static_cast<std::size_t>(order[k * count / size])]);
  }
  const auto offsetOf = [&](const VKMMathPoint& scanned,
                            const VKMMathVector& along) -> std::optional<double> {
    const VKMMathPoint moved = _transformation * scanned;
    VKMMathPoint foot;
    if (!_projector->Run(moved) ||
        _projector->GetResult(foot, _resultType) == VKMCldProjectionOper::kNoProjection) {
      return std::nullopt;
    }
    return Dot(moved - foot, _transformation.GetMatrix() * along);
  };
  const double roughness = vkm::RoughnessAt(_xyz, sample, offsetOf);
  return typical > kPoorOverRoughness * std::max(roughness, least);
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
  const VKMMathTransformation pose = VKMMathTransformation(-_centre.AsVector()) * _transformation *
                                     VKMMathTransformation(_centre.AsVector());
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
