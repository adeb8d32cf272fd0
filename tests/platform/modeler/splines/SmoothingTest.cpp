/*
 * Checks the operator that lays one NURBS curve along a run of points within a tolerance. Tests
 * set it up through Make, add bounds, constraints or parameters, and get the curve through
 * CurveOf, which runs the operator; parameters and deviations are read after that run. Point
 * numbers in constraints and corner lists count from 1, while the parameter and deviation arrays
 * count from 0.
 */
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/modeler/splines/smoothing/VKMIPGMBtoSmoothingOper.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "tests/support/Near.h"
#include "tests/support/PointRuns.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

using Points = std::vector<VKMMathPoint>;
using Oper = VKMIPGMBtoSmoothingOper;

VKMMathPoint ElbowAt(double s) { return {20 * std::min(s, 0.5), 20 * std::max(s - 0.5, 0.0), 0}; }
VKMMathPoint CircleAt(double s) {
  return {10 * std::cos(VKM2PI * s), 10 * std::sin(VKM2PI * s), 0};
}

Points Shaken(Points points, double reach) {
  Random random;
  for (VKMMathPoint& point : points) point += random.Vector(reach);
  return points;
}

std::vector<int> Numbers(const VKMRawCollint& list) { return {list.begin(), list.end()}; }

class Smoothing : public testing::Test {
protected:
  VKMRef<Oper> Make(const Points& points, double tolerance) {
    auto oper = MakeRef<Oper>(*_factory, points);
    oper->SetTolerance(tolerance);
    return oper;
  }

  // Throws when Run fails, which ends the test, since there is no curve to go on with. The shape
  // is returned by value, so a further run of the operator does not touch it.
  static NurbsCurveData CurveOf(Oper& oper) {
    if (oper.Run() != 0) throw std::runtime_error("no curve");
    const auto edges = oper.GetResult()->GetAllEdges();
    EXPECT_EQ(edges.size(), 1u);
    return dynamic_cast<VKMNurbsCurve&>(*edges.at(0)->GetFirstCurve()).GetShape();
  }

  ScopedFactory _factory;
};

