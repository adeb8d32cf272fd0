/*
 * Answers tolerance questions for a factory or a geometry, and derives sag and step values from a
 * geometry's size. Each query goes through one lookup that replaces a null owner by the platform's
 * default tolerance, so null is a valid argument throughout.
 */
#include "VKMCldTolerance.h"

#include <algorithm>
#include <cmath>

#include "platform/math/VKMMathBox.h"
#include "platform/math/VKMTolerance.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMGeometry.h"

namespace {

constexpr double kDefaultSag = 0.1;
constexpr double kDefaultStep = 10.0;
// Both divisors apply to the bounding box diagonal: a larger divisor gives a finer result.
constexpr double kSagsPerDiagonal = 2000.0;
constexpr double kStepsPerDiagonal = 50.0;
constexpr double kMinStepInResolutions = 10000.0;

template <class Owner>
const VKMTolerance& ToleranceOf(const Owner* owner) {
  return owner ? owner->GetTolerance() : VKMGetDefaultTolerance();
}

}  // namespace

const VKMTolerance& VKMCldTolerance::GetTolerance(const VKMGeoFactory* factory) {
  return ToleranceOf(factory);
}

const VKMTolerance& VKMCldTolerance::GetTolerance(const VKMGeoFactoryProtected* factory) {
  return ToleranceOf(factory);
}

const VKMTolerance& VKMCldTolerance::GetTolerance(const VKMGeometry* geometry) {
  return ToleranceOf(geometry);
}

double VKMCldTolerance::ResolutionG0(const VKMGeoFactory* factory) {
  return TolG0(GetTolerance(factory));
}

double VKMCldTolerance::ResolutionG0(const VKMGeoFactoryProtected* factory) {
  return TolG0(GetTolerance(factory));
}

double VKMCldTolerance::ResolutionG0Half(const VKMGeoFactory* factory) {
  return ResolutionG0(factory) / 2;
}

double VKMCldTolerance::TolG0(const VKMGeoFactory* factory) { return ResolutionG0(factory); }

double VKMCldTolerance::TolG0(const VKMTolerance& tolerance) { return tolerance.GetResolution(); }

double VKMCldTolerance::TolG1Deg(const VKMGeoFactory* factory) {
  // The tolerance is held in radians and is converted here, so callers must not convert again.
  return GetTolerance(factory).GetAngularTolerance() * VKMRadianToDegree;
}

double VKMCldTolerance::Scale(const VKMGeoFactory* factory) {
  return GetTolerance(factory).GetScale();
}

double VKMCldTolerance::Scale(const VKMGeoFactoryProtected* factory) {
  return GetTolerance(factory).GetScale();
}

double VKMCldTolerance::Scale(const VKMGeometry* geometry) {
  return GetTolerance(geometry).GetScale();
}

// A diagonal of 100 gives a sag of 0.05 and a step of 2. With a resolution of 0.001 the sag stays,
// but the step rises to its minimum of 10.
void VKMCldTolerance::GetSagAndStep(const VKMGeometry* geometry, double& sag, double& step) {
  sag = kDefaultSag;
  step = kDefaultStep;
  if (!geometry) return;

  const double diagonal = geometry->GetBoundingBox().GetDiagonal().Norm();
  // An infinite or NaN diagonal keeps the defaults set above.
  if (!std::isfinite(diagonal)) return;
  sag = diagonal / kSagsPerDiagonal;
  step = diagonal / kStepsPerDiagonal;
  // Without a factory the lower limits are skipped, so a tiny geometry can give values near zero.
  if (const auto* factory = geometry->GetFactory()) {
    const double resolution = ResolutionG0(factory);
    sag = std::max(sag, resolution);
    step = std::max(step, kMinStepInResolutions * resolution);
  }
}
