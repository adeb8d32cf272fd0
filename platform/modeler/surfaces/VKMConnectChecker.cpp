/*
 * Samples two p-curves at the same parameters and records the distance and the angle between
 * normals at each, for the queries to search.
 */
#include "platform/modeler/surfaces/VKMConnectChecker.h"

#include <algorithm>

#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMSurface.h"

int VKMConnectChecker::Run() {
  _samples.clear();
  if (_sampleCount < 2) return 1;

  std::vector<Sample> samples(_sampleCount);
  for (int i = 0; i < _sampleCount; ++i) {
    VKMCrvParam at;
    // The real divisor avoids integer division: of 15 samples, number 7 lies at 7 / 14.0 = 0.5.
    at.SetParam(i / (_sampleCount - 1.0), _start, _end);
    const auto normal = [&](const Side& side) {
      return side.orientation * side.curve->GetSurface()->EvalNormal(side.curve->EvalSurParam(at));
    };
    Sample& sample = samples[i];
    sample.points = {_sides[0].curve->EvalPoint(at), _sides[1].curve->EvalPoint(at)};
    sample.gap = sample.points[0].DistanceTo(sample.points[1]);
    sample.angle = normal(_sides[0]).GetAngleTo(normal(_sides[1]));
    // The sum is not finite if either term is not, and returning here leaves the member list
    // empty.
    if (!std::isfinite(sample.gap + sample.angle)) return 1;
  }
  _samples = std::move(samples);
  return 0;
}

const VKMConnectChecker::Sample* VKMConnectChecker::Largest(double Sample::*measure) const {
  return _samples.empty() ? nullptr : &*std::ranges::max_element(_samples, {}, measure);
}