TEST_F(Smoothing, MeetsTheToleranceAndStaysNearThePointsInBetween) {
  Points clustered;
  // Each position appears 4 times in a row; the shake of 0.002 then turns the copies into
  // near-duplicates.
  for (const VKMMathPoint& point : SampledRun(25, HelixAt))
    clustered.insert(clustered.end(), 4, point);
  Points far = SampledRun(80, HelixAt);
  for (VKMMathPoint& point : far) point += VKMMathVector(9000, -9000, 9000);
  const auto turns = [](double count) { return [=](double s) { return HelixAt(count * s); }; };

  const struct {
    const char* name;
    Points points;
    Points truth;
    // `tolerance` binds at the given points, `stray` at the true curve between them. Nine points
    // on a circle leave more room in between, hence 0.06 against 0.001. The tiny run has no truth
    // points to compare.
    double tolerance, stray;
    int mostArcs;
  } cases[] = {
      {"ten turns", SampledRun(300, turns(10)), SampledRun(77, turns(10)), 0.001, 0.0015, 56},
      {"closed", SampledRun(60, CircleAt), SampledRun(77, CircleAt), 0.001, 0.0015, 5},
      {"sparse", SampledRun(9, CircleAt), SampledRun(77, CircleAt), 0.001, 0.06, 4},
      {"uneven", SampledRun(60, [](double s) { return HelixAt(s * s * s); }),
       SampledRun(77, HelixAt), 0.001, 0.002, 6},
      {"near-duplicates", Shaken(clustered, 0.002), SampledRun(77, HelixAt), 0.01, 0.015, 4},
      {"noise above spacing", Shaken(SampledRun(3000, turns(0.2)), 0.005),
       SampledRun(77, turns(0.2)), 0.01, 0.01, 4},
      {"corner", SampledRun(201, ElbowAt), SampledRun(77, ElbowAt), 0.001, 0.002, 24},
      {"far off", far, far, 1e-6, 1e-6, 16},
      {"tiny",
       SampledRun(50, [](double s) { return VKMMathPoint(HelixAt(s).AsVector() / 1000); }),
       {},
       1e-6,
       0,
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto oper = Make(c.points, c.tolerance);
    const NurbsCurveData curve = CurveOf(*oper);
    EXPECT_LE(curve.GetKnotVector().GetNumberOfArcs(), c.mostArcs);
    EXPECT_LE(FarthestFromCurve(c.truth, curve), c.stray);
    for (size_t i = 0; i < c.points.size(); ++i) {
      // The reported deviation is the distance at the point's own parameter, not the distance to
      // the nearest place on the curve.
      const double distance = curve.EvalPoint(oper->GetParameters()[i]).DistanceTo(c.points[i]);
      ASSERT_LE(distance, c.tolerance);
      ASSERT_NEAR(oper->GetDeviations()[i], distance, 1e-10);
    }
  }
}

TEST_F(Smoothing, DoesNotSwingWideBetweenFewUnevenPoints) {
  // Steps of 0.5 stand next to steps of 10 and 18, while the points keep y between 0 and 0.5. The
  // curve may overshoot, but must stay within 3.
  const Points points{{0, 0, 0}, {1, 0, 0}, {1.5, 0.5, 0}, {2, 0.5, 0}, {12, 0.5, 0}, {30, 0.5, 0}};
  const NurbsCurveData curve = CurveOf(*Make(points, 0.001));
  EXPECT_LE(FarthestFromCurve(points, curve), 0.001);
  for (int i = 0; i <= 100; ++i)
    ASSERT_LT(std::abs(curve.EvalPoint(curve.GetRange().At(i / 100.0)).y), 3);
}

TEST_F(Smoothing, GivesTheBestCurveWithinItsBounds) {
  const Points points = SampledRun(100, HelixAt);
  const struct {
    int degree, arcs, continuity, multiplicity;
    double deviation;
  } cases[] = {{6, 3, 5, 1, 0.012}, {1, 20, 3, 1, 0.1}, {5, 1, 2, 0, 0.3}, {3, 8, 0, 3, 0.005}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degree);
    // Tolerance 0 cannot be met, so the fit uses up the arcs it is allowed.
    const auto oper = Make(points, 0);
    oper->SetMaxDegree(c.degree);
    oper->SetMaxArcs(c.arcs, c.continuity);
    const NurbsCurveData curve = CurveOf(*oper);
    const VKMKnotVector& knots = curve.GetKnotVector();
    EXPECT_EQ(knots.GetDegree(), c.degree);
    EXPECT_EQ(knots.GetNumberOfArcs(), c.arcs);
    // An inner knot repeats degree - continuity times, at least once: 6 - 5 = 1 and 3 - 0 = 3,
    // while degree 1 with continuity 3 still gives 1. A single arc has no inner knot, so the loop
    // is empty.
    for (int rank = 2; rank <= c.arcs; ++rank)
      EXPECT_EQ(knots.GetKnotMultiplicity(rank), c.multiplicity);
    EXPECT_LE(FarthestFromCurve(points, curve), c.deviation);
    const std::vector<int> retained = Numbers(oper->GetRetainedPoints());
    EXPECT_EQ(std::ssize(retained), c.arcs + 1);
    EXPECT_EQ(retained.back(), 100);
  }
}

TEST_F(Smoothing, ConstraintsHoldExactlyAndComeBeforeBounds) {
  const Points points = Shaken(SampledRun(121, HelixAt), 0.01);
  // Turned by 0.2 off the chord, so a curve that just follows the run would fail the check.
  const VKMMathVector along = (points[61] - points[59]).Rotated({0, 0, 1}, 0.2);
  const VKMMathVector backwards = points[0] - points[1], inward = points[60] - points[120];
  for (const auto& [degree, arcs] : {std::pair{5, 64}, {5, 1}, {3, 2}, {2, 1}, {1, 1}}) {
    SCOPED_TRACE(testing::Message() << degree << " " << arcs);
    const auto oper = Make(points, 0.03);
    oper->SetMaxDegree(degree);
    oper->SetMaxArcs(arcs, degree - 1);
    // These are 13 fixed positions, more than a single arc of degree 5 with its 6 poles can meet
    // in general, so the arc limit has to give way.
    for (int number = 1; number <= 121; number += 10) oper->SetConstraint(number, Oper::kPosition);
    oper->SetConstraint(1, Oper::kTangent, &backwards);
    oper->SetConstraint(61, Oper::kTangent, &along);
    if (degree > 1) oper->SetConstraint(121, Oper::kCurvature, nullptr, 0, &inward, 0.3);
    const NurbsCurveData curve = CurveOf(*oper);
    const auto jetAt = [&](int i) { return curve.Eval(oper->GetParameters()[i]); };

    for (int i = 0; i <= 120; i += 10) EXPECT_TRUE(Near(jetAt(i).point, points[i]));
    EXPECT_LT(jetAt(0).first.GetAngleTo(backwards), 1e-8);
    EXPECT_LT(jetAt(60).first.GetAngleTo(along), 1e-8);
    EXPECT_LE(FarthestFromCurve(points, curve), arcs == 64 ? 0.03 : 4);
    if (degree == 1) continue;
    const CurveJet end = jetAt(120);
    EXPECT_NEAR(Curvature(end.first, end.second), 0.3, 1e-6);
    // Curvature depends on the part of the second derivative across the tangent, so both vectors
    // are compared after their part along it is removed.
    EXPECT_LT(end.second.Across(end.first).GetAngleTo(inward.Across(end.first)), 1e-6);
  }
}

