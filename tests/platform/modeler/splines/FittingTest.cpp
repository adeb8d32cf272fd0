/*
 * Checks curve and surface fitting, conversion to NURBS, knot changes, adaptation to points and
 * quintic arcs against known geometry. Gaps are measured at equal parameters, so a result must
 * keep the source's parametrization and not just its shape. RandomCurve supplies sources on chosen
 * knots, and the fixture's factory makes the curve and surface objects. Where a fit reports its
 * own deviation, the report is held against a dense sampling.
 */
#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMLine.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/math/VKMMathSetOfPoints.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/modeler/splines/VKMFrFCurveAdaptation.h"
#include "platform/modeler/splines/VKMQuinticInterpolation.h"
#include "platform/modeler/splines/fitting/CurveFit.h"
#include "platform/modeler/splines/fitting/VKMConvertCrvToNurbsCrv.h"
#include "platform/modeler/splines/fitting/VKMNurbsCurveTools.h"
#include "platform/modeler/splines/fitting/VKMSurFittingToNurbsSur.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

const VKMMathPlane kFrame(VKMMathPoint(3, -7, 2), VKMMathVector(1, 2, 3));

// Compares points at equal parameters, not nearest points, over the fit's range. The source must
// therefore be defined on that whole range.
double SampledGap(const ParametricCurve& source, const NurbsCurveData& fit) {
  double largest = 0;
  for (int i = 0; i <= 5000; ++i) {
    const double t = fit.GetRange().At(i / 5000.0);
    largest = std::max(largest, source.EvalPoint(t).DistanceTo(fit.EvalPoint(t)));
  }
  return largest;
}

NurbsCurveData RandomCurve(const VKMKnotVector& knots, bool isRational) {
  Random random;
  std::vector<VKMMathPoint> poles;
  std::vector<double> weights;
  for (int i = 0; i < knots.GetNumberOfControlPoints(); ++i) {
    poles.push_back(random.Point(2) + VKMMathVector(3 * i, 20, 0));
    weights.push_back(isRational ? random.Uniform(0.5, 2) : 1);
  }
  return {knots, poles, weights};
}

// Degree 3 with 4 + 1 + 2 + 4 = 11 knots gives 11 - 4 = 7 poles. The double knot at 3.5 lets the
// second derivative jump there.
const VKMKnotVector kCubicKnots(3, false, {2, 3, 3.5, 6}, {4, 1, 2, 4});

class Fitting : public testing::Test {
protected:
  ScopedFactory _factory;
};

TEST_F(Fitting, CurvesKeepEndsParametersAndCountsAndTellTheTrueDeviation) {
  VKMCurve* circle = _factory->CreateCircle(100, kFrame);
  VKMCurve* nurbs = _factory->CreateNurbsCurve(RandomCurve(kCubicKnots, false));
  VKMCurve* spiral = _factory->CreatePCurve(_factory->CreateCylinder(kFrame, 5), VKMSurParam(0, 0),
                                            VKMSurParam(20, 9), {-1, 1});
  const struct {
    VKMCurve* curve;
    // Zero leaves the choice to the fit; the checks below then skip that number.
    int degree, arcs;
    double deviation;
  } cases[] = {{circle, 6, 4, 0.001}, {circle, 3, 2, 15}, {circle, 0, 2, 0.001},
               {circle, 2, 0, 0.001}, {circle, 1, 7, 8},  {spiral, 0, 0, 0.001},
               {nurbs, 5, 0, 0.001},  {nurbs, 3, 3, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degree << " " << c.arcs);
    const VKMCrvLimits limits = c.curve->GetLimits();
    const auto fitting = VKMRef<VKMCrvFittingToNurbsCrv>::Adopt(
        VKMPGMCreateCrvFittingToNurbsCrv(_factory, nullptr, c.curve, limits, 0.001));
    fitting->SetDegree(c.degree);
    fitting->SetSegmentCount(c.arcs);
    ASSERT_EQ(fitting->Run(), 0);
    const NurbsCurveData fit = fitting->GetResult()->GetShape();
    const VKMKnotVector& knots = fit.GetKnotVector();
    EXPECT_TRUE(c.degree == 0 || knots.GetDegree() == c.degree);
    EXPECT_TRUE(c.arcs == 0 || knots.GetNumberOfArcs() == c.arcs);
    // Inner knots repeat just often enough to keep the second derivative continuous: degree 6
    // gives multiplicity 4 and degree 5 gives 3. Degrees up to 3 get a simple knot, the least
    // there is.
    EXPECT_EQ(knots.GetKnotMultiplicity(2), std::max(1, knots.GetDegree() - 2));
    EXPECT_EQ(fit.GetRange(), limits);
    for (const double end : {0, 1})
      EXPECT_TRUE(Near(fit.EvalPoint(limits.At(end)), c.curve->EvalPoint(limits.At(end))));
    EXPECT_LE(fitting->GetMaxDeviation(), c.deviation);
    // The ratio must lie between 0.98999 and 1.00001: a report below the sampled gap would hide an
    // error, and one more than about 1% above it would overstate it.
    EXPECT_NEAR(SampledGap(*c.curve, fit) / fitting->GetMaxDeviation(), 0.995, 0.00501);
  }
  EXPECT_EQ(MakeRef<VKMCrvFittingToNurbsCrv>(*_factory, *circle, VKMCrvLimits(1, 1), 0.1)->Run(),
            1);
}

