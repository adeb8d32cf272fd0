#pragma once

// The mesh and the points on which the engine and the operators above it are timed.

#include <cmath>
#include <vector>

#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::bench {

inline constexpr int kQueryCount = 200'000;

/// The queries lie up to this far from the mesh on each axis; the mesh is about 100 across.
inline constexpr double kQuerySpread = 0.5;

/// A tilted torus with bumps, so that it has convex, concave and saddle-shaped places.
inline IndexedMesh CurvedMesh(int triangleCount) {
  const int minorSegments = static_cast<int>(std::sqrt(triangleCount / 6.0));
  IndexedMesh mesh = test::TorusMesh(36, 12, triangleCount / 2 / minorSegments, minorSegments);
  for (VKMMathPoint& point : mesh.points) {
    point.z += 2 * std::sin(point.x / 4) * std::cos(point.y / 5);
  }
  return test::Moved(std::move(mesh), test::kSkewMotion);
}

/// Points near the mesh, in no order.
inline std::vector<VKMMathPoint> QueriesNear(const IndexedMesh& mesh) {
  test::Random random;
  std::vector<VKMMathPoint> queries(kQueryCount);
  for (VKMMathPoint& query : queries) {
    query = mesh.points[random.Integer(0, static_cast<int>(mesh.points.size()) - 1)];
    query += random.Vector(kQuerySpread);
  }
  return queries;
}

}  // namespace vkm::bench
