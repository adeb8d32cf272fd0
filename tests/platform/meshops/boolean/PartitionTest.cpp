/*
 * Checks the search for pairs of triangles that may meet against a test of every triangle of one
 * mesh with every triangle of the other. The slow path rejects pairs by their bounding boxes,
 * intersects the rest, and settles coplanar pairs by a separate test in the plane. Each pair it
 * finds must appear in the sorted list from FindPairs; further pairs in that list are accepted,
 * since the search may return candidates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/math/Predicates.h"
#include "platform/meshops/boolean/VKMPolyMeshPartitionOper.h"
#include "platform/meshops/internal/TriangleContact.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

bool BoxesMeet(const std::array<VKMMathPoint, 3>& one, const std::array<VKMMathPoint, 3>& other) {
  for (int axis = 0; axis < 3; ++axis) {
    const auto low = [axis](auto& t) { return std::min({t[0][axis], t[1][axis], t[2][axis]}); };
    const auto high = [axis](auto& t) { return std::max({t[0][axis], t[1][axis], t[2][axis]}); };
    // The comparisons are strict, so boxes that share just a face, an edge or a corner still meet:
    // a high of 1 against a low of 1 is not a gap.
    if (high(one) < low(other) || high(other) < low(one)) return false;
  }
  return true;
}

/// Whether two triangles in one plane overlap or touch: no side of either has the other strictly
/// outside, in the shadow on the plane of two axes that the triangles do not stand across.
bool CoplanarTrianglesMeet(const MeshTriangle& one, const MeshTriangle& other) {
  const VKMMathVector normal = one.Normal();
  // Picks the axis along which the normal is longest; dropping it keeps the shadow from collapsing
  // to a line. On a tie the later axis wins, so a normal of (1, 1, 1) gives 2 and the shadow keeps
  // x and y.
  const int axis = std::abs(normal.x) > std::max(std::abs(normal.y), std::abs(normal.z)) ? 0
                   : std::abs(normal.y) > std::abs(normal.z)                             ? 1
                                                                                         : 2;
  const auto shadow = [axis](const VKMMathPoint& p) {
    return VKMMathPoint2D(p[(axis + 1) % 3], p[(axis + 2) % 3]);
  };
  const auto separates = [&](const MeshTriangle& a, const MeshTriangle& b) {
    for (int side = 0; side < 3; ++side) {
      const VKMMathPoint2D from = shadow(a.points[side]), to = shadow(a.points[(side + 1) % 3]);
      // The third corner tells which side of the line is inside, so the test works for either
      // winding. A point on the line gives 0, which is not the opposite sign, and so touching
      // triangles are not separated.
      const int inner = Orientation(from, to, shadow(a.points[(side + 2) % 3]));
      if (std::ranges::all_of(b.points, [&](const VKMMathPoint& p) {
            return Orientation(from, to, shadow(p)) == -inner;
          })) {
        return true;
      }
    }
    return false;
  };
  // Two separate triangles always have a separating line along a side of one of them, but it may
  // belong to either, hence both calls.
  return !separates(one, other) && !separates(other, one);
}

/// Every pair of triangles that meet.
std::vector<std::array<int, 2>> BruteForcePairs(const VKMIPolyMesh& first,
                                                const VKMIPolyMesh& second) {
  std::vector<std::array<int, 2>> pairs;
  for (const int one : first.Store().Triangles()) {
    for (const int other : second.Store().Triangles()) {
      const MeshTriangle a(first.Store(), one);
      const MeshTriangle b(second.Store(), other);
      if (!BoxesMeet(a.points, b.points)) continue;
      const TriangleContact contact = Intersect(a, b);
      // For a coplanar pair the contact count is not consulted, and overlap in the plane decides.
      if (contact.isCoplanar ? CoplanarTrianglesMeet(a, b) : contact.count > 0) {
        pairs.push_back({one, other});
      }
    }
  }
  return pairs;
}

// One triangle about 60 long whose shortest side is about 1. Once tilted, its bounding box is
// mostly empty, and it reaches far beyond the sphere on both sides.
IndexedMesh Sliver() {
  return {{VKMMathPoint(-30, -0.2, 0.1), VKMMathPoint(30, 0.3, -0.2), VKMMathPoint(29, 0.35, 0.1)},
          {{0, 1, 2}}};
}

TEST(PolyMeshPartition, FindsEveryPairThatMeets) {
  const IndexedMesh block = BoxMesh({0, 0, 0}, {1, 1, 1}, 3);
  const struct {
    const char* name;
    IndexedMesh first, second;
  } cases[] = {
      {"overlapping spheres", Moved(IcosphereMesh(2, 3), kSkewMotion),
       Moved(Moved(IcosphereMesh(1.7, 3), VKMMathVector(1, 0.5, 0)), kSkewMotion)},
      // Exact coordinates: the faces touch on the boundaries between cells.
      {"blocks face to face", block, Moved(block, VKMMathVector(1, 0.5, 0.25))},
      {"blocks corner to corner", block, Moved(block, VKMMathVector(1, 1, 1))},
      {"a sliver through a sphere", Moved(Sliver(), kSkewMotion),
       Moved(IcosphereMesh(2, 3), kSkewMotion)},
      {"a sphere round a sliver", Moved(IcosphereMesh(2, 3), kSkewMotion),
       Moved(Sliver(), kSkewMotion)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto first = MakePolyMesh(c.first);
    const auto second = MakePolyMesh(c.second);
    ASSERT_TRUE(first && second);
    const auto found = VKMPolyMeshPartitionOper().FindPairs(*first, *second);
    // The binary search below relies on this order.
    EXPECT_TRUE(std::ranges::is_sorted(found));
    const auto expected = BruteForcePairs(*first, *second);
    // Without a pair to look for, the loop below would pass without testing anything.
    EXPECT_FALSE(expected.empty());
    for (const auto& pair : expected) {
      EXPECT_TRUE(std::ranges::binary_search(found, pair)) << pair[0] << " " << pair[1];
    }
  }
}

}  // namespace
}  // namespace vkm::test
