/*
 * Cuts one mesh with another through `VKMCldSegmentsOper` and checks the lines where they meet.
 * `Run` takes the two meshes and answers a status; `GetResult` then gives the lines, which are
 * counted and measured. One test uses a cut of known shape, one a table of awkward contacts with a
 * flat grid, and one bad input.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VKMCldSegmentsOper.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

// Spheres of radius 10 with centres 12 apart meet in the plane halfway, at 6, in a circle of
// radius sqrt(100 - 36) = 8.
TEST(MeshIntersection, OfTwoSpheresIsOneClosedCircle) {
  const ScopedFactory factory;
  const IndexedMesh sphere = IcosphereMesh(10, 4);
  VKMCldSegmentsOper oper(factory);
  ASSERT_EQ(oper.Run(MakeMesh(factory, Moved(sphere, kSkewMotion)),
                     MakeMesh(factory, Moved(Moved(sphere, VKMMathVector(12, 0, 0)), kSkewMotion))),
            S_OK);
  ASSERT_TRUE(oper.GetResult());
  const auto lines = PolylinesOf(*oper.GetResult());
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].front(), lines[0].back());
  constexpr double kSag = 0.012;
  for (const VKMMathPoint& point : lines[0]) {
    const VKMMathVector offset = point - kSkewMotion * VKMMathPoint(6, 0, 0);
    const VKMMathVector axis = kSkewMotion * VKMMathVector(1, 0, 0);
    // The errors along the axis and across it combine into the distance from the ideal circle.
    EXPECT_LT(std::hypot(Dot(offset, axis), offset.Across(axis).Norm() - 8), 2 * kSag);
  }
}

TEST(MeshIntersection, CountsDegenerateContactsOnce) {
  // A wall stands from z = -1 to 1 and so passes through the grid at z = 0. Where it overhangs the
  // grid, as from y = -1 to 5, only the 4 on the grid count.
  const auto wall = [](VKMMathPoint from, VKMMathPoint to, int columns, int rows) {
    return ParametricMesh(columns, rows, [&](double u, double v) {
      return Lerp(from, to, u) + VKMMathVector(0, 0, 2 * v - 1);
    });
  };
  const struct {
    const char* name;
    IndexedMesh tool;
    std::size_t lines;
    double length;
  } cases[] = {
      {"along edges of one", wall({2, -1, 0}, {2, 5, 0}, 1, 1), 1, 4},
      {"along edges of both", wall({2, -1, 0}, {2, 5, 0}, 4, 2), 1, 4},
      {"through vertices", wall({0, 4, 0}, {4, 0, 0}, 2, 2), 1, 4 * std::sqrt(2)},
      {"crossing itself",
       Joined(wall({1.5, 0, 0}, {1.5, 4, 0}, 1, 1), wall({0, 2.25, 0}, {4, 2.25, 0}, 1, 1)), 2, 8},
      {"standing on it", BoxMesh({0.5, 0.5, 0}, {2, 3, 1}), 1, 8},
      {"coplanar", GridMesh(2, 2, 1.5), 0, 0},
      {"without area", {{{1, 1, -1}, {1, 1, 0}, {1, 1, 1}}, {{0, 1, 2}}}, 0, 0},
      {"empty", {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedFactory factory;
    VKMCldSegmentsOper oper(factory);
    ASSERT_EQ(oper.Run(MakeMesh(factory, GridMesh(4, 4)), MakeMesh(factory, c.tool)), S_OK);
    // A contact without lines is a success with a null result, so nothing may be read from it.
    ASSERT_EQ(oper.GetResult() != nullptr, c.lines > 0);
    if (c.lines == 0) continue;
    EXPECT_EQ(PolylinesOf(*oper.GetResult()).size(), c.lines);
    EXPECT_NEAR(ScanLength(*oper.GetResult()), c.length, 1e-12);
  }
}

TEST(MeshIntersection, ReportsBadInput) {
  const ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(factory, TetrahedronMesh());
  IndexedMesh broken = GridMesh(2, 2);
  broken.points[4].z = INFINITY;
  VKMCldSegmentsOper oper(factory);
  // A null mesh is no error, but a point that is not finite is one, and it leaves no result.
  EXPECT_EQ(oper.Run(mesh, nullptr), S_OK);
  EXPECT_EQ(oper.Run(mesh, MakeMesh(factory, broken)), E_FAIL);
  EXPECT_EQ(oper.GetResult(), nullptr);
  EXPECT_EQ(VKMCldSegmentsOper(nullptr).Run(mesh, mesh), E_FAIL);
}

}  // namespace
}  // namespace vkm::test
