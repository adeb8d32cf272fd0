#include "VKMCldBestFitByICP.h"

#include "inspection/registration/PointPairs.h"

namespace {

constexpr int kMaxFittingSteps = 25;
constexpr int kAnnouncedSteps = kMaxFittingSteps + 2;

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

  // A run comes to rest where its mean distance stops falling, as the steps end at the first that
  // raises it or changes it by less than the precision. One that takes all its steps with the mean
  // still falling has come to rest only if its motion has: its last step, with what the steps to
  // come would still add at the rate at which its steps shrink, moves no loaded point by more than
  // the resolution. Otherwise it is still on its way, and its pose says nothing.
  VKMMathBox box;
  for (const PointPair& pair : vkm::AllPairs(_pairs)) box.AddInside(pair.moving.ToDouble());
  vkm::Convergence convergence(box, vkm::ResolutionOf(_targets));
  bool isAtRest = false;
  for (int i = 0; i < kMaxFittingSteps; ++i) {
    if (progress.IsInterrupted()) return EndRun(kInterrupted);
    VKMMathTransformation step;
    if (!BestFit(step)) break;
    isAtRest = convergence.IsSteady(step, About(_centre, _transformation));
    Accumulate(step);
    Statistics statistics;
    if (!Transformation() || !Projection() || !Distances(statistics, _tolerance)) break;
    if (!KeepImprovement(statistics)) {
      isAtRest = true;
      break;
    }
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
