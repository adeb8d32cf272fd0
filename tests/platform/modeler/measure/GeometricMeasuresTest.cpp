/*
 * Checks the curve and surface measuring operators against dense sampling, closed forms and
 * distances worked out by hand. The fixture builds its geometry through one factory in a skew
 * frame, and expected positions are written in frame coordinates. A typical test wraps a new
 * operator in an owning pointer, sets its input, calls Run and then reads the results, often
 * feeding the same operator new input for another Run. Random cases rely on one bound: a sampled
 * point lies on the geometry, so the true minimum can't exceed the best sample.
 */
#include <gtest/gtest.h>

#include "platform/base/VKMError.h"
#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMEllipse.h"
#include "platform/geometry/VKMLine.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "platform/modeler/measure/VKMIPGMMassProperties1D.h"
#include "platform/modeler/measure/VKMIntersectionCrvSur.h"
#include "platform/modeler/measure/VKMLocalAnalysis1D.h"
#include "tests/support/Near.h"
#include "tests/support/NurbsShapes.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

// Takes over the raw pointer that a creator returns, so the operator is deleted when the test's
// scope ends. Null gives an empty owner, which is why refusals are tested on the raw pointer.
template <class Operator>
std::unique_ptr<Operator> Owned(Operator* made) {
  return std::unique_ptr<Operator>(made);
}

// Operators are locals of a test body, so they are destroyed before the factory member that made
// the geometry they measure.
class GeometricMeasures : public testing::Test {
protected:
  // Maps frame coordinates to space: x and y run in the frame's plane, z along its normal. Lengths
  // carry over unchanged, so At(3, 4) lies on a circle of radius 5 about the frame's origin.
  VKMMathPoint At(double x, double y, double z = 0) const {
    return frame.EvalPoint(x, y) + z * frame.GetNormal();
  }

  VKMCurve* Spline(int degree, const std::vector<VKMMathPoint>& poles) {
    // With single inner knots, n poles of degree d leave n - d arcs, each one unit of parameter
    // long: 12 poles of degree 3 give 9 arcs on 0 to 9. There must be more poles than the degree.
    const int arcs = static_cast<int>(poles.size()) - degree;
    return factory->CreateNurbsCurve(VKMKnotVector(degree, false, arcs, VKMCrvLimits(0, arcs)),
                                     poles);
  }

  // Twelve random poles around the frame's origin give a curve with many local minima. The draws
  // come from the shared generator, so an added call changes the later shapes and points of that
  // test.
  VKMCurve* Tangle(int degree) {
    std::vector<VKMMathPoint> poles(12);
    for (VKMMathPoint& pole : poles) pole = At(0, 0) + random.Vector(5);
    return Spline(degree, poles);
  }

  // Returns count + 1 points, evenly spaced in parameter (not in length), with both ends of the
  // limits included.
  static std::vector<VKMMathPoint> Samples(const VKMCurve& curve, int count) {
    std::vector<VKMMathPoint> points;
    for (int i = 0; i <= count; ++i)
      points.push_back(curve.EvalPoint(curve.GetLimits().At(1.0 * i / count)));
    return points;
  }

  // Compares squared distances and takes a single root at the end. The result is an upper bound on
  // the distance to the sampled geometry, with no tolerance of its own.
  static double Nearest(const std::vector<VKMMathPoint>& samples, const VKMMathPoint& point) {
    double least = VKMdoubleMax;
    for (const VKMMathPoint& sample : samples)
      least = std::min(least, Square(sample.x - point.x) + Square(sample.y - point.y) +
                                  Square(sample.z - point.z));
    return std::sqrt(least);
  }

  // Returns the operator after Run, so callers can read the distance as well as both parameters.
  auto Between(VKMCurve* first, VKMCurve* second) {
    auto distance = Owned(VKMPGMCreateDistanceMin(factory, nullptr, first, second));
    distance->Run();
    return distance;
  }

