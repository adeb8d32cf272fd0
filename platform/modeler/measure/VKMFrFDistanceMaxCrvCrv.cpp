/*
 * Computes the largest gap between two limited curves as the greater of two one-way searches. Each
 * search runs along one curve, takes the distance to the nearest point of the other, and looks for
 * the peak of that value.
 */
#include "platform/modeler/measure/VKMFrFDistanceMaxCrvCrv.h"

#include "platform/geometry/measure/CurveDistance.h"
#include "platform/modeler/splines/core/Peaks.h"

void VKMFrFDistanceMaxCrvCrv::Run() {
  _distance = 0;
  const vkm::CurveDistance toFirst(_first, _firstLimits);
  // The same curve object over the same limits has no gap, so the search is skipped.
  if (&_first == &_second && _firstLimits == _secondLimits) return;
  const vkm::CurveDistance toSecond(_second, _secondLimits);
  const auto farthest = [this](const VKMCurve& curve, const VKMCrvLimits& limits,
                               const vkm::CurveDistance& other) {
    // The count includes both ends, so 50 samples make 49 steps.
    return vkm::LargestValue([&](double t) { return other.To(curve.EvalPoint(t)).distance; },
                             limits, _sampleCount - 1);
  };
  // Both ways are needed. For a segment from 0 to 1 on a line and another from 0 to 10, the first
  // is nowhere off the second, but the second reaches 9 from the first.
  _distance =
      std::max(farthest(_first, _firstLimits, toSecond), farthest(_second, _secondLimits, toFirst));
}

VKMFrFDistanceMaxCrvCrv* VKMPGMCreateFrFDistanceMaxCrvCrv(const VKMGeoFactory* factory,
                                                          const VKMCurve* first,
                                                          const VKMCurve* second,
                                                          const VKMCrvLimits& firstLimits,
                                                          const VKMCrvLimits& secondLimits, int,
                                                          const VKMSoftwareConfiguration*) {
  if (!factory || !first || !second) return nullptr;
  return new VKMFrFDistanceMaxCrvCrv(*first, *second, firstLimits, secondLimits);
}
