/*
 * Runs the mesh cleaner in place on meshes spoilt on purpose, then checks its return code and the
 * mesh that is left. A random test compares the result with the known topology, area and volume of
 * a box, while two fixed ones pin which triangles go and which meshes are refused.
 */
#include "platform/poly/VKMPolyMeshCleaner.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"

namespace vkm::test {
namespace {

/// Splits a triangle in three at a point of its first side, which leaves one or two without area.
void SplitOnSide(VKMIPolyMesh& mesh, int triangle, double ratio) {
  // Each old side stays in one of the three triangles with its old direction, b-c in the first and
  // c-a and a-b in the added ones, so a closed mesh stays closed. The triangle on a-b has no area.
  // At ratio 0 the new point falls on a, and the triangle on c-a loses its area too.
  const auto [a, b, c] = mesh.GetTriangleVertices(triangle);
  const int added =
      mesh.AddVertex(Lerp(mesh.GetVertexPosition(a), mesh.GetVertexPosition(b), ratio));
  mesh.Store().SetTriangle(triangle, {b, c, added});
  mesh.AddTriangle(c, a, added);
  mesh.AddTriangle(a, b, added);
}

TEST(PolyMeshCleaner, KeepsAClosedMeshClosedThroughNestedNeedlesAndCaps) {
  for (int seed = 1; seed <= 100; ++seed) {
    SCOPED_TRACE(seed);
    Random random(seed);
    const auto mesh = MakePolyMesh(BoxMesh({1, 2, 3}, {2, 4, 6}));
    for (int split = 0; split < 25; ++split) {
      const int triangle = random.Integer(1, mesh->GetMaxTriangleNumber());
      SplitOnSide(*mesh, triangle, random.Integer(0, 4) / 4.0);
    }
    ASSERT_EQ(VKMPolyMeshCleaner().Run(*mesh), S_OK);
    for (const int triangle : mesh->GetTriangles()) {
      ASSERT_FALSE(mesh->Store().TriangleNormal(triangle).IsZero());
    }
    const IndexedMesh cleaned = ArraysOf(*mesh);
    ASSERT_TRUE(mesh->Store().IsClosed() && IsConsistentlyWound(cleaned));
    ASSERT_EQ(EulerNumber(cleaned), 2);
    // The box measures 1 by 2 by 3, so its area is 2 * (2 + 3 + 6) = 22 and its volume 6.
    ASSERT_NEAR(Area(cleaned), 22, 1e-12);
    ASSERT_NEAR(Volume(cleaned), 6, 1e-12);
  }
}

TEST(PolyMeshCleaner, DropsRepeatsCopiesAndBorderCapsButNotSlivers) {
  const auto mesh = MakePolyMesh(GridMesh(1, 1));
  mesh->AddTriangle(2, 4, 1);
  mesh->AddTriangle(1, 3, 4);
  mesh->AddTriangle(1, 1, 4);
  // 1 + 1e-15 is a few steps of a double above 1, so this triangle is thin but not flat and must
  // stay.
  const int sliver = mesh->AddTriangle(3, 4, mesh->AddVertex({0.5, 1 + 1e-15, 0}));
  mesh->AddTriangle(2, 1, mesh->AddVertex({2, 0, 0}));
  ASSERT_EQ(VKMPolyMeshCleaner().Run(*mesh), S_OK);
  EXPECT_EQ(mesh->GetTriangles(), (std::vector{1, 2, sliver}));
}

TEST(PolyMeshCleaner, RefusesAPinchAndCoordinatesThatAreNotFinite) {
  // The waist of this closed hourglass is a loop of three edges, all of length 0.
  IndexedMesh hourglass = RevolvedMesh({{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}}, 3);
  // The points now coincide but keep their own numbers, so the mesh still counts as closed.
  // Joining them would leave two halves that touch in a single point.
  for (VKMMathPoint& point : hourglass.points) {
    if (point.z == 0) point = {};
  }
  const auto mesh = MakePolyMesh(hourglass);
  EXPECT_LT(VKMPolyMeshCleaner().Run(*mesh), 0);
  EXPECT_TRUE(mesh->Store().IsClosed());

  const auto spoilt = MakePolyMesh(TetrahedronMesh());
  spoilt->SetVertexPosition(1, {std::numeric_limits<double>::infinity(), 0, 0});
  EXPECT_LT(VKMPolyMeshCleaner().Run(*spoilt), 0);
  EXPECT_EQ(spoilt->GetNbTriangles(), 4);
}

}  // namespace
}  // namespace vkm::test
