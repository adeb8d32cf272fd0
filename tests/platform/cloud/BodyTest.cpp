/*
 * Tests the body, a collection of cells over one point set: which points it covers, which are
 * active, projection, nearest points, and what survives when bodies, cells or views are removed.
 * Edits go in through a cell, the body or the shared point set and are checked through another of
 * them, so an answer kept from before the edit would show. Point numbers index the shared set and
 * positions index the list of one cell, both from 1.
 */
#include <gtest/gtest.h>

#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

using Numbers = std::vector<int>;

// Lists existing points of the set behind the given object. It adds no points, and the scan
// belongs to no body until a test adds it.
VKMCldScan* ScanOf(VKMCldGenEntity* on, const Numbers& numbers) {
  VKMCldScan* scan = on->GetFactory()->CreateCldScan(on);
  for (const int number : numbers) scan->AddPointByNumber(number);
  return scan;
}

TEST(CloudBody, CoversOnlyThePointsThatItsCellsList) {
  const ScopedFactory factory;
  VKMCldCloud* stock = MakeCloud(factory, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
  VKMCldBody* body = factory->CreateCldBody(stock);
  VKMCldScan* first = ScanOf(body, {4, 2, 4});
  VKMCldScan* second = ScanOf(body, {2, 3});
  EXPECT_EQ(body->GetPointCount(), 0);
  VKMCldSetOfScans* set = factory->CreateCldSetOfScans(body);
  body->AddCell(first);
  body->AddCell(set);
  // Adding the same cell again changes nothing: GetCells below still gives it once.
  body->AddCell(first);
  EXPECT_EQ(body->GetPointCount(), 2);
  set->AddScan(second);
  set->AddScan(first);
  // Position 2 is point 2 in the first scan and point 3 in the second. Point 2 stays active
  // through position 1 of the second scan, while point 3 has no other listing and turns inactive.
  first->SetActiveAt(2, false);
  second->SetActiveAt(2, false);

  EXPECT_EQ(body->GetCells(VKMCldCell::kType), (VKMListPtrVKMCldCell{first, set}));
  EXPECT_EQ(body->GetScans(), (std::vector{first, second}));
  EXPECT_EQ(body->GetPointNumbers(), (Numbers{4, 2, 3}));
  EXPECT_EQ(body->GetActivePointNumbers(), (Numbers{4, 2}));
  EXPECT_EQ(body->GetInactivePointNumbers(), Numbers{3});
  EXPECT_EQ(body->GetBoundingBox().GetHigh().x, 4);
  // The stock is not a cell of the body, so the body's box has to follow the point set itself.
  stock->SetPointAt(3, {7, 0, 0});
  EXPECT_EQ(body->GetBoundingBox().GetHigh().x, 7);

  stock->ResetStatuses(6);
  // Only covered points are reset, so point 1 keeps the 6 that the stock gave it.
  body->ResetStatuses();
  EXPECT_EQ((Numbers{body->GetStatusByNumber(1), body->GetStatusByNumber(3)}), (Numbers{6, 0}));
  // Point 2 is now listed only at the inactive position of the first scan; point 4 is still active
  // there.
  set->RemoveCell(second);
  EXPECT_EQ(body->GetActivePointNumbers(), Numbers{4});
}

TEST(CloudBody, CopiesThePointsOfACellOfAnotherPointSet) {
  const ScopedFactory factory;
  VKMCldBody* body = MakeCloudBody(factory, {{0, 0, 9}});
  VKMCldBody* former = MakeMeshBody(factory, GridMesh(1, 1));
  VKMCldPolygon* mesh = former->GetMeshes()[0];
  VKMCldSetOfScans* set = factory->CreateCldSetOfScans(mesh);
  set->AddScan(ScanOf(mesh, {1, 2}));
  set->AddScan(ScanOf(mesh, {2, 4}));
  former->AddCell(set->GetScan(1));
  mesh->SetByteAt(2, 5);
  ASSERT_TRUE(mesh->GetNearestLocation({}));
  // The former body still lists the mesh, so the mesh outlives this call and can be added to
  // another body below.
  factory->Remove(mesh);

  ASSERT_TRUE(body->AddCell(mesh) && body->AddCell(set));
  EXPECT_EQ(former->GetCellCount(), 0);
  const VKMCldSetOfPoints* formerPoints = former->GetPointSet();
  factory->Remove(former);
  EXPECT_TRUE(formerPoints->IsGone());
  EXPECT_EQ(mesh->GetPointNumbers(), (Numbers{2, 3, 4, 5}));
  // The body starts with one point and the mesh vertices become 2 to 5. The scans list points 1,
  // 2, 2 and 4, and the shared point 2 is copied once, which gives 6 to 8.
  EXPECT_EQ(set->GetPointNumbers(), (Numbers{6, 7, 8}));
  EXPECT_EQ(body->GetPointByNumber(8), VKMMathPoint(1, 1, 0));
  EXPECT_EQ(ArraysOf(*body).triangles, GridMesh(1, 1).triangles);
  EXPECT_EQ(mesh->GetByteAt(2), 5);

  EXPECT_DOUBLE_EQ(mesh->GetNearestLocation({0, 0, 3})->distance, 3);
  // Number 2 is the copied vertex at the origin. The search was already used on the old point set,
  // so it must now follow the new one.
  body->SetPointByNumber(2, {0, 0, 3});
  EXPECT_DOUBLE_EQ(mesh->GetNearestLocation({0, 0, 3})->distance, 0);
}

TEST(CloudBody, ProjectsOnWhatIsActiveAndFollowsEdits) {
  const ScopedFactory factory;
  VKMCldBody* body = MakeCloudBody(factory);
  EXPECT_FALSE(body->Project({}));
  VKMCldPolygon* mesh = AddMesh(body, GridMesh(4, 4));
  VKMCldScan* scan = AddScan(body, {{0, 0, 4}, {4, 0, 4}, {4, 4, 4}});
  VKMCldCloud* cloud = AddCloud(body, {{0, 0, 20}, {4, 0, 20}});
  const auto expectHit = [&](VKMMathPoint query, const VKMCldUniCell* cell, VKMMathPoint point) {
    const auto hit = body->Project(query);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->cell, cell);
    EXPECT_TRUE(Near(hit->point, point));
    EXPECT_NEAR(hit->distance, query.DistanceTo(point), 1e-12);
  };

  expectHit({1.3, 2.2, -1}, mesh, {1.3, 2.2, 0});
  // The mesh and the first scan segment are both 2 away; the hit is on the mesh, the cell added
  // first.
  expectHit({1, 0, 2}, mesh, {1, 0, 0});
  // Cloud points are not joined: a segment between them would give a hit at (1, 0, 20).
  expectHit({1, 0, 19}, cloud, {0, 0, 20});
  expectHit({1.5, 1.5, 5}, scan, {1.5, 0, 4});
  // Closing adds the segment from (4, 4, 4) back to (0, 0, 4), which passes 1 below the query.
  scan->SetClosed(true);
  expectHit({1.5, 1.5, 5}, scan, {1.5, 1.5, 4});
  // An inactive point takes both segments that end at it away, so only the one along x = 4 is
  // left.
  scan->SetActiveAt(1, false);
  expectHit({1.5, 1.5, 5}, scan, {4, 1.5, 4});
  cloud->SetPointAt(2, {1.5, 1.5, 6});
  expectHit({1.5, 1.5, 5}, cloud, {1.5, 1.5, 6});
  // The nearest point is 1 away, beyond the limit of 0.5.
  EXPECT_FALSE(body->Project({1.5, 1.5, 5}, 0.5));
  EXPECT_FALSE(body->Project({NAN, 0, 0}));
}

