#pragma once

#include "platform/poly/IndexedMesh.h"

/// A made-up part whose true figures are known, in millimetres: a flanged bushing about the z axis,
/// standing on its base face at z = 0.
namespace sample {

inline constexpr double kFlangeDiameter = 60.0;
inline constexpr double kFlangeHeight = 8.0;
inline constexpr double kBossDiameter = 36.0;
inline constexpr double kHeight = 24.0;
inline constexpr double kBoreDiameter = 20.0;

// The machine left the base face slightly warped and the bore slightly oval.
inline constexpr double kBaseFlatness = 0.06;
inline constexpr double kBoreCircularity = 0.04;

/// The scanner misplaces each point by up to this, to either side of the surface.
inline constexpr double kNoise = 0.004;

/// The part as it was drawn: closed, and without form errors.
vkm::IndexedMesh Nominal();

/// The part as it was made and scanned, the same at every call. The scanner missed two patches, one
/// on top of the flange and one on the side of the boss, which leaves two holes.
vkm::IndexedMesh Scan();

/// Whether a point of the scan was measured on that face.
bool IsOnBase(const VKMMathPoint& point);
bool IsOnBore(const VKMMathPoint& point);

}  // namespace sample
