#pragma once

#include "platform/poly/IndexedMesh.h"

// Closed meshes of machined parts, wound outwards.

namespace vkm::test {

/// A cylinder of radius 10 and height 20 under a frustum to radius 5 at height 30, each in `bands`
/// bands of 64 sectors, closed by two fans.
IndexedMesh Bottle(int bands);

/// A flat end, a round fillet of radius 4, a shaft of radius 10 up to height 20 and a ball end, all
/// tangent.
IndexedMesh Pin();

/// A cube of side 15, with edges of about 0.5, and a fillet of radius 5 about the y axis.
IndexedMesh FilletedBlock();

/// With Gaussian noise on each coordinate.
IndexedMesh Noisy(IndexedMesh mesh, double deviation);

}  // namespace vkm::test
