#pragma once

#include "platform/base/VKMExport.h"

class VKMGeoFactory;
class VKMSoftwareConfiguration;
class VKMVertex;
class VKMWire;

/// Tells how smoothly a wire runs through its vertices, however each edge runs.
class VKM_EXPORT VKMFrFWireContinuityChecker final {
public:
  /// Callers receive these values.
  enum Status : int { kNotJoined = -1, kPosition = 0, kTangent = 1, kCurvature = 2 };

  struct Tolerances {
    double gap;
    double angle;      ///< In radians.
    double curvature;  ///< The difference of the curvature vectors, over the longer of them.
  };

  /// The wire must outlive the checker.
  VKMFrFWireContinuityChecker(const VKMWire& wire, const Tolerances& tolerances)
      : _wire(wire), _tolerances(tolerances) {}

  /// The highest order reached. The ends of a closed wire are a joint; a free end, a larger gap and
  /// a vertex of another wire are not. An edge without a curve there raises a `VKMError`.
  Status ComputeStatus(const VKMVertex* vertex) const;

private:
  const VKMWire& _wire;
  Tolerances _tolerances;
};

/// A new checker, which the caller deletes; null without a factory or a wire.
inline VKMFrFWireContinuityChecker* VKMCreateFrFWireContinuityChecker(
    const VKMSoftwareConfiguration*, const VKMGeoFactory* factory, const VKMWire* wire,
    const VKMFrFWireContinuityChecker::Tolerances& tolerances) {
  return factory && wire ? new VKMFrFWireContinuityChecker(*wire, tolerances) : nullptr;
}
