/*
 * Damages known meshes in chosen ways and checks what the detectors of `VKMCldMeshCleanerOpr`
 * report, along with the summary code of `VKMCldPolygonServices::CollectCldDefaults`. The fixture
 * builds a fresh torus for each test, and `Found` runs a detector and returns its records. Points
 * and triangles of a finished mesh are numbered from 1, while the index arrays that meshes are
 * built from count from 0. The last test expects the same counts of defects from transformed
 * copies of one badly damaged mesh.
 */
#include <gtest/gtest.h>

#include <array>

#include "VKMCldMeshCleanerOpr.h"
#include "VKMCldPolygonServices.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Detect = VKMCldMeshCleanerOpr;
using Numbers = std::vector<int>;
using Edges = std::vector<Detect::Edge>;
using Zones = std::vector<Detect::Zone>;

/// Runs a detector on a container that already holds a record, and answers what it appended.
template <class Cell, class Record>
std::vector<Record> Found(int (*detect)(Cell*, VKMHWBBuckets<Record>&, unsigned char),
                          VKMCldPolygon* mesh, bool onlyActive = true) {
  // The record put in first shows that a detector appends and does not clear; it is cut off again
  // at the end. The null mesh must add nothing, or the count below would not fit.
  VKMHWBBuckets<Record> out;
  out.Add(Record());
  EXPECT_EQ(detect(nullptr, out, onlyActive), 0);
  const int count = detect(mesh, out, onlyActive);
  EXPECT_EQ(count + 1, out.NbItems());
  const std::vector<Record> all = out.ToVector();
  return {all.begin() + 1, all.end()};
}

class Defects : public testing::Test {
protected:
  // The tests read this code by its digits: several zones set the units, corrupted triangles the
  // tens and non-manifold edges the hundreds, while a box that is too small gives 10000.
  int Code() { return VKMCldPolygonServices::CollectCldDefaults(torus, true); }
  // The second coordinate grows with the number of points, so that repeated calls give different
  // points.
  int NewPoint() { return torus->AddPoint({40, 1.5 * torus->GetPointCount(), 3}); }

  // The order matters: the torus needs the factory and the arrays, and `size` and `corners` are
  // read from it before a test changes it.
  ScopedFactory factory;
  IndexedMesh arrays = Moved(TorusMesh(10, 3), kSkewMotion);
  VKMCldPolygon* torus = MakeMesh(factory, arrays);
  const int size = torus->GetTriangleCount();
  const TriangleCorners corners = torus->GetCorners(7);
};

TEST_F(Defects, ACleanTorusHasNone) {
  EXPECT_EQ(Code(), 0);
  // The last two numbers of a zone are its count of triangles and its first triangle.
  EXPECT_EQ(Found(Detect::GetConnectedZones, torus), (Zones{{2, 0, size, 1}}));
  EXPECT_TRUE(Found(Detect::GetConfusedPoints, torus).empty());
  EXPECT_TRUE(Found(Detect::GetNonOrientableTriangles, torus).empty());
  EXPECT_EQ(VKMCldPolygonServices::CollectCldDefaults(nullptr, true), -1);
  EXPECT_EQ(VKMCldPolygonServices::CollectCldDefaults(MakeMesh(factory, SphereMesh(1e-4)), true),
            10000);
}

TEST_F(Defects, AFinIsANonManifoldEdge) {
  const int tip = NewPoint();
  // The fin is a third triangle on an edge that two already share. Such an edge joins no zones, so
  // the fin is a zone of its own as well, and the code is 101.
  torus->AddTriangle(corners[0], corners[1], tip);
  const auto [low, high] = std::minmax(corners[0], corners[1]);
  EXPECT_EQ(Found(Detect::GetNonManifoldEdges, torus), (Edges{{1, low, high}}));
  EXPECT_EQ(Code(), 101);
  // Hiding the tip takes the fin out of the active triangles, which leaves two on the edge.
  torus->SetActiveAt(tip, false);
  EXPECT_TRUE(Found(Detect::GetNonManifoldEdges, torus).empty());
  EXPECT_EQ(Found(Detect::GetNonManifoldEdges, torus, false).size(), 1U);
}

