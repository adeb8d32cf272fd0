#pragma once

#include <algorithm>

#include "platform/modeler/tessellation/VKMTessSettings.h"

namespace vkm {

/// Settings as limits that are always positive.
///
/// The tessellator measures a segment by its *load*: about the number of parts into which it must
/// be cut to meet the limits.
struct Fineness {
  /// The load of a segment that is exactly at a limit, with room for rounding.
  static constexpr double kFullLoad = 1 + 1e-9;
  /// The most points on one edge or in one face.
  static constexpr int kMaxPoints = 10'000'000;

  Fineness(const VKMTessSettings& settings, double modelResolution)
      : resolution(modelResolution),
        sag(settings.GetSag() > resolution ? settings.GetSag() : resolution),
        step(settings.IsStepActive() ? std::max(settings.GetStep(), resolution) : VKMMathInfinite),
        angle(settings.IsAngleActive() ? settings.GetAngle() : VKMMathInfinite) {}

  /// Beyond a quarter turn for each segment, a face and its border may collapse.
  Fineness ForFaces() const {
    Fineness limited = *this;
    limited.angle = std::min(angle, VKMPIBY2);
    return limited;
  }

  double resolution;
  double sag;
  double step;
  double angle;
};

}  // namespace vkm
