/*
 * Fits curves through a helix of 200 points, through polylines with sharp corners and through no
 * points at all. A test gives the smoother a point set, a tolerance and limits on degree and arcs,
 * sets its constraints, calls Run and then reads the curve and the reported deviations. The curve
 * is handed out once per run, so a second reading takes another Run. Support helpers measure the
 * distances separately, to check what the smoother says of itself.
 */
#include "VKMCldPowerSmooth.h"

#include <array>

#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "tests/support/Near.h"
#include "tests/support/PointRuns.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

class PowerSmooth : public testing::Test {
protected:
  ScopedFactory _factory;
  std::vector<VKMMathPoint> _points = SampledRun(200, HelixAt);
  // Members are initialised in declaration order, so _points has to stand above _set, which is
  // built from it.
  VKMMathSetOfPointsND _set{_points};
  VKMMathVector _first = kSkewMotion * VKMMathVector(1, 9, 0);
  VKMMathVector _last = kSkewMotion * VKMMathVector(0, 8, 2);
};

TEST_F(PowerSmooth, AHelixTurnMeetsToleranceEndsTangentsAndBounds) {
  for (const bool hasTangents : {false, true}) {
    VKMCldPowerSmooth smooth(_factory, &_set, 0.01, 5, 30);
    if (hasTangents) {
      smooth.SetFirstTangent(_first);
      smooth.SetLastTangent(_last);
    }
    ASSERT_EQ(smooth.Run(), 0);
    // Counted after Run: the one new object appears when GetResult is called, and a second call
    // gives null until the next Run.
    const int objects = CountObjects(_factory);
    const NurbsCurveData curve = smooth.GetResult()->GetShape();
    EXPECT_EQ(CountObjects(_factory), objects + 1);
    EXPECT_EQ(smooth.GetResult(), nullptr);

    EXPECT_LE(FarthestFromCurve(_points, curve), smooth.GetMaxDeviation() + 1e-9);
    EXPECT_LE(smooth.GetMaxDeviation(), 0.01);
    EXPECT_LT(smooth.GetMeanDeviation(), smooth.GetMaxDeviation());
    EXPECT_EQ(smooth.GetPercentage(), 100.0);
    EXPECT_LE(curve.GetKnotVector().GetDegree(), 5);
    EXPECT_LE(curve.GetKnotVector().GetNumberOfArcs(), 30);
    const CurveJet start = curve.Eval(0), end = curve.Eval(curve.GetRange().GetHigh());
    EXPECT_TRUE(Near(start.point, _points.front(), 1e-6));
    EXPECT_TRUE(Near(end.point, _points.back(), 1e-6));
    // Comparing with hasTangents works both ways: with tangents the ends follow them, and without
    // them the ends must miss that direction, which shows that the tangents really bend the curve.
    EXPECT_EQ(start.first.GetAngleTo(_first) < 1e-6, hasTangents);
    EXPECT_EQ(end.first.GetAngleTo(_last) < 1e-6, hasTangents);
  }
}

TEST_F(PowerSmooth, ImposedParametersAreTheCurvesOwn) {
  std::vector<double> parameters;
  // The parameters rise from 1 to about 7.3 in steps growing from 0.010 to 0.073, so a curve with
  // uniform parameters, or one shifted to begin at 0, would miss the points.
  for (int i = 0; i < 200; ++i) parameters.push_back(std::exp(i / 100.0));
  VKMCldPowerSmooth smooth(_factory, &_set, 0.01, 5, 30);
  smooth.SetImposedParametrization(parameters.data());
  ASSERT_EQ(smooth.Run(), 0);
  const VKMNurbsCurve* curve = smooth.GetResult();
  for (int i = 0; i < 200; ++i)
    ASSERT_TRUE(Near(curve->EvalPoint(parameters[i]), _points[i], 0.01));
}

TEST_F(PowerSmooth, FreeEndsTakeEffectThroughTheTangentSetters) {
  const auto startOf = [](VKMCldPowerSmooth& smooth) {
    smooth.Run();
    return smooth.GetResult()->Eval(0);
  };
  VKMCldPowerSmooth plain(_factory, &_set, 0.01, 5, 1);
  VKMMathVector zero;
  plain.SetFirstTangent(_first);
  plain.SetFirstTangent(zero);
  // On its own this changes nothing yet: the start still meets the first point. It no longer
  // follows _first either, since the zero vector took that tangent away. The next SetFirstTangent,
  // again with zero, is what lets the start go.
  plain.SetFreeExtremities(true, false);
  EXPECT_TRUE(Near(startOf(plain).point, _points.front()));
  EXPECT_GT(startOf(plain).first.GetAngleTo(_first), 1e-3);
  plain.SetFirstTangent(zero);
  EXPECT_FALSE(Near(startOf(plain).point, _points.front(), 1e-3));

  VKMMathSetOfPointsNDTwoTangents withTangents(_set, _first, _last);
  VKMCldPowerSmooth smooth(_factory, &withTangents, 0.01, 5, 1);
  // Here the set brings the tangents, and the start is free with no setter called afterwards. The
  // other end stays bound and keeps the direction of _last.
  smooth.SetFreeExtremities(true, false);
  ASSERT_EQ(smooth.Run(), 0);
  const VKMNurbsCurve* curve = smooth.GetResult();
  EXPECT_FALSE(Near(curve->EvalPoint(0), _points.front(), 1e-3));
  EXPECT_LT(curve->EvalFirstDeriv(curve->GetEndLimit()).GetAngleTo(_last), 1e-6);
}

