/*
 * Tests the polygon mesh cell, whose triangles refer to vertices by position while the coordinates
 * sit in a point set shared with other cells. Edits are made through the mesh, its view, the body
 * or a second mesh, and the others must see them, nearest-location searches included. The cells
 * derived from a mesh are covered too: free borders, sub-meshes, connected pieces, and
 * sub-polygons that remember which parent triangles they came from.
 */
#include <gtest/gtest.h>

#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Numbers = std::vector<int>;

/// Positions and point numbers differ in the meshes of this body.
class CloudMesh : public testing::Test {
protected:
  ScopedFactory _factory;
  // These seven points take numbers 1 to 7, so position 1 of the first mesh in each test is number
  // 8.
  VKMCldBody* _body = MakeCloudBody(_factory, std::vector<VKMMathPoint>(7));
};

TEST_F(CloudMesh, AppendsArraysAndGivesBackItsActivePart) {
  VKMCldPolygon* mesh = _factory->CreateCldPolygon(_body);
  EXPECT_TRUE(mesh->GetUniCells().empty());
  const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // Index 3 is out of range for three vertices. The call must add nothing, or the positions
  // checked below would be shifted.
  EXPECT_FALSE(mesh->AddArrays(xyz, Numbers{0, 1, 3}));
  ASSERT_TRUE(mesh->AddArrays(xyz, Numbers{0, 1, 2}) && mesh->AddArrays(xyz, Numbers{2, 1, 0}));
  // Array indices count from 0 and positions from 1. The second batch follows three vertices, so
  // {2, 1, 0} becomes {6, 5, 4}.
  EXPECT_EQ(mesh->GetCorners(2), (TriangleCorners{6, 5, 4}));
  EXPECT_EQ(mesh->GetUniCells().size(), 1U);

  mesh->SetActiveAt(2, false);
  EXPECT_EQ(mesh->GetActiveTriangleCount(), 1);
  const VKMCldMeshArrays active = mesh->GetArrays(VKMCldPolygon::Scope::Active);
  EXPECT_EQ(active.pointNumbers, (Numbers{8, 10, 11, 12, 13}));
  // Indexed by position, with entry 0 unused and -1 for a vertex left out. Vertex 2 is inactive
  // and takes triangle 1 with it, but vertices 1 and 3 stay; positions 6, 5 and 4 thus become
  // indices 4, 3 and 2.
  EXPECT_EQ(active.indexOfPosition, (Numbers{-1, 0, -1, 1, 2, 3, 4}));
  EXPECT_EQ(active.triangles, (std::vector<TriangleCorners>{{4, 3, 2}}));
}

TEST_F(CloudMesh, SharesEveryWriteWithItsView) {
  VKMCldPolygon* mesh = AddMesh(_body, GridMesh(1, 1));
  const VKMRef<VKMIPolyMesh> view = mesh->GetPolyMesh();
  EXPECT_EQ(mesh->GetPolyMesh().Get(), view.Get());
  // The new vertex gets position 5 in the mesh and number 12 in the set, after seven loose points
  // and four grid corners.
  EXPECT_EQ(view->AddTriangle(2, view->AddVertex({2, 0, 0}), 4), 3);
  EXPECT_EQ(_body->GetPointCount(), 12);
  view->SetVertexPosition(5, {3, 0, 0});
  EXPECT_EQ(_body->GetBoundingBox().GetHigh().x, 3);
  mesh->SetActiveAt(5, false);
  EXPECT_FALSE(mesh->IsTriangleActive(3));
  // The inactive triangle still counts in these arrays: 1 for the square and 1 for the triangle
  // stretched to x = 3.
  EXPECT_DOUBLE_EQ(Area(ArraysOf(*view)), 2);

  mesh->RemovePointAt(1);
  EXPECT_FALSE(view->IsVertexValid(1));
  const IndexedMesh before = ArraysOf(*view);
  // Closing the hole at position 1 moves numbers 9 to 12 to positions 1 to 4, and the inactive
  // state of position 5 has to move along to 4.
  mesh->Compact();
  EXPECT_EQ(mesh->GetPointNumbers(), (Numbers{9, 10, 11, 12}));
  EXPECT_EQ(view->GetMaxTriangleNumber(), std::ssize(before.triangles));
  EXPECT_EQ(ArraysOf(*mesh).triangles, before.triangles);
  EXPECT_FALSE(mesh->IsActiveAt(4));
}