TEST_F(Smoothing, PassesThroughEveryPointOnDemand) {
  Points points = Shaken(SampledRun(400, HelixAt), 0.02);
  // The copy makes two equal neighbours, which have no distance between them, and both must be
  // met.
  points.insert(points.begin() + 7, points[7]);
  const auto oper = Make(points, 0.1);
  for (int number = 1; number <= 401; ++number) oper->SetConstraint(number, Oper::kPosition);
  CurveOf(*oper);
  EXPECT_LT(std::ranges::max(oper->GetDeviations()), 1e-9);
}

TEST_F(Smoothing, TwoPointsGiveASegmentOrAHermiteArc) {
  const auto oper = Make({{1, 1, 1}, {5, 4, 1}}, 0.001);
  EXPECT_EQ(CurveOf(*oper).GetKnotVector().GetDegree(), 1);
  const VKMMathVector up(0, 0, 7), side(3, 0, 0);
  oper->SetConstraint(1, Oper::kTangent, &up, 0.5);
  oper->SetConstraint(2, Oper::kTangent, &side, 2);
  // The vectors give the directions and the last arguments the lengths: (0, 0, 7) with 0.5 becomes
  // (0, 0, 0.5). The range is the chord, sqrt(16 + 9) = 5.
  const NurbsCurveData curve = CurveOf(*oper);
  EXPECT_EQ(curve.GetPoles().size(), 4u);
  EXPECT_TRUE(Near(curve.EvalFirstDeriv(0), {0, 0, 0.5}));
  EXPECT_TRUE(Near(curve.EvalFirstDeriv(5), {2, 0, 0}));
  EXPECT_TRUE(Near(curve.EvalPoint(5), {5, 4, 1}));
}

TEST_F(Smoothing, ImposedParametersMayFallAndPointsMayThenCoincide) {
  const Points points = SampledRun(21, HelixAt);
  std::vector<double> parameters;
  // Falls from 7 to 7 - 2 - 0.8 = 4.2. The curve runs along rising parameters, from the last point
  // to the first, so at 7 its derivative opposes the given tangent.
  for (int i = 0; i < 21; ++i) parameters.push_back(7 - 0.1 * i - 0.002 * i * i);
  const VKMMathVector tangent = kSkewMotion * VKMMathVector(0, 10 * VKM2PI, 8);
  const auto oper = Make(points, 0.001);
  oper->SetImposedParameters(parameters);
  oper->SetConstraint(1, Oper::kTangent, &tangent);
  const NurbsCurveData curve = CurveOf(*oper);
  EXPECT_EQ(curve.GetRange(), VKMCrvLimits(parameters.back(), 7));
  EXPECT_LT(curve.EvalFirstDeriv(7).GetAngleTo(-tangent), 1e-8);
  for (int i = 0; i < 21; ++i) EXPECT_TRUE(Near(curve.EvalPoint(parameters[i]), points[i], 0.001));

  // Equal points have no length to take parameters from, so they are refused until parameters are
  // imposed.
  const auto flat = Make(Points(21, {0.6, 0, 0.8}), 0.001);
  EXPECT_EQ(flat->Run(), 1);
  flat->SetImposedParameters(parameters);
  EXPECT_TRUE(Near(CurveOf(*flat).EvalPoint(5.55), {0.6, 0, 0.8}));
}

