/*
 * Checks how the toolbox relimits curves, builds a curve between two points and moves the ends of
 * a curve. Results are compared with their source at equal parameters where those must survive,
 * and by closest distance where only the shape must. Optional inputs go in as pointers, and null
 * stands for a value that is not given.
 */
#include <limits>

#include "platform/geometry/measure/CurveDistance.h"
#include "tests/toolbox/edgeface/EdgeFaceFixture.h"

namespace vkm::test {
namespace {

using CurveEditing = EdgeFaceFixture;

TEST_F(CurveEditing, ARelimitedEdgeKeepsItsParameters) {
  const struct {
    VKMCurve* curve;
    // The first case gives its limits in falling order, and the fourth reaches back past the start
    // of a full circle.
    VKMCrvLimits limits;
    double tolerance;
  } cases[] = {{Wave()->GetCurve(), {3.3, 0.4}, 1e-6},
               {factory->CreateNurbsCurve(NurbsCircle(frame, 10)), {0.5, 3.2}, 1e-6},
               {Arc(10, 3)->GetFirstCurve(), {0.5, 2}, 0.001},
               {Arc(10, VKM2PI)->GetFirstCurve(), {-2, 1}, 0.001},
               {factory->CreatePCircle(factory->CreatePlane(frame), 4, {1, 1}), {1, 2}, 0.001}};
  for (const auto& c : cases) {
    const VKMEdge* edge = tools.Edge_ReLimitation(factory, body, c.curve, &c.limits);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->GetLimits(), c.limits);
    EXPECT_EQ(edge->GetFirstCurve()->GetKnotVector()->GetRange(), c.limits);
    for (int i = 0; i <= 20; ++i) {
      const double parameter = c.limits.At(i / 20.0);
      EXPECT_TRUE(Near(edge->EvalPoint(parameter), c.curve->EvalPoint(parameter), c.tolerance));
    }
  }
  const VKMCrvLimits unit(0, 1), empty(1, 1);
  // A general curve on a surface is refused, and so is a range of no length.
  EXPECT_EQ(tools.Edge_ReLimitation(factory, body, GeneralPCurve(), &unit), nullptr);
  EXPECT_EQ(tools.Curve_ReLimitation(factory, cases[0].curve, &empty), nullptr);
}

TEST_F(CurveEditing, RelimitationDropsEmptySpansButNeverTheShape) {
  const auto knotsOf = [&](const VKMCurve* curve, VKMCrvLimits limits) {
    return tools.Curve_ReLimitation(factory, curve, &limits)->GetKnotVector()->GetKnots();
  };
  const VKMCurve* wave = Wave()->GetCurve();
  // The wave has knots at 0 to 4. Knots 1 and 3 lie 0.00001 from the new ends and are dropped, but
  // when nothing except such tiny spans is left, as in the next check, the knot between them
  // stays.
  EXPECT_EQ(knotsOf(wave, {0.99999, 3.00001}), (std::vector{0.99999, 2.0, 3.00001}));
  EXPECT_EQ(knotsOf(wave, {0.99999, 1.00001}), (std::vector{0.99999, 1.0, 1.00001}));
  const VKMKnotVector threeArcs(1, false, 3, {0, 3});
  // The doubled pole leaves the span from 1 to 2 without length, so knot 2 goes and knot 1 marks
  // the joint.
  EXPECT_EQ(knotsOf(Nurbs(threeArcs, {At(0, 0), At(5, 0), At(5, 0), At(10, 0)}), {0, 3}),
            (std::vector{0.0, 1.0, 3.0}));
  EXPECT_EQ(knotsOf(Nurbs(threeArcs, {At(0, 0), At(5, 0), At(5, 0), At(5, 5)}), {0, 3}),
            (std::vector{0.0, 1.0, 3.0}));
  // A span whose ends meet round a loop is no empty span.
  const VKMKnotVector quadratic(2, false, {0, 1, 2, 3}, {3, 1, 1, 3});
  // The middle span starts halfway between the second and third poles and ends halfway between the
  // third and fourth, both times at (5, 2.5), but swings towards (5, 5) in between.
  EXPECT_EQ(knotsOf(Nurbs(quadratic, {At(0, 0), At(5, 0), At(5, 5), At(5, 0), At(10, 0)}), {0, 3}),
            quadratic.GetKnots());

  // A cubic whose middle span sits on four equal poles: its shape survives without that span.
  const VKMKnotVector cubic(3, false, {0, 1, 2, 3}, {4, 1, 1, 4});
  const VKMMathPoint corner = At(5, 2, 1);
  const VKMNurbsCurve* stalled =
      Nurbs(cubic, {At(0, 0), corner, corner, corner, corner, At(9, 7, -2)});
  const VKMCrvLimits all(0, 3);
  const VKMNurbsCurve* clean = tools.Curve_ReLimitation(factory, stalled, &all);
  ASSERT_NE(clean, nullptr);
  EXPECT_EQ(clean->GetKnotVector()->GetKnots(), (std::vector{0.0, 1.0, 3.0}));
  EXPECT_EQ(clean->GetKnotVector()->GetKnotMultiplicity(2), 1);
  // Without the span the parameters no longer match, so the curves are compared by distance. Both
  // directions are needed, since one alone would miss a piece that only the other curve has.
  for (int i = 0; i <= 30; ++i) {
    const double t = i / 10.0;
    EXPECT_LT(CurveDistance(*clean, all).To(stalled->EvalPoint(t), t).distance, 1e-9);
    EXPECT_LT(CurveDistance(*stalled, all).To(clean->EvalPoint(t), t).distance, 1e-9);
  }
}

TEST_F(CurveEditing, SecondDerivativesOfTwoPointsCountOnlyTogether) {
  const VKMMathPoint start = At(0, 0), end = At(10, 0);
  const VKMMathVector tangent = Along(1, 0), second = Along(0, 0.3);
  // When the second derivative at the end is missing, the one at the start is ignored too, and the
  // curve starts with zero.
  for (const VKMMathVector* endSecond : {&second, static_cast<const VKMMathVector*>(nullptr)}) {
    const VKMCurve* curve =
        tools.Curve_By_Two_Points(factory, &start, &tangent, &second, &end, &tangent, endSecond);
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(Near(curve->EvalPoint(curve->GetEndLimit()), end));
    EXPECT_TRUE(Near(curve->EvalFirstDeriv(0), tangent));
    EXPECT_TRUE(Near(curve->EvalSecondDeriv(0), endSecond ? second : VKMMathVector()));
  }
  EXPECT_EQ(tools.Curve_By_Two_Points(factory, &start, &tangent, {}, &end, {}, {}), nullptr);
}

TEST_F(CurveEditing, EveryModeMeetsAMovedEndAndItsTangent) {
  VKMCurve* curve = Wave()->GetFirstCurve();
  const VKMCrvLimits limits(0.5, 4);
  const VKMMathPoint start = curve->EvalPoint(0.5), end = At(40, 0.5);
  for (const int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    // Set afresh for each mode, because the call can write to it: the check of mode 2 below
    // compares it with a unit vector.
    VKMMathVector tangent = Along(10, -1, 1);
    double deviation = -1;
    const VKMCurve* moved = tools.GlobalModification(factory, curve, &limits, &start, {}, {}, &end,
                                                     &tangent, {}, deviation, true, mode, 0);
    ASSERT_NE(moved, nullptr);
    const CurveJet last = moved->Eval(moved->GetEndLimit());
    EXPECT_TRUE(Near(moved->EvalPoint(moved->GetStartLimit()), start, 1e-6));
    EXPECT_TRUE(Near(last.point, end, 1e-6));
    EXPECT_TRUE(Near(mode == 2 ? last.first.Normalized() : last.first, tangent, 1e-6));
    // Modes 0 and 1 report at least the 0.5 by which the end has moved, mode 2 reports none.
    EXPECT_TRUE(mode == 2 ? deviation == 0 : deviation >= 0.5 - 1e-9) << deviation;
    for (const double knot : {1, 2, 3}) {
      const VKMMathPoint point = curve->EvalPoint(knot);
      // Mode 1 keeps the points at the inner knots at their parameters, while mode 2 only has to
      // pass within 0.01 of them.
      if (mode == 1) {
        EXPECT_TRUE(Near(moved->EvalPoint(knot), point, 1e-6));
      }
      if (mode == 2) {
        EXPECT_LT(CurveDistance(*moved, moved->GetLimits()).To(point).distance, 0.01);
      }
    }
  }
}

TEST_F(CurveEditing, AnEdgeThatStraysThreeTolerancesIsSmoothedInstead) {
  VKMCurve* curve = Line(At(0, 0), At(10, 0))->GetFirstCurve();
  const VKMCrvLimits limits(0, 10);
  const VKMMathPoint end = At(10, 0.5);
  // The end moves by 0.5. Three times 0.17 is 0.51, which allows it, and the middle follows by
  // half, 0.25. Three times 0.16 is 0.48, so the edge is smoothed and its middle stays at 0. A
  // tolerance of 0 sets no limit.
  for (const auto& [tolerance, middle] : {std::pair{0.0, 0.25}, {0.17, 0.25}, {0.16, 0}}) {
    double deviation = 0;
    const VKMEdge* edge = tools.GlobalModification(factory, body, curve, &limits, {}, {}, {}, &end,
                                                   {}, {}, deviation, true, 0, tolerance);
    ASSERT_NE(edge, nullptr);
    EXPECT_NEAR(deviation, 0.5, 1e-9);
    EXPECT_TRUE(Near(edge->GetEndVertex()->GetPosition(), end, 1e-6));
    EXPECT_NEAR(frame.Project(edge->EvalMiddle()).y, middle, 0.002);
  }
}

TEST_F(CurveEditing, WhatCannotBeModified) {
  const VKMCrvLimits limits(0, 1);
  const auto modify = [&](VKMCurve* curve, const VKMMathPoint* start, int mode) {
    double deviation = 0;
    return tools.GlobalModification(factory, curve, &limits, start, {}, {}, {}, {}, {}, deviation,
                                    true, mode, 0);
  };
  VKMCurve* onSurface = GeneralPCurve();
  VKMCurve* wave = Wave()->GetFirstCurve();
  const VKMMathPoint point, broken(std::numeric_limits<double>::infinity(), 0, 0);
  // The curve on a surface comes back as the same pointer, not as a new curve. With nothing to
  // change, only mode 2 still gives a curve.
  for (const int mode : {0, 1, 2}) {
    EXPECT_EQ(modify(onSurface, &point, mode), onSurface);
    EXPECT_EQ(modify(wave, &broken, mode), nullptr);
    EXPECT_EQ(modify(wave, nullptr, mode) != nullptr, mode == 2);
  }
}

}  // namespace
}  // namespace vkm::test