TEST_F(CloudMesh, SearchesFollowAPointMovedThroughAnyCell) {
  VKMCldPolygon* mesh = AddMesh(_body, Moved(IcosphereMesh(5, 1), kSkewMotion));
  // The twin has triangles of its own but lists the same points, so moving one point must refresh
  // the searches of both meshes.
  VKMCldPolygon* twin = mesh->CreateSubMesh(mesh->GetValidTriangles());
  twin->AddTriangle(twin->AddPointByNumber(8), twin->AddPoint({}), twin->AddPoint({1, 0, 0}));
  Random random;
  for (int step = 0; step < 60; ++step) {
    // Every fifth step moves point 8 again, which the extra triangle of the twin also uses.
    const int number = step % 5 ? random.Integer(8, 40) : 8;
    const VKMMathPoint moved = _body->GetPointByNumber(number) + random.Vector(2);
    _body->SetPointByNumber(number, moved);
    // Removing and compacting shifts the positions in the twin only; the mesh must go on finding
    // its points under their old positions.
    if (step % 10 == 9) {
      twin->RemovePointAt(random.Integer(2, 20));
      twin->Compact();
    }
    // Odd steps ask close to the moved point, even steps part of the way towards the origin.
    const VKMMathPoint query = Lerp(moved, VKMMathPoint(), step % 2 ? 0.0 : 0.6) + random.Vector();
    for (const VKMCldPolygon* cell : {mesh, twin}) {
      ASSERT_NEAR(cell->GetNearestLocation(query)->distance, DistanceToMesh(ArraysOf(*cell), query),
                  1e-9);
    }
  }
}

TEST_F(CloudMesh, FreeBordersAreLoopsAgainstTheTriangles) {
  // A closed mesh has no free edge, which gives no set at all instead of an empty one.
  EXPECT_EQ(AddMesh(_body, TetrahedronMesh())->CreateFreeBorders(), nullptr);
  const VKMCldPolygon* mesh = AddMesh(_body, AnnulusMesh(1, 2, 4, 1));
  const int objectCount = CountObjects(_factory);
  VKMCldSetOfScans* borders = mesh->CreateFreeBorders();
  ASSERT_EQ(borders->GetCellCount(), 2);
  EXPECT_EQ(borders->GetPointSet(), mesh->GetPointSet());

  double signedArea = 0;
  for (const VKMCldScan* scan : borders->GetScans()) {
    // Four corners and the first one repeated at the end, which is how a closed loop is listed.
    ASSERT_EQ(scan->GetPointCount(), 5);
    EXPECT_TRUE(scan->IsClosed());
    EXPECT_EQ(scan->GetPointNumberAt(5), scan->GetPointNumberAt(1));
    for (int position = 1; position < 5; ++position) {
      signedArea += TriangleCross({}, scan->GetPointAt(position), scan->GetPointAt(position + 1)).z;
    }
  }
  // The outer square, of radius 2, encloses 8 and the inner one, of radius 1, encloses 2. The
  // loops run against the triangles, so the difference of 6 comes out negative.
  EXPECT_NEAR(signedArea / 2, -6, 1e-12);
  // The scans must go together with their set, or the object count would not return to its former
  // value.
  _factory->Remove(borders, VKMRemoval::WithDependencies);
  EXPECT_EQ(CountObjects(_factory), objectCount);
}