TEST_F(Defects, AnEdgeOfACollapsedTriangleAndTwoOthersIsNonManifold) {
  torus->AddTriangle(corners[0], corners[0], corners[1]);
  const auto [low, high] = std::minmax(corners[0], corners[1]);
  EXPECT_EQ(Found(Detect::GetNonManifoldEdges, torus), (Edges{{1, low, high}}));
  EXPECT_EQ(Code() / 100 % 10, 1);
}

TEST_F(Defects, APointThatIsNotANumberCorruptsItsTriangles) {
  torus->SetPointAt(corners[2], {NAN, 0, 0});
  const std::vector<int> around = torus->GetTrianglesAround(corners[2]);
  EXPECT_EQ(Found(Detect::GetCorruptedTriangles, torus), around);
  EXPECT_EQ(Code() / 10 % 10, 1);
}

TEST_F(Defects, ABowTieIsANonManifoldVertexAndABorderIsNot) {
  // The hole leaves open edges, whose vertices must not be reported. The new triangle shares just
  // `corners[0]` with the torus, and no edge.
  torus->RemoveTriangle(size / 2);
  torus->AddTriangle({corners[0], NewPoint(), NewPoint()});
  EXPECT_EQ(Found(Detect::GetNonManifoldVertices, torus), Numbers{corners[0]});
  EXPECT_TRUE(Found(Detect::GetNonManifoldEdges, torus).empty());
}

TEST_F(Defects, EachCopyReportsTheFirstTriangle) {
  // The two copies, one reversed and one rotated, bring four triangles onto each side of triangle
  // 7, which sets the hundreds of the code. The collapsed triangle sets the tens and is no copy.
  torus->AddTriangle(Reversed(corners));
  torus->AddTriangle(corners[1], corners[2], corners[0]);
  const int collapsed = torus->AddTriangle(1, 1, 2);
  EXPECT_EQ(Found(Detect::GetDuplicatedTriangles, torus), (Numbers{7, 7}));
  EXPECT_EQ(Found(Detect::GetCorruptedTriangles, torus), Numbers{collapsed});
  EXPECT_EQ(Code(), 111);
}

TEST_F(Defects, RepeatedPointsNameTheFirst) {
  const int second = torus->AddPoint(torus->GetPointAt(5));
  const int third = torus->AddPoint(torus->GetPointAt(5));
  // Points with NaN equal nothing, not even each other, while 0.0 and -0.0 are equal. Once point 5
  // is hidden, `second` becomes the first of its group.
  torus->AddPoints(std::vector<VKMMathPoint>{{NAN, 0, 0}, {NAN, 0, 0}, {0.0, 1, 2}, {-0.0, 1, 2}});
  torus->SetActiveAt(5, false);
  using Points = std::vector<Detect::ConfPoint>;
  const Detect::ConfPoint zeros{third + 4, third + 3};
  EXPECT_EQ(Found(Detect::GetConfusedPoints, torus, false),
            (Points{{second, 5}, {third, 5}, zeros}));
  EXPECT_EQ(Found(Detect::GetConfusedPoints, torus), (Points{{third, second}, zeros}));
}

// Past 65,536 points the merger reads its table ahead of the points that it is given.
TEST_F(Defects, RepeatedPointsOfALargeMeshNameTheFirst) {
  // The grid's 191 * 191 = 36,481 points and their copies make 72,962. As the copies run
  // backwards, point `count` + 1 repeats point `count`, and the last one repeats point 1.
  IndexedMesh grid = Moved(GridMesh(190, 190, 0.37), kSkewMotion);
  const std::vector<VKMMathPoint> copy(grid.points.rbegin(), grid.points.rend());
  const int count = int(copy.size());
  grid.points.insert(grid.points.end(), copy.begin(), copy.end());
  std::vector<Detect::ConfPoint> expected;
  for (int point = count + 1; point <= 2 * count; ++point) {
    expected.push_back({.Point = point, .FirstPoint = 2 * count + 1 - point});
  }
  EXPECT_EQ(Found(Detect::GetConfusedPoints, MakeMesh(factory, grid)), expected);
}

