/*
 * Checks lines, planes, circles, boxes and transformations on shapes whose coordinates are written
 * plainly. At and Towards carry most of them through one fixed skew motion, so expected distances
 * and parameters can be worked out by hand while the code under test sees slanting input. Tables
 * of named cases cover limits and degenerate shapes.
 */
#include <gtest/gtest.h>

#include "platform/math/VKMMathAxis.h"
#include "platform/math/VKMMathBox.h"
#include "platform/math/VKMMathCircle.h"
#include "platform/math/VKMMathLine2D.h"
#include "platform/math/VKMMathPlane.h"
#include "tests/support/Near.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

// Points go through the whole motion and vectors through its linear part only. It keeps lengths
// and angles, as the Transformation test asserts, so 3-4-5 distances stay valid.
VKMMathPoint At(double x, double y, double z) { return kSkewMotion * VKMMathPoint(x, y, z); }
VKMMathVector Towards(double x, double y, double z) { return kSkewMotion * VKMMathVector(x, y, z); }

void ExpectOrthonormal(const VKMMathPlane& plane) {
  EXPECT_NEAR(plane.GetFirstDirection().Norm(), 1, 1e-15);
  EXPECT_NEAR(plane.GetSecondDirection().Norm(), 1, 1e-15);
  EXPECT_NEAR(Dot(plane.GetFirstDirection(), plane.GetSecondDirection()), 0, 1e-15);
  EXPECT_TRUE(
      Near(Cross(plane.GetFirstDirection(), plane.GetSecondDirection()), plane.GetNormal(), 1e-15));
}

TEST(Line, ParameterFollowsHowItWasMade) {
  // A line through two points runs from 0 to 1 between them: (3 - 1) / (5 - 1) = 0.5. One made
  // from a direction measures length instead, so parameter 2 below lies 2 from the origin, not 8.
  EXPECT_NEAR(VKMMathLine(At(1, 0, 0), At(5, 0, 0)).Project(At(3, 7, 0)), 0.5, 1e-14);
  const VKMMathLine ray(At(1, 0, 0), Towards(4, 0, 0));
  EXPECT_TRUE(Near(ray.EvalPoint(2), At(3, 0, 0)));
  EXPECT_NEAR(ray.DistanceTo(At(9, 3, 4)), 5, 1e-14);

  // Two equal points leave no direction; the line then acts as a single point, at parameter 0.
  const VKMMathLine point(At(1, 0, 0), At(1, 0, 0));
  EXPECT_NEAR(point.DistanceTo(At(4, 4, 0)), 5, 1e-14);
  EXPECT_EQ(point.Project(At(4, 4, 0)), 0);
  EXPECT_FALSE(VKMMathPlane().Intersect(point));
}