TEST(CloudBody, GivesItsNearestActivePointsAndFollowsEdits) {
  const ScopedFactory factory;
  VKMCldBody* body = MakeCloudBody(factory, {{3, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  VKMCldUniCell* cloud = body->GetUniCells()[0];
  // This scan is never added to the body, so its point, number 4, is no candidate although it lies
  // right at the query.
  factory->CreateCldScan(body)->AddPoint({});
  // Three points are active and four are asked for, so the list is filled up with 0.
  EXPECT_EQ(body->GetNearestPointNumbers({}, 4), (Numbers{2, 3, 1, 0}));
  cloud->SetActiveAt(2, false);
  EXPECT_EQ(body->GetNearestPointNumbers({}, 1), Numbers{3});
  cloud->SetPointAt(1, {0.5, 0, 0});
  EXPECT_EQ(body->GetNearestPointNumbers({}, 1), Numbers{1});
  cloud->AddPoint({0.1, 0, 0});
  EXPECT_EQ(body->GetNearestPointNumbers({}, 2), (Numbers{5, 1}));
}

class CloudRemoval : public testing::Test {
protected:
  ScopedFactory _factory;
  // Made from the factory, which therefore has to be declared first.
  VKMCldBody* _body = MakeMeshBody(_factory, GridMesh(2, 2));
  VKMCldPolygon* _mesh = _body->GetMeshes()[0];
};

TEST_F(CloudRemoval, OfABodyAloneLeavesItsCells) {
  _factory->Remove(_body);
  EXPECT_EQ(_body->GetPointCount(), 0);
  EXPECT_FALSE(_body->AddCell(_mesh));
  _mesh->SetActiveAt(1, false);
  EXPECT_DOUBLE_EQ(Area(ArraysOf(*_mesh)), 4);
  _factory->Remove(_mesh);
  EXPECT_EQ(CountObjects(_factory), 0);

  // The mesh is gone by now, yet calls on it must still give empty answers.
  EXPECT_EQ(_mesh->AddPoint({}), 0);
  EXPECT_EQ(_mesh->GetPointAt(2), VKMMathPoint());
  EXPECT_FALSE(_mesh->GetNearestLocation({}));
  EXPECT_EQ(_factory->CreateCldBody(_mesh), nullptr);
}

TEST_F(CloudRemoval, WithDependenciesSparesWhatIsSharedOrWasNeverAdded) {
  VKMCldScan* notAdded = ScanOf(_body, {9});
  VKMCldCloud* own = AddCloud(_body, {{}});
  VKMCldBody* other = _factory->CreateCldBody(_body);
  other->AddCell(_mesh);
  // The second body still lists the mesh, which is spared; the cloud has no other holder and goes.
  _factory->Remove(_body, VKMRemoval::WithDependencies);
  EXPECT_TRUE(own->IsGone());
  EXPECT_DOUBLE_EQ(Area(ArraysOf(*other)), 4);
  _factory->Remove(other, VKMRemoval::WithDependencies);
  // The scan was never a cell of a removed body, so it still keeps point 9 and the point set
  // alive.
  EXPECT_EQ(notAdded->GetPointAt(1), VKMMathPoint(2, 2, 0));
  _factory->Remove(notAdded);
  EXPECT_EQ(CountObjects(_factory), 0);
}

TEST_F(CloudRemoval, WaitsForSubPolygonsAndViews) {
  VKMCldSubPolygon* segment = _factory->CreateCldSubPolygon(_mesh);
  _factory->Remove(_body, VKMRemoval::WithDependencies);
  _factory->Remove(_mesh);
  // The segment still needs its parent, so the removed mesh goes on giving triangles until the
  // segment and then the view let go.
  EXPECT_EQ(segment->AddParentTriangle(8), 1);
  VKMRef<VKMIPolyMesh> view = _mesh->GetPolyMesh();
  _factory->Remove(segment);
  EXPECT_DOUBLE_EQ(Area(ArraysOf(*view)), 4);
  view.Reset();
  EXPECT_EQ(CountObjects(_factory), 0);
}

TEST_F(CloudRemoval, ByClosingLeavesAnEmptyView) {
  _body->AddCell(_factory->CreateCldSubPolygon(_mesh));
  _body->AddCell(_mesh->CreateFreeBorders());
  ASSERT_TRUE(_body->Project({}));
  const VKMRef<VKMIPolyMesh> view = _mesh->GetPolyMesh();
  VKMCloseHWBContainer(_factory);
  // The handle keeps the view alive past the closing, so the view must answer as empty.
  EXPECT_EQ(view->GetNbTriangles(), 0);
}

}  // namespace
}  // namespace vkm::test