TEST_F(Defects, ASliverHasASmallAngleAndALongEdge) {
  // The angles at the base are about 0.4 degrees, from atan(0.1 / 15), and the base is exactly 30,
  // so the limit on the length is inclusive.
  torus->AddArrays(IndexedMesh{{{0, 0, 0}, {30, 0, 0}, {15, 0.1, 0}}, {{0, 1, 2}}});
  Detect::VKMHWBBucketsOfInt out;
  Detect::GetSmallAnglesTriangles(torus, 1.0, out, true);
  Detect::GetLongEdgesTriangles(torus, 30.0, out, true);
  EXPECT_EQ(out.ToVector(), (Numbers{size + 1, size + 1}));
  // `out` still holds the earlier finds, yet each call answers only its own number. At 90 degrees
  // the whole mesh qualifies, since the least angle of a triangle is at most 60.
  EXPECT_EQ(Detect::GetSmallAnglesTriangles(torus, 0.0, out, true), 0);
  EXPECT_EQ(Detect::GetSmallAnglesTriangles(torus, 90.0, out, true), size + 1);
  EXPECT_EQ(Detect::GetMaxEdgeLength(torus, true), 30.0);
}

TEST_F(Defects, TheLongestEdgeMayBorderAHiddenTriangle) {
  VKMCldPolygon* square =
      MakeMesh(factory, {{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 4, 0}}, {{0, 1, 2}, {0, 2, 3}}});
  // Point 2 belongs to triangle 1 alone, which is hidden with it. The diagonal, sqrt(9 + 16) = 5,
  // also borders the visible triangle and therefore still counts.
  square->SetActiveAt(2, false);
  EXPECT_EQ(Detect::GetMaxEdgeLength(square, true), 5.0);
  EXPECT_EQ(Found(Detect::GetConnectedZones, square), (Zones{{2, 0, 1, 2}}));
  EXPECT_EQ(Found(Detect::GetConnectedZones, square, false), (Zones{{2, 0, 2, 1}}));
}

TEST_F(Defects, AFlippedPatchAndASecondShellAreZones) {
  const Numbers patch = torus->GetTrianglesAround(200);
  // Reversing the six triangles around point 200 breaks no connection: the connected zones stay
  // whole, and only the oriented zones split, into `size` - 6 and 6.
  for (const int t : patch) torus->SetTriangle(t, Reversed(torus->GetCorners(t)));
  torus->AddArrays(TetrahedronMesh());
  EXPECT_EQ(Code(), 1);
  EXPECT_EQ(Found(Detect::GetConnectedZones, torus), (Zones{{2, 0, size, 1}, {4, 0, 4, size + 1}}));

  const Zones zones = Found(Detect::GetOrientedZones, torus);
  ASSERT_EQ(zones.size(), 3U);
  EXPECT_EQ(zones,
            (Zones{{3, 0, size - 6, 1}, {2, 0, 6, zones[1].FirstTriangle}, {5, 0, 4, size + 1}}));
  Detect::VKMHWBBucketsOfInt out;
  Detect::GetOrientedTriangles(torus, zones[1].FirstTriangle, out, true);
  EXPECT_TRUE(std::ranges::is_permutation(out.ToVector(), patch));
}

TEST_F(Defects, AMoebiusBandHasAConflictingPair) {
  VKMCldPolygon* band = MakeMesh(factory, MoebiusMesh(10, 2));
  const Edges conflicts = Found(Detect::GetNonOrientableTriangles, band);
  ASSERT_EQ(conflicts.size(), 1U);
  EXPECT_LT(conflicts[0].First, conflicts[0].Second);
  EXPECT_LT(Dot(band->GetTriangleNormal(conflicts[0].First),
                band->GetTriangleNormal(conflicts[0].Second)),
            0);
}