TEST(Line, MeetsAnotherWithinTheGapAndTheRanges) {
  const VKMMathLine base(At(0, 0, 0), At(10, 0, 0));
  const struct {
    const char* name;
    VKMMathPoint start, end;
    bool meets;
    double onOther = 0, onBase = 0;
  } cases[] = {
      {"crossing", At(2, -3, 0), At(2, 1, 0), true, 0.75, 0.2},
      {"skew within the gap", At(2, -3, 0.009), At(2, 1, 0.009), true, 0.75, 0.2},
      {"skew beyond the gap", At(2, -3, 0.011), At(2, 1, 0.011), false},
      {"just past both ends", At(10.009, 0.009, 0), At(10.009, 1, 0), true, 0, 1},
      {"too far past the end", At(10.011, -1, 0), At(10.011, 1, 0), false},
      {"grazing", At(2, 0.005, 0), At(8, 0.011, 0), true, 0, 0.2},
      {"identical", At(1, 0, 0), At(2, 0, 0), false},
      {"no direction", At(1, 0, 0), At(1, 0, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double onOther = 0, onBase = 0;
    EXPECT_EQ(base.Intersect({c.start, c.end}, 0, 1, 0, 1, 0.01, onOther, onBase), c.meets);
    EXPECT_NEAR(onOther, c.onOther, 1e-9);
    EXPECT_NEAR(onBase, c.onBase, 1e-9);
  }
  double onOther = 0, onBase = 0;
  // The crossing is at 3 on `far` and 0.5 on the base. Only the call with 0 to 9 as its first
  // range succeeds, so the first range belongs to the argument.
  const VKMMathLine far(At(5, 3, 0), At(5, 2, 0));
  EXPECT_TRUE(base.Intersect(far, 0, 9, 0, 1, 0.01, onOther, onBase));
  EXPECT_FALSE(base.Intersect(far, 0, 1, 0, 9, 0.01, onOther, onBase));
}

TEST(Line2D, MeetsInOnePointOrNone) {
  const VKMMathLine2D line({1, 1}, {2, 3});
  EXPECT_TRUE(Near(line.Intersect({{0, 7}, {1, 7}}).value(), {4, 7}));
  EXPECT_FALSE(line.Intersect(line));
  EXPECT_FALSE(line.Intersect({{1, 1}, {1, 1}}));
}

TEST(Plane, KeepsTheFirstDirectionOfASkewPair) {
  VKMMathPlane plane;
  // The sides are (8, 0, 0) and (-5, 2, 0), which are not square to each other. The first keeps
  // its direction and the second is turned to (0, 1, 0), hence the projection (3, 4) below.
  ASSERT_EQ(plane.Set(At(1, 1, 2), At(9, 1, 2), At(-4, 3, 2)), S_OK);
  EXPECT_TRUE(Near(plane.GetNormal(), Towards(0, 0, 1)));
  EXPECT_TRUE(Near(plane.Project(At(4, 5, -1)), {3, 4}));
  EXPECT_TRUE(Near(plane.EvalPoint(3, 4), At(4, 5, 2)));
  EXPECT_NEAR(plane.DistanceTo(At(4, 5, -1)), 3, 1e-14);
  EXPECT_NEAR(plane.Intersect({At(0, 0, 0), At(3, 3, 8)}).value(), 0.25, 1e-14);
  EXPECT_FALSE(plane.Intersect({At(0, 0, 0), Towards(1, 1, 0)}));
}

// Even a Set that fails takes over the origin and leaves an orthonormal frame; only the status and
// IsValid tell of the failure.
TEST(Plane, AlwaysHoldsAFrame) {
  const VKMMathVector along = Towards(1, 0, 0);
  const struct {
    const char* name;
    VKMMathVector first, second;
    HRESULT status;
  } cases[] = {
      {"tiny", 1e-200 * along, Towards(0, 1e-200, 0), S_OK},
      {"sliver", along, Towards(1, 1e-8, 0), S_OK},
      {"collinear", 1e9 * along, -3e9 * along, E_FAIL},
      {"no first", {}, along, E_FAIL},
      {"no second", along, {}, E_FAIL},
      {"nothing", {}, {}, E_FAIL},
      {"not finite", {NAN, 0, 0}, {0, INFINITY, 0}, E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMMathPlane plane;
    EXPECT_EQ(plane.Set(At(0, 0, 0), c.first, c.second), c.status);
    EXPECT_EQ(plane.IsValid(), c.status == S_OK);
    EXPECT_EQ(plane.GetOrigin(), At(0, 0, 0));
    ExpectOrthonormal(plane);
    const VKMMathPlane byNormal(At(0, 0, 0), c.first);
    ExpectOrthonormal(byNormal);
    // A normal alone needs to be finite and nonzero, so the collinear and "no second" cases are
    // valid here though the pair is not.
    EXPECT_EQ(byNormal.IsValid(), c.first.IsFinite() && !c.first.IsZero());
    EXPECT_EQ(VKMMathPlane(At(0, 0, 0), c.first, c.second).IsValid(), c.status == S_OK);
  }
  VKMMathPlane moved;
  moved.SetOrigin({0, NAN, 0});
  EXPECT_FALSE(moved.IsValid());
  EXPECT_EQ(moved.Set(At(0, 0, 0), along), S_OK);
  EXPECT_TRUE(moved.IsValid());
  // A normal along an axis gives exact axes, without rounding; (0, 0, 1) x (-1, 0, 0) is again (0,
  // -1, 0).
  const VKMMathPlane aligned(At(0, 0, 0), VKMMathVector(0, -7, 0));
  EXPECT_EQ(aligned.GetFirstDirection(), VKMMathVector(0, 0, 1));
  EXPECT_EQ(aligned.GetSecondDirection(), VKMMathVector(-1, 0, 0));
}

TEST(Circle, ProjectsEveryPoint) {
  const VKMMathCircle circle(At(0, 0, 0), Towards(1, 0, 0), Towards(0, 1, 0), 3, 2, 0.5);
  EXPECT_TRUE(Near(circle.EvalPoint(circle.Project(At(0, -9, 4))), At(0, -3, 0)));
  // From a point on the axis all of the circle is equally far: radius 3 and height 4 give 5.
  EXPECT_NEAR(circle.DistanceTo(At(0, 0, 4)), 5, 1e-14);
}

TEST(Box, StartsEmptyAndCountsTouching) {
  VKMMathBox box;
  double limits[6];
  EXPECT_FALSE(box.GetLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]));
  EXPECT_EQ(box.GetHigh(), VKMMathPoint());
  EXPECT_FALSE(box.IsContaining({}, 1));
  EXPECT_FALSE(box.IsIntersecting(VKMMathPlane()));

  // The corners may come in any order: this pair gives low (1, 2, 3) and high (3, 5, 4). Adding an
  // empty box changes nothing.
  box.AddInside(VKMMathBox({3, 2, 4}, {1, 5, 3}));
  box.AddInside(VKMMathBox());
  EXPECT_EQ(box.GetLow(), VKMMathPoint(1, 2, 3));
  EXPECT_EQ(box.DistanceTo({2, 3, 3.5}), 0);
  // The point lies 3 beyond in x, 4 below in y and within the range in z, which makes 5.
  EXPECT_EQ(box.DistanceTo({6, -2, 3.5}), 5);
  EXPECT_TRUE(box.IsIntersecting(VKMMathBox({3, 5, 4}, {9, 9, 9})));
  EXPECT_FALSE(box.IsIntersecting(VKMMathBox({4, 5, 4}, {9, 9, 9}), 0.9));
  // For this normal (3, 2, 4) is the box's farthest corner, so the plane only touches it; moved by
  // 0.01 along x it misses.
  EXPECT_TRUE(box.IsIntersecting(VKMMathPlane({3, 2, 4}, VKMMathVector(1, -2, 3))));
  EXPECT_FALSE(box.IsIntersecting(VKMMathPlane({3.01, 2, 4}, VKMMathVector(1, -2, 3))));
}

TEST(Transformation, ComposesFromTheRightAndTurnsRightHanded) {
  const VKMMathTransformation turn(VKMPIBY2, VKMMathLine(At(1, 0, 0), Towards(0, 0, 3)));
  // The rightmost factor acts first. The quarter turn then takes the offset (2, 0) from the axis
  // at x = 1 to (0, 2), which gives (1, 2, 5).
  EXPECT_TRUE(Near(turn * kSkewMotion * VKMMathPoint(3, 0, 5), At(1, 2, 5)));
  EXPECT_TRUE(Near(turn * Towards(1, 0, 0), Towards(0, 1, 0)));
  EXPECT_TRUE(Near(kSkewMotion.Inverse().value() * At(1, 2, 3), {1, 2, 3}));
  EXPECT_FALSE(VKMMathTransformation(VKMMath3x3Matrix(0), {}).Inverse());
  EXPECT_TRUE(kSkewMotion.IsIsometry());
  EXPECT_FALSE(VKMMath3x3Matrix(1 + 1e-8).IsIsometry());

  // The first axis has length 2, yet x = 1 must map to 1: the frame uses directions, not lengths.
  const VKMMathAxis frame(At(0, 0, 0), Towards(2, 0, 0), Towards(0, 1, 0), Towards(0, 0, 1));
  EXPECT_TRUE(Near(VKMMathTransformation(frame) * VKMMathPoint(1, 2, 3), At(1, 2, 3)));
  EXPECT_TRUE(Near(frame.ToLocal(At(1, 2, 3)), {1, 2, 3}));
}

TEST(Transformation, CoefficientsAreRowsThenTranslation) {
  const std::array<double, 12> coefficients = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  VKMMathTransformation map;
  map.SetCoefficients(coefficients);
  // The y axis picks the second column, (2, 5, 8), plus the translation (10, 11, 12). Coefficients
  // read by columns would give (14, 16, 18).
  EXPECT_EQ(map * VKMMathPoint(0, 1, 0), VKMMathPoint(12, 16, 20));
  EXPECT_EQ(map.GetCoef(), coefficients);
}

}  // namespace
}  // namespace vkm::test