TEST_F(Smoothing, RefusesWhatDescribesNoCurveAndLeavesNothing) {
  // No points, one point, a NaN, and 1e200, whose square overflows a double.
  for (const Points& points : {Points{}, Points{{1, 2, 3}}, Points{{0, 0, 0}, {NAN, 0, 0}},
                               Points{{0, 0, 0}, {1e200, 0, 0}}}) {
    const auto oper = Make(points, 0.01);
    // None of these runs has a point 5, and naming it must do no harm.
    oper->SetConstraint(5, Oper::kPosition);
    EXPECT_EQ(oper->Run(), 1);
    EXPECT_EQ(oper->GetResult(), nullptr);
  }
  const auto oper = Make(SampledRun(3, HelixAt), 0.01);
  for (const auto& parameters : {std::vector{0.0, 1.0}, {1.0, 1.0, 1.0}, {0.0, NAN, 1.0}}) {
    oper->SetImposedParameters(parameters);
    EXPECT_EQ(oper->Run(), 1);
  }
  EXPECT_EQ(CountObjects(_factory), 0);
}

TEST_F(Smoothing, RandomRequestsGiveACalmCurveThatKeepsItsConstraints) {
  Random random;
  for (int trial = 0; trial < 120; ++trial) {
    SCOPED_TRACE(trial);
    Points points{random.Point(100)};
    VKMMathVector heading = random.Direction();
    for (int count = random.Integer(1, 14); count > 0; --count) {
      heading = (heading + random.Vector(0.7)).Normalized();
      points.push_back(points.back() + std::pow(10, random.Uniform(-5, 1.5)) * heading);
    }
    const bool isTight = trial % 2;
    const auto oper = Make(points, 0.001);
    oper->SetMaxDegree(isTight ? random.Integer(1, 9) : 5);
    if (isTight) oper->SetMaxArcs(1, random.Integer(0, 6));
    std::vector<int> orders;
    for (int i = 0; i < std::ssize(points); ++i) {
      // Draws of -3, -2 and -1 end up as -1, which leaves the point free, so the check below skips
      // it.
      orders.push_back(std::max(-1, random.Integer(-3, 1)));
      const VKMMathVector tangent = i == 0 ? points[1] - points[0] : points[i] - points[i - 1];
      oper->SetConstraint(i + 1, orders[i], &tangent);
    }
    const NurbsCurveData curve = CurveOf(*oper);
    for (size_t i = 0; i < points.size(); ++i)
      EXPECT_TRUE(orders[i] < 0 || oper->GetDeviations()[i] < 1e-5) << oper->GetDeviations()[i];
    // Odd trials limit the arcs, which can put the tolerance out of reach, so they answer for
    // their constraints alone.
    if (isTight) continue;

    EXPECT_LE(std::ranges::max(oper->GetDeviations()), 0.001);
    const VKMCrvLimits range = curve.GetRange();
    double length = 0;
    for (int i = 0; i < 200; ++i)
      length += curve.EvalPoint(range.At(i / 200.0))
                    .DistanceTo(curve.EvalPoint(range.At((i + 1) / 200.0)));
    // Bounds detours: the length of 200 chords may exceed the parameter span by half, and 0.004
    // leaves room where the points lie almost together.
    EXPECT_LT(length, 1.5 * range.GetSpan() + 0.004);
  }
}

TEST_F(Smoothing, FindsCornersButNoneOnACoarseCircle) {
  Points elbow = SampledRun(41, ElbowAt);
  elbow.insert(elbow.begin() + 5, 2, elbow[5]);
  const auto corners = [&](const Points& points) {
    return Numbers(Make(points, 1)->GetAutomaticTopology());
  };
  // Of 41 points the corner is number 21; the two extra copies before it move it to 23 and the
  // last point to 43.
  EXPECT_EQ(corners(elbow), (std::vector{1, 23, 43}));
  EXPECT_EQ(corners(Shaken(SampledRun(41, ElbowAt), 0.02)), (std::vector{1, 21, 41}));
  // The circle turns by 360 / 30 = 12 degrees at each point, which is no corner; the ends are
  // listed regardless.
  EXPECT_EQ(corners(SampledRun(31, CircleAt)), (std::vector{1, 31}));
  EXPECT_EQ(corners(SampledRun(5, ElbowAt)), (std::vector{1, 3, 5}));
}

}  // namespace
}  // namespace vkm::test
