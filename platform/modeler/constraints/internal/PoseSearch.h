#pragma once

#include <optional>
#include <span>

#include "platform/math/VKMMathTransformation.h"
#include "platform/modeler/constraints/ConstraintElements.h"

namespace vkm {

/// A point, a line or a plane.
struct Flat {
  enum class Kind { Point, Line, Plane };  // from the simplest

  Kind kind;
  VKMMathPoint origin;
  VKMMathVector direction;  ///< unit; a plane's normal
};

struct Coincidence {
  Flat moving;
  Flat fixed;
  bool isMeasuredFromMoving;  ///< whose origin the distance is taken from
  VKMCAlignment alignment;
  std::optional<double> stiffness;  ///< none for one that must be met
};

struct PoseResult {
  VKMMathTransformation motion;
  bool hasSettled;
  /// The largest gaps of the coincidences that must be met; the angle is in radians.
  double distanceGap;
  double angleGap;
};

/// The motion that `VKMConstraintAdjustment` describes, for one coincidence or more.
PoseResult SearchPose(std::span<const Coincidence> coincidences);

}  // namespace vkm