TEST_F(CloudMesh, FreeBordersEndAtANonManifoldEdge) {
  // Three triangles share the edge between vertices 0 and 1, so that edge is not free and each
  // border stops at its ends.
  const IndexedMesh fins = {{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
                            {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}};
  const std::vector<VKMCldScan*> scans = AddMesh(_body, fins)->CreateFreeBorders()->GetScans();
  ASSERT_EQ(scans.size(), 3U);
  for (const VKMCldScan* scan : scans) EXPECT_FALSE(scan->IsClosed());
  // The first triangle runs 0, 1, 2. Its free edges taken backwards go from 0 over 2 to 1, which
  // are numbers 8, 10 and 9.
  EXPECT_EQ(scans[0]->GetPointNumbers(), (Numbers{8, 10, 9}));
}

TEST_F(CloudMesh, SplitsIntoIndependentCellsOnItsPointSet) {
  const IndexedMesh box = BoxMesh({5, 5, 5}, {6, 7, 8});
  VKMCldPolygon* mesh = AddMesh(_body, Joined(TetrahedronMesh(), box));
  // The tetrahedron takes vertices 1 to 4, so vertices 5 and 6 are the first two of the box and
  // become positions 1 and 2 of its piece.
  mesh->SetTextAt(5, "corner");
  mesh->SetActiveAt(6, false);
  const std::vector<VKMCldPolygon*> pieces = mesh->CreateConnectedMeshes();
  ASSERT_EQ(pieces.size(), 2U);
  EXPECT_EQ(ArraysOf(*pieces[1]).triangles, box.triangles);
  EXPECT_EQ(pieces[1]->GetPointNumberAt(1), mesh->GetPointNumberAt(5));
  EXPECT_EQ(pieces[1]->GetTextAt(1), "corner");
  EXPECT_FALSE(pieces[1]->IsActiveAt(2));
  pieces[1]->ReverseAllTriangles();
  EXPECT_NEAR(Volume(ArraysOf(*pieces[1])), -6, 1e-9);
  // The box holds 6 and the tetrahedron 1/6. Reversing the piece must leave the triangles of the
  // mesh as they were, although both use the same points.
  EXPECT_NEAR(Volume(ArraysOf(*mesh)), 6 + 1.0 / 6, 1e-9);

  EXPECT_EQ(mesh->CreateSubMesh(Numbers{0, 99}), nullptr);
  // 99 names no triangle and the second 9 is a repeat, so triangles 9 and 2 remain, in that order.
  const VKMCldPolygon* part = mesh->CreateSubMesh(Numbers{9, 99, 2, 9});
  EXPECT_EQ(part->GetTriangleCount(), 2);
  EXPECT_EQ(part->GetCornerPoints(1), mesh->GetCornerPoints(9));
}

/// Short lists, as the pieces of a scan in many parts give, and lists that hold much of the mesh
/// are taken in different ways; either way each valid triangle comes once, in the order given, on
/// its own vertices in rising order.
TEST_F(CloudMesh, SubMeshTakesEachValidTriangleOnceInTheOrderGiven) {
  IndexedMesh blocks = TetrahedronMesh();
  for (int i = 0; i < 12; ++i)
    blocks = Joined(blocks, BoxMesh({3.0 * i, 1, 2}, {3.0 * i + 1, 2.5, 3}));
  VKMCldPolygon* mesh = AddMesh(_body, Moved(blocks, kSkewMotion));
  mesh->RemoveTriangle(7);
  Numbers backwards = mesh->GetValidTriangles();
  std::ranges::reverse(backwards);
  // The mesh had 4 + 12 * 12 = 148 triangles. 5 now comes before its usual turn, so its later
  // entry is the repeat; 140 has already been listed, 7 was removed, and 0 and 150 are out of
  // range.
  backwards.insert(backwards.begin() + 40, {5, 7, 0, 150, 140});
  const Numbers lists[] = {{9, 99, 2, 9, 7, 0, -3, 30, 31}, backwards};
  for (const Numbers& list : lists) {
    SCOPED_TRACE(list.size());
    Numbers expected;
    std::vector<int> vertices;
    for (const int triangle : list) {
      if (!mesh->IsTriangleValid(triangle) || std::ranges::count(expected, triangle)) continue;
      expected.push_back(triangle);
      for (const int vertex : mesh->GetCorners(triangle)) vertices.push_back(vertex);
    }
    std::ranges::sort(vertices);
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    Numbers numbers;
    for (const int vertex : vertices) numbers.push_back(mesh->GetPointNumberAt(vertex));

    const VKMCldPolygon* part = mesh->CreateSubMesh(list);
    ASSERT_EQ(part->GetTriangleCount(), std::ssize(expected));
    EXPECT_EQ(part->GetPointNumbers(), numbers);
    for (int triangle = 1; triangle <= part->GetTriangleCount(); ++triangle) {
      EXPECT_EQ(part->GetCornerPoints(triangle), mesh->GetCornerPoints(expected[triangle - 1]));
    }
  }
}

TEST_F(CloudMesh, SubPolygonIsAMeshOfItsOwnThatKnowsItsParent) {
  VKMCldPolygon* parent = AddMesh(_body, CylinderMesh(1, 2, 8, 2));
  VKMCldSubPolygon* side = _factory->CreateCldSubPolygon(parent);
  for (const int triangle : parent->GetValidTriangles()) {
    // Normals of the end caps point along z, so this picks the wall alone: three rings of 8
    // vertices, open at both ends.
    if (std::abs(parent->GetTriangleNormal(triangle).z) < 0.5) side->AddParentTriangle(triangle);
  }
  EXPECT_EQ(side->AddParentTriangle(999), 0);
  EXPECT_EQ(side->GetPolyMesh()->GetNbVertices(), 24);
  EXPECT_EQ(side->CreateFreeBorders()->GetCellCount(), 2);
  EXPECT_TRUE(parent->IsClosed());

  side->RemovePointAt(1);
  VKMCldSubPolygon* copy = _factory->CreateCldSubPolygon(_factory->CreateCldPolygon(_body));
  // The copy was made on another mesh and has to take over the parent of the source; triangles
  // already removed are not copied.
  copy->CopyFrom(*side);
  EXPECT_EQ(copy->GetParent(), parent);
  EXPECT_EQ(copy->GetTriangleCount(), side->GetValidTriangleCount());
  parent->RemovePointAt(1);
  // Compacting renumbers the parent's triangles, so both segments have to update the parent
  // numbers that they keep.
  parent->Compact();
  side->Compact();
  for (VKMCldSubPolygon* segment : {side, copy}) {
    for (const int triangle : segment->GetValidTriangles()) {
      EXPECT_EQ(segment->GetCornerPoints(triangle),
                parent->GetCornerPoints(segment->GetParentTriangle(triangle)));
    }
    segment->AddParentTriangle(segment->GetParentTriangle(9));
    // One of the 24 vertices was removed, and adding a parent triangle that is already there
    // brings in no new vertex.
    EXPECT_EQ(segment->GetPointCount(), 23);
  }
}

}  // namespace
}  // namespace vkm::test