TEST_F(Defects, TheNormalConeStopsAtACrease) {
  VKMCldPolygon* box = MakeMesh(factory, Moved(BoxMesh({0, 0, 0}, {1, 2, 3}, 3), kSkewMotion));
  Detect::VKMHWBBucketsOfInt out;
  // A face has 18 triangles. The cosine is taken against the seed's normal, not from neighbour to
  // neighbour: at -0.5 the opposite face, with cosine -1, stays out and 90 remain, although it
  // stands at right angles to its neighbours. At 1 even coplanar neighbours are refused.
  for (const auto& [cosLimit, count] : {std::pair{1.0, 1}, {0.5, 18}, {-0.5, 90}, {-2.0, 108}}) {
    EXPECT_EQ(Detect::GetConnectedTriangles(box, 4, cosLimit, out, true), count);
  }
  EXPECT_EQ(Detect::GetConnectedTriangles(box, 4, out, true), 108);
  for (const int seed : {-1, 0, 109})
    EXPECT_EQ(Detect::GetConnectedTriangles(box, seed, out, 1), 0);
}

/// How many defects of each kind a mesh has, and the summary code without its box flag (the box
/// is judged against the model's scale, which a copy scaled by 1e-3 falls under).
std::array<int, 9> DefectCounts(VKMCldPolygon* mesh) {
  Detect::VKMHWBBucketsOfZones zones;
  Detect::VKMHWBBucketsOfEdges nonManifold, conflicts;
  Detect::VKMHWBBucketsOfInt vertices, duplicated, corrupted, sharp;
  Detect::VKMHWBBucketsOfConfusedPoints confused;
  // The order of these nine numbers must be that of `expected` in the test below.
  return {Detect::GetConnectedZones(mesh, zones, true),
          Detect::GetNonManifoldEdges(mesh, nonManifold, true),
          Detect::GetNonManifoldVertices(mesh, vertices, true),
          Detect::GetDuplicatedTriangles(mesh, duplicated, true),
          Detect::GetCorruptedTriangles(mesh, corrupted, true),
          Detect::GetNonOrientableTriangles(mesh, conflicts, true),
          Detect::GetConfusedPoints(mesh, confused, true),
          Detect::GetSmallAnglesTriangles(mesh, 10.0, sharp, true),
          VKMCldPolygonServices::CollectCldDefaults(mesh, true) % 10000};
}

// A torus with a fin, a copy of a triangle in another order and a collapsed one on its edges, a
// triangle at one of its points through a repeated point, and a band that cannot be oriented.
TEST(DefectCounts, AreTheSameOnEveryCopyOfTheMesh) {
  IndexedMesh arrays = Moved(TorusMesh(10, 3, 24, 12), kSkewMotion);
  // This has to be a copy, since the pushes below can move the array's storage.
  const std::array<int, 3> first = arrays.triangles[5];
  const auto newPoint = [&](const VKMMathPoint& point) {
    arrays.points.push_back(kSkewMotion * point);
    return int(arrays.points.size()) - 1;
  };
  arrays.triangles.push_back({first[0], first[1], newPoint({40, 2, 3})});
  // The copy puts a third triangle on each side of the first one, hence 3 non-manifold edges.
  arrays.triangles.push_back({first[2], first[1], first[0]});
  arrays.triangles.push_back({first[0], first[0], first[1]});
  const int repeated = int(arrays.points.size());
  arrays.points.push_back(arrays.points[first[2]]);
  // `repeated` is a new point number at an old position, so this triangle hangs on the torus by
  // one point only.
  arrays.triangles.push_back({arrays.triangles[40][0], repeated, newPoint({41, 5, 3})});
  arrays = Joined(arrays, Moved(MoebiusMesh(15, 6, 32), VKMMathVector(80, 0, 0)));

  // The triangle with the fin and its copy hold edges of more than two triangles, which join no
  // zones: it, the three on its edges, the rest of the torus, the bow tie and the band.
  const std::array<int, 9> expected = {7, 3, 4, 1, 1, 1, 1, 2, 111};
  for (const MeshVariant& variant : InvarianceTableAndFar(arrays)) {
    SCOPED_TRACE(variant.name);
    const ScopedFactory factory;
    EXPECT_EQ(DefectCounts(MakeMesh(factory, variant.mesh)), expected);
  }
}

}  // namespace
}  // namespace vkm::test
