/*
 * Generates point clouds on planes, boxes, spheres and cylinders from a table of sizes and
 * requested counts, and checks each case. A pass sets type and dimensions before Run, copies the
 * array from GetResult into points and frees it. The checks compare the count with the table,
 * reject duplicates, and measure each point's distance to the ideal surface once the origin is
 * subtracted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "VKMZqCloudPrimitivesOper.h"
#include "tests/support/CloudShapes.h"

namespace vkm::test {
namespace {

using Oper = VKMZqCloudPrimitivesOper;

double DistanceToSurface(Oper::VKMZqCloudPrimitiveType type, const VKMMathVector& size,
                         const VKMMathVector& p) {
  if (type == Oper::Sphere) return std::abs(p.Norm() - size.x);
  if (type == Oper::Cylinder) {
    // Only the side wall counts: for heights from 0 to size.y both z terms are at most 0 and the
    // radial error wins.
    return std::max({std::abs(std::hypot(p.x, p.y) - size.x), -p.z, p.z - size.y});
  }
  // The maximum is negative inside, zero on a side and positive outside: in a unit box (0.5, 0.5,
  // 1) gives 0 and the centre -0.5. A plane has size.z = 0, so its z terms reduce to |p.z|.
  double beyond = -VKMdoubleMax;
  for (int k = 0; k < 3; ++k) beyond = std::max({beyond, -p[k], p[k] - size[k]});
  return std::abs(beyond);
}

TEST(SyntheticCloud, HasDistinctPointsOnTheSurfaceAndNoMoreThanAsked) {
  const struct {
    Oper::VKMZqCloudPrimitiveType type;
    int asked;
    VKMMathVectorf size;
    int made;
  } cases[] = {
      {Oper::Plane, 100, {10, 10, 0}, 100},   {Oper::Plane, 50, {4, 1, 0}, 48},
      {Oper::Plane, 50, {4, -1, 0}, 0},       {Oper::Plane, 50, {1e-30, 1e30, 0}, 0},
      {Oper::Plane, 1, {1, 1, 0}, 0},         {Oper::Box, 8, {1, 1, 1}, 8},
      {Oper::Box, 26, {2, 2, 2}, 26},         {Oper::Box, 1000, {1, 2, 3}, 918},
      {Oper::Box, 1, {1, 1, 1}, 1},           {Oper::Box, 8, {1, 1, 0}, 0},
      {Oper::Box, 8, {1, 0, 0}, 0},           {Oper::Sphere, 100, {3, 0, 0}, 86},
      {Oper::Sphere, 2, {3, 0, 0}, 2},        {Oper::Sphere, 1, {3, 0, 0}, 1},
      {Oper::Sphere, 9, {NAN, 0, 0}, 0},      {Oper::Sphere, 9, {INFINITY, 0, 0}, 0},
      {Oper::Cylinder, 100, {2, 2.5, 0}, 99}, {Oper::Cylinder, 7, {2, 0, 0}, 7},
      {Oper::Cylinder, 7, {2, 1e30, 0}, 0},   {Oper::Cylinder, 0, {2, 1, 0}, 0},
  };
  const float origin[] = {1, -2, 3};
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    Oper oper(c.asked, origin);
    oper.SetPrimitiveType(c.type);
    oper.SetDimensions(c.size.x, c.size.y, c.size.z);
    oper.Run();
    float* xyz = nullptr;
    // Starting at -1 exposes a run that leaves count unwritten, even where the table expects 0.
    int count = -1;
    oper.GetResult(xyz, count);
    const std::vector<VKMMathPoint> points = PointsOf(xyz, count);
    delete[] xyz;

    EXPECT_EQ(count, c.made);
    EXPECT_EQ(std::set(points.begin(), points.end()).size(), points.size());
    for (const VKMMathPoint& point : points) {
      EXPECT_LT(DistanceToSurface(c.type, c.size, point - VKMMathPoint(origin)), 1e-5 * c.size.x);
    }
  }
}

}  // namespace
}  // namespace vkm::test
