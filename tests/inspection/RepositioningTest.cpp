/*
 * Checks the solver that finds the rigid motion carrying a part's points, lines and planes onto
 * their references, and the searches that turn NURBS geometry back into lines, circles and planes.
 * The solver tests hand over each pair through Constrain, run the solver and only then read
 * GetResult. Motions are compared by where they take three lines, not by their matrix entries. The
 * canonical form tests also check where the found curve or plane lies.
 */
#include <gtest/gtest.h>

#include "VKMCldCSSolver.h"
#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMLine.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Enum = VKMCldEnumReposit;
// MeetsEachOfTheNinePairs compares these values and indexes three gaps with the larger one, so
// they must stay 0, 1 and 2 in this order.
constexpr auto kPoint = Enum::kPoint;
constexpr auto kLine = Enum::kLine;
constexpr auto kPlane = Enum::kPlane;

struct Side {
  Enum::CTRGeomType type;
  VKMMathPoint origin;
  VKMMathVector direction = {};
};

// A weight of zero, the default, makes the pair a fixed constraint, and so does a negative one; a
// positive weight makes it a spring, which may stay unsatisfied. The arrays are temporaries, so
// their pointers hold only until this statement ends.
void Constrain(VKMCldCSSolver& solver, const Side& part, const Side& reference, double weight = 0) {
  solver.SetConstraint(weight, part.type, part.origin.ToArray().data(),
                       part.direction.ToArray().data(), reference.type,
                       reference.origin.ToArray().data(), reference.direction.ToArray().data());
}

/// One of three perpendicular elements that share no origin.
Side Datum(Enum::CTRGeomType type, int k, const VKMMathTransformation& motion = {}) {
  const VKMMathPoint origins[] = {{10, 2, 3}, {-4, 20, 5}, {1, -2, 30}};
  // The directions have lengths 1, 2 and 3, so most are not unit vectors. MeetsEachOfTheNinePairs
  // relies on length 1 for k = 0 when it reads a dot product as a cosine.
  return {type, motion * origins[k], motion * (VKMMathVector::Axis(k) * (k + 1))};
}

VKMMathTransformation Turn(double degrees, const VKMMathVector& axis, const VKMMathVector& shift) {
  return {VKMMath3x3Matrix::Rotation(degrees * VKMDegreeToRadian, axis), shift};
}

// Pass as place where the part was given. For a part some 2e6 from the origin, a tiny error in the
// rotation would move points near the origin by more than 1e-6 although the part itself lands
// correctly.
void ExpectMotion(const VKMMathTransformation& found, const VKMMathTransformation& expected,
                  const VKMMathTransformation& place = {}) {
  for (int k = 0; k < 3; ++k) {
    const Side datum = Datum(kLine, k, place);
    EXPECT_TRUE(Near(found * datum.origin, expected * datum.origin, 1e-6));
    EXPECT_TRUE(Near(found * datum.direction, expected * datum.direction, 1e-6));
  }
}

TEST(Repositioning, FindsTheMotionOfThreeFixedPairs) {
  // Half turns are the hard case: the sine of the angle is zero, so the antisymmetric part of the
  // matrix no longer shows the axis.
  const VKMMathTransformation motions[] = {
      Turn(40, {1, 2, 3}, {5, -6, 7}), Turn(180, {0, 0, 1}, {}), Turn(180, {3, -1, 2}, {1, 1, 1})};
  for (const auto type : {kPoint, kLine, kPlane}) {
    for (const VKMMathTransformation& motion : motions) {
      for (const auto& place : {VKMMathTransformation(), Turn(70, {2, 1, 1}, {1e6, -2e6, 0})}) {
        VKMCldCSSolver solver(nullptr);
        for (int k = 0; k < 3; ++k) {
          Constrain(solver, Datum(type, k, place), Datum(type, k, motion * place));
        }
        EXPECT_EQ(solver.Run(Enum::kSingleSolve), Enum::kDone);
        ExpectMotion(solver.GetResult(), motion, place);
      }
    }
  }
}