TEST_F(PowerSmooth, ReportsThePointThatTheBoundsLeaveOut) {
  // _set was built before this change, hence the new set below. The push of 0.1 is five times the
  // tolerance and two arcs cannot follow it, so 199 of 200 points fit, 99.5 percent, while Run
  // still returns 0.
  _points[70] += VKMMathVector(0, 0, 0.1);
  VKMMathSetOfPointsND set(_points);
  VKMCldPowerSmooth smooth(_factory, &set, 0.02, 6, 2);
  ASSERT_EQ(smooth.Run(), 0);
  double first[3], second[3];
  smooth.GetPtsMaxDeviation(first, second);
  EXPECT_EQ(VKMMathPoint(first), _points[70]);
  EXPECT_EQ(VKMMathPoint(second), _points[70]);
  EXPECT_DOUBLE_EQ(smooth.GetPercentage(), 99.5);
}

TEST_F(PowerSmooth, ItsDeviationBoundsTheCurveBetweenThePointsAtSharpCorners) {
  // Sections of a block with sharp corners, sampled every 0.8: the curve keeps within the tolerance
  // of the polyline, corners included, and says how far it strays.
  const auto section = [](std::vector<std::array<double, 2>> corners) {
    std::vector<VKMMathPoint> points;
    for (size_t k = 0; k + 1 < corners.size(); ++k) {
      const auto [x0, y0] = corners[k];
      const auto [x1, y1] = corners[k + 1];
      const int steps = static_cast<int>(std::ceil(std::hypot(x1 - x0, y1 - y0) / 0.8));
      // A leg leaves out its end, which the next leg adds as its start, so no corner appears
      // twice. A leg of 30 gets ceil(37.5) = 38 steps of about 0.79.
      for (int i = 0; i < steps; ++i)
        points.emplace_back(std::lerp(x0, x1, 1.0 * i / steps), std::lerp(y0, y1, 1.0 * i / steps),
                            0);
    }
    points.emplace_back(corners.back()[0], corners.back()[1], 0);
    return Moved(std::move(points));
  };
  const struct {
    const char* name;
    std::vector<VKMMathPoint> points;
  } cases[] = {{"square corners", section({{0, 0}, {30, 0}, {30, 20}, {0, 20}})},
               {"85 degrees", section({{0, 0}, {25, 0}, {25 + 20 * std::cos(1.4835), 20}})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMMathSetOfPointsND set(c.points);
    for (const int maxArcs : {8, 60}) {
      VKMCldPowerSmooth smooth(_factory, &set, 0.05, 5, maxArcs);
      ASSERT_EQ(smooth.Run(), 0);
      const NurbsCurveData curve = smooth.GetResult()->GetShape();
      // Both directions are needed: this one finds a curve that bulges between the points, the
      // next one a curve that cuts a point off.
      EXPECT_LE(FarthestFromPolyline(curve, c.points), smooth.GetMaxDeviation() * 1.01 + 1e-6);
      EXPECT_LE(FarthestFromCurve(c.points, curve), smooth.GetMaxDeviation() + 1e-9);
      // Split at its corners, a section of straight legs is met exactly.
      EXPECT_LT(smooth.GetMaxDeviation(), 1e-6);
      EXPECT_TRUE(Near(curve.EvalPoint(curve.GetRange().GetLow()), c.points.front(), 1e-9));
      EXPECT_TRUE(Near(curve.EvalPoint(curve.GetRange().GetHigh()), c.points.back(), 1e-9));
    }
    // The pieces keep imposed parameters.
    std::vector<double> parameters;
    for (size_t i = 0; i < c.points.size(); ++i) parameters.push_back(3 + 0.5 * i);
    VKMCldPowerSmooth smooth(_factory, &set, 0.05, 5, 20);
    smooth.SetImposedParametrization(parameters.data());
    ASSERT_EQ(smooth.Run(), 0);
    const VKMNurbsCurve* curve = smooth.GetResult();
    for (size_t i = 0; i < c.points.size(); ++i)
      EXPECT_TRUE(Near(curve->EvalPoint(parameters[i]), c.points[i], 0.05));
  }
}

TEST_F(PowerSmooth, IsInertWithoutPoints) {
  VKMMathSetOfPointsND empty;
  for (VKMMathSetOfPointsND* set : {static_cast<VKMMathSetOfPointsND*>(nullptr), &empty}) {
    VKMCldPowerSmooth smooth(_factory, set, 0.01, 5, 30);
    smooth.SetFreeExtremities(true, true);
    smooth.SetLastTangent(_last);
    EXPECT_EQ(smooth.Run(), 1);
    EXPECT_EQ(smooth.GetResult(), nullptr);
    EXPECT_EQ(smooth.GetPercentage(), -1.0);
    // Run returns 1 for both, but a null set reports -1 here and an empty one 0.
    EXPECT_EQ(smooth.GetMaxDeviation(), set ? 0.0 : -1.0);
  }
}

}  // namespace
}  // namespace vkm::test
