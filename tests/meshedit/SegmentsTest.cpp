/*
 * Checks two ways of dividing a mesh: into the faces of a polyhedral body, and into regions
 * bounded by closed curves. For the first, the fixture partitions a moved shape, lets a builder
 * derive topology from the segments, and keeps segments, vertices and total edge length for the
 * tests, so Build must run before any check. For the second, wire bodies made of arcs go in with a
 * mesh, and lists of vertex and triangle numbers come back for each curve. Expected values follow
 * from the shapes' geometry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "VKMCldMeshSegmentOper.h"
#include "VKMCldNetworkOperServices.h"
#include "VKMCldPolyBodyBuilder.h"
#include "platform/math/VKMMathLine.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/Builders.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

class PolyBodyBuilder : public testing::Test {
protected:
  /// The builder under test is a copy of one that is gone.
  void Build(const IndexedMesh& shape) {
    VKMCldBody* body = VKMCldMeshSegmentOper::RunPartitionOper(
        factory, &data, MakeMesh(factory, Moved(shape, kSkewMotion)));
    segments = body->GetCellsOf<VKMCldSubPolygon>();
    // It dies when Build returns, so the queries that a test makes afterwards rest on the copy
    // alone.
    VKMCldPolyBodyBuilder original;
    original.BuildPolyBody(body);
    builder = original;

    // Receives edge pieces as a flat run of coordinates, six floats to a piece: its start, then
    // its end.
    VKMRawCollfloat steps;
    float* xyz = nullptr;
    int count = 0;
    builder.AnalysePolyBody(steps, count, xyz);
    vertices = PointsOf(xyz, count);
    // AnalysePolyBody allocates the array and leaves it to the caller, who frees it once the
    // points are copied out.
    delete[] xyz;
    const std::vector<VKMMathPoint> ends = PointsOf(steps.begin(), steps.Size() / 3);
    for (std::size_t i = 0; i < ends.size(); i += 2) edgeLength += ends[i].DistanceTo(ends[i + 1]);
  }

  // Declared first and so destroyed last, after the data and the builder.
  const ScopedFactory factory;
  VKMTopData data;
  VKMCldPolyBodyBuilder builder;
  std::vector<VKMCldSubPolygon*> segments;
  std::vector<VKMMathPoint> vertices;
  double edgeLength = 0;
};

TEST_F(PolyBodyBuilder, FindsTheTopologyOfACube) {
  Build(BoxMesh({-2, -2, -2}, {2, 2, 2}, 6));
  // Twelve edges of length 4; an edge counted from both of its faces would give 96.
  EXPECT_NEAR(edgeLength, 48, 1e-4);
  ASSERT_EQ(vertices.size(), 8U);
  for (const VKMMathPoint& vertex : vertices) {
    // The cube is centred on the origin, so each corner lies |(2, 2, 2)| = sqrt(12) from the moved
    // origin.
    EXPECT_NEAR(vertex.DistanceTo(kSkewMotion * VKMMathPoint()), std::sqrt(12), 1e-5);
  }
  ASSERT_EQ(segments.size(), 6U);
  VKMListPtrVKMCldCell neighbours;
  for (int face = 1; face <= 6; ++face) {
    VKMCldSubPolygon* segment = segments[face - 1];
    // Faces are numbered from 1, in the order in which the body lists its segments.
    EXPECT_EQ(builder.GetNumFace(segment), face);
    builder.GetNeighbours(segment, neighbours);
    // The list is reused for each face, so a size of 4 also shows that a call replaces the old
    // contents.
    EXPECT_EQ(neighbours.Size(), 4);
    for (VKMCldCell* neighbour : neighbours) {
      const VKMMathVector normal = static_cast<VKMCldPolygon*>(neighbour)->GetTriangleNormal(1);
      EXPECT_NEAR(Dot(normal, segment->GetTriangleNormal(1)), 0, 1e-9);
    }
  }

  // A null body resets the builder: the list, still holding the last face's neighbours, must come
  // back empty, and a segment known before now has no number.
  builder.BuildPolyBody(nullptr);
  builder.GetNeighbours(segments[0], neighbours);
  EXPECT_TRUE(neighbours.IsEmpty());
  EXPECT_EQ(builder.GetNumFace(segments[0]), -1);
}

TEST_F(PolyBodyBuilder, DrawsClosedEdgesAllTheWayRound) {
  Build(CylinderMesh(5, 10, 48, 10, 4));
  // Two rims of 48 chords, each 2 * 5 * sin(pi / 48) = 0.654 long. Leaving out the chord that
  // closes a rim would fall short by that much.
  EXPECT_NEAR(edgeLength, 2 * 48 * 10 * std::sin(VKMPI / 48), 1e-4);
}

TEST(SegmentationByCurves, GivesTheInsideOfEachCircle) {
  constexpr double kRadius = 6;
  constexpr double kBand = 2;
  const VKMMathPoint centres[] = {{10.3, 10.1, 0}, {28.2, 9.6, 0}};
  const ScopedFactory factory;
  VKMTopData data;
  VKMCldPolygon* mesh = MakeMesh(factory, GridMesh(40, 20));
  VKMListPtrVKMBody curves;
  VKMRawCollint* vertices = nullptr;
  VKMRawCollint* triangles = nullptr;
  // Captures by reference, so the same call fails while the list of curves is empty and succeeds
  // once they are appended.
  const auto run = [&] {
    return VKMCldNetworkOperServices::MeshSegmentation(factory, &data, mesh, curves, 1, vertices,
                                                       triangles);
  };
  EXPECT_FALSE(run());
  for (const VKMMathPoint& centre : centres) {
    const VKMMathPlane frame(centre, VKMMathVector(1, 0, 0), VKMMathVector(0, 1, 0));
    curves.Append(
        BuildWireBody(*factory, {{MakeArcEdge(factory, frame, kRadius, 0, VKMPI), 1},
                                 {MakeArcEdge(factory, frame, kRadius, VKMPI, VKM2PI), 1}}));
  }
  ASSERT_TRUE(run());
  const std::unique_ptr<VKMRawCollint[]> owners[] = {std::unique_ptr<VKMRawCollint[]>(vertices),
                                                     std::unique_ptr<VKMRawCollint[]>(triangles)};
  EXPECT_TRUE(vertices[0].IsEmpty() && triangles[0].IsEmpty());
  EXPECT_FALSE(mesh->IsLoaded(VKMCldData::Neighbours));

  // Slot 0 stays empty and curve n fills slot n, hence the shift when indexing the centres.
  for (const int curve : {1, 2}) {
    const auto expectListed = [&](const VKMRawCollint& list, int number, const VKMMathPoint& at) {
      // Negative inside the circle. The boundary runs along whole triangles, so just outside
      // either answer is accepted: 1.7 is skipped, 2.7 must be absent and -0.3 must be present.
      const double outside = at.DistanceTo(centres[curve - 1]) - kRadius;
      if (outside > 0 && outside < kBand) return;
      EXPECT_EQ(list.Locate(number) != 0, outside <= 0);
    };
    for (const int vertex : mesh->GetPositions()) {
      expectListed(vertices[curve], vertex, mesh->GetPointAt(vertex));
    }
    for (const int triangle : mesh->GetValidTriangles()) {
      const auto [a, b, c] = mesh->GetCornerPoints(triangle);
      expectListed(triangles[curve], triangle, Centroid(a, b, c));
    }
  }
}

TEST(SegmentationByCurves, TakesTheSideOfSmallerOwnBoxHoweverTheMeshIsTurned) {
  // A funnel, a cone from radius 10 down to 5 under a pipe of radius 5, ringed on the pipe near
  // the cone: the pipe's side has the shorter box along its own axes (24.9 against 28.9) though
  // the larger area. A pipe ringed at its middle has two sides alike in box and area: neither is
  // taken, only the strip under the ring.
  const auto profileOf = [](bool hasCone) {
    std::vector<VKMMathPoint2D> profile;
    if (hasCone) {
      for (int step = 0; step < 10; ++step) profile.emplace_back(10 - 0.5 * step, 0.5 * step);
    }
    // The funnel gets 45 pipe rows, z from 5 to 27. The plain pipe gets 44, up to 26.5, so that 22
    // rows lie on each side of the ring at 15.75.
    for (int step = 0; step < 44 + hasCone; ++step) profile.emplace_back(5, 5 + 0.5 * step);
    return profile;
  };
  const struct {
    bool hasCone;
    double ring, lowest, highest;
    // Rows listed times 64 vertices round. The ring at 6.25 falls between rows 6 and 6.5; the row
    // below it is included, so 6 to 27 in steps of 0.5 makes 43 rows.
    int count;
  } cases[] = {{true, 6.25, 6, 27, 43 * 64}, {false, 15.75, 15.5, 16, 2 * 64}};
  for (const auto& c : cases) {
    const IndexedMesh shape = RevolvedMesh(profileOf(c.hasCone), 64);
    // Upright off the origin, then tilted three ways, in one of which the box along the world's
    // axes is the shorter on the funnel's cone side.
    for (const double angle : {-1.0, 0.0, 0.9, 2.4}) {
      SCOPED_TRACE(testing::Message() << c.ring << " turned " << angle);
      // A negative angle stands for the shift alone; an angle of 0 still applies the skew motion.
      const VKMMathTransformation turn =
          angle < 0 ? VKMMathTransformation(VKMMathVector(300, -200, 150))
                    : kSkewMotion * VKMMathTransformation(
                                        angle, VKMMathLine(VKMMathPoint(), VKMMathVector(1, 1, 0)));
      const ScopedFactory factory;
      VKMTopData data;
      VKMCldPolygon* mesh = MakeMesh(factory, Moved(shape, turn));
      const VKMMathPlane frame(turn * VKMMathPoint(0, 0, c.ring), turn * VKMMathVector(1, 0, 0),
                               turn * VKMMathVector(0, 1, 0));
      VKMListPtrVKMBody curves{
          BuildWireBody(*factory, {{MakeArcEdge(factory, frame, 5, 0, VKMPI), 1},
                                   {MakeArcEdge(factory, frame, 5, VKMPI, VKM2PI), 1}})};
      VKMRawCollint* vertices = nullptr;
      VKMRawCollint* triangles = nullptr;
      ASSERT_TRUE(VKMCldNetworkOperServices::MeshSegmentation(factory, &data, mesh, curves, 1,
                                                              vertices, triangles));
      const std::unique_ptr<VKMRawCollint[]> owners[] = {
          std::unique_ptr<VKMRawCollint[]>(vertices), std::unique_ptr<VKMRawCollint[]>(triangles)};
      // Takes vertices back to the upright position, where z is the height along the pipe and can
      // be compared with the rows.
      const VKMMathTransformation back = *turn.Inverse();
      // Starting from the infinities makes an empty list fail both height checks.
      double lowest = VKMMathInfinite;
      double highest = -VKMMathInfinite;
      for (const int vertex : vertices[1]) {
        const double z = (back * mesh->GetPointAt(vertex)).z;
        lowest = std::min(lowest, z);
        highest = std::max(highest, z);
      }
      EXPECT_NEAR(lowest, c.lowest, 1e-9);
      EXPECT_NEAR(highest, c.highest, 1e-9);
      // The heights fix only the outermost rows; the count shows that the rows between them are
      // complete.
      EXPECT_EQ(vertices[1].Size(), c.count);
    }
  }
}
}  // namespace
}  // namespace vkm::test