// A curve across a surface of even spans breaks at even steps: splitting an arc at the break
// nearest its middle then meets two breaks as near, and a fit that took one of them would lay its
// knots by rounding and by the curve's direction.
TEST_F(Fitting, CurveKnotsDoNotFollowTheDirectionAcrossEvenBreaks) {
  const VKMKnotVector alongU(3, false, 6, {0, 6}), alongV(3, false, 1, {0, 1});
  Random random;
  std::vector<VKMMathPoint> poles;
  // The surface has 9 poles along u and 4 along v, listed with v running fastest, each moved off
  // the plane by up to 2 along its normal.
  for (int i = 0; i < alongU.GetNumberOfControlPoints(); ++i)
    for (int j = 0; j < alongV.GetNumberOfControlPoints(); ++j)
      poles.push_back(kFrame.EvalPoint(3.0 * i, 4.0 * j) +
                      2 * random.Uniform(-1, 1) * kFrame.GetNormal());
  VKMSurface* surface = _factory->CreateNurbsSurface({alongU, alongV, poles});
  const VKMCrvLimits range(0, 6);
  const VKMCurve* forward = _factory->CreatePCurve(surface, {0, 0.4}, {6, 0.4}, range);
  const VKMCurve* backward = _factory->CreatePCurve(surface, {6, 0.4}, {0, 0.4}, range);
  const CurveFit there = ToNurbs(*forward, range, {1e-9});
  const CurveFit back = ToNurbs(*backward, range, {1e-9});
  EXPECT_LE(there.deviation, 1e-9);
  // Running backwards maps a knot t to 6 - t. Inserting at the front restores ascending order, so
  // that {0, 1, 6} becomes {0, 5, 6}.
  std::vector<double> mirrored;
  for (const double knot : back.curve.GetKnotVector().GetKnots())
    mirrored.insert(mirrored.begin(), 6 - knot);
  const std::vector<double>& knots = there.curve.GetKnotVector().GetKnots();
  ASSERT_EQ(knots.size(), mirrored.size());
  for (size_t i = 0; i < knots.size(); ++i) EXPECT_NEAR(knots[i], mirrored[i], 1e-12);
}

TEST_F(Fitting, ConversionIsExactForLinesAndNurbs) {
  // The numbers are the allowed gaps. The line and the NURBS curve carry over exactly up to
  // rounding, while the circle is allowed 1e-4 on a radius of 500.
  const std::pair<VKMCurve*, double> cases[] = {
      {_factory->CreateLine({1, 2, 3}, VKMMathPoint(9, 8, 4)), 1e-12},
      {_factory->CreateSimCurve(_factory->CreateNurbsCurve(RandomCurve(kCubicKnots, true))), 1e-12},
      {_factory->CreateCircle(500, kFrame, -1, 4), 1e-4}};
  for (const auto& [curve, tolerance] : cases) {
    VKMConvertCrvToNurbsCrv converter(*_factory, *curve);
    ASSERT_EQ(converter.Run(), 0);
    const auto form = converter.GetMultiForm();
    // The limits are given in falling order and must come back sorted. Cutting the range leaves
    // the parameters alone, so 3.4 still yields the source's point.
    form->ReLimit(3.7, 2.5);
    EXPECT_EQ(form->GetShape().GetRange(), VKMCrvLimits(2.5, 3.7));
    EXPECT_LE(SampledGap(*curve, form->GetShape()), tolerance);
    EXPECT_TRUE(
        Near(form->Eval(form->GetKnotVector()->Locate(3.4)), curve->EvalPoint(3.4), tolerance));
  }
}

