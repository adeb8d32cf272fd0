#include "toolbox/mesh/HoleSpan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

struct HoleCase {
  const char* name;
  IndexedMesh mesh;
  std::vector<VKMMathPoint> queries;
};

IndexedMesh FloorWithAHole(const std::function<double(double, double)>& height) {
  return Without(HeightFieldMesh(6, 6, 6, 6, height), [](const VKMMathPoint& c) {
    return std::abs(c.x - 3) < 1 && std::abs(c.y - 3) < 1;
  });
}

// The answer must not hang on which of two border edges at the nearest point the search takes,
// whatever the numbering, the winding or the placement:
// - a valley whose floor runs across a square hole, so that its sides meet the floor at border
//   vertices where the two border edges on either side lean differently; a point low over the
//   floor is nearest to such a vertex on both sides;
// - a flat floor with a hole, and a wall standing on one side of the hole with points of its own,
//   so that two borders coincide there; across the floor's hole the point is near the surface.
TEST(HoleSpan, AcrossAHoleDoesNotHangOnTheBorderEdgeTakenAtATie) {
  ScopedFactory factory;
  const IndexedMesh valley = FloorWithAHole([](double x, double y) {
    return 0.8 * std::abs(y - 3) + 0.25 * (x - 3) * (y - 3) + 0.1 * x;
  });
  const IndexedMesh wall =
      ParametricMesh(2, 2, [](double u, double v) { return VKMMathPoint(2, 2 + 2 * u, 2 * v); });
  const HoleCase cases[] = {
      {"valley",
       Moved(valley, kSkewMotion),
       {kSkewMotion * VKMMathPoint(3.4, 3, 0.2), kSkewMotion * VKMMathPoint(2.7, 3, 0.1),
        kSkewMotion * VKMMathPoint(3.5, 3, 0.6)}},
      {"wall on a seam",
       Moved(Joined(FloorWithAHole([](double, double) { return 0.0; }), wall), kSkewMotion),
       {kSkewMotion * VKMMathPoint(2.3, 3, 0.05), kSkewMotion * VKMMathPoint(2.2, 2.5, -0.04)}},
  };
  for (const HoleCase& holeCase : cases) {
    SCOPED_TRACE(holeCase.name);
    std::vector<double> expected;
    for (const MeshVariant& variant : InvarianceTableAndFar(holeCase.mesh)) {
      SCOPED_TRACE(variant.name);
      HoleSpan holes(*MakeMesh(factory, variant.mesh));
      for (std::size_t i = 0; i < holeCase.queries.size(); ++i) {
        const auto off = holes.Off(OnVariant(variant, holeCase.queries[i]));
        ASSERT_TRUE(off);
        const double unscaled = *off / variant.scale;
        if (expected.size() <= i) expected.push_back(unscaled);
        EXPECT_NEAR(unscaled, expected[i], 1e-9 * (1 + expected[i])) << "point " << i;
      }
    }
    // Across the floor's hole the points are within the allowance of the floor.
    if (holeCase.name == std::string("wall on a seam")) {
      EXPECT_LT(expected[0], 0.05);
      EXPECT_LT(expected[1], 0.04);
    }
  }
}

}  // namespace
}  // namespace vkm::test
