#include <gtest/gtest.h>

#include <map>

#include "meshedit/holes/LeastFoldTriangulation.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using holes::LeastFoldTriangulation;
using Triangles = std::vector<std::array<int, 3>>;

/// The largest angle between neighbours, measured apart: each diagonal's two triangles, and each
/// loop edge's triangle against the rim. A triangle without area counts as 180 degrees.
double WorstFold(const std::vector<VKMMathPoint>& loop, const std::vector<VKMMathVector>& rim,
                 const Triangles& triangles) {
  const int n = static_cast<int>(loop.size());
  std::map<std::pair<int, int>, std::vector<VKMMathVector>> sides;
  double worst = 0;
  const auto angle = [](const VKMMathVector& a, const VKMMathVector& b) {
    return std::acos(std::clamp(Dot(a, b) / (a.Norm() * b.Norm()), -1.0, 1.0)) * 180 / VKMPI;
  };
  for (const auto& [i, m, j] : triangles) {
    const VKMMathVector normal = Cross(loop[m] - loop[i], loop[j] - loop[i]);
    if (normal.Norm() == 0) return 180;
    for (const auto& [a, b] : {std::pair(i, m), std::pair(m, j), std::pair(i, j)}) {
      const bool isRim = b == a + 1 || (a == 0 && b == n - 1);
      const VKMMathVector& beyond = rim[b == a + 1 ? a : n - 1];
      if (isRim && beyond.Norm() > 0) worst = std::max(worst, angle(normal, beyond));
      if (!isRim) sides[{a, b}].push_back(normal);
    }
  }
  for (const auto& [side, normals] : sides) {
    EXPECT_EQ(normals.size(), 2U);
    worst = std::max(worst, angle(normals[0], normals[1]));
  }
  return worst;
}

/// Every triangulation of the polygon first..last closed by the chord from last to first.
std::vector<Triangles> AllTriangulations(int first, int last) {
  if (last - first < 2) return {{}};
  std::vector<Triangles> all;
  for (int apex = first + 1; apex < last; ++apex) {
    for (const Triangles& below : AllTriangulations(first, apex)) {
      for (const Triangles& above : AllTriangulations(apex, last)) {
        Triangles triangles = below;
        triangles.insert(triangles.end(), above.begin(), above.end());
        triangles.push_back({first, apex, last});
        all.push_back(std::move(triangles));
      }
    }
  }
  return all;
}

struct Loop {
  std::vector<VKMMathPoint> points;
  std::vector<VKMMathVector> rim;
};

/// A loop round a hole in a surface that leans out of the loop's plane by `lean` radians at each
/// edge, off the origin and tilted, with `noise` on the points and `folded` rim edges whose
/// surface turns back over the hole.
Loop MakeLoop(Random& random, int n, double lean, double noise, int folded) {
  Loop loop;
  for (int k = 0; k < n; ++k) {
    const double angle = VKM2PI * (k + random.Uniform(-0.3, 0.3)) / n;
    const double radius = 10 * (1 + random.Uniform(-0.3, 0.3));
    const double height = random.Gaussian(noise);
    loop.points.push_back(kSkewMotion * VKMMathPoint(radius * std::cos(angle),
                                                     0.6 * radius * std::sin(angle), height));
  }
  const VKMMathVector up = kSkewMotion * VKMMathVector(0, 0, 1);
  for (int k = 0; k < n; ++k) {
    const VKMMathVector along = (loop.points[(k + 1) % n] - loop.points[k]).Normalized();
    const VKMMathVector outwards = Cross(along, up).Normalized();
    const double turn = k < folded ? VKMPI - 0.2 : lean;
    loop.rim.push_back(std::cos(turn) * up + std::sin(turn) * outwards);
  }
  return loop;
}

TEST(LeastFoldTriangulation, FoldsNoMoreThanTheBestOfAllTriangulations) {
  Random random(11);
  const struct {
    const char* name;
    double lean, noise;
    int folded;
  } kinds[] = {
      {"flat", 0.0, 0.0, 0},  {"leaning", 0.7, 0.0, 0},    {"square to the hole", 1.5, 0.0, 0},
      {"noisy", 0.3, 1.5, 0}, {"folded rim", 0.4, 0.3, 1}, {"two folded edges", 0.2, 0.5, 2}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    for (int n = 3; n <= 9; ++n) {
      SCOPED_TRACE(n);
      const std::vector<Triangles> all = AllTriangulations(0, n - 1);
      for (int draw = 0; draw < 4; ++draw) {
        const Loop loop = MakeLoop(random, n, kind.lean, kind.noise, kind.folded);
        double best = 180;
        for (const Triangles& triangles : all) {
          best = std::min(best, WorstFold(loop.points, loop.rim, triangles));
        }
        const auto found = LeastFoldTriangulation(loop.points, loop.rim);
        ASSERT_TRUE(found);
        ASSERT_EQ(std::ssize(found->triangles), n - 2);
        // Angles near 0 come from cosines near 1, whose rounding acos magnifies.
        EXPECT_NEAR(WorstFold(loop.points, loop.rim, found->triangles), best, 1e-5);
        EXPECT_NEAR(found->worstDegrees, best, 1e-5);
      }
    }
  }
}

TEST(LeastFoldTriangulation, AvoidsBarredDiagonalsAndRefusesWhatItCannot) {
  Random random(5);
  const Loop loop = MakeLoop(random, 6, 0.3, 0.0, 0);
  // Only the fan from point 0 avoids every diagonal that does not start there.
  const auto found =
      LeastFoldTriangulation(loop.points, loop.rim, [](int a, int) { return a != 0; });
  ASSERT_TRUE(found);
  for (const auto& triangle : found->triangles) EXPECT_EQ(triangle[0], 0);
  EXPECT_FALSE(LeastFoldTriangulation(loop.points, loop.rim, [](int, int) { return true; }));

  std::vector<VKMMathPoint> bad = loop.points;
  bad[2].x = NAN;
  EXPECT_FALSE(LeastFoldTriangulation(bad, loop.rim));
  EXPECT_FALSE(LeastFoldTriangulation(std::span(loop.points).first(2), loop.rim));
  // A rim without neighbours constrains nothing; collinear points have no triangle with area.
  const std::vector<VKMMathVector> none(3);
  EXPECT_EQ(LeastFoldTriangulation(std::span(loop.points).first(3), none)->worstDegrees, 0);
  const std::vector<VKMMathPoint> line{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  EXPECT_EQ(LeastFoldTriangulation(line, none)->worstDegrees, 180);
}

/// Long loops take the bounded search, whose answer is still measured truly.
TEST(LeastFoldTriangulation, MeasuresTheTrueWorstFoldOfALongLoop) {
  Random random(3);
  const Loop loop = MakeLoop(random, holes::kLongestExactFoldLoop + 30, 0.5, 0.2, 0);
  const auto found = LeastFoldTriangulation(loop.points, loop.rim);
  ASSERT_TRUE(found);
  EXPECT_NEAR(found->worstDegrees, WorstFold(loop.points, loop.rim, found->triangles), 1e-5);
  EXPECT_LT(found->worstDegrees, 90);
}

}  // namespace
}  // namespace vkm::test
