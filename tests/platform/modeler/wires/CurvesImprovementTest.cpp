/*
 * Joins pairs of curves whose gap, kink or curvature is known from their construction and checks
 * how the junction is repaired. A chain is given its curves, limits and directions, then its
 * tolerances and targets, and only then run; the result holds the curves with a flag for each one
 * changed. The checks compare position and derivatives at the junction and at the far ends, which
 * must stay put. The last test measures the largest distance between two curves by itself.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMLine.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/geometry/measure/CurveEnds.h"
#include "platform/geometry/measure/LocalShape.h"
#include "platform/modeler/measure/VKMFrFDistanceMaxCrvCrv.h"
#include "platform/modeler/wires/VKMCurvesImprovement.h"
#include "tests/support/Near.h"
#include "tests/support/NurbsShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

CurveJet End(const VKMCurve* curve, int side) { return EvalEnd(*curve, curve->GetLimits(), side); }

class CurvesImprovement : public testing::Test {
protected:
  // alongA and alongB tell which way the chain travels each curve, not which end is joined. With 1
  // and -1 it runs forwards through the first and backwards through the second, so both meet at
  // their finishing ends. The caller owns the returned object.
  std::unique_ptr<VKMCurvesImprovement> Chain(VKMCurve* a, VKMCurve* b, int alongA, int alongB) {
    return std::unique_ptr<VKMCurvesImprovement>(VKMPGMCreateCurvesImprovement(
        factory, {a, b}, {a->GetLimits(), b->GetLimits()}, {alongA, alongB}));
  }
  VKMCurve* Line(double x0, double y0, double x1, double y1) {
    return factory->CreateLine(frame.EvalPoint(x0, y0), frame.EvalPoint(x1, y1));
  }

  const ScopedFactory factory;
  const VKMMathPlane frame = SkewFrame();
};

TEST_F(CurvesImprovement, ClosesGapAndKinkWithoutFolding) {
  const double rise = 10 * std::tan(3 * VKMDegreeToRadian);
  for (const int kept : {0, 1, 2}) {
    SCOPED_TRACE(kept);
    // The second line finishes at x = -0.2, behind the end of the first at 0, so the two overlap
    // by the gap of 0.2. Its rise of 10 * tan(3 degrees) over a run of 10 gives the kink.
    const std::array curves{Line(-10, 0, 0, 0), Line(9.8, rise, -0.2, 0)};
    const auto chain = Chain(curves[0], curves[1], 1, -1);
    EXPECT_NEAR(chain->Measure().gap, 0.2, 1e-9);
    EXPECT_NEAR(chain->Measure().kink, 3, 1e-9);
    EXPECT_EQ(chain->Measure().agreement, 1);
    chain->SetLength(0.22);
    // A target below the gap of 0.2 makes the run return 1. The chain stays usable, and a second
    // run with wider tolerances succeeds.
    chain->SetTargetDistance(0.19);
    EXPECT_EQ(chain->Run(), 1);
    chain->SetTargetDistance(0.22);
    chain->SetContinuity(1, 5);
    chain->SetCurveToKeep(kept);
    ASSERT_EQ(chain->Run(), 0);

    const auto& result = chain->GetResult();
    EXPECT_EQ(result.modified, (std::array<int, 2>{kept != 1, kept != 2}));
    EXPECT_NEAR(chain->GetDeformation(), kept ? 0.2 : 0.1, 0.01);
    EXPECT_TRUE(Near(End(result.curves[0], 1).first, -End(result.curves[1], 1).first));
    for (const int i : {0, 1}) {
      const VKMCurve* curve = result.curves[i];
      // With neither curve kept the ends meet halfway, at -0.1; otherwise the other curve comes
      // all the way to the kept one, at 0 or -0.2.
      EXPECT_TRUE(Near(End(curve, 1).point, frame.EvalPoint(std::array{-0.1, 0., -0.2}[kept], 0)));
      EXPECT_TRUE(Near(End(curve, -1).point, End(curves[i], -1).point));
      EXPECT_TRUE(Near(End(curve, -1).first, End(curves[i], -1).first));
      // Pulling back overlapping ends could make a curve double back on itself, which would turn
      // the product negative.
      for (double t = 0; t < 10; t += 0.02) {
        ASSERT_GT(Dot(curve->EvalFirstDeriv(t), curves[i]->EvalFirstDeriv(t)), 0.5);
      }
    }
  }
}

TEST_F(CurvesImprovement, EqualisesCurvaturesThatAgreeEnough) {
  for (const double leastAgreement : {0.75, 0.85}) {
    // Both circles pass through (10, 0) with the same tangent. Their curvatures, 0.1 and 0.125,
    // agree by 0.1 / 0.125 = 0.8, so a least agreement of 0.75 lets them meet at the mean, 0.1125,
    // while 0.85 leaves them alone.
    const auto chain =
        Chain(factory->CreateCircle(10, frame, 0, 1),
              factory->CreateCircle(8,
                                    VKMMathPlane(frame.EvalPoint(2, 0), frame.GetFirstDirection(),
                                                 frame.GetSecondDirection()),
                                    -1, 0),
              -1, -1);
    EXPECT_NEAR(chain->Measure().agreement, 0.8, 1e-9);
    chain->SetContinuity(1, 1);
    chain->SetContinuity(2, leastAgreement);
    ASSERT_EQ(chain->Run(), 0);
    const auto& result = chain->GetResult();
    const bool equalises = leastAgreement < 0.8;
    EXPECT_EQ(result.modified[0], equalises);
    EXPECT_NEAR(BendingOf(End(result.curves[0], -1)).curvature, equalises ? 0.1125 : 0.1, 1e-8);
    EXPECT_NEAR(BendingOf(End(result.curves[1], 1)).curvature, equalises ? 0.1125 : 0.125, 1e-8);
  }
}

TEST_F(CurvesImprovement, FlagsTouchingCurvesWhenTheLimitsCutOne) {
  // The first line is 15 long, and only its limits stop it at (0, 0), where the second begins.
  VKMCurvesImprovement chain(*factory, {Line(-10, 0, 5, 0), Line(0, 0, 0, 10)},
                             {VKMCrvLimits(0, 10), VKMCrvLimits(0, 10)}, {1, 1});
  chain.SetCurveToKeep(1);
  ASSERT_EQ(chain.Run(), 0);
  EXPECT_EQ(chain.GetResult().modified, (std::array{0, 1}));
  EXPECT_EQ(chain.GetResult().limits[0], VKMCrvLimits(0, 10));
}

TEST_F(CurvesImprovement, PinsAnyKindOfCurveAndKeepsItsFarEnd) {
  const std::array<VKMCurve*, 3> curves{
      Line(0, 0, 3, 4), factory->CreateCircle(10, frame, 0, 2),
      factory->CreatePCurve(factory->CreateCylinder(frame, 5), VKMSurParam(0, 0), VKMSurParam(2, 6),
                            {0, 2})};
  const VKMCrvLimits limits(0.5, 1.75);
  for (VKMCurve* curve : curves) {
    for (const int side : {-1, 1}) {
      const CurveJet old = EvalEnd(*curve, limits, side);
      const VKMMathPoint point = old.point + VKMMathVector(0.03, 0.02, -0.01);
      // The derivative follows the parameter, so the sign of the side makes this vector point away
      // from the curve at either end. The same sign turns it back in the check of the pinned
      // derivative.
      const VKMMathVector outwards = side * 1.1 * old.first + VKMMathVector(0, 0.1, 0);
      VKMCurve* guide = factory->CreateLine(point, point + outwards);
      VKMCurvesImprovement chain(*factory, {curve, guide}, {limits, guide->GetLimits()}, {side, 1});
      chain.SetJunctionCurves({nullptr, guide, nullptr});
      chain.SetContinuity(1, 180);
      chain.SetJunctionTargets({nullptr, factory->CreateCartesianPoint(point), nullptr},
                               {nullptr, &outwards, nullptr});
      ASSERT_EQ(chain.Run(), 0);
      const VKMCurve* pinned = chain.GetResult().curves[0];
      EXPECT_EQ(pinned->GetLimits(), limits);
      EXPECT_TRUE(Near(End(pinned, side).point, point));
      EXPECT_TRUE(Near(End(pinned, side).first, side * outwards));
      EXPECT_TRUE(Near(End(pinned, -side).point, EvalEnd(*curve, limits, -side).point));
      EXPECT_TRUE(Near(End(pinned, -side).first, EvalEnd(*curve, limits, -side).first));
      // A point just past the middle, on the side away from the junction, must hardly move.
      EXPECT_TRUE(Near(pinned->EvalPoint(limits.At(0.5 - 0.1 * side)),
                       curve->EvalPoint(limits.At(0.5 - 0.1 * side)), 1e-4));
    }
  }
}

TEST_F(CurvesImprovement, LargestDistanceIgnoresTheParametrisation) {
  const auto distance = [&](const VKMCurve* a, const VKMCurve* b) {
    VKMFrFDistanceMaxCrvCrv measure(*a, *b, a->GetLimits(), b->GetLimits());
    measure.Run();
    return measure.GetDistance();
  };
  const VKMCurve* inner = factory->CreateCircle(10, frame, 0, VKMPIBY2);
  // An exact quarter circle of radius 10.5, run the opposite way and over the parameters 3 to 7,
  // so comparing points at equal parameters would not give 0.5.
  const VKMCurve* outer = factory->CreateNurbsCurve(NurbsCurveData(
      VKMKnotVector(2, false, 1, {3, 7}),
      {frame.EvalPoint(0, 10.5), frame.EvalPoint(10.5, 10.5), frame.EvalPoint(10.5, 0)},
      {1, std::sqrt(0.5), 1}));
  EXPECT_NEAR(distance(inner, outer), 0.5, 1e-6);
  EXPECT_EQ(distance(outer, outer), 0);
  EXPECT_NEAR(distance(Line(10, 0, 0, 10), inner), 10 - std::sqrt(50.0), 1e-6);
  // The part of the longer line beyond the end of the shorter counts too: 8 - 5 = 3.
  EXPECT_NEAR(distance(Line(0, 0, 5, 0), Line(0, 0, 8, 0)), 3, 1e-9);
}

}  // namespace
}  // namespace vkm::test
