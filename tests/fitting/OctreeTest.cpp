/*
 * Checks the octree against answers found without it: distances measured point by point, integer
 * cells kept in a map, and small trees counted by hand. The fixture's cloud holds 2000 random
 * points and 100 coincident ones, which no split can separate. Most tests build a tree, collect
 * point numbers through a walker, a runner or an operator, and compare them as sorted lists. A
 * tree can also be attached to its body, which the neighbourhood detector needs before its Init,
 * and the ownership test follows a tree from one holder to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "VKMCldOctreeOper.h"
#include "VKMCldOctreeStreamAttr.h"
#include "VKMCldPrimDetectOctreeOper.h"
#include "platform/math/VKMMathPlane.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Octree = VKMCldOctree;
using Numbers = std::vector<int>;

// Results come in no promised order, so they are sorted before comparing. Duplicates stay, so a
// point that is reported twice makes the comparison fail.
Numbers Sorted(const VKMRawCollint& list) {
  Numbers numbers = list.AsVector();
  std::ranges::sort(numbers);
  return numbers;
}

// Goes down depth first and visits leaves only. A walker without a node ends its branch, so
// missing octants and an empty tree are passed over.
template <class Visit>
void ForEachLeaf(const Octree::NodeWalker& cell, const Visit& visit) {
  if (!cell.GetNode()) return;
  if (cell.GetNode()->IsLeaf()) return visit(cell);
  for (int octant = 0; octant < Octree::NbPos; ++octant) {
    ForEachLeaf(cell.GetChildRunner(Octree::Position(octant)), visit);
  }
}

class OctreeTest : public testing::Test {
protected:
  OctreeTest() {
    Random random;
    std::vector<VKMMathPoint> points(2000);
    for (VKMMathPoint& point : points) point = random.Point(5);
    points.insert(points.end(), 100, VKMMathPoint(1, 2, 3));
    body = MakeCloudBody(factory, Moved(points), Precision::Float);
  }

  // The reference for the planar sections: it measures every point of the current body and keeps
  // those strictly nearer than the tolerance.
  Numbers NearPlane(const VKMMathPlane& plane, double tolerance) const {
    Numbers numbers = body->GetPointNumbers();
    std::erase_if(numbers,
                  [&](int n) { return plane.DistanceTo(body->GetPointByNumber(n)) >= tolerance; });
    return numbers;
  }

  const ScopedFactory factory;
  VKMCldBody* body = nullptr;
  const VKMMathPlane cut{kSkewMotion * VKMMathPoint(1, 2, 3), VKMMathVector(1, -2, 0.5)};
};

TEST_F(OctreeTest, EveryModePutsEachPointInOneLeafThatHoldsIt) {
  for (const int mode : {0, 1, 2, 3, 7}) {
    SCOPED_TRACE(mode);
    Octree original;
    original.Build(body, {.maxPointCount = 8, .minSize = 0.4, .maxSize = 1, .mode = mode});
    // The root of the original is removed after the copy, so the copy must hold nodes of its own.
    Octree octree = original;
    original.RemoveRoot();

    VKMRawCollint all;
    std::uint64_t leaves = 0;
    ForEachLeaf(Octree::NodeWalker(octree), [&](const Octree::NodeWalker& leaf) {
      VKMMathBox box;
      leaf.GetBox(box, 1e-5);
      VKMRawCollint numbers;
      leaf.GetNode()->AppendPoints(numbers);
      for (const int n : numbers) EXPECT_TRUE(box.IsContaining(body->GetPointByNumber(n)));
      const bool isFew = numbers.Size() <= 8;
      const bool isSmall = leaf.GetSize() <= 0.4;
      // Indexed by mode: 0 asks for few points and a small cell, 1 for either, 2 for size alone, 3
      // for count alone. Mode 7 is tested first, since it would index past these four entries. The
      // leaf of 100 coincident points can never be few, so modes 0 and 3 split it down to
      // kMaxDepth.
      const bool isLeaf[] = {isFew && leaf.GetSize() < 1, isFew || isSmall, isSmall, isFew};
      EXPECT_TRUE(mode == 7 || isLeaf[mode] || numbers.Size() == 100);
      all.Append(numbers);
      ++leaves;
    });
    EXPECT_EQ(Sorted(all), body->GetPointNumbers());
    EXPECT_EQ(octree.GetInfo().LeafCount(), leaves);
    EXPECT_EQ(octree.GetInfo().Height() == Octree::kMaxDepth, mode == 0 || mode == 3);
    EXPECT_EQ(leaves == 1, mode == 7);

    for (const double tolerance : {1e-4, 0.3, 1e3}) {
      VKMRawCollint section;
      VKMCldOctreeOper::GetPlanarSection(cut, octree, body, tolerance, section);
      EXPECT_EQ(Sorted(section), NearPlane(cut, tolerance));
    }
  }
}

TEST_F(OctreeTest, ASectionOfDoublesFarFromTheOriginIsThatOfTheirOwnDigits) {
  // Rounded to floats a million away, points move by up to 0.06 and cross the band's edges.
  const VKMMathVector far(1e6, -7e5, 4e5);
  std::vector<VKMMathPoint> points = body->GetPoints();
  for (VKMMathPoint& point : points) point += far;
  // NearPlane reads the fixture's body, so the moved cloud has to replace it for the reference to
  // be measured on the same doubles.
  body = MakeCloudBody(factory, points, Precision::Double);
  VKMCldOctreeOper builder;
  builder.BuildOctree(body, 0.5);
  const VKMMathPlane moved(cut.GetOrigin() + far, cut.GetNormal());
  for (const double tolerance : {0.05, 0.3, 2.0}) {
    SCOPED_TRACE(tolerance);
    VKMRawCollint section;
    builder.GetPlanarSection(moved, tolerance, section);
    EXPECT_EQ(Sorted(section), NearPlane(moved, tolerance));
  }
}

TEST_F(OctreeTest, ACloudMovedFarKeepsItsLeavesAndFindsEachPointInItsOwn) {
  // In floats about the world's origin, a point a million away moves by hundredths, and so does
  // the root's centre: the points near a cell's face would change cells.
  const std::vector<VKMMathPoint> home = body->GetPoints();
  // Gives the leaves as sorted lists of point numbers, themselves sorted, so that two trees
  // compare equal whatever the order of the walk. On the way it checks that a fresh runner finds
  // each point in the leaf it reaches.
  const auto leavesOf = [&](const VKMMathVector& shift) -> std::vector<Numbers> {
    std::vector<VKMMathPoint> points = home;
    for (VKMMathPoint& point : points) point += shift;
    VKMCldBody* moved = MakeCloudBody(factory, points, Precision::Double);
    Octree octree;
    octree.Build(moved, {.minSize = 0.25});
    std::vector<Numbers> leaves;
    ForEachLeaf(Octree::NodeWalker(octree), [&](const Octree::NodeWalker& leaf) {
      VKMRawCollint numbers;
      leaf.GetNode()->AppendPoints(numbers);
      leaves.push_back(Sorted(numbers));
    });
    for (const int n : moved->GetPointNumbers()) {
      Octree::BranchRunner runner(octree);
      VKMRawCollint numbers;
      EXPECT_TRUE(runner.GoToLeaf(moved->GetPointByNumber(n)) &&
                  (runner.GetNode()->AppendPoints(numbers), numbers.Locate(n) > 0))
          << n;
    }
    std::ranges::sort(leaves);
    return leaves;
  };
  const std::vector<Numbers> atHome = leavesOf({});
  EXPECT_GT(atHome.size(), 1000u);
  for (const VKMMathVector& shift : {VKMMathVector(1e5, 0, 0), VKMMathVector(1e6, -7e5, 4e5)}) {
    SCOPED_TRACE(shift.x);
    EXPECT_EQ(leavesOf(shift), atHome);
  }
}

TEST_F(OctreeTest, NeighboursAreThoseOfTheIntegerCells) {
  using Cell = std::array<int, 3>;
  // The position in this table is the Direction number: 6 faces, then 12 edges, then 8 corners.
  // Reordering it would compare the wrong cells.
  const Cell steps[] = {
      {-1, 0, 0},  {1, 0, 0},   {0, -1, 0},  {0, 1, 0},   {0, 0, -1},  {0, 0, 1},   {0, 1, 1},
      {0, -1, 1},  {0, -1, -1}, {0, 1, -1},  {1, 0, 1},   {-1, 0, 1},  {-1, 0, -1}, {1, 0, -1},
      {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0},  {1, 1, 1},   {1, 1, -1},  {1, -1, 1},
      {1, -1, -1}, {-1, 1, 1},  {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}};
  VKMCldOctreeOper builder;
  builder.BuildOctree(body, 0.5);
  builder.AttachOctree(body);
  Octree* octree = nullptr;
  ASSERT_TRUE(VKMCldOctreeOper::GetRefOctree(body, octree));
  VKMCldPrimDetectOctreeOper detector;
  ASSERT_TRUE(detector.Init(body));

  std::map<Cell, Numbers> cells;
  for (const int n : body->GetPointNumbers()) {
    const VKMMathVector v = body->GetPointByNumber(n) - body->GetBoundingBox().GetLow();
    // Unit cells counted from the low corner of the box. The offsets are not negative, so the cast
    // rounds down: (2.7, 0.3, 4.1) falls in cell {2, 0, 4}.
    cells[{int(v.x), int(v.y), int(v.z)}].push_back(n);
  }
  Random random;
  for (const auto& [cell, members] : cells) {
    Octree::BranchRunner runner(*octree);
    ASSERT_TRUE(runner.GoToLeaf(body->GetPointByNumber(members[0]).ToArray<float>().data()));
    const VKMMathVector heading = random.Direction();
    VKMRawCollint around(members);
    VKMRawCollint ahead;
    for (int direction = 0; direction < Octree::NbDir; ++direction) {
      const auto [dx, dy, dz] = steps[direction];
      const auto other = cells.find({cell[0] + dx, cell[1] + dy, cell[2] + dz});
      VKMRawCollint found;
      ASSERT_EQ(runner.GetNeightPoints(Octree::Direction(direction), found), other != cells.end());
      if (other != cells.end()) {
        ASSERT_EQ(Sorted(found), other->second);
      }
      around.Append(found);
      // Keeps the steps that go against the heading on no axis. For a heading of (0.5, -0.2, 0.8)
      // the step (1, -1, 0) stays, while (1, 1, 0) gives -0.2 along y and is dropped. Unlike
      // around, ahead starts without the cell's own points.
      if (dx * heading.x >= 0 && dy * heading.y >= 0 && dz * heading.z >= 0) ahead.Append(found);
    }
    VKMRawCollint big, directed;
    detector.GetBigNeighborhood(members[0], big);
    detector.GetNeighborhood(members[0], heading, directed);
    EXPECT_EQ(Sorted(big), Sorted(around));
    EXPECT_EQ(Sorted(directed), Sorted(ahead));
  }
}

TEST(Octree, ANeighbourIsACoarseLeafOrAWholeSubtree) {
  // Point 1 is not listed. Points 2 and 3 split the lowest octant; 4 is alone in the next along x.
  const float xyz[] = {99, 99, 99, 0, 0, 0, 3, 0, 0, 8, 0, 0};
  Octree octree;
  // The extent of 8 gives a root size of 4, half the edge. There are five nodes: the root, the
  // leaf of point 4, the lowest octant, and its two leaves for points 2 and 3.
  octree.Build({2, 3, 4}, xyz, {.maxPointCount = 1, .minSize = 0, .mode = 3});
  EXPECT_EQ(octree.RootSize(), 4);
  EXPECT_EQ(octree.GetInfo().MemSize(), 5 * 72U + 3 * 4U);

  Octree::BranchRunner runner(octree);
  EXPECT_FALSE(runner.GoToBrother({}));
  VKMRawCollint coarse, fine;
  ASSERT_TRUE(runner.GoToLeaf(xyz + 6));
  // From point 3, the neighbour along +x is the larger leaf of point 4. From point 4, the
  // neighbour along -x is a divided cell, and the points of its whole subtree are returned. Beyond
  // point 4 along +x the root ends.
  EXPECT_TRUE(runner.GetNeightPoints(Octree::Direction(1), coarse));
  runner.GoToRoot();
  ASSERT_TRUE(runner.GoToLeaf(xyz + 9));
  EXPECT_TRUE(runner.GetNeightPoints(Octree::Direction(0), fine));
  EXPECT_FALSE(runner.NeighExist(Octree::Direction(1)));
  EXPECT_EQ(Sorted(coarse), Numbers({4}));
  EXPECT_EQ(Sorted(fine), Numbers({2, 3}));
}

TEST(Octree, OddSizesAndCoordinatesEndTheBuild) {
  // 0.1F widened to double is slightly more than 0.1, enough to change the height from 4 to 5. A
  // minimum of 1e-60 still ends at 32 levels, two coincident points make a single leaf, and a
  // coordinate that is not finite gives no tree at all.
  const struct {
    float x;
    double minSize;
    int height;
  } cases[] = {{1, 0.1F, 4}, {1, 0.1, 5}, {1, 1e-60, 32}, {0, 0, 1}, {NAN, 1, 0}, {INFINITY, 1, 0}};
  for (const auto& c : cases) {
    const float xyz[] = {0, 0, 0, c.x, 0, 0};
    Octree octree;
    octree.Build({1, 2}, xyz, {.minSize = c.minSize});
    EXPECT_EQ(octree.GetInfo().Height(), c.height) << c.x << ' ' << c.minSize;
    EXPECT_EQ(Octree::BranchRunner(octree).GoToLeaf(xyz), c.height > 0);
  }

  // So does a point of a body that is no number.
  const ScopedFactory factory;
  const VKMCldBody* body = MakeCloudBody(factory, {{0, 0, 0}, {NAN, 0, 0}, {1, 0, 0}});
  Octree octree;
  octree.Build(body, {.minSize = 1});
  EXPECT_EQ(octree.Root(), nullptr);
  EXPECT_EQ(octree.GetInfo().Height(), 0);
}

TEST_F(OctreeTest, AnOctreeHasOneOwner) {
  VKMCldBody* other = MakeCloudBody(factory, {{0, 0, 0}}, Precision::Float);
  {
    // A copy of the builder may not attach the tree, while the builder may do so twice, but to its
    // own body only. The builder ends with this block, and the walk after it shows that the
    // attached tree lives on.
    VKMCldOctreeOper builder;
    builder.BuildOctree(body, 1e3);
    EXPECT_FALSE(VKMCldOctreeOper(builder).AttachOctree(body));
    EXPECT_TRUE(builder.AttachOctree(body));
    EXPECT_TRUE(builder.AttachOctree(body));
    EXPECT_FALSE(builder.AttachOctree(other));
  }
  VKMRawCollint walked;
  VKMCldOctreeOper::TestLeafWalker(body, walked);
  EXPECT_EQ(Sorted(walked), body->GetPointNumbers());

  VKMCldOctreeOper taker;
  // The taker already has a tree of another body. Detaching replaces it, so the section below is
  // that of the fixture's body, which has nothing left to delete.
  taker.BuildOctree(other, 4);
  ASSERT_TRUE(taker.DetachOctree(body));
  EXPECT_FALSE(VKMCldOctreeOper::DeleteOctree(body));
  VKMRawCollint section;
  taker.GetPlanarSection(cut, 0.3, section);
  EXPECT_EQ(Sorted(section), NearPlane(cut, 0.3));

  ASSERT_TRUE(taker.AttachOctree(body));
  VKMHWBStream stream;
  // Nothing was written to the stream, and after reading from it the attribute no longer offers a
  // tree that the detector accepts.
  body->GetAttribute<VKMCldOctreeStreamAttr>()->UnStream(stream);
  EXPECT_FALSE(VKMCldPrimDetectOctreeOper().Init(body));
}

TEST_F(OctreeTest, DrawsTwelveEdgesForEachCube) {
  VKMCldOctreeOper builder;
  builder.BuildOctree(body, 2.0, 500, VKMCldOctreeOper::CountAndSize);
  unsigned char height = 0;
  std::uint64_t leaves = 0, fewest = 0, most = 0, bytes = 0;
  double leafEdge = 0, rootEdge = 0, elapsed = 0, cpu = 0;
  builder.GetOctreeSpec(height, leaves, leafEdge, rootEdge, fewest, most, elapsed, cpu, bytes);
  EXPECT_EQ(leafEdge, 2);

  // Depth 0 draws nothing, 1 the root cube, and -1 all the leaves.
  const std::tuple<int, std::uint64_t, double> cases[] = {
      {0, 0, 0}, {1, 1, rootEdge}, {-1, leaves, leafEdge}};
  for (const auto& [depth, cubes, edge] : cases) {
    VKMRawCollPV segments;
    builder.DrawOctree(depth, segments);
    EXPECT_EQ(segments.Size(), static_cast<int>(12 * cubes));
    for (void* segment : segments) {
      // Each segment is an array of six floats, two end points, that the caller must free.
      const std::unique_ptr<float[]> ends(static_cast<float*>(segment));
      EXPECT_NEAR(VKMMathPoint(&ends[0]).DistanceTo(VKMMathPoint(&ends[3])), edge, 1e-5);
    }
  }
}

}  // namespace
}  // namespace vkm::test