TEST(Repositioning, MeetsEachOfTheNinePairs) {
  const Side target = Datum(kPlane, 1, kSkewMotion);
  const VKMMathVector unit = target.direction.Normalized();
  for (const auto first : {kPoint, kLine, kPlane}) {
    for (const auto second : {kPoint, kLine, kPlane}) {
      SCOPED_TRACE(10 * first + second);
      VKMCldCSSolver solver(nullptr);
      Constrain(solver, Datum(first, 0), {second, target.origin, unit});
      ASSERT_EQ(solver.Run(Enum::kSingleSolve), Enum::kDone);

      const Side moved = Datum(first, 0, solver.GetResult());
      const VKMMathVector offset = moved.origin - target.origin;
      const VKMMathVector& held = first > second ? moved.direction : unit;
      // The larger type picks the gap: points coincide, a line passes through the other origin, a
      // plane contains it. For a line on a plane the index is 2, the distance along the normal.
      // held is the direction of that larger element, so it comes from the moved part when the
      // part has it.
      const double gaps[] = {offset.Norm(), offset.Across(held).Norm(), offset.Along(held).Norm()};
      EXPECT_LT(gaps[std::max(first, second)], 1e-9);
      if (std::min(first, second) == kPoint) continue;
      EXPECT_NEAR(Dot(moved.direction, unit), first == second ? 1 : 0, 1e-9);
    }
  }
}

TEST(Repositioning, MovesLeastInTheFreedomLeft) {
  VKMCldCSSolver point(nullptr);
  Constrain(point, {kPoint, {1, 2, 3}}, {kPoint, {500, 0, -4}});
  EXPECT_EQ(point.Run(Enum::kSingleSolve), Enum::kDone);
  ExpectMotion(point.GetResult(), VKMMathTransformation(VKMMathVector(499, -2, -7)));

  VKMCldCSSolver plane(nullptr);
  Constrain(plane, {kPlane, {}, {0, 1, 1}}, {kPlane, {70, -30, 4}, {0, 0, 1}});
  EXPECT_EQ(plane.Run(Enum::kSingleSolve), Enum::kDone);
  // The shortest turn from (0, 1, 1) to the z axis is 45 degrees about x. Sliding within the plane
  // is free, so of the reference origin (70, -30, 4) only the 4 along the normal is followed.
  ExpectMotion(plane.GetResult(), Turn(45, {1, 0, 0}, {0, 0, 4}));
}

TEST(Repositioning, SpringsSettleWithinTheFixedConstraints) {
  const VKMMathPoint start(1, 2, 3), first(10, 0, 0), second(10, 4, 0);
  VKMCldCSSolver springs(nullptr);
  Constrain(springs, {kPoint, start}, {kPoint, first}, 1);
  Constrain(springs, {kPoint, start}, {kPoint, second}, 3);
  EXPECT_EQ(springs.Run(Enum::kSingleSolve), Enum::kOutOfTolerance);
  // The springs balance at the weighted mean, y = (1 * 0 + 3 * 4) / 4 = 3. Neither target is
  // reached, yet the motion can still be read.
  ExpectMotion(springs.GetResult(), VKMMathTransformation(VKMMathPoint(10, 3, 0) - start));

  // An arm on a ball joint points at what is out of its reach, however stiff the spring.
  VKMCldCSSolver arm(nullptr);
  Constrain(arm, {kPoint, {}}, {kPoint, {}});
  // The tip is 5 from the joint and the plane lies at z = 40, so the nearest it gets is (0, 0, 5),
  // still 35 short. The joint is fixed and must not give way even to this weight.
  Constrain(arm, {kPoint, {5, 0, 0}}, {kPlane, {3, 3, 40}, {0, 0, 1}}, 1e9);
  EXPECT_EQ(arm.RunBase({}, false), Enum::kDone);
  EXPECT_TRUE(Near(arm.GetResult() * VKMMathPoint(), {}));
  EXPECT_TRUE(Near(arm.GetResult() * VKMMathPoint(5, 0, 0), {0, 0, 5}, 1e-5));
}

