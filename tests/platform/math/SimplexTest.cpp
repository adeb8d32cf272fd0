/*
 * Checks the nearest point of a simplex by the geometric condition it must meet, and the hits of a
 * line on triangles, segments and points by a table of cases. The random triangles range from well
 * shaped to nearly flat, and the table cases are moved by a skew motion before they are probed.
 */
#include "platform/math/Simplex.h"

#include <gtest/gtest.h>

#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

VKMMathPoint Moved(const VKMMathPoint& point) { return kSkewMotion * point; }

// A point of a convex set is the nearest exactly when no corner lies ahead of it.
TEST(Simplex, NearestPointLeavesNoCornerAhead) {
  Random random;
  for (int trial = 0; trial < 6000; ++trial) {
    const VKMMathPoint a = random.Point(20);
    const VKMMathPoint b = a + random.Vector();
    const VKMMathPoint onLine = Lerp(a, b, random.Uniform(-1, 2));
    // The third corner strays from the line through the other two by a scale that falls from 1 to
    // 1e-19, so many triangles are slivers or have no area in practice.
    const VKMMathPoint c = onLine + random.Vector(std::pow(10.0, -(trial % 20)));
    const VKMMathPoint query = Centroid(a, b, c) + random.Vector(trial % 3 ? 2 : 1e-6);
    const SimplexPoint nearest = NearestPoint({a, b, c}, query);

    // Both functions must give the very same number, without a tolerance.
    ASSERT_EQ(SquareDistance({a, b, c}, query), nearest.squareDistance);
    const auto [u, v, w] = nearest.weights;
    ASSERT_GE(std::min({u, v, w}), 0.0);
    ASSERT_TRUE(Near(nearest.point.AsVector(),
                     u * a.AsVector() + v * b.AsVector() + w * c.AsVector(), 1e-12));
    for (const VKMMathPoint& corner : {a, b, c}) {
      ASSERT_LE(Dot(query - nearest.point, corner - nearest.point), 1e-7) << trial;
    }
  }
}

TEST(Simplex, LineHitsItsNearestPointWithinTheRadius) {
  const Simplex triangle(Moved({0, 0, 0}), Moved({4, 0, 0}), Moved({0, 4, 0}));
  const Simplex flat(Moved({0, 0, 0}), Moved({4, 0, 0}), Moved({1, 0, 0}));
  const Simplex segment(Moved({0, 0, 0}), Moved({4, 0, 0}));
  const Simplex point(Moved({1, 1, 1}));
  // Coordinates are written before the motion. The line runs both ways and its direction needs no
  // unit length: from (2, 2, 3) along (1, 1, 3), one step back reaches (1, 1, 0). A line within
  // the plane hits at the point nearest its origin, and a hit within the radius is reported on the
  // simplex, not on the line. At (4.4, 0.4) the end of the segment is 0.57 away, beyond 0.5.
  const struct {
    const char* name;
    const Simplex& simplex;
    VKMMathPoint origin;
    VKMMathVector direction;
    double radius;
    std::optional<VKMMathPoint> hit;
  } cases[] = {
      {"backwards", triangle, {2, 2, 3}, {1, 1, 3}, 0, {{1, 1, 0}}},
      {"just outside", triangle, {1, -1e-10, 3}, {0, 0, 1}, 0, {}},
      {"parallel above", triangle, {1, 1, 1e-10}, {1, 0, 0}, 0, {}},
      {"in the plane, from outside", triangle, {9, 1, 0}, {1, 0, 0}, 0, {{3, 1, 0}}},
      {"in the plane, from inside", triangle, {1, 1, 0}, {1, 0, 0}, 0, {{1, 1, 0}}},
      {"along an edge", triangle, {-5, 0, 0}, {1, 0, 0}, 0, {{0, 0, 0}}},
      {"through a triangle without area", flat, {3, 0, 2}, {0, 0, 1}, 0, {{3, 0, 0}}},
      {"beyond a triangle without area", flat, {5, 0, 2}, {0, 0, 1}, 0, {}},
      {"past a segment", segment, {1, 0.4, 7}, {0, 0, 1e-200}, 0.5, {{1, 0, 0}}},
      {"too far past a segment", segment, {4.4, 0.4, 7}, {0, 0, 1}, 0.5, {}},
      {"parallel to a segment", segment, {3, 0.4, 0}, {1, 0, 0}, 0.5, {{3, 0, 0}}},
      {"through a point", point, {3, 3, 3}, {1, 1, 1}, 0, {{1, 1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = LineProbe(Moved(c.origin), kSkewMotion * c.direction).Hit(c.simplex, c.radius);
    // A mismatch has to end the test here, because the expected hit is dereferenced below.
    ASSERT_EQ(hit.has_value(), c.hit.has_value());
    if (hit) {
      EXPECT_TRUE(Near(hit->point, Moved(*c.hit), 1e-12));
    }
  }
}

}  // namespace
}  // namespace vkm::test
