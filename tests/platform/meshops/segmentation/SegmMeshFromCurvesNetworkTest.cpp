/*
 * Checks which part of a triangle mesh a set of wires marks out. A closed wire gives the region it
 * encloses, an open one the strip of triangles it passes over. Two cases share a helper that turns
 * a signed distance into the expected vertex set, leaving a band outside the outline unjudged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/math/VKMMathPlane.h"
#include "platform/meshops/segmentation/VKMPGMSttSegmMeshFromCurvesNetwork.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

class MeshSegmentation : public testing::Test {
protected:
  /// A circle in two edges, about an axis along z.
  VKMBody* Circle(const VKMMathPoint& centre, double radius, short sense = kForward) {
    const VKMMathPlane frame(centre, VKMMathVector(1, 0, 0), VKMMathVector(0, 1, 0));
    return BuildWireBody(*_factory, {{MakeArcEdge(_factory, frame, radius, 0, VKMPI), sense},
                                     {MakeArcEdge(_factory, frame, radius, VKMPI, VKM2PI), sense}});
  }

  /// Checks a region against the signed distance of each vertex from its outline.
  template <class Outside>
  void ExpectRegion(const IndexedMesh& arrays, VKMBody* wire, double ring, const Outside& outside) {
    VKMPGMSttSegmMeshFromCurvesNetwork oper(*MakeMesh(_factory, arrays), {wire});
    ASSERT_EQ(oper.Run(), 0);
    const VKMRawCollint vertices = oper.GetVertices(1);
    EXPECT_TRUE(std::ranges::is_sorted(vertices));
    for (int vertex = 1; vertex <= std::ssize(arrays.points); ++vertex) {
      const double distance = outside(arrays.points[vertex - 1]);
      // Vertices up to ring beyond the outline may go either way. With a ring of 4.5, a distance
      // of 3 is skipped, 0 must be in and 5 must be out.
      if (distance > 0 && distance <= ring) continue;
      EXPECT_EQ(std::ranges::binary_search(vertices, vertex), distance <= 0) << distance;
    }
    EXPECT_TRUE(oper.GetVertices(2).IsEmpty());
    EXPECT_TRUE(oper.GetTriangles(0).IsEmpty());
  }

  ScopedFactory _factory;
};

TEST_F(MeshSegmentation, ClosedWireTakesTheSmallerCapWhicheverWayItRuns) {
  // Puts the circle on the sphere: radius 50 of 100 is 30 degrees from the pole, hence VKMPI / 6
  // below.
  const double height = std::sqrt(100.0 * 100 - 50 * 50);
  for (const short sense : {1, -1}) {
    ExpectRegion(IcosphereMesh(100, 4), Circle({0, 0, height}, 50, sense), 9,
                 [](const VKMMathPoint& p) { return 100 * (std::acos(p.z / 100) - VKMPI / 6); });
  }
}

TEST_F(MeshSegmentation, StripStaysUnbrokenThroughVerticesRoundHolesAndAlongTheBorder) {
  const IndexedMesh holed = Without(GridMesh(40, 40), [](const VKMMathPoint& p) {
    return p.DistanceTo({30, 20, 0}) < 2;
  });
  // The first circle runs through (30, 20), the middle of the hole; the second reaches x = -6 and
  // so leaves the mesh.
  for (const VKMMathPoint& centre : {VKMMathPoint(20, 20, 0), VKMMathPoint(4, 15, 0)}) {
    // The strip may pass the hole on either side.
    ExpectRegion(holed, Circle(centre, 10), 4.5,
                 [&](const VKMMathPoint& p) { return p.DistanceTo(centre) - 9; });
  }
}

TEST_F(MeshSegmentation, OpenWireGivesItsStripAndAWireRoundAHandleNothing) {
  VKMBody* line =
      BuildWireBody(*_factory, {{MakeLineEdge(_factory, {2.2, 3.5, 1}, {7.8, 3.5, 1}), kForward}});
  VKMPGMSttSegmMeshFromCurvesNetwork onGrid(*MakeMesh(_factory, GridMesh(10, 10)), {line});
  ASSERT_EQ(onGrid.Run(), 0);
  // From x = 2.2 to 7.8 the line passes six squares of one row: 12 triangles, and two rows of 7
  // vertices.
  EXPECT_EQ(onGrid.GetTriangles(1).Size(), 12);
  EXPECT_EQ(onGrid.GetVertices(1).Size(), 14);

  VKMPGMSttSegmMeshFromCurvesNetwork onTorus(*MakeMesh(_factory, TorusMesh(10, 3)),
                                             {Circle({0, 0, 3}, 10)});
  ASSERT_EQ(onTorus.Run(), 0);
  // A cut along the top of the tube leaves the torus in one piece, so nothing is enclosed, yet the
  // run succeeds.
  EXPECT_TRUE(onTorus.GetTriangles(1).IsEmpty());
}

TEST_F(MeshSegmentation, FailsWithoutWireOrTriangles) {
  const VKMCldPolygon* grid = MakeMesh(_factory, GridMesh(4, 4));
  // One null wire fails the run even beside a usable one.
  EXPECT_EQ(VKMPGMSttSegmMeshFromCurvesNetwork(*grid, {Circle({}, 1), nullptr}).Run(), 1);
  EXPECT_EQ(VKMPGMSttSegmMeshFromCurvesNetwork(*MakeMesh(_factory, {}), {Circle({}, 1)}).Run(), 1);
}

}  // namespace
}  // namespace vkm::test
