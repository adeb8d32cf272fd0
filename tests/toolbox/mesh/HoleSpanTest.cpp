#include "toolbox/mesh/HoleSpan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

// A valley whose floor runs across a square hole: the hole's sides meet the floor at border
// vertices, where the two border edges on either side lean differently. A point low over the
// floor is nearest to such a vertex on both sides, so the answer must not hang on which edge of
// the two is taken, whatever the numbering, the winding or the placement.
TEST(HoleSpan, AcrossAHoleDoesNotHangOnTheEdgeTakenAtABorderVertex) {
  ScopedFactory factory;
  const auto height = [](double x, double y) {
    return 0.8 * std::abs(y - 3) + 0.25 * (x - 3) * (y - 3) + 0.1 * x;
  };
  const IndexedMesh valley = Moved(
      Without(HeightFieldMesh(6, 6, 6, 6, height),
              [](const VKMMathPoint& c) { return std::abs(c.x - 3) < 1 && std::abs(c.y - 3) < 1; }),
      kSkewMotion);
  const VKMMathPoint queries[] = {kSkewMotion * VKMMathPoint(3.4, 3, 0.2),
                                  kSkewMotion * VKMMathPoint(2.7, 3, 0.1),
                                  kSkewMotion * VKMMathPoint(3.5, 3, 0.6)};
  std::vector<double> expected;
  for (const MeshVariant& variant : InvarianceTableAndFar(valley)) {
    SCOPED_TRACE(variant.name);
    HoleSpan holes(*MakeMesh(factory, variant.mesh));
    for (std::size_t i = 0; i < std::size(queries); ++i) {
      const auto off = holes.Off(OnVariant(variant, queries[i]));
      ASSERT_TRUE(off);
      const double unscaled = *off / variant.scale;
      if (expected.size() <= i) expected.push_back(unscaled);
      EXPECT_NEAR(unscaled, expected[i], 1e-9 * (1 + expected[i])) << "point " << i;
    }
  }
}

}  // namespace
}  // namespace vkm::test
