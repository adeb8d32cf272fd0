/*
 * Checks the base mesh services on small solids whose triangle counts, volumes and sharp edges can
 * be worked out by hand. Builders turn points and polygons into a base mesh, the fixture
 * triangulates it through `BaseMeshToPolygon`, and the result is compared as plain arrays. Short
 * edges are collapsed both in a base mesh and in a triangle polygon, and both results must pass
 * the same topology checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "VKMBvqAlgoBaseMeshServices.h"
#include "platform/poly/VKMPolyFileOBJ.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/poly/basemesh/VKMSobMesh.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"
#include "tests/support/TemporaryDirectory.h"

namespace vkm::test {
namespace {

using Services = VKMBvqAlgoBaseMeshServices;

// Even indices are the corners at z = 0 and odd ones those at `height`: side 3 has corners 6 and
// 7. The polygons are the two caps and then one quad per side. Corners go in at the front of the
// first cap, which turns its winding round so that its normal points outwards like the others.
// `offset` is applied after the skew motion.
std::unique_ptr<VKMSobMesh> Prism(int sides, double radius, double height,
                                  const VKMMathVector& offset = {}) {
  std::vector<VKMMathPoint> points;
  std::vector<std::vector<int>> polygons(2);
  for (int side = 0; side < sides; ++side) {
    const double angle = VKM2PI * side / sides;
    for (const double z : {0.0, height}) {
      points.emplace_back(radius * std::cos(angle), radius * std::sin(angle), z);
    }
    const int next = (side + 1) % sides;
    polygons[0].insert(polygons[0].begin(), 2 * side);
    polygons[1].push_back(2 * side + 1);
    polygons.push_back({2 * side, 2 * next, 2 * next + 1, 2 * side + 1});
  }
  return VKMSobMesh::Create(Moved(points, VKMMathTransformation(offset) * kSkewMotion), polygons);
}

std::unique_ptr<VKMSobMesh> BaseMeshOf(const IndexedMesh& arrays) {
  std::vector<std::vector<int>> polygons;
  for (const auto& [a, b, c] : arrays.triangles) polygons.push_back({a, b, c});
  return VKMSobMesh::Create(arrays.points, polygons);
}

/// A sphere in which the first `count` edges of the first triangle are about 0.005 long.
IndexedMesh PinchedSphere(int count) {
  // Moving corner 1 alone shortens one edge. Moving corners 1 and 2 towards the anchor shortens
  // the edge between them as well, so a count of 3 needs just two moves.
  IndexedMesh sphere = IcosphereMesh(10, 1);
  const auto corners = sphere.triangles.front();
  const VKMMathPoint anchor = sphere.points[corners[0]];
  for (int corner = 1; corner <= std::min(count, 2); ++corner) {
    VKMMathPoint& point = sphere.points[corners[corner]];
    point = anchor + 0.005 * (point - anchor).Normalized();
  }
  return sphere;
}

int SharpEdgeCount(const VKMSobMesh& mesh) {
  return std::ranges::count(mesh.GetAllEdges(), VKMSobEdge::kSharp, &VKMSobEdge::GetSharpness);
}

class BaseMeshServices : public testing::Test {
protected:
  IndexedMesh Triangulated(VKMSobMesh* mesh) {
    VKMCldPolygon* polygon = nullptr;
    EXPECT_EQ(Services::BaseMeshToPolygon(_factory, mesh, polygon), 0);
    return ArraysOf(*polygon);
  }

  ScopedFactory _factory;
  // Built from `_factory`, which must stay declared above it because members are initialised in
  // declaration order.
  VKMCldPolygon* _target = _factory->CreateCldPolygon();
  CapturedOutput _output;
};

TEST_F(BaseMeshServices, TriangulatesAndSavesQuadsButLeavesLargerFacesOut) {
  // A circumradius of 3 / sqrt(2) gives a square of side 3, hence the volume 27 and 6 * 2 = 12
  // triangles. The prism of twelve sides yields 12 * 2 = 24, from its side quads alone, as its
  // caps have more than four corners.
  const auto cube = Prism(4, 3 / std::sqrt(2), 3);
  const IndexedMesh triangles = Triangulated(cube.get());
  EXPECT_EQ(triangles.triangles.size(), 12U);
  EXPECT_NEAR(Volume(triangles), 27, 1e-4);
  EXPECT_EQ(Triangulated(Prism(12, 5, 3).get()).triangles.size(), 24U);

  const TemporaryDirectory directory;
  const std::string path = directory.Path("cube.obj");
  const auto read = MakePolyMesh({});
  ASSERT_TRUE(SaveBaseMesh(cube.get(), path.c_str()));
  ASSERT_EQ(VKMPolyFileOBJ::Read(path.c_str(), *read), S_OK);
  EXPECT_NEAR(Volume(ArraysOf(*read)), 27, 1e-9);
  // The path treats the file just written as a directory, so it cannot be opened.
  EXPECT_FALSE(SaveBaseMesh(cube.get(), (path + "/cube.obj").c_str()));
}

TEST_F(BaseMeshServices, TriangulatesAQuadAlikeFromEachCornerAndKeepsItsDigitsFarAway) {
  // A dart, of area 6, whose reflex corner the diagonal from some corners would leave outside.
  const std::vector<VKMMathPoint> dart =
      Moved(std::vector<VKMMathPoint>{{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {2, 4, 0}});
  const VKMMathVector up = kSkewMotion * VKMMathVector(0, 0, 1);
  // Just the diagonal between corners 1 and 3 stays inside the dart. The other one would give
  // triangles of area 2 and 8, a sum of 10 instead of 6, with the first of them facing the wrong
  // way; the area and normal checks catch both signs.
  for (const bool isReversed : {false, true}) {
    for (int start = 0; start < 4; ++start) {
      SCOPED_TRACE(testing::Message() << "start " << start << (isReversed ? " reversed" : ""));
      std::vector<int> corners;
      for (int rank = 0; rank < 4; ++rank) corners.push_back((start + rank) % 4);
      if (isReversed) std::ranges::reverse(corners);
      const IndexedMesh triangles = Triangulated(VKMSobMesh::Create(dart, {corners}).get());
      ASSERT_EQ(triangles.triangles.size(), 2U);
      EXPECT_NEAR(Area(triangles), 6, 1e-12);
      for (const auto& [a, b, c] : triangles.triangles) {
        const VKMMathVector normal =
            TriangleNormal(triangles.points[a], triangles.points[b], triangles.points[c]);
        EXPECT_NEAR(Dot(normal, up), isReversed ? -1 : 1, 1e-12);
      }
    }
  }

  // Floats would round the corners of a cube a million away by hundredths.
  const auto cube = Prism(4, 3 / std::sqrt(2), 3, {1e6, -7e5, 4e5});
  EXPECT_NEAR(Volume(Triangulated(cube.get())), 27, 27e-9);
}

TEST_F(BaseMeshServices, MarksOnlyFoldsAboveSixtyDegreesBetweenSoundFaces) {
  // The cap edges fold by 90 degrees and the upright ones by 360 / sides. Five sides give 72
  // degrees, so 10 + 5 = 15 edges are sharp; six give exactly 60, which is not above the limit, so
  // the 12 cap edges remain.
  for (const auto& [sides, sharp] : {std::pair{4, 12}, {5, 15}, {6, 12}, {12, 24}}) {
    const auto prism = Prism(sides, 5, 3);
    Services::DetectSharpness(prism.get());
    EXPECT_EQ(SharpEdgeCount(*prism), sharp) << sides;
  }
  EXPECT_EQ(_output.Text(), "");

  // The second triangle stands upright on the first, a fold of 90 degrees, but its angle at the
  // origin is 1 degree. Its shared edge must stay smooth, and the face is reported in the output.
  const auto sliver =
      BaseMeshOf({{{0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {10, 0, 10 * std::tan(VKMDegreeToRadian)}},
                  {{0, 1, 2}, {1, 0, 3}}});
  Services::DetectSharpness(sliver.get());
  EXPECT_EQ(SharpEdgeCount(*sliver), 0);
  EXPECT_EQ(_output.Text(), " oSmallAngle = 1\n");
}

TEST_F(BaseMeshServices, SmoothsLoneSharpEdgesAndTheEndsOfChains) {
  const auto prism = Prism(12, 5, 3);
  VKMSobMesh* mesh = prism.get();
  const VKMSobFace& cap = *mesh->GetAllFaces()[1];
  // Edges 1 and 2 form a chain through vertices 1, 2 and 3, while edge 6 stands alone between 6
  // and 7. The chain stays sharp but its ends 1 and 3 lose their value; edge 6 is smoothed and
  // both its ends are cleared. Vertices 4 and 5 touch no sharp edge and keep theirs.
  for (const int rank : {1, 2, 6}) cap.GetEdges()[rank]->SetSharpness(VKMSobEdge::kSharp);
  for (VKMSobVertex* vertex : cap.GetVertices()) vertex->SetValue(1);
  Services::VerifSharpEdgeOnPolygonCible(_factory, mesh, _target);

  EXPECT_EQ(SharpEdgeCount(*mesh), 2);
  EXPECT_EQ(cap.GetEdges()[6]->GetSharpness(), 0);
  for (int rank = 1; rank <= 7; ++rank) {
    EXPECT_EQ(cap.GetVertices()[rank]->GetValue(), rank == 2 || rank == 4 || rank == 5) << rank;
  }
}

TEST_F(BaseMeshServices, CollapsesShortEdgesAndKeepsTheMeshClosed) {
  // Collapsing one edge removes the two triangles beside it. Collapsing a whole triangle removes
  // that triangle and its three neighbours, hence four.
  for (const auto& [shortEdges, lostTriangles] : {std::pair{1, 2}, {3, 4}}) {
    const IndexedMesh sphere = PinchedSphere(shortEdges);
    const auto base = BaseMeshOf(sphere);
    VKMSobMesh* mesh = base.get();
    ASSERT_EQ(Services::ImproveBaseMesh(_factory, mesh, _target, 0), 0);
    // Vertices minus edges plus faces is 2 for a closed surface without handles, so a hole or a
    // leftover edge would change it.
    EXPECT_EQ(
        mesh->GetAllVertices().Size() - mesh->GetAllEdges().Size() + mesh->GetAllFaces().Size(), 2);

    VKMCldPolygon* polygon = MakeMesh(_factory, sphere);
    EXPECT_EQ(Services::DetectSmallEdgesAndBigValence(_factory, polygon, 0), 1);
    ASSERT_EQ(Services::DetectSmallEdgesAndBigValence(_factory, polygon, 1), 0);

    for (const IndexedMesh& result : {Triangulated(mesh), ArraysOf(*polygon)}) {
      EXPECT_EQ(std::ssize(result.triangles), std::ssize(sphere.triangles) - lostTriangles);
      EXPECT_EQ(EulerNumber(result), 2);
      EXPECT_EQ(FreeEdgeCount(result), 0);
      EXPECT_TRUE(IsConsistentlyWound(result));
      EXPECT_NEAR(Volume(result), Volume(sphere), 0.5);
    }
  }
}

TEST_F(BaseMeshServices, NeverPinchesANeck) {
  const IndexedMesh needle = TubeMesh(10, 20, 3, 4);
  const auto base = BaseMeshOf(needle);
  const VKMListPtrVKMSobEdge& edges = base->GetAllEdges();
  // The needle is not moved by the skew motion, so the ring's height can be compared exactly.
  const auto ring = std::ranges::find_if(edges, [](const VKMSobEdge* edge) {
    return edge->GetVertices()[0]->GetPoint().z == 10 && edge->GetVertices()[1]->GetPoint().z == 10;
  });
  // A result of 1 is a refusal here, for the ring's edge as for the index 0, and the triangles
  // must come out unchanged.
  EXPECT_EQ(base->RemoveEdge(edges.Locate(*ring)), 1);
  EXPECT_EQ(base->RemoveEdge(0), 1);
  EXPECT_EQ(Triangulated(base.get()).triangles, needle.triangles);

  IndexedMesh thin = needle;
  const auto onRing = [](const VKMMathPoint& point) { return point.z == 10; };
  const auto first = std::ranges::find_if(thin.points, onRing);
  *std::find_if(first + 1, thin.points.end(), onRing) = *first + VKMMathVector(0, 0.005, 0);
  // The ring now has two points 0.005 apart. Even with correction asked for, the answer stays 1,
  // and no edge may end up with more than two faces.
  VKMCldPolygon* polygon = MakeMesh(_factory, thin);
  EXPECT_EQ(Services::DetectSmallEdgesAndBigValence(_factory, polygon, 1), 1);
  EXPECT_EQ(NonManifoldEdgeCount(ArraysOf(*polygon)), 0);
}

TEST(BaseMeshBuilder, RefusesWhatIsNoOrientedPolygonMesh) {
  const std::vector<VKMMathPoint> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // In turn: a polygon of two corners, an index past the four points, a corner used twice, and two
  // triangles that both run from 0 to 1, so that their windings disagree.
  const std::vector<std::vector<int>> cases[] = {
      {{0, 1}}, {{0, 1, 4}}, {{0, 1, 2, 1}}, {{0, 1, 2}, {0, 1, 3}}};
  for (const auto& polygons : cases) EXPECT_FALSE(VKMSobMesh::Create(points, polygons));
}

}  // namespace
}  // namespace vkm::test