  // Runs the intersection and checks that each hit evaluates to the same point on the surface and
  // on the curve, then returns a copy, since the operator dies here. Callers therefore need to
  // check only the number and the parameters of the hits.
  std::vector<CurveSurfaceHit> Hits(VKMCurve* curve, VKMSurface* surface) {
    const auto intersection = Owned(VKMPGMCreateIntersection(factory, nullptr, curve, surface));
    intersection->Run();
    for (const CurveSurfaceHit& hit : intersection->GetPoints())
      EXPECT_TRUE(Near(surface->EvalPoint(hit.surfaceParameter),
                       curve->EvalPoint(hit.curveParameter), 2e-6));
    return intersection->GetPoints();
  }

  ScopedFactory factory;
  const VKMMathPlane frame = SkewFrame();
  Random random;
};

TEST_F(GeometricMeasures, PointToCurveIsTheGlobalMinimum) {
  // The last four curves are awkward for a search by derivatives. Double end poles make the speed
  // zero at the ends; the poles (0,0), (4,4), (0,4), (4,0) give x' = 12(1-2t)^2 and y' = 12(1-2t),
  // so both vanish in a cusp at t = 0.5; the last curve is a single point.
  VKMCurve* curves[] = {Tangle(1),
                        Tangle(3),
                        Tangle(9),
                        factory->CreateEllipse(6, 1, frame),
                        Spline(3, {At(0, 0), At(0, 0), At(4, 1), At(4, 1)}),
                        Spline(3, {At(0, 0), At(4, 4), At(0, 4), At(4, 0)}),
                        Spline(1, {At(1, 1), At(1, 1)})};
  for (VKMCurve* curve : curves) {
    const std::vector<VKMMathPoint> samples = Samples(*curve, 1100);
    const auto distance = Owned(VKMPGMCreateDistanceMin(factory, nullptr, At(0, 0), curve));
    for (int i = 0; i < 100; ++i) {
      const VKMMathPoint point = At(0, 0) + random.Vector(6);
      // The start parameter is random and may sit in the basin of a wrong local minimum; the
      // result must be the global one all the same.
      distance->SetPoint(point, curve->GetLimits().At(random.Uniform()));
      distance->Run();
      ASSERT_LE(distance->GetDistance(), Nearest(samples, point) + 1e-12);
      // Parameter and distance must describe the same point, otherwise a right distance could hide
      // a wrong parameter.
      ASSERT_NEAR(curve->EvalPoint(distance->GetParam()).DistanceTo(point), distance->GetDistance(),
                  1e-12);
    }
  }
}

TEST_F(GeometricMeasures, PointToArcAtEndsJointsAndCentre) {
  const auto distance = Owned(
      VKMPGMCreateDistanceMin(factory, nullptr, At(0, 0), factory->CreateCircle(2, frame, -1, 2)));
  // Before the first Run there is no result, and asking for one throws.
  EXPECT_THROW(distance->GetDistance(), VKMError);
  for (const double angle : {-1.0, -0.25, 0.0, 0.5, 0.5 + 1e-7, 2.0, 2.5}) {
    // Radius 5 and height 4 put the point off the circle and off its plane, yet the nearest
    // parameter is still the angle itself. Angle 2.5 lies past the arc's end at 2 and must be held
    // there.
    distance->SetPoint(At(5 * std::cos(angle), 5 * std::sin(angle), 4));
    distance->Run();
    // At the ends the tolerance is 0: a clamped parameter has to equal the limit to the last bit.
    const bool atEnd = angle <= -1 || angle >= 2;
    EXPECT_NEAR(distance->GetParam(), std::min(angle, 2.0), atEnd ? 0 : 1e-12);
  }
  // The limits are passed high end first. The point is still the one at angle 2.5 from the last
  // pass of the loop, so the nearest end of 0.1 to 0.3 is 0.3.
  distance->SetLimits({0.3, 0.1});
  distance->Run();
  EXPECT_EQ(distance->GetPointOnCurve()->GetParam().GetParam(), 0.3);
  // From the centre, each point of the arc is equally near, so only the distance is checked and
  // not the parameter.
  distance->SetPoint(At(0, 0));
  distance->Run();
  EXPECT_NEAR(distance->GetDistance(), 2, 1e-12);
  distance->SetPoint({NAN, 0, 0});
  EXPECT_THROW(distance->Run(), VKMError);
  // The cast picks the curve overload; a null curve yields no operator.
  EXPECT_FALSE(
      VKMPGMCreateDistanceMin(factory, nullptr, At(0, 0), static_cast<VKMCurve*>(nullptr)));
}