TEST_F(Fitting, NewKnotsAreExactWhenTheyCanHoldTheCurve) {
  for (const bool isRational : {false, true}) {
    const NurbsCurveData source = RandomCurve(kCubicKnots, isRational);
    // Added knots do not change the curve, even at 2.0001 close to the start, so going back to the
    // source's knots must lose nothing.
    VKMFrFNurbsMultiForm form(source.WithKnots(std::vector{2.0001, 4.0}, 2));
    form.ChangeKnotVector(kCubicKnots);
    EXPECT_LE(SampledGap(source, form.GetShape()), 1e-10);

    const auto tools = MakeRef<VKMNurbsCurveTools>(*_factory, *_factory->CreateNurbsCurve(source));
    // The simple knot at 3.5 demands a continuous second derivative, which the source lacks, so
    // this result can only come near the source. Its end stays fixed.
    const VKMKnotVector simple(3, false, kCubicKnots.GetKnots(), {4, 1, 1, 4});
    tools->SetKnotVector(simple);
    ASSERT_EQ(tools->Run(), 0);
    const NurbsCurveData smoother = tools->GetResult()->GetShape();
    EXPECT_EQ(smoother.GetKnotVector(), simple);
    EXPECT_LE(SampledGap(source, smoother), 1);
    EXPECT_TRUE(Near(smoother.EvalPoint(6), source.EvalPoint(6)));
  }
}

TEST_F(Fitting, PeriodicCurvesOpenWithoutChangingShape) {
  for (const bool isRational : {false, true}) {
    const VKMNurbsCurve* ring =
        _factory->CreateNurbsCurve(RandomCurve({3, true, 6, {1, 4}}, isRational));
    // The knots repeat after 3, from 1 to 4, so this range runs across the seam at 4 into the next
    // period.
    const VKMCrvLimits acrossSeam(3.2, 4.9);
    EXPECT_LE(SampledGap(*ring, VKMMathNurbsMultiForm(nullptr, *ring, &acrossSeam).GetShape()),
              1e-10);
    const auto tools = MakeRef<VKMNurbsCurveTools>(*_factory, *ring);
    ASSERT_EQ(tools->Run(), 0);
    EXPECT_LE(SampledGap(*ring, tools->GetResult()->GetShape()), 1e-10);
  }
}

TEST_F(Fitting, AFittedSurfaceFitsAgainExactlyOnItsOwnPatches) {
  const VKMSurface* cylinder = _factory->CreateCylinder(kFrame, 20);
  const VKMSurLimits limits(VKMCrvLimits(0, 3), VKMCrvLimits(-5, 40));
  const auto refit = [&](const VKMSurface& surface, int degree, int patches) {
    const auto fitting = MakeRef<VKMSurFittingToNurbsSur>(*_factory, surface, limits, 1e-9);
    fitting->SetDegreeU(degree);
    fitting->SetDegreeV(degree);
    fitting->SetPatchCountU(patches);
    fitting->SetPatchCountV(patches);
    fitting->Run();
    return fitting;
  };
  // The first fit approximates the cylinder. Fitting its result again with the same degree and
  // patches has an exact answer, and a fit left to choose, with zeros, must arrive at the same
  // number of poles.
  const VKMNurbsSurface* nurbs = refit(*cylinder, 5, 8)->GetResult();
  EXPECT_LT(refit(*nurbs, 5, 8)->GetMaxDeviation(), 1e-9);
  EXPECT_EQ(refit(*nurbs, 0, 0)->GetResult()->GetShape().GetPoles().size(),
            nurbs->GetShape().GetPoles().size());
}

