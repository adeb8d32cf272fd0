/*
 * Checks knot vectors and the NURBS curve and surface data built on them. Edits return new data,
 * which must describe the same points as the original, up to a known change of parameter. The
 * cases run over open and periodic knots, with and without weights, and also evaluate outside the
 * range, where open curves are extended and periodic ones repeat.
 */
#include <gtest/gtest.h>

#include "platform/base/VKMError.h"
#include "tests/support/Near.h"
#include "tests/support/NurbsShapes.h"
#include "tests/support/Random.h"

namespace vkm::test {
namespace {

// The poles are arbitrary, but the weights stay between 0.9 and 1.2, which keeps the denominator
// positive all over the curve's range.
NurbsCurveData RandomCurve(const VKMKnotVector& knots, bool rational) {
  Random random;
  std::vector<VKMMathPoint> poles;
  std::vector<double> weights;
  for (int i = 0; i < knots.GetNumberOfControlPoints(); ++i) {
    poles.push_back(random.Point(10));
    weights.push_back(rational ? random.Uniform(0.9, 1.2) : 1);
  }
  return {knots, poles, weights};
}

TEST(KnotVector, LocatesValuesAndAveragesKnots) {
  const VKMKnotVector knots(2, false, {1, 2, 5}, {3, 1, 3});
  // The multiplicities add up to 7 flat knots; less the degree and one, that leaves 4 poles.
  EXPECT_EQ(knots.GetNumberOfControlPoints(), 4);
  // A value on an inner knot belongs to the arc that begins there, but the end of the range
  // belongs to the last arc: 5 lies 3 beyond the knot 2.
  EXPECT_EQ(knots.Locate(2).arc, 2);
  EXPECT_EQ(knots.Locate(5).local, 3);
  EXPECT_EQ(knots.ValueAt(knots.Locate(-1)), -1);
  // The flat knots are 1, 1, 1, 2, 5, 5, 5, and for degree 2 the third pole sits at the mean of 2
  // and 5.
  EXPECT_EQ(knots.ParameterAssociatedToVertexRank(3), 3.5);
  // Scaled by 2 and shifted by 1, the knot 5 becomes 11. Knots are counted from one, so 4 is out
  // of range.
  EXPECT_EQ(VKMKnotVector(knots, 2.0, 1.0).GetKnotValue(3), 11);
  EXPECT_THROW(knots.GetKnotValue(4), VKMHWBIndexOutOfRangeError);

  const VKMKnotVector ring(2, true, {0, 1, 3, 4}, {1, 1, 1, 1});
  // The period is 4, and each side is continued by as many knots as the degree: 1 and 3 come back
  // as -3 and -1, and as 5 and 7.
  EXPECT_EQ(ring.GetFlatKnots(), (std::vector<double>{-3, -1, 0, 1, 3, 4, 5, 7}));
  EXPECT_EQ(ring.KnotsInside({-2, 4.5}), (std::vector<double>{-1, 0, 1, 3, 4}));
}

TEST(NurbsData, RefusesBadDataWithThePlatformsError) {
  EXPECT_THROW(VKMKnotVector(1, false, {0, 0}, {2, 2}), VKMError);
  // The inner knot has multiplicity 3, more than the degree 2 allows.
  EXPECT_THROW(VKMKnotVector(2, false, {0, 1, 2}, {3, 3, 3}), VKMError);
  const VKMKnotVector segment(1, false, {0, 1}, {2, 2});
  EXPECT_THROW(NurbsCurveData(segment, {{0, 0, 0}}), VKMError);
  EXPECT_THROW(NurbsCurveData(segment, {{0, 0, 0}, {NAN, 0, 0}}), VKMError);
  EXPECT_THROW(NurbsCurveData(segment, {{0, 0, 0}, {1, 0, 0}}, {1, -1}), VKMError);

  // Knots one rounding apart pass our checks, and the kernel throws.
  const VKMKnotVector tight(1, false, {1, std::nextafter(1.0, 2.0)}, {2, 2});
  EXPECT_THROW(NurbsCurveData(tight, {{0, 0, 0}, {1, 0, 0}}), VKMError);
}

TEST(NurbsData, EditsKeepTheCurve) {
  const VKMKnotVector open(3, false, {1, 2, 4, 5}, {4, 1, 3, 4});
  const VKMKnotVector ring(3, true, {1, 2, 2.5, 4, 4.5, 5}, {1, 1, 2, 1, 1, 1});
  for (const VKMKnotVector& knots : {open, ring}) {
    for (const bool rational : {false, true}) {
      SCOPED_TRACE(testing::Message() << knots.IsPeriodic() << rational);
      const NurbsCurveData curve = RandomCurve(knots, rational);
      const double added[] = {3.3, 2, 1.5, 5};
      const NurbsCurveData refined = curve.WithKnots(added, 2);
      // The values are unsorted, and 2 and 5 are knots already, so only 3.3 and 1.5 add to the
      // number.
      EXPECT_EQ(refined.GetKnotVector().GetNumberOfKnots(), knots.GetNumberOfKnots() + 2);
      EXPECT_EQ(curve.WithDegree(5).GetKnotVector().GetDegree(), 5);
      const NurbsCurveData same[] = {refined, curve.WithDegree(5), curve.Segment({1, 5})};
      const NurbsCurveData reversed = curve.Reversed();
      const NurbsCurveData moved = curve.Reparametrized({0, 1});
      for (double t = 1; t <= 5; t += 0.25) {
        for (const NurbsCurveData& edited : same)
          EXPECT_TRUE(Near(edited.EvalPoint(t), curve.EvalPoint(t))) << "edit " << &edited - same;
        // Reversing keeps the range from 1 to 5, so t goes to 6 - t; the new range from 0 to 1
        // takes t to (t - 1) / 4, such as 3 to 0.5.
        EXPECT_TRUE(Near(reversed.EvalPoint(6 - t), curve.EvalPoint(t)));
        EXPECT_TRUE(Near(moved.EvalPoint((t - 1) / 4), curve.EvalPoint(t)));
      }
      // The ranges lie inside, across the start, across the end and wholly before the start.
      for (const VKMCrvLimits range : {VKMCrvLimits(2, 3.7), {0.8, 2.2}, {3, 5.2}, {-0.1, 0.5}}) {
        // So far before an open curve the continued weights need not stay positive, so the
        // rational curve is left out there.
        if (rational && range.GetLow() < 0 && !knots.IsPeriodic()) continue;
        const NurbsCurveData part = curve.Segment(range);
        EXPECT_EQ(part.GetRange(), range);
        for (const double fraction : {0.0, 0.3, 0.8, 1.0})
          EXPECT_TRUE(
              Near(part.EvalPoint(range.At(fraction)), curve.EvalPoint(range.At(fraction))));
      }
    }
  }
}

// The derivatives against differences of points, within arcs, for each kind of curve.
TEST(NurbsData, DerivativesAreThoseOfThePoints) {
  constexpr double kStep = 1e-4;
  const VKMKnotVector open(3, false, {1, 2, 4, 5}, {4, 1, 3, 4});
  const VKMKnotVector ring(3, true, {1, 2, 2.5, 4, 4.5, 5}, {2, 1, 2, 1, 3, 2});
  for (const VKMKnotVector& knots : {open, ring}) {
    for (const bool rational : {false, true}) {
      SCOPED_TRACE(testing::Message() << knots.IsPeriodic() << rational);
      const NurbsCurveData curve = RandomCurve(knots, rational);
      // Start and step keep every t at least 0.03 away from a knot, so that both neighbours at
      // kStep lie on the same arc. The run begins before the range and ends after it.
      for (double t = -0.87; t < 7; t += 0.3) {
        const VKMMathPoint before = curve.EvalPoint(t - kStep), after = curve.EvalPoint(t + kStep);
        const CurveJet jet = curve.Eval(t);
        EXPECT_TRUE(Near(jet.point, curve.EvalPoint(t), 1e-12)) << t;
        EXPECT_TRUE(Near(jet.first, (after - before) / (2 * kStep), 1e-5 * jet.first.Norm())) << t;
        const VKMMathVector second =
            (after.AsVector() - 2 * jet.point.AsVector() + before.AsVector()) / Square(kStep);
        EXPECT_TRUE(Near(jet.second, second, 1e-3 * (1 + jet.second.Norm()))) << t;
      }
    }
  }
}

TEST(NurbsData, EditsKeepTheSurface) {
  for (const NurbsSurfaceData& surface :
       {NurbsSphere(SkewFrame(), 3), WavySheet(SkewFrame(), 10, 1, 3)}) {
    const VKMSurLimits range = surface.GetRange();
    const double added[] = {0.4};
    // Reaches 5 percent beyond the end in the first direction, so that the segment also has to
    // extend the surface.
    const VKMSurLimits part(range.At(0.1, 0.2), range.At(1.05, 0.9));
    const NurbsSurfaceData edited = surface.WithKnots(0, added).WithDegree(1, 4).Segment(part);
    EXPECT_EQ(edited.GetRange(), part);
    for (const double fraction : {0.0, 0.35, 1.0}) {
      const VKMSurParam at = part.At(fraction, 1 - fraction);
      EXPECT_TRUE(Near(edited.EvalPoint(at), surface.EvalPoint(at)));
      // Reversal takes v to low + high - v; the range starts at 0 here, so the high end is enough.
      EXPECT_TRUE(Near(surface.Reversed(1).EvalPoint({at[0], range[1].GetHigh() - at[1]}),
                       surface.EvalPoint(at)));
    }
  }
}

TEST(NurbsData, CornerKeepsADerivativeOnEachSide) {
  const NurbsCurveData bent(VKMKnotVector(1, false, 2, VKMCrvLimits(0, 2)),
                            {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}});
  EXPECT_EQ(bent.GetCorners({0, 2}), std::vector{1.0});
  // At the corner itself the derivative is that of the arc that begins there. JustBelow reaches
  // the end of the arc before it.
  EXPECT_TRUE(Near(bent.EvalFirstDeriv(1), {0, 2, 0}));
  EXPECT_TRUE(Near(bent.EvalFirstDeriv(JustBelow({0, 1})), {1, 0, 0}));
  EXPECT_TRUE(Near(bent.EvalPoint(-2), {-2, 0, 0}));
  // Outside the range the end arcs go on: one more step of (0, 2, 0) from (1, 2, 0) gives (1, 4,
  // 0).
  EXPECT_TRUE(Near(bent.EvalPoint(3), {1, 4, 0}));
  // A NaN parameter must come through as a point that is not finite, without an exception.
  EXPECT_FALSE(bent.EvalPoint(NAN).IsFinite());
}

}  // namespace
}  // namespace vkm::test
