/*
 * Checks the fitting of lines, circles, ellipses and general conics to points in a plane, together
 * with the values, coefficients and errors read back afterwards. Points are made in z = 0 around
 * kCentre, and FitterOf moves them along with the fitting frame: 3D results are compared after
 * kSkewMotion, 2D results with the unmoved numbers. A fitter keeps its latest conic, so the order
 * of calls matters: a Best call comes first, RecognizeConic then names the kind of a general
 * conic, and the Get and Force calls work on what is there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VKMCldConicOper.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Near.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Points = std::vector<VKMMathPoint>;
using Oper = VKMCldConicOper;

const VKMMathPoint kCentre(3, -2, 0);
// Unit vectors turned by 30 degrees, perpendicular to each other, so an ellipse along them has a
// cross term in the frame's coordinates.
const VKMMathVector kMajor(std::sqrt(0.75), 0.5, 0);
const VKMMathVector kMinor(-0.5, std::sqrt(0.75), 0);

/// The fitter of points given in z = 0, with the points and the frame moved together.
Oper FitterOf(const Points& points) {
  // The axes get lengths 2, 3 and 4, so the expected results hold only if the fitter uses their
  // directions and not their lengths.
  const auto axis = [](int k) { return kSkewMotion * VKMMathVector::Axis(k) * (k + 2); };
  return {static_cast<int>(points.size()),
          Flattened(Moved(points)).data(),
          kSkewMotion * VKMMathPoint(),
          axis(0),
          axis(1),
          axis(2)};
}

Points Arc(double major, double minor, double sweep) {
  Points points;
  for (int i = 0; i < 40; ++i) {
    // Dividing by 40 stops one step short of the full sweep, so a sweep of a whole turn does not
    // repeat the first point.
    const double angle = 0.3 + sweep * i / 40;
    points.push_back(kCentre + major * std::cos(angle) * kMajor + minor * std::sin(angle) * kMinor);
  }
  return points;
}

double LargestError(const Oper& oper) {
  // Starts as not a number, so that a fitter that writes no error cannot pass for one with a
  // finite error.
  double maximum = NAN, mean = 0, rms = 0, deviation = 0;
  oper.GetErrors(maximum, mean, rms, deviation);
  return maximum;
}

void ExpectCircle(const Oper& oper, double expectedRadius) {
  VKMMathPoint centre;
  double radius = 0;
  // A failure here leaves only this helper; the calling test goes on.
  ASSERT_TRUE(oper.GetCircle(centre, radius));
  EXPECT_TRUE(Near(centre, kSkewMotion * kCentre, 1e-6));
  EXPECT_NEAR(radius, expectedRadius, 1e-6);
}

void ExpectEllipse(const Oper& oper, bool isMajorFirst) {
  VKMMathPoint centre;
  VKMMathVector first, second;
  double a = 0, b = 0, angle = 0;
  ASSERT_TRUE(oper.GetEllipse(centre, a, b, angle, first, second));
  EXPECT_TRUE(Near(centre, kSkewMotion * kCentre, 1e-6));
  EXPECT_NEAR(isMajorFirst ? a : b, 5, 1e-6);
  EXPECT_NEAR(isMajorFirst ? b : a, 2, 1e-6);
  // The half-axes 5 and 2 give the angle acos(2 / 5), whichever axis comes first.
  EXPECT_NEAR(angle, std::acos(0.4), 1e-6);
  EXPECT_TRUE(NearUpToSign(isMajorFirst ? first : second, kSkewMotion * kMajor, 1e-6));
  EXPECT_LT(LargestError(oper), 1e-6);
}

TEST(ConicOper, FitsALine) {
  Oper oper = FitterOf(Arc(5, 0, 2));
  VKMMathPoint point;
  VKMMathVector direction;
  ASSERT_TRUE(oper.BestConic());
  // The general conic through these points is not yet known to be a line; GetLine succeeds only
  // after RecognizeConic.
  EXPECT_FALSE(oper.GetLine(point, direction));
  ASSERT_TRUE(oper.RecognizeConic() && oper.GetLine(point, direction));
  EXPECT_TRUE(NearUpToSign(direction, kSkewMotion * kMajor, 1e-6));
  EXPECT_LT(Cross(point - kSkewMotion * kCentre, direction).Norm(), 1e-6);
  EXPECT_LT(LargestError(oper), 1e-6);
  EXPECT_FALSE(oper.ForceCircleToEllipse());
}

TEST(ConicOper, FitsACircleToAQuarterArc) {
  Oper oper = FitterOf(Arc(5, 5, VKMPIBY2));
  ASSERT_TRUE(oper.BestCircle(kSkewMotion * kCentre));
  ExpectCircle(oper, 5);
  // Here the radius is held and the centre is free. Above the chord of a quarter arc, radii 5 and
  // 5.2 rise by about 1.46 and 1.39, so a well placed circle misses the points by only about 0.04.
  ASSERT_TRUE(oper.BestCircle(5.2));
  EXPECT_LT(LargestError(oper), 0.05);
  ASSERT_TRUE(oper.BestConic() && oper.RecognizeConic());
  EXPECT_LT(LargestError(oper), 1e-6);
  ASSERT_TRUE(oper.BestCircle());
  ExpectCircle(oper, 5);
  EXPECT_LT(LargestError(oper), 1e-6);

  // Lies 8 from the centre within the plane and 3 off it. The height must not count: the value is
  // 8 * 8 - 25 = 39, the gradient 2 * 8 = 16 along y, and the curvature that of a circle of radius
  // 8.
  const VKMMathPoint p = kSkewMotion * (kCentre + VKMMathVector(0, 8, 3));
  double c[10], value = 0, curvature = 0;
  VKMMathVector gradient;
  ASSERT_TRUE(oper.GetCoefficients3D(c) && oper.EvalConic(p, value));
  ASSERT_TRUE(oper.GetGradient(p, gradient) && oper.GetCurvature(p, curvature));
  EXPECT_NEAR(value, 64 - 25, 1e-6);
  // Spells out the order of the ten coefficients: constant, x, y, z, the three squares, then xy,
  // xz and yz.
  EXPECT_NEAR(c[0] + p.x * (c[1] + c[4] * p.x + c[7] * p.y + c[8] * p.z) +
                  p.y * (c[2] + c[5] * p.y + c[9] * p.z) + p.z * (c[3] + c[6] * p.z),
              value, 1e-6);
  EXPECT_TRUE(Near(gradient, kSkewMotion * VKMMathVector(0, 16, 0), 1e-6));
  EXPECT_NEAR(curvature, -1.0 / 8, 1e-6);

  // Expands (x - 3)^2 + (y + 2)^2 - 25 in the order constant, x, y, x^2, y^2, xy. The constant is
  // 9 + 4 - 25 = -12.
  const double expected[] = {9 + 4 - 25, -6, 4, 1, 1, 0};
  ASSERT_TRUE(oper.GetCoefficients2D(c));
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(c[k], expected[k], 1e-6);
}

TEST(ConicOper, FitsATurnedEllipse) {
  for (const double sweep : {VKM2PI, 2.5}) {
    Oper oper = FitterOf(Arc(5, 2, sweep));
    ASSERT_TRUE(oper.BestEllipse());
    ExpectEllipse(oper, true);
    // The direction given becomes the first axis, so the shorter half-axis now comes first. Its
    // length of 3 has no influence.
    ASSERT_TRUE(oper.BestEllipse(kSkewMotion * kMinor * 3));
    ExpectEllipse(oper, false);
    ASSERT_TRUE(oper.BestConic() && oper.RecognizeConic());
    ExpectEllipse(oper, false);
    ASSERT_TRUE(oper.ForceEllipseToCircle());
    // The circle takes the mean of the half-axes, (5 + 2) / 2 = 3.5.
    ExpectCircle(oper, 3.5);
  }
}

TEST(ConicOper, FitsTheSameEllipseWhateverTheFrameIsTurnedInItsPlane) {
  // Noisy points of no exact ellipse: the free and the recognised ellipse both rest on the
  // general conic, whose bound must weigh its cross term alike in every frame of the plane.
  Points points = Arc(4, 2, 4);
  for (int i = 0; i < std::ssize(points); ++i) {
    points[i] += 0.01 * std::sin(12.9898 * i) * (points[i] - kCentre).Normalized();
  }
  // Kept in a named vector, so the coordinates outlive each fitter that the lambda below makes
  // from them.
  const std::vector<double> xyz = Flattened(Moved(points));
  struct Found {
    double rms = 0, shorter = 0, longer = 0;
  };
  const auto fit = [&](double turn, bool isRecognised) {
    const VKMMathVector first(std::cos(turn), std::sin(turn), 0);
    const VKMMathVector second(-std::sin(turn), std::cos(turn), 0);
    Oper oper(std::ssize(points), xyz.data(), kSkewMotion * VKMMathPoint(1, 1, 0),
              kSkewMotion * first, kSkewMotion * second, kSkewMotion * VKMMathVector(0, 0, 1));
    EXPECT_TRUE(isRecognised ? oper.BestConic() && oper.RecognizeConic() : oper.BestEllipse());
    VKMMathPoint centre;
    VKMMathVector firstAxis, secondAxis;
    double a = 0, b = 0, angle = 0, maximum = 0, mean = 0, deviation = 0;
    Found found;
    EXPECT_TRUE(oper.GetEllipse(centre, a, b, angle, firstAxis, secondAxis));
    oper.GetErrors(maximum, mean, found.rms, deviation);
    // Sorted by length, because which axis comes first may change with the turn of the frame.
    found.shorter = std::min(a, b);
    found.longer = std::max(a, b);
    return found;
  };
  for (const bool isRecognised : {false, true}) {
    SCOPED_TRACE(isRecognised ? "recognised" : "free");
    const Found home = fit(0, isRecognised);
    for (const double turn : {0.3, 0.7, 2.0, 4.5}) {
      SCOPED_TRACE(turn);
      const Found turned = fit(turn, isRecognised);
      EXPECT_NEAR(turned.rms, home.rms, 1e-9 * home.rms);
      EXPECT_NEAR(turned.shorter, home.shorter, 1e-9 * home.shorter);
      EXPECT_NEAR(turned.longer, home.longer, 1e-9 * home.longer);
    }
  }
}

TEST(ConicOper, MeasuresTheTrueDistanceToAnEllipse) {
  Points points = Arc(5, 2, VKM2PI);
  // On the ellipse with half-axes 5 and 2, the centre of curvature for the end of the long axis
  // lies at (25 - 4) / 5 = 4.2. At 3.9 the added point is further in, so its nearest point is not
  // that end but one beside it.
  points.push_back(kCentre + 3.9 * kMajor + 0.2 * kMinor);
  Oper oper = FitterOf(points);
  VKMMathPoint2D centre;
  VKMMathVector2D first, second;
  double a = 0, b = 0, angle = 0;
  ASSERT_TRUE(oper.BestEllipse() && oper.GetEllipse(centre, a, b, angle, first, second));
  double nearest = VKMdoubleMax;
  // Steps of 1e-4 place samples at most 5e-4 apart on the curve. Near the minimum the distance
  // changes with the square of that gap, which stays well below the 1e-6 allowed.
  for (double t = 0; t < VKM2PI; t += 1e-4) {
    const VKMMathPoint2D on = centre + a * std::cos(t) * first + b * std::sin(t) * second;
    // The unmoved x and y serve as frame coordinates, because the frame was moved together with
    // the points.
    nearest = std::min(nearest, on.DistanceTo({points.back().x, points.back().y}));
  }
  EXPECT_NEAR(LargestError(oper), nearest, 1e-6);
}

TEST(ConicOper, GivesFalseOrFiniteValuesOnDegeneratePoints) {
  const Points cases[] = {{},           {{1, 2, 0}},   {{0, 0, 0}, {2, 1, 0}}, Points(5, {1, 2, 0}),
                          Arc(5, 0, 2), Arc(5, NAN, 2)};
  // The type of the array selects the overloads without arguments.
  bool (Oper::*const fits[])() = {&Oper::BestLine, &Oper::BestCircle, &Oper::BestEllipse,
                                  &Oper::BestConic};
  for (const Points& points : cases) {
    for (const auto fit : fits) {
      // A new fitter for each fit, so that no earlier conic can answer for a failed one.
      Oper oper = FitterOf(points);
      oper.SetLinearite(0);
      double coefficients[6] = {};
      const bool isDone = (oper.*fit)() && oper.RecognizeConic();
      // Coefficients and errors must be available exactly when both steps succeeded. After a
      // refusal the coefficients must still be finite, as the zeros they start with are.
      EXPECT_EQ(oper.GetCoefficients2D(coefficients), isDone);
      EXPECT_EQ(std::isfinite(LargestError(oper)), isDone);
      for (const double value : coefficients) EXPECT_TRUE(std::isfinite(value));
    }
  }
}

TEST(ConicOper, RefusesRadiiThatAreNoSizesAndCirclesOfTwoDistinctPoints) {
  Oper arc = FitterOf(Arc(5, 5, 2));
  for (const double radius : {-5.0, 0.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    SCOPED_TRACE(radius);
    EXPECT_FALSE(arc.BestCircle(radius));
  }
  // The refused radii must not spoil the fitter for a usable one.
  EXPECT_TRUE(arc.BestCircle(5.0));

  Points twice;
  // A hundred points, but only two places: the number of points must not be mistaken for enough to
  // fix a circle.
  for (int copy = 0; copy < 50; ++copy) twice.insert(twice.end(), {{1, 2, 0}, {4, -2, 0}});
  Oper pair = FitterOf(twice);
  EXPECT_FALSE(pair.BestCircle() || pair.BestEllipse());
  EXPECT_TRUE(pair.BestLine());
}

TEST(ConicOper, RefusesCirclesAndEllipsesOfDistinctPointsOnALine) {
  Points line;
  for (int i = 0; i < 40; ++i) line.push_back(kCentre + 0.1 * i * kMajor);
  Oper fitter = FitterOf(line);
  int type = 0;
  // Evaluated from left to right, so GetType is asked after the four refused fits and must find no
  // conic.
  EXPECT_FALSE(fitter.BestCircle() || fitter.BestCircle(2.0) || fitter.BestEllipse() ||
               fitter.BestEllipse(VKMMathVector2D(kMajor.x, kMajor.y)) || fitter.GetType(type));
  ASSERT_TRUE(fitter.BestLine());
  // The type of a general conic can be read without RecognizeConic, unlike the line itself in
  // FitsALine.
  ASSERT_TRUE(fitter.BestConic() && fitter.GetType(type));
  EXPECT_EQ(type, Oper::kLine);
}

}  // namespace
}  // namespace vkm::test