TEST_F(Fitting, ASurfaceFitRefusesMorePatchesThanMemoryHolds) {
  const VKMSurface* cylinder = _factory->CreateCylinder(kFrame, 20);
  const VKMSurLimits limits(VKMCrvLimits(0, 3), VKMCrvLimits(-5, 40));
  const struct {
    // Status 2 is the refusal, which leaves no result. 300 by 300 is refused although each count
    // is below 1025, so the product matters too, and a pole count from 2'000'000'000 patches of
    // degree 3 would overflow a 32-bit int.
    int patchesU, patchesV, status;
  } cases[] = {{1025, 1, 2}, {1, 2'000'000'000, 2}, {300, 300, 2}, {8, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.patchesU << " x " << c.patchesV);
    const auto fitting = MakeRef<VKMSurFittingToNurbsSur>(*_factory, *cylinder, limits, 0.001);
    fitting->SetDegreeU(3);
    fitting->SetDegreeV(3);
    fitting->SetPatchCountU(c.patchesU);
    fitting->SetPatchCountV(c.patchesV);
    EXPECT_EQ(fitting->Run(), c.status);
    EXPECT_EQ(fitting->GetResult() != nullptr, c.status == 0);
  }
}

TEST_F(Fitting, SurfacesKeepCornersAndTellTheTrueDeviation) {
  const VKMSurface* torus = _factory->CreateTorus(kFrame, 30, 8);
  const VKMSurLimits limits(VKMCrvLimits(-1, 2), VKMCrvLimits(0.5, 5));
  for (const bool isGiven : {true, false}) {
    const auto fitting = MakeRef<VKMSurFittingToNurbsSur>(*_factory, *torus, limits, 0.001);
    if (isGiven) {
      fitting->SetDegreeU(3);
      fitting->SetDegreeV(4);
      fitting->SetPatchCountU(2);
      fitting->SetPatchCountV(3);
    }
    ASSERT_EQ(fitting->Run(), 0);
    const VKMNurbsSurface* fit = fitting->GetResult();
    const auto gapAt = [&](double u, double v) {
      return fit->EvalPoint(limits.At(u, v)).DistanceTo(torus->EvalPoint(limits.At(u, v)));
    };
    double largest = 0;
    for (int i = 0; i <= 200; ++i)
      for (int j = 0; j <= 200; ++j) largest = std::max(largest, gapAt(i / 200.0, j / 200.0));
    // Allows a report up to about 2% above the sampled gap, as a grid of 201 by 201 points can
    // miss the worst spot.
    EXPECT_NEAR(largest / fitting->GetMaxDeviation(), 0.99, 0.01001);
    EXPECT_LT(gapAt(0, 0) + gapAt(0, 1) + gapAt(1, 0) + gapAt(1, 1), 1e-12);
    // Degree 3 with 2 patches has 4 + 1 = 5 poles along u; degree 4 with 3 patches has 5 + 2 * 2 =
    // 9 along v, as each inner knot counts twice there.
    if (isGiven)
      EXPECT_EQ(fit->GetShape().GetPoles().size(), 5u * 9u);
    else
      EXPECT_LE(largest, 0.001);
  }
}

TEST_F(Fitting, AdaptationMeetsPointsAndDerivativesAndDoesNotGrowWhenRepeated) {
  const VKMMathVector first(9, 1, -2), second(0, 3, 1);
  const NurbsCurveData sources[] = {RandomCurve({1, false, 1, {2, 6}}, false),
                                    RandomCurve(kCubicKnots, false),
                                    RandomCurve(kCubicKnots, true)};
  // The copy is replaced by each result, so a round starts from the knots that the last one left.
  for (NurbsCurveData curve : sources) {
    size_t poleCount = 0;
    for (int round = 0; round < 3; ++round) {
      const std::vector<double> parameters = curve.GetKnotVector().GetKnots();
      std::vector<VKMMathPoint> points;
      for (const double t : parameters) points.push_back(curve.EvalPoint(t));
      // Pulls the last point 0.5 off the curve, so the adaptation has something to change in each
      // round.
      points.back() += VKMMathVector(0, 0.3, 0.4);
      VKMFrFCurveAdaptation adaptation(*_factory, points, parameters, curve, true);
      adaptation.SetEndDerivatives(&first, &second, &first, nullptr);
      ASSERT_EQ(adaptation.Run(), 0);
      const NurbsCurveData result = adaptation.GetResult()->GetShape();
      for (size_t i = 0; i < points.size(); ++i)
        EXPECT_TRUE(Near(result.EvalPoint(parameters[i]), points[i]));
      EXPECT_TRUE(Near(result.EvalFirstDeriv(2), first));
      EXPECT_TRUE(Near(result.EvalSecondDeriv(2), second, 1e-8));
      EXPECT_TRUE(Near(result.EvalFirstDeriv(6), first));
      EXPECT_NEAR(adaptation.GetDeviation(), SampledGap(curve, result), 1e-4);
      // Adding knots again in each round would make the curve grow without end; from the second
      // round on the pole count must stay.
      EXPECT_TRUE(round == 0 || result.GetPoles().size() == poleCount);
      poleCount = result.GetPoles().size();
      curve = result;
    }
  }
}

TEST_F(Fitting, AdaptationOfTheEndsAloneIsALinearDisplacement) {
  const VKMMathNurbsMultiForm form(RandomCurve(kCubicKnots, false));
  const NurbsCurveData& curve = form.GetShape();
  for (const VKMMathVector& move : {VKMMathVector(), VKMMathVector(1, 2, 2)}) {
    const VKMMathSetOfPoints ends({curve.EvalPoint(2), curve.EvalPoint(6) + move});
    const std::unique_ptr<VKMFrFCurveAdaptation> adaptation(
        VKMFrFCreateCurveAdaptation(_factory, &ends, std::vector{2.0, 6.0}, &form, 1, false));
    ASSERT_EQ(adaptation->Run(), 0);
    EXPECT_EQ(*adaptation->GetResult()->GetKnotVector(), kCubicKnots);
    // The move fades in linearly from parameter 2 to 6, so at 3 it counts (3 - 2) / (6 - 2) = 1/4:
    // (1, 2, 2) adds (0.25, 0.5, 0.5). The deviation reported for it is 0 even so.
    EXPECT_TRUE(Near(adaptation->GetResult()->EvalPoint(3), curve.EvalPoint(3) + move / 4));
    EXPECT_EQ(adaptation->GetDeviation(), 0);
  }
  EXPECT_EQ(VKMFrFCurveAdaptation(*_factory, {{0, 0, 0}, {NAN, 0, 0}}, {2, 6}, curve, true).Run(),
            1);
  EXPECT_EQ(VKMFrFCurveAdaptation(*_factory, {{0, 0, 0}, {1, 0, 0}}, {2, 7}, curve, true).Run(), 1);
}

TEST_F(Fitting, QuinticArcsTakeTheirRangeFromChordAndSpeed) {
  const auto arc = [&](const CurveJet& start, const CurveJet& end, int code) {
    VKMQuinticInterpolation interpolation({start, end}, {code, code});
    interpolation.Run();
    return interpolation.GetResult(_factory);
  };
  const CurveJet start{{1, 1, 1}, {1, 0, 0}, {0, 2, 0}}, end{{7, 9, 1}, {0, 0, 3}, {1, 1, 1}};
  const VKMNurbsCurve* full = arc(start, end, 3);
  // The range is the chord over the mean end speed: the chord (6, 8, 0) is 10 long and the speeds
  // 1 and 3 average 2, which gives 5.
  EXPECT_EQ(full->GetLimits(), VKMCrvLimits(0, 5));
  EXPECT_TRUE(Near(full->EvalSecondDeriv(0), start.second));
  EXPECT_TRUE(Near(full->EvalSecondDeriv(5), end.second));
  EXPECT_TRUE(Near(full->EvalFirstDeriv(5), end.first));
  // With code 1 the midpoint is that of a cubic Hermite arc: the mean of the ends plus range / 8
  // times the difference of the end derivatives.
  EXPECT_TRUE(Near(arc(start, end, 1)->EvalPoint(2.5),
                   Midpoint(start.point, end.point) + 5.0 / 8 * (start.first - end.first)));
  // Chord and speeds are both 0, so their quotient is undefined; the arc must still stay at the
  // point.
  const CurveJet still{{1, 2, 3}, {}, {}};
  EXPECT_TRUE(Near(arc(still, still, 1)->EvalPoint(0.3), still.point));
  EXPECT_EQ(arc(start, {{NAN, 0, 0}, {}, {}}, 1), nullptr);
}

}  // namespace
}  // namespace vkm::test
