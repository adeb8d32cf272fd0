/*
 * Compares the operator's answer, 1 inside, 0 on the surface and -1 outside, with the sign of a
 * depth worked out by formula. One test takes a lattice that hits the surface exactly, the other
 * takes random points around a tilted torus.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/poly/VKMPolyExactArithmetic.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/poly/VKMPolyPointInPolyhedronOper.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

const VKMPolyPointInPolyhedronOper kOper{VKMPolyExactArithmetic(2)};

// The lattice puts points on faces, edges and vertices, and rays through and along them all.
TEST(PointInPolyhedron, ClassifiesALatticeExactlyWhateverTheWinding) {
  IndexedMesh hollowBox = Joined(BoxMesh({0, 0, 0}, {4, 4, 4}, 2), BoxMesh({1, 1, 1}, {3, 3, 3}));
  // One triangle is turned over and one without area is added; neither may change an answer.
  std::swap(hollowBox.triangles[5][0], hollowBox.triangles[5][1]);
  hollowBox.triangles.push_back({0, 0, hollowBox.triangles[0][1]});
  const struct {
    IndexedMesh mesh;
    double (*depth)(double, double, double);
  } cases[] = {
      {hollowBox,
       [](double x, double y, double z) {
         // The largest offset from the centre is 2 on the outer box and 1 on the cavity. At the
         // centre it is 0, so the depth is min(2, -1) = -1: outside.
         const double reach = std::max({std::abs(x - 2), std::abs(y - 2), std::abs(z - 2)});
         return std::min(2 - reach, reach - 1);
       }},
      {TurnedOver(TetrahedronMesh(4)),
       [](double x, double y, double z) {
         return std::min({x, y, z, 4 - x - y - z});
       }},
  };
  for (const auto& c : cases) {
    const auto mesh = MakePolyMesh(c.mesh);
    for (int at = 0; at < 11 * 11 * 11; ++at) {
      // The three base 11 digits of the counter give coordinates from -0.5 to 4.5 in halves, which
      // doubles hold exactly, so a depth of zero is reliable.
      const VKMMathPoint point((at % 11 - 1) / 2.0, (at / 11 % 11 - 1) / 2.0, (at / 121 - 1) / 2.0);
      const double depth = c.depth(point.x, point.y, point.z);
      ASSERT_EQ(kOper.IsInside(*mesh, point), (depth > 0) - (depth < 0)) << point;
    }
  }
}

TEST(PointInPolyhedron, FollowsATiltedTorus) {
  const auto mesh = MakePolyMesh(Moved(TorusMesh(5, 2), kSkewMotion));
  Random random;
  for (int trial = 0; trial < 2000; ++trial) {
    const VKMMathPoint point = random.Point(7);
    const double depth = 2 - std::hypot(std::hypot(point.x, point.y) - 5, point.z);
    // The facets stray from the true torus, so points close to it have no certain answer.
    if (std::abs(depth) < 0.1) continue;
    ASSERT_EQ(kOper.IsInside(*mesh, kSkewMotion * point), depth > 0 ? 1 : -1) << point;
  }
  EXPECT_EQ(kOper.IsInside(*mesh, mesh->GetVertexPosition(17)), 0);
  EXPECT_EQ(kOper.IsInside(*mesh, {NAN, 0, 0}), -1);
  EXPECT_EQ(kOper.IsInside(*MakePolyMesh(), {0, 0, 0}), -1);
}

}  // namespace
}  // namespace vkm::test
