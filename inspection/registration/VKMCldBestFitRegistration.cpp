/*
 * Holds the outcome that registrations share: `StartRun` clears it, `KeepImprovement` updates its
 * statistics step by step, and the getters hand it out only under `kDone`, while the loaders here
 * refuse all input.
 */
#include "VKMCldBestFitRegistration.h"

VKMCldBestFitRegistration::~VKMCldBestFitRegistration() = default;

bool VKMCldBestFitRegistration::LoadTargets(const VKMListPtrVKMGeometry&) { return false; }

bool VKMCldBestFitRegistration::LoadMovingPoints(int, const float*) { return false; }

bool VKMCldBestFitRegistration::LoadMovingPoints(const VKMCldGenEntity*) { return false; }

bool VKMCldBestFitRegistration::LoadMovingPoints(int, unsigned char (*)(void*, int, float*)) {
  return false;
}

bool VKMCldBestFitRegistration::GetTransformation(VKMMathTransformation& transformation) const {
  // Otherwise the caller's value stays as it was, whereas `GetStatistics` resets its argument.
  if (_code == kDone) transformation = _transformation;
  return _code == kDone;
}

bool VKMCldBestFitRegistration::GetStatistics(Statistics& statistics) const {
  statistics = _code == kDone ? _statistics : Statistics();
  return _code == kDone;
}

void VKMCldBestFitRegistration::StartRun() {
  _code = kNotDone;
  _transformation = {};
  _statistics = {};
}

bool VKMCldBestFitRegistration::KeepImprovement(const Statistics& statistics) {
  const double gain = _statistics.mean - statistics.mean;
  // With a precision of 0 an unchanged mean is still kept; with 0.01, a gain of 0.005 is refused.
  if (gain < 0 || gain < _precision) return false;
  // Taken first, since the assignment below overwrites the count.
  const int keptSteps = _statistics.iterationCount + 1;
  _statistics = statistics;
  _statistics.iterationCount = keptSteps;
  return true;
}