TEST(Repositioning, OrientsPairsOfLinesWhereThePartLands) {
  // Springs between three lines and their slightly inconsistent images settle at one motion
  // wherever the part is given: half round, each line's direction points away from its image's
  // until the part has moved.
  const VKMMathTransformation motion = Turn(40, {1, 2, 3}, {5, -6, 7});
  const VKMMathTransformation halfRound = Turn(170, {1, 1, 0}, {20, 0, -5});
  const auto solve = [&](const VKMMathTransformation& given) {
    VKMCldCSSolver solver(nullptr);
    for (int k = 0; k < 3; ++k) {
      Side image = Datum(kLine, k, motion);
      image.origin = image.origin + VKMMathVector(0.02 * k, -0.03, 0.05 * k);
      // The weight starts at 1 because 0 would turn the first pair into a fixed constraint.
      Constrain(solver, Datum(kLine, k, given), image, 1 + k);
    }
    EXPECT_EQ(solver.Run(Enum::kOrientLines), Enum::kDone);
    // Adding the given placement yields the whole motion from Datum's own position, which makes
    // solves from different placements comparable. They are compared with each other because the
    // offsets pull both away from motion.
    return solver.GetResult() * given;
  };
  ExpectMotion(solve(halfRound), solve({}));
}

TEST(Repositioning, TheCombinatorialSearchMendsAReversedNormal) {
  VKMCldCSSolver solver(nullptr);
  for (int k = 0; k < 3; ++k) {
    Side reference = Datum(kPlane, k, kSkewMotion);
    // The normals x, y, z would now have to become x, -y, z, a left-handed set that no rotation
    // can reach.
    if (k == 1) reference.direction = -reference.direction;
    Constrain(solver, Datum(kPlane, k), reference);
  }
  EXPECT_EQ(solver.RunBase({}, false), Enum::kOutOfTolerance);
  EXPECT_EQ(solver.Run(Enum::kCombinatorial), Enum::kDone);
  for (int k = 0; k < 3; ++k) {
    const Side moved = Datum(kPlane, k, solver.GetResult());
    const Side reference = Datum(kPlane, k, kSkewMotion);
    EXPECT_TRUE(NearUpToSign(moved.direction, reference.direction));
    EXPECT_NEAR(Dot(moved.origin - reference.origin, reference.direction), 0, 1e-9);
  }
}

TEST(Repositioning, ReportsConflictsAndBadInput) {
  for (const auto option : {Enum::kSingleSolve, Enum::kCombinatorial}) {
    for (const double weight : {0.0, -1.0}) {
      VKMCldCSSolver solver(nullptr);
      Constrain(solver, {kPoint, {}}, {kPoint, {1000, 0, 0}}, weight);
      Constrain(solver, {kPoint, {}}, {kPoint, {1000, 1, 0}}, weight);
      EXPECT_EQ(solver.Run(option), Enum::kFixedConstraintViolated);
    }
    // In turn: a line without a direction, an element type that is refused although its numbers
    // are sound, a NaN coordinate and an infinite normal.
    for (const Side& bad : {Side{kLine, {}}, Side{Enum::kAxis, {}, {1, 0, 0}},
                            Side{kPoint, {NAN, 0, 0}}, Side{kPlane, {}, {INFINITY, 0, 0}}}) {
      VKMCldCSSolver solver(nullptr);
      EXPECT_EQ(solver.Run(option), Enum::kBadInput);
      Constrain(solver, bad, Datum(kPlane, 0));
      EXPECT_EQ(solver.Run(option), Enum::kBadInput);
    }
  }
}

TEST(Repositioning, ALineParallelToAPlaneUpToRoundingHasItsGap) {
  const Side plane{kPlane, {}, {0.1, 0.2, 0.7}};
  const VKMMathVector normal = kSkewMotion * plane.direction.Normalized();
  const VKMMathPoint origin = kSkewMotion * VKMMathPoint() + 3 * normal;
  unsigned char hasDistance = false, hasAngle = false;
  double distance = 0, angle = 1;
  // The plane is passed unmoved with kSkewMotion, its null origin counting as (0, 0, 0), while the
  // line is already moved. The cross product is perpendicular to the normal only up to rounding,
  // so a strict parallel test would see the line cut the plane. The angle must come out as exactly
  // 0.
  EXPECT_EQ(VKMCldCSSolver::ComputeGap(
                kPlane, nullptr, plane.direction.ToArray().data(), kLine, origin.ToArray().data(),
                Cross(normal, {1, 2, 3}).ToArray().data(), kSkewMotion, hasDistance, distance,
                hasAngle, angle, VKMGetDefaultTolerance()),
            S_OK);
  EXPECT_TRUE(hasDistance && hasAngle);
  EXPECT_NEAR(distance, 3, 1e-9);
  EXPECT_EQ(angle, 0);
}