TEST_F(GeometricMeasures, PointToCompositeCurve) {
  // The line fills parameters 0 to 3, and the quarter circle follows with orientation -1, so it
  // runs clockwise from (0, 2) to (2, 0).
  const VKMFrFCompositeCurve chain({{factory->CreateLine(At(-3, 2), At(0, 2)), {0, 3}},
                                    {factory->CreateCircle(2, frame), {0, VKMPIBY2}, -1}});
  VKMFrFDistanceMinPtCcv distance(factory, &chain, At(3, 4));
  distance.Run();
  EXPECT_NEAR(distance.GetDistance(), 3, 1e-12);
  // The nearest point is (1.2, 1.6), at circle angle atan2(4, 3). Counted backwards from a quarter
  // turn that is atan2(3, 4), added to the 3 units of the line. The clockwise derivative there is
  // (1.6, -1.2).
  EXPECT_NEAR(distance.GetCCvParam(), 3 + std::atan2(3, 4), 1e-12);
  EXPECT_TRUE(Near(chain.EvalFirstDeriv(distance.GetCCvParam()), frame.EvalVector({1.6, -1.2})));
}

TEST_F(GeometricMeasures, CurveToCurve) {
  VKMCurve* circle = factory->CreateCircle(5, frame, 0.3, 2);
  VKMCurve* base = factory->CreateLine(At(0, 0), At(7, 0));
  // Parallel, concentric and identical pairs have no unique nearest points, so the table states
  // only distances. The shallow pair crosses at x = 7/3 with a slope of about 4e-5, where the
  // minimum is very flat.
  const struct {
    const char* name;
    VKMCurve *first, *second;
    double distance;
  } cases[] = {{"crossing", circle, factory->CreateLine(At(0, 0), At(6, 8)), 0},
               {"touching", circle, factory->CreateLine(At(-4, 5), At(3, 5)), 0},
               {"skew", base, factory->CreateLine(At(1, -1, 2), At(3, 4, 2)), 2},
               {"shallow", base, factory->CreateLine(At(0, -1e-4), At(7, 2e-4)), 0},
               {"parallel", base, factory->CreateLine(At(2, 1), At(9, 1)), 1},
               {"concentric", circle, factory->CreateNurbsCurve(NurbsCircle(frame, 3)), 2},
               {"twice", circle, circle, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(Between(c.first, c.second)->GetDistance(), c.distance, 1e-9) << c.name;

  // The line starts on the arc at (3, 4) and leaves the plane, so the contact is at its parameter
  // 0, which must come back exact.
  const auto tee = Between(circle, factory->CreateLine(At(3, 4), At(1, 1, 7)));
  EXPECT_NEAR(tee->GetFirstParam(), std::atan2(4, 3), 1e-12);
  EXPECT_EQ(tee->GetSecondParam().GetParam(), 0);
  // Two arcs of one circle share just the end at angle 2, and both parameters must equal that
  // limit exactly.
  const auto joint = Between(circle, factory->CreateCircle(5, frame, 2, 3));
  EXPECT_EQ(joint->GetFirstParam().GetParam(), 2);
  EXPECT_EQ(joint->GetSecondParam().GetParam(), 2);

  for (int i = 0; i < 10; ++i) {
    VKMCurve* first = Tangle(3);
    // The second curve's degree cycles through 1 to 4, so cubics meet polylines as well as smooth
    // curves.
    VKMCurve* second = Tangle(1 + i % 4);
    const std::vector<VKMMathPoint> samples = Samples(*second, 400);
    double least = VKMdoubleMax;
    for (const VKMMathPoint& point : Samples(*first, 400))
      least = std::min(least, Nearest(samples, point));
    EXPECT_LE(Between(first, second)->GetDistance(), least + 1e-12);
  }
}

TEST_F(GeometricMeasures, PointToSurfaceIsTheGlobalMinimumWithinTheLimits) {
  VKMSurface* surfaces[] = {factory->CreatePlane(frame),
                            factory->CreateCylinder(frame, 2),
                            factory->CreateCone(frame, 1, 0.5),
                            factory->CreateSphere(frame, 3),
                            factory->CreateTorus(frame, 3, 1),
                            factory->CreateNurbsSurface(NurbsSphere(frame, 3)),
                            factory->CreateNurbsSurface(WavySheet(frame, 5, 2, 6))};
  for (VKMSurface* surface : surfaces) {
    SCOPED_TRACE(surface->IsA());
    // Narrowed limits can cut away the foot of the perpendicular, so the minimum often lies on the
    // border of the patch. Samples are taken inside the same limits to keep the comparison fair.
    surface->SetLimits({VKMCrvLimits(-1, 2.5), VKMCrvLimits(-1, 1.5)});
    std::vector<VKMMathPoint> samples;
    for (int i = 0; i <= 60; ++i)
      for (int j = 0; j <= 60; ++j)
        samples.push_back(surface->EvalPoint(surface->GetLimits().At(i / 60.0, j / 60.0)));
    const auto distance = Owned(VKMPGMCreateDistanceMin(factory, nullptr, {}, surface));
    for (int i = 0; i < 100; ++i) {
      const VKMMathPoint point = At(0, 0) + random.Vector(6);
      // Odd passes give a start parameter and even ones none; neither may change that the global
      // minimum is found.
      distance->SetPoint(point, i % 2 ? std::optional(VKMSurParam(0, 0)) : std::nullopt);
      distance->Run();
      ASSERT_TRUE(surface->GetLimits().Contains(distance->GetParam()));
      ASSERT_LE(distance->GetDistance(), Nearest(samples, point) + 1e-12);
      ASSERT_NEAR(surface->EvalPoint(distance->GetParam()).DistanceTo(point),
                  distance->GetDistance(), 1e-12);
    }
    // An infinite point doesn't throw: Run returns normally and HasResult reports false.
    distance->SetPoint({0, INFINITY, 0});
    distance->Run();
    EXPECT_FALSE(distance->HasResult());
  }
}

TEST_F(GeometricMeasures, LocalSearchCrossesSeamsAndPolesButNotRidges) {
  VKMSurface* spheres[] = {factory->CreateSphere(frame, 3),
                           factory->CreateNurbsSurface(NurbsSphere(frame, 3))};
  for (VKMSurface* sphere : spheres) {
    const auto distance = Owned(VKMPGMCreateDistanceMin(factory, nullptr, {}, sphere));
    distance->SetLocalSearch(true);
    const VKMSurLimits& box = sphere->GetLimits();
    // Start and goal are fractions of the parameter box. The walks cross the seam (0.01 to 0.98),
    // begin outside the box (1.3 stands for 0.3 after a full turn), pass over either pole to the
    // opposite side, and end on a pole.
    const std::pair<VKMSurParam, VKMSurParam> walks[] = {{box.At(0.01, 0.6), box.At(0.98, 0.6)},
                                                         {box.At(1.3, 0.4), box.At(0.31, 0.41)},
                                                         {box.At(0.1, 1), box.At(0.6, 0.98)},
                                                         {box.At(0.1, 0.02), box.At(0.6, 0.01)},
                                                         {box.At(0.4, 0.95), box.At(0, 1)}};
    for (const auto& [start, goal] : walks) {
      // Extrapolating from the centre by 1.5 puts the point at radius 4.5 straight above the goal,
      // which makes the goal its nearest point.
      distance->SetPoint(Lerp(At(0, 0), sphere->EvalPoint(goal), 1.5), start);
      distance->Run();
      EXPECT_TRUE(box.Contains(distance->GetParam()));
      // Points are compared, not parameters, because at a pole many values of u name the same
      // point.
      EXPECT_TRUE(Near(sphere->EvalPoint(distance->GetParam()), sphere->EvalPoint(goal)));
    }
  }

  VKMSurface* sheet = factory->CreateNurbsSurface(WavySheet(frame, 5, 2, 8));
  const auto distance = Owned(VKMPGMCreateDistanceMin(factory, nullptr, {}, sheet));
  // The start at u = 0.87 is only a hint here: the global search still ends in the other half.
  // Once local search is on, the same point and start stay in the upper half.
  distance->SetPoint(At(2, 0, 3), VKMSurParam(0.87, 0));
  distance->Run();
  EXPECT_LT(distance->GetParam().GetU(), 0.5);
  distance->SetLocalSearch(true);
  distance->Run();
  EXPECT_GT(distance->GetParam().GetU(), 0.5);
}

TEST_F(GeometricMeasures, LocalSearchSlidesAlongACrease) {
  // Two flat facets meet in a ridge at x = 0, z = 1, along u = 1. The y offsets 1, 0 and 2 shear
  // the facets, so u and v aren't perpendicular and the search must correct both. It starts at y =
  // 5.1 near the ridge and has to slide along it to y = 4, where v = 0.4.
  const NurbsSurfaceData roof(
      VKMKnotVector(1, false, 2, VKMCrvLimits(0, 2)),
      VKMKnotVector(1, false, 1, VKMCrvLimits(0, 1)),
      {At(-1, 1), At(-1, 11), At(0, 0, 1), At(0, 10, 1), At(1, 2), At(1, 12)});
  const auto distance =
      Owned(VKMPGMCreateDistanceMin(factory, nullptr, {}, factory->CreateNurbsSurface(roof)));
  distance->SetLocalSearch(true);
  distance->SetPoint(At(0.1, 4, 5), VKMSurParam(0.9, 0.5));
  distance->Run();
  EXPECT_TRUE(Near(roof.EvalPoint(distance->GetParam()), At(0, 4, 1)));
}

TEST_F(GeometricMeasures, LineWithSurface) {
  VKMSurface* plane = factory->CreatePlane(frame);
  VKMSurface* cylinder = factory->CreateCylinder(frame, 5);
  VKMSurface* half = factory->CreateCylinder(frame, 5);
  half->SetLimits({VKMCrvLimits(-VKMPIBY2, VKMPIBY2), VKMCrvLimits(0, 1)});
  VKMSurface* cone = factory->CreateCone(frame, 5, -VKMPIBY4);
  VKMSurface* torus = factory->CreateTorus(frame, 5, 2);
  VKMSurface* ball = factory->CreateNurbsSurface(NurbsSphere(frame, 5));
  VKMSurface* flat = factory->CreateNurbsSurface(WavySheet(frame, 5, 0, 2));
  // Expected lengths are line parameters, measured from the first point in true length. Beside a
  // ruling, the cone's radius is 5 - z and the line has x = 3 - a, z = a: the near side never
  // meets, the far side gives a - 3 = 5 - a, so a = 4 and the length is 4 * sqrt(2) = sqrt(32). A
  // line lying in the surface gives no hits, and a tangent gives one.
  const struct {
    const char* name;
    VKMSurface* surface;
    VKMMathPoint from, towards;
    std::vector<double> lengths;
  } cases[] = {{"beyond the model", plane, At(3e4, 0, 2), At(3e4, 0, 3), {-2}},
               {"in the plane", plane, At(0, 0), At(1, 1), {}},
               {"chord", cylinder, At(0, 3), At(1, 3), {-4, 4}},
               {"tangent", cylinder, At(5, -2), At(5, 0), {2}},
               {"ruling", cylinder, At(3, 4), At(3, 4, 1), {}},
               {"limits", half, At(0, 3), At(1, 3), {4}},
               {"one half of a cone", cone, At(2, 0), At(2, 0, 1), {3}},
               {"apex", cone, At(0, 0), At(0, 0, 1), {5}},
               {"beside a ruling", cone, At(3, 0), At(2, 0, 1), {std::sqrt(32.0)}},
               {"both tubes", torus, At(0, 0), At(1, 0), {-7, -3, 3, 7}},
               {"on the tubes", torus, At(0, 0, 2), At(1, 0, 2), {-5, 5}},
               {"seam", ball, At(0, 0, 3), At(1, 0, 3), {-4, 4}},
               {"poles", ball, At(0, 0), At(0, 0, 1), {-5, 5}},
               {"touch", ball, At(3, 4, -1), At(3, 4), {1}},
               {"graze", ball, At(0, 4.9999), At(1, 4.9999), {-0.0316226, 0.0316226}},
               {"miss", ball, At(0, 5.0001), At(1, 5.0001), {}},
               {"in the sheet", flat, At(0, 1), At(1, 1.3), {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hits = Hits(factory->CreateLine(c.from, c.towards), c.surface);
    EXPECT_EQ(hits.size(), c.lengths.size());
    // The shorter size bounds the loop, so a wrong count is reported without reading past either
    // list.
    for (size_t i = 0; i < std::min(hits.size(), c.lengths.size()); ++i)
      EXPECT_NEAR(hits[i].curveParameter, c.lengths[i], 1e-6);
  }
  // A circle against a NURBS surface is refused with a null operator.
  EXPECT_FALSE(VKMPGMCreateIntersection(factory, nullptr, factory->CreateCircle(1, frame), ball));
}

TEST_F(GeometricMeasures, NewLinesMeetANurbsSphereLikeTheExactOne) {
  VKMSurface* exact = factory->CreateSphere(frame, 5);
  // The first line is a placeholder: SetCurve replaces it before the first Run, and one operator
  // serves all 300 lines, so nothing may linger from the line before.
  const auto intersection =
      Owned(VKMPGMCreateIntersection(factory, nullptr, factory->CreateLine({}, frame.GetNormal()),
                                     factory->CreateNurbsSurface(NurbsSphere(frame, 5))));
  for (int i = 0; i < 300; ++i) {
    const VKMMathPoint origin = At(0, 0) + random.Vector(5);
    VKMCurve* line = factory->CreateLine(origin, random.Direction());
    intersection->SetCurve(line);
    intersection->Run();
    const auto expected = Hits(line, exact);
    ASSERT_EQ(intersection->GetPoints().size(), expected.size());
    // Hits are paired by index, so both surfaces must list them in the same order. Points are
    // compared because the two spheres needn't share a parameterization.
    for (size_t k = 0; k < expected.size(); ++k)
      EXPECT_TRUE(Near(intersection->GetPoints()[k].point, expected[k].point));
  }
}

TEST_F(GeometricMeasures, CurveWithAMovingPlane) {
  VKMPlane* plane = factory->CreatePlane(frame);
  // Moves the shared plane to height y, facing the frame's second direction, and returns the hit
  // parameters rounded to six decimals so that they can be compared with ==.
  const auto cut = [&](VKMCurve* curve, double y) {
    plane->SetPlane({At(0, y), frame.GetSecondDirection()});
    std::vector<double> parameters;
    for (const CurveSurfaceHit& hit : Hits(curve, plane))
      parameters.push_back(std::round(hit.curveParameter * 1e6) / 1e6);
    return parameters;
  };
  using Values = std::vector<double>;
  VKMCurve* circle = factory->CreateCircle(2, frame);
  EXPECT_EQ(cut(circle, 1), (Values{0.523599, 2.617994}));
  EXPECT_EQ(cut(circle, 0), (Values{0, 3.141593}));
  EXPECT_EQ(cut(circle, 2), Values{1.570796});
  EXPECT_EQ(cut(circle, 2.001), Values{});
  // Just below the top, the two hits are only about 0.02 apart in angle and must not merge into
  // one.
  EXPECT_EQ(cut(factory->CreateCircle(2, frame, 0.1, 3), 2 - 1e-4).size(), 2u);
  // One unit of parameter per segment. At y = 1 the segment from 1 to 2 lies in the plane and
  // gives no hit, not even at its ends, which leaves 3.5; at y = 2 the corner at 3 counts once,
  // though two segments meet there.
  VKMCurve* steps = Spline(1, {At(0, 0), At(1, 1), At(2, 1), At(3, 2), At(4, 0)});
  EXPECT_EQ(cut(steps, 1), Values{3.5});
  EXPECT_EQ(cut(steps, 2), Values{3});
  EXPECT_EQ(cut(steps, 0), (Values{0, 4}));
  EXPECT_TRUE(Hits(circle, factory->CreatePlane(frame)).empty());
}

TEST_F(GeometricMeasures, LengthsEqualClosedForms) {
  // One unit of t turns 4 times at radius 3 and climbs 16 * 2pi, so its length is the hypotenuse
  // of 12 and 16 times 2pi, that is 20 * 2pi.
  VKMCurve* helix = factory->CreatePCurve(factory->CreateCylinder(frame, 3), {0, 0},
                                          {4 * VKM2PI, 16 * VKM2PI}, {0, 1});
  const struct {
    VKMCurve* curve;
    // The quadratic folds back on itself: x = 8t - 12t^2 climbs to 4/3 at t = 1/3 and then falls
    // to -4, so the length is 4/3 + 16/3 = 20/3 and not the 4 between its ends.
    double length, tolerance;
  } cases[] = {{factory->CreateSimCurve(factory->CreateCircle(3, frame, -1, 2)), 9, 0},
               {factory->CreateLine({}, frame.GetNormal()), 20000, 0},
               {factory->CreateNurbsCurve(NurbsCircle(frame, 3)), 3 * VKM2PI, 1e-11},
               {factory->CreateEllipse(5, 3, frame), 20 * std::comp_ellint_2(0.8), 1e-10},
               {helix, 20 * VKM2PI, 1e-10},
               {Spline(2, {At(0, 0), At(4, 0), At(-4, 0)}), 20.0 / 3, 1e-9},
               {Spline(1, {At(1, 1), At(1, 1)}), 0, 1e-12}};
  for (const auto& c : cases) {
    const auto measure = Owned(new VKMIPGMMassProperties1D(*c.curve, c.curve->GetLimits()));
    const VKMCrvLimits& limits = c.curve->GetLimits();
    // Bounds given high to low still yield a positive length.
    EXPECT_NEAR(measure->GetLength(limits.GetHigh(), limits.GetLow()), c.length, c.tolerance);
    // A negative length walks backwards; one hundredth is short enough to stay inside the curve
    // from a fifth of its range.
    for (const double length : {0.4 * c.length, -0.01 * c.length})
      EXPECT_NEAR(
          measure->GetLength(limits.At(0.2), measure->GetParamAtLength(limits.At(0.2), length)),
          std::abs(length), 1e-9);
    // A length beyond the curve's end stops at the high limit.
    EXPECT_EQ(measure->GetParamAtLength(limits.GetLow(), c.length + 1).GetParam(),
              limits.GetHigh());
  }
  // Unlike that search, GetLength isn't held to the limits 0 to 1: from -1 to 2 it measures three
  // times the helix.
  EXPECT_NEAR(VKMIPGMMassProperties1D(*helix, helix->GetLimits()).GetLength(-1, 2), 60 * VKM2PI,
              1e-9);
}

TEST_F(GeometricMeasures, CurvatureVectorPointsToTheCentre) {
  VKMCurve* circle = factory->CreateNurbsCurve(NurbsCircle(frame, 4));
  const auto analysis = Owned(VKMHWBCreateLocalAnalysis1D(nullptr, circle, 0.0));
  analysis->SetParam(1.3);
  EXPECT_NEAR(analysis->GetCurvature(), 0.25, 1e-12);
  // The vector to the centre has length 4, so dividing by 16 leaves 1/4, the curvature at radius
  // 4.
  EXPECT_TRUE(Near(analysis->GetCurvatureVector(), (At(0, 0) - circle->EvalPoint(1.3)) / 16));

  // All poles lie on one line, so no normal exists. The doubled first pole also makes the first
  // derivative zero at t = 0, where a division by speed would fail.
  VKMCurve* straight = Spline(3, {At(0, 0), At(0, 0), At(1, 1), At(5, 5)});
  for (const double t : {0.0, 0.01, 0.4})
    EXPECT_TRUE(Owned(VKMHWBCreateLocalAnalysis1D(nullptr, straight, t))->GetNormal().IsZero())
        << t;
}

}  // namespace
}  // namespace vkm::test
