/*
 * Extracts the free borders of meshes and compares their lengths with perimeters counted by hand.
 * Grids with holes, islands that touch at a corner and switched-off points give the borders, and a
 * helper turns the returned loops into a multiset of rounded lengths. It also removes the loops
 * and checks that the factory holds as many objects as before.
 */
#include <gtest/gtest.h>

#include <set>

#include "VKMCldScanServices.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace {

using namespace vkm::test;
using Lengths = std::multiset<long>;

/// A 6 x 5 grid without the unit squares about the given centres.
vkm::IndexedMesh GridWithHoles(const std::vector<VKMMathPoint>& centers) {
  // Half a unit square has its centroid 0.24 from the square's centre, and those of the
  // neighbouring squares are at least 0.85 away, so a reach of 0.4 takes out one square. The
  // centres are in grid coordinates, so the holes are cut before the move.
  const auto isInHole = [&](const VKMMathPoint& point) {
    return std::ranges::any_of(centers, [&](auto& c) { return point.DistanceTo(c) < 0.4; });
  };
  return Moved(Without(GridMesh(6, 5), isInHole), kSkewMotion);
}

// A multiset keeps loops of equal length apart, and rounding absorbs the error of the skew motion.
// No loops at all gives an empty multiset.
Lengths LoopLengths(VKMCldPolygon* mesh, int cleanUp) {
  const int before = vkm::CountObjects(mesh->GetFactory());
  VKMCldSetOfScans* const loops = VKMCldScanServices::GetFreeEdges(mesh, cleanUp);
  Lengths lengths;
  if (loops) {
    for (const VKMCldScan* loop : loops->GetScans()) lengths.insert(std::lround(ScanLength(*loop)));
  }
  mesh->GetFactory()->Remove(loops, VKMRemoval::WithDependencies);
  EXPECT_EQ(vkm::CountObjects(mesh->GetFactory()), before);
  return lengths;
}

TEST(FreeEdges, FollowTheActivePart) {
  const vkm::ScopedFactory factory;
  VKMCldPolygon* const mesh = MakeMesh(factory, GridWithHoles({{2.5, 2.5, 0}}));
  EXPECT_EQ(LoopLengths(mesh, 1), (Lengths{4, 22}));
  // Positions count from 1 and the bottom row has seven points, so this takes one row of squares
  // away: the outline falls from 2 * (6 + 5) = 22 to 2 * (6 + 4) = 20 and the hole stays whole.
  for (int position = 1; position <= 7; ++position) mesh->SetActiveAt(position, false);
  EXPECT_EQ(LoopLengths(mesh, 0), (Lengths{4, 20}));
  for (const int position : mesh->GetPositions()) mesh->SetActiveAt(position, false);
  // Called directly, because the helper does not tell a null result from an empty one.
  EXPECT_EQ(VKMCldScanServices::GetFreeEdges(mesh, 0), nullptr);
}

TEST(FreeEdges, CleanUpSplitsALoopThatTouchesItselfAndDropsTwoThatTouch) {
  const vkm::ScopedFactory factory;
  // The two missing squares share the corner (2, 2), so their borders form one loop of 8 that
  // passes it twice. Clean-up cuts it there into two loops of 4.
  VKMCldPolygon* const holes = MakeMesh(factory, GridWithHoles({{1.5, 1.5, 0}, {2.5, 2.5, 0}}));
  EXPECT_EQ(LoopLengths(holes, 0), (Lengths{8, 22}));
  EXPECT_EQ(LoopLengths(holes, 1), (Lengths{4, 4, 22}));

  const vkm::IndexedMesh corner = Moved(GridMesh(1, 1), VKMMathVector(2, 2, 0));
  const vkm::IndexedMesh apart = Moved(GridMesh(3, 3), VKMMathVector(9, 0, 0));
  // Welding makes the corner (2, 2) one point of both islands. Their borders, 8 and 4, are
  // separate loops through that point, and clean-up drops both, leaving the outline of the 3 x 3
  // grid.
  VKMCldPolygon* const islands =
      MakeMesh(factory, Welded(Joined(Joined(GridMesh(2, 2), corner), apart)));
  EXPECT_EQ(LoopLengths(islands, 0), (Lengths{4, 8, 12}));
  EXPECT_EQ(LoopLengths(islands, 1), (Lengths{12}));
}

TEST(FreeEdges, InitPointsListsScansThenPeriodicBorders) {
  const vkm::ScopedFactory factory;
  // The mesh goes into the body first, yet its border is expected after the scan. The scan of a
  // single point gives no set.
  VKMCldBody* const body = MakeMeshBody(factory, GridMesh(1, 1));
  AddScan(body, {{0, 0, 1}, {1, 0, 1}});
  AddScan(body, {{0, 0, 2}});
  const int before = vkm::CountObjects(factory);
  VKMListPtrVKMMathSetOfPointsND sets;
  ASSERT_TRUE(VKMCldScanServices::InitPoints(body, sets, 1));
  ASSERT_EQ(sets.Size(), 2);
  EXPECT_FALSE(sets[1]->IsPeriodic());
  EXPECT_TRUE(sets[2]->IsPeriodic());
  // A square has four corners, so the fifth point is the first one repeated.
  EXPECT_EQ(sets[2]->GetNumberOfPoints(), 5);
  EXPECT_EQ(vkm::CountObjects(factory), before);
  EXPECT_FALSE(VKMCldScanServices::InitPoints(MakeCloudBody(factory), sets, 1));
}

}  // namespace
