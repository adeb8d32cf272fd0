#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"

namespace vkm::test {
namespace {

double AreaOf(const IndexedMesh& mesh, int triangle) {
  const auto& [a, b, c] = mesh.triangles[triangle];
  return TriangleArea(mesh.points[a], mesh.points[b], mesh.points[c]);
}

// Every copy describes the same solid: the figures that owe nothing to winding or numbering agree
// up to the copy's scale, and the maps lead each triangle and point to its image.
TEST(InvarianceTable, CopiesDescribeTheSameSolid) {
  const IndexedMesh sphere = IcosphereMesh(10, 2);
  const double area = Area(sphere);
  const double volume = Volume(sphere);
  for (const MeshVariant& variant : InvarianceTable(sphere)) {
    SCOPED_TRACE(variant.name);
    ASSERT_EQ(variant.mesh.triangles.size(), sphere.triangles.size());
    EXPECT_NEAR(Area(variant.mesh), area * variant.scale * variant.scale, 1e-9 * area * 1e6);
    EXPECT_EQ(IsConsistentlyWound(variant.mesh), !variant.isRewound);
    if (!variant.isRewound) {
      EXPECT_NEAR(Volume(variant.mesh), volume * std::pow(variant.scale, 3),
                  1e-7 * volume * std::pow(variant.scale, 3));
    }
    for (std::size_t point = 0; point < sphere.points.size(); point += 7)
      EXPECT_NEAR(variant.mesh.points[variant.pointOf[point]].DistanceTo(
                      OnVariant(variant, sphere.points[point])),
                  0, 1e-9 * variant.scale * 1e5);
    for (std::size_t triangle = 0; triangle < sphere.triangles.size(); triangle += 5)
      EXPECT_NEAR(AreaOf(variant.mesh, variant.triangleOf[triangle]),
                  AreaOf(sphere, static_cast<int>(triangle)) * variant.scale * variant.scale,
                  1e-6 * variant.scale * variant.scale);
  }
}

}  // namespace
}  // namespace vkm::test
