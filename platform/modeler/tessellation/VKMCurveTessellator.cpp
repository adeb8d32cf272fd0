/*
 * Keeps a list of curves with their limits, one entry for each curve. A run fills every entry with
 * the points at the parameters that `SampleCurve` picks, and `GetCurve` reads them back.
 */
#include "platform/modeler/tessellation/VKMCurveTessellator.h"

#include "platform/geometry/VKMCurve.h"
#include "platform/math/VKMTolerance.h"
#include "platform/modeler/tessellation/internal/CurveSampler.h"

void VKMCurveTessellator::AddCurve(const VKMCurve* curve, const VKMCrvLimits& limits) {
  if (!curve) return;
  // The old entry goes with its coordinates, so the curve counts 0 points until the next run.
  std::erase_if(_entries, [&](const Entry& entry) { return entry.curve == curve; });
  _entries.push_back({curve, limits, {}});
}

void VKMCurveTessellator::Run() {
  for (auto& [curve, limits, coordinates] : _entries) {
    coordinates.clear();
    const vkm::Fineness fineness(_settings, curve->GetTolerance().GetResolution());
    for (const double param : vkm::SampleCurve(*curve, limits, fineness)) {
      const VKMMathPoint point = curve->EvalPoint(param);
      coordinates.insert(coordinates.end(), {point.x, point.y, point.z});
    }
  }
}

void VKMCurveTessellator::GetCurve(const VKMCurve* curve, int& count,
                                   const double*& coordinates) const {
  const auto entry = std::ranges::find(_entries, curve, &Entry::curve);
  count = entry == _entries.end() ? 0 : static_cast<int>(entry->coordinates.size() / 3);
  // The pointer leads into the entry's own vector, which the next run refills.
  coordinates = count > 0 ? entry->coordinates.data() : nullptr;
}
