/*
 * Makes part meshes by turning a profile about z or by bending a box, and adds noise by moving
 * points alone, so that shared vertices keep a closed mesh closed.
 */
#include "tests/support/PartShapes.h"

#include <algorithm>
#include <cmath>

#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"

namespace vkm::test {

IndexedMesh Bottle(int bands) {
  std::vector<VKMMathPoint2D> profile{{0, 0}};
  // Stops short of z = 20, which the next loop adds, so no ring is doubled; `bands` must be at
  // least 1.
  for (int i = 0; i < bands; ++i) profile.emplace_back(10, 20.0 * i / bands);
  for (int i = 0; i <= bands; ++i)
    profile.emplace_back(10 - 5.0 * i / bands, 20 + 10.0 * i / bands);
  profile.emplace_back(0, 30);
  return RevolvedMesh(profile, 64);
}

IndexedMesh Pin() {
  std::vector<VKMMathPoint2D> profile;
  for (int i = 0; i < 6; ++i) profile.emplace_back(i, 0);
  for (int i = 0; i < 10; ++i)
    profile.emplace_back(6 + 4 * std::sin(VKMPIBY2 * i / 10), 4 - 4 * std::cos(VKMPIBY2 * i / 10));
  for (int i = 0; i < 16; ++i) profile.emplace_back(10, 4 + i);
  for (int i = 0; i < 16; ++i)
    profile.emplace_back(10 * std::cos(VKMPIBY2 * i / 16), 20 + 10 * std::sin(VKMPIBY2 * i / 16));
  // Given as an exact 0 to end in a single point, since the computed cosine of a right angle is
  // only nearly 0.
  profile.emplace_back(0, 30);
  return RevolvedMesh(profile, 64);
}

IndexedMesh FilletedBlock() {
  IndexedMesh block = BoxMesh({-10, 0, -10}, {5, 15, 5}, 30);
  for (VKMMathPoint& point : block.points) {
    if (point.x <= 0 || point.z <= 0) continue;
    // Square outlines about the y axis become arcs: (5, 5) shrinks by 0.707 to (3.54, 3.54), at
    // distance 5.
    const double shrink = std::max(point.x, point.z) / std::hypot(point.x, point.z);
    point = {shrink * point.x, point.y, shrink * point.z};
  }
  return block;
}

IndexedMesh Noisy(IndexedMesh mesh, double deviation) {
  Random random;
  for (VKMMathPoint& point : mesh.points) {
    point += VKMMathVector{random.Gaussian(deviation), random.Gaussian(deviation),
                           random.Gaussian(deviation)};
  }
  return mesh;
}

}  // namespace vkm::test