TEST(CanonicalForms, ANurbsComesBackAsItsLineOrCircle) {
  const ScopedFactory factory;
  const auto canonic = [&](const std::vector<VKMMathPoint>& poles, std::vector<double> weights) {
    const VKMKnotVector knots(static_cast<int>(poles.size()) - 1, false, 1, {2, 5});
    return VKMCldCSSolver::SearchCanonicCurve(
        factory, factory->CreateNurbsCurve(knots, Moved(poles), weights), 0.001);
  };
  const auto expectEnds = [](const VKMCurve* curve) {
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(
        Near(curve->EvalPoint(curve->GetStartLimit()), kSkewMotion * VKMMathPoint(0, 7, 0)));
    EXPECT_TRUE(Near(curve->EvalPoint(curve->GetEndLimit()), kSkewMotion * VKMMathPoint(7, 0, 0)));
  };

  auto* circle =
      dynamic_cast<VKMCircle*>(canonic({{0, 7, 0}, {7, 7, 0}, {7, 0, 0}}, {1, std::sqrt(0.5), 1}));
  ASSERT_NE(circle, nullptr);
  EXPECT_NEAR(circle->GetRadius(), 7, 1e-9);
  EXPECT_NEAR(circle->GetLimits().GetSpan(), VKMPIBY2, 1e-9);
  expectEnds(circle);
  expectEnds(VKMCldCSSolver::SearchCanonicCurve(factory, circle, 0));
  expectEnds(dynamic_cast<VKMLine*>(canonic({{0, 7, 0}, {1, 6, 0}, {7, 0, 0}}, {})));
  // This cubic meets the x axis at both ends and in the middle, but swings about 0.029 to either
  // side between them. Checking only those three points against the 0.001 tolerance would take it
  // for a line.
  EXPECT_EQ(canonic({{0, 0, 0}, {1, 0.1, 0}, {2, -0.1, 0}, {3, 0, 0}}, {}), nullptr);
}

TEST(CanonicalForms, OnlyAFlatPatchComesBackAsAPlane) {
  const ScopedFactory factory;
  VKMSurParam middle;
  const auto planeOf = [&](double width, double twist) {
    const VKMKnotVector knots(1, false, 1, {0, 1});
    const std::vector<VKMMathPoint> poles{{0, 0, 0}, {0, 4, 0}, {width, 0, 0}, {width, 4, twist}};
    VKMSurface* patch = factory->CreateNurbsSurface({knots, knots, Moved(poles)});
    return VKMCldCSSolver::SearchPlane(factory, nullptr, patch, 0.001, middle);
  };
  for (const double width : {10.0, -10.0}) {
    const VKMSurface* plane = planeOf(width, 0);
    ASSERT_NE(dynamic_cast<const VKMPlane*>(plane), nullptr);
    EXPECT_TRUE(Near(plane->EvalPoint(middle), kSkewMotion * VKMMathPoint(width / 2, 2, 0)));
    // A negative width mirrors the patch, which turns its normal round: width / 10 is 1 or -1.
    EXPECT_TRUE(Near(plane->EvalNormal(middle), kSkewMotion * VKMMathVector(0, 0, width / 10)));
    EXPECT_GE(plane->GetLimits().GetRangeU().GetSpan(), 10);
  }
  // With one corner lifted by 0.01, even the best plane is 0.01 / 4 = 0.0025 off at the corners,
  // more than the tolerance of 0.001.
  EXPECT_EQ(planeOf(10, 0.01), nullptr);
}

}  // namespace
}  // namespace vkm::test
