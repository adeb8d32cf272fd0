#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "platform/poly/internal/PolygonSplitter.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Outline = std::vector<VKMMathPoint2D>;
using Triangles = std::vector<std::array<int, 3>>;

double ShoelaceArea(const Outline& outline) {
  double twice = 0;
  for (std::size_t corner = 0; corner < outline.size(); ++corner) {
    const VKMMathPoint2D& a = outline[corner];
    const VKMMathPoint2D& b = outline[(corner + 1) % outline.size()];
    twice += a.x * b.y - a.y * b.x;
  }
  return twice / 2;
}

/// A comb standing on the x axis from the origin, its teeth up: 4 k + 4 corners, area 4 k + 1.
Outline Comb(int teeth) {
  Outline outline{{0, 0}, {2.0 * teeth + 1, 0}, {2.0 * teeth + 1, 1}};
  for (int tooth = teeth - 1; tooth >= 0; --tooth) {
    outline.insert(
        outline.end(),
        {{2.0 * tooth + 2, 1}, {2.0 * tooth + 2, 3}, {2.0 * tooth + 1, 3}, {2.0 * tooth + 1, 1}});
  }
  outline.push_back({0, 1});
  return outline;
}

/// Two combs of two teeth that share their first corner, the second turned half round about it,
/// or mirrored there so that they stand side by side.
Outline TwoCombsAtOneCorner(bool isSideBySide) {
  Outline outline = Comb(2);
  Outline second = Comb(2);
  if (isSideBySide) {
    std::ranges::reverse(second);
    std::ranges::rotate(second, second.end() - 1);
  }
  for (const VKMMathPoint2D& point : second) {
    outline.push_back({-point.x, isSideBySide ? point.y : -point.y});
  }
  return outline;
}

/// A disc of radius 2 with a hole of radius 1 off its centre, the hole joined to the outline by a
/// bridge that the outline runs along both ways: 2 n + 2 corners.
Outline Keyhole(int cornersPerLoop) {
  Outline outline;
  const auto at = [&](double radius, double centre, int corner) {
    const double angle = 2 * std::numbers::pi * corner / cornersPerLoop;
    return VKMMathPoint2D(centre + radius * std::cos(angle), radius * std::sin(angle));
  };
  outline.push_back(at(2, 0, 0));
  for (int corner = 0; corner <= cornersPerLoop; ++corner) {
    outline.push_back(at(1, 0.3, -corner % cornersPerLoop));
  }
  for (int corner = 0; corner < cornersPerLoop; ++corner) outline.push_back(at(2, 0, corner));
  return outline;
}

/// A bow tie with many corners along its sides, too many for ear clipping.
Outline LongBowTie() {
  const Outline ends{{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  Outline outline;
  constexpr int kSteps = 1'000;
  for (std::size_t end = 0; end < ends.size(); ++end) {
    const VKMMathPoint2D& from = ends[end];
    const VKMMathPoint2D& to = ends[(end + 1) % ends.size()];
    for (int step = 0; step < kSteps; ++step)
      outline.push_back(from + (to - from) * (1.0 * step / kSteps));
  }
  return outline;
}

struct Placed {
  std::vector<VKMMathPoint> points;
  VKMMathVector up;
};

Placed Place(const Outline& outline, const VKMMathTransformation& motion) {
  Placed placed{{}, motion * VKMMathVector(0, 0, 1)};
  for (const VKMMathPoint2D& point : outline)
    placed.points.push_back(motion * VKMMathPoint(point.x, point.y, 0));
  return placed;
}

std::optional<Triangles> Split(const Placed& placed) {
  std::vector<int> corners(placed.points.size());
  std::iota(corners.begin(), corners.end(), 0);
  Triangles triangles;
  const bool isDone = SplitPolygon(placed.points, corners, triangles);
  if (!isDone) {
    EXPECT_TRUE(triangles.empty());
    return std::nullopt;
  }
  return triangles;
}

/// The area that the triangles cover, or NaN if one of them faces down.
double CoveredArea(const Placed& placed, const Triangles& triangles, double tolerance) {
  double covered = 0;
  for (const auto& [a, b, c] : triangles) {
    const VKMMathVector cross = TriangleCross(placed.points[a], placed.points[b], placed.points[c]);
    if (Dot(cross, placed.up) < -tolerance) return NAN;
    covered += cross.Norm() / 2;
  }
  return covered;
}

const struct {
  const char* name;
  VKMMathTransformation motion;
} kPlacements[] = {{"in a coordinate plane", VKMMathTransformation(VKMMathVector(12.3, -7.1, 4.7))},
                   {"tilted", kSkewMotion}};

// An outline that comes back to a place it passed is tiled all the same: by triangles that all face
// up, and whose area is the outline's, counted as often as the outline winds around.
TEST(SplitPolygon, TilesOutlinesThatTouchThemselvesExactly) {
  const struct {
    const char* name;
    Outline outline;
  } cases[] = {
      {"two combs at one corner", TwoCombsAtOneCorner(false)},
      {"two combs side by side at one corner", TwoCombsAtOneCorner(true)},
      {"keyhole", Keyhole(40)},
      {"two squares at one corner",
       {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}},
      {"spike out and back", {{0, 0}, {2, 0}, {1, 1}, {1, 3}, {1, 1}, {0, 1}}},
      {"twice around", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"in one line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, 0}}},
      {"at one place", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
  };
  for (const auto& c : cases) {
    for (const auto& [placement, motion] : kPlacements) {
      SCOPED_TRACE(std::string(c.name) + ", " + placement);
      const Placed placed = Place(c.outline, motion);
      const std::optional<Triangles> triangles = Split(placed);
      ASSERT_TRUE(triangles);
      const double area = ShoelaceArea(c.outline);
      EXPECT_NEAR(CoveredArea(placed, *triangles, 1e-12), area,
                  1e-12 * (1 + area) * c.outline.size());
    }
  }
  EXPECT_EQ(ShoelaceArea(TwoCombsAtOneCorner(true)), 18);
}

// Where the outline winds the other way around some point, no triangles facing up can tile it.
TEST(SplitPolygon, RefusesOutlinesThatWindTheOtherWay) {
  const struct {
    const char* name;
    Outline outline;
  } cases[] = {
      {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}},
      {"crossing its base", {{0, 0}, {3, 0}, {3, 3}, {1, 3}, {1, -1}, {0, 3}}},
      {"figure of eight through a corner",
       {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}, {0, 1}}},
      {"long bow tie", LongBowTie()},
  };
  for (const auto& c : cases) {
    for (const auto& [placement, motion] : kPlacements) {
      SCOPED_TRACE(std::string(c.name) + ", " + placement);
      EXPECT_FALSE(Split(Place(c.outline, motion)));
    }
  }
}

}  // namespace
}  // namespace vkm::test
