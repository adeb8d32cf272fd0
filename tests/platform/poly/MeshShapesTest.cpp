/*
 * Checks the shape builders that other mesh tests rely on. Each shape is measured twice: as plain
 * arrays, through its winding, Euler number, area and volume, and as a mesh built from those
 * arrays, through the borders its store reports. The two views must agree on the number of free
 * edges.
 */
#include "tests/support/MeshShapes.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/poly/VKMPolyMeshImpl.h"

namespace vkm::test {
namespace {

TEST(MeshShapes, HaveTheMeasuresAndBordersOfTheirSurfaces) {
  constexpr double kPi = std::numbers::pi;
  const struct {
    const char* name;
    IndexedMesh mesh;
    int euler;
    std::size_t borders;
    double area;
    // Open shapes leave this at zero, since volume is compared just where there is no border.
    double volume = 0.0;
  } cases[] = {
      {"grid", GridMesh(3, 2, 0.5), 1, 1, 1.5},
      {"disc", DiscMesh(2), 1, 1, 4 * kPi},
      {"annulus", AnnulusMesh(1, 2), 0, 2, 3 * kPi},
      {"cap", SphereCapMesh(1, kPi / 2), 1, 1, 2 * kPi},
      {"tube", TubeMesh(1, 3), 0, 2, 6 * kPi},
      {"sphere", SphereMesh(1), 2, 0, 4 * kPi, 4 * kPi / 3},
      {"icosphere", IcosphereMesh(1), 2, 0, 4 * kPi, 4 * kPi / 3},
      {"cylinder", CylinderMesh(1, 3), 2, 0, 8 * kPi, 3 * kPi},
      {"cone", ConeMesh(3, 0, 4, 32, 4, 2), 2, 0, 24 * kPi, 12 * kPi},
      {"torus", TorusMesh(3, 1, 32, 32), 0, 0, 12 * kPi * kPi, 6 * kPi * kPi},
      {"box", BoxMesh({0.1, 0.2, 0.3}, {1.1, 2.2, 3.3}, 3), 2, 0, 22, 6},
      {"tetrahedron", TetrahedronMesh(), 2, 0, 2.366, 1.0 / 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(IsConsistentlyWound(c.mesh));
    EXPECT_EQ(EulerNumber(c.mesh), c.euler);
    // Flat facets only come near a curved surface, hence the tolerance of 2 percent.
    EXPECT_NEAR(Area(c.mesh), c.area, 0.02 * c.area);
    if (c.borders == 0) {
      EXPECT_NEAR(Volume(c.mesh), c.volume, 0.02 * c.volume);
    }

    const auto mesh = MakePolyMesh(c.mesh);
    const std::vector<MeshBorder> borders = mesh->Store().FreeBorders();
    int freeEdges = 0;
    // A closed loop has as many edges as vertices, so this sum counts edges: 10 for the 3 by 2
    // grid.
    for (const MeshBorder& border : borders) freeEdges += std::ssize(border.vertices);
    EXPECT_EQ(borders.size(), c.borders);
    EXPECT_EQ(freeEdges, FreeEdgeCount(c.mesh));
    EXPECT_EQ(mesh->Store().IsClosed(), c.borders == 0);
  }
}

}  // namespace
}  // namespace vkm::test
