/*
 * Checks the fitting of planes, spheres, cylinders, cones and general quadrics to arrays of float
 * points, mostly on shapes of known size. `Scanned` adds noise and the skew motion to a shape, and
 * the expected values are then written in `kOrigin` and `kAxis`, the images of the origin and the
 * z axis. A surface is reached either through the general quadric, which is then classed, or by a
 * direct fit of one kind. The getters answer for the latest fit, so a value to be compared must be
 * read before the next fit, and a failed fit leaves no result to read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "VKMCldQuadricOper.h"
#include "platform/math/VKMMathLine.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Points = std::vector<VKMMathPoint>;
using Oper = VKMCldQuadricOper;

// The deviation of each coordinate in `Scanned`, and the scale of the other disturbances here.
// Most tolerances on noisy points are multiples of it.
constexpr double kNoise = 0.01;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
const VKMMathPoint kOrigin = kSkewMotion * VKMMathPoint();
const VKMMathVector kAxis = kSkewMotion * VKMMathVector(0, 0, 1);

Points Sheet() { return GridMesh(39, 24).points; }
Points Sphere() { return SphereMesh(10, 40, 26).points; }
// Radius 5 and length 20 from z = 0, in 1000 points. `ExpectTube` and the mean in the elimination
// test rely on these numbers.
Points Tube() { return TubeMesh(5, 20, 50, 19).points; }

/// A fitter with the array that it borrows.
struct Fitter {
  explicit Fitter(const Points& points)
      : xyz(Flattened<float>(points)), oper(static_cast<int>(points.size()), xyz.data()) {}
  Oper* operator->() { return &oper; }

  // Each step needs the one before: the general quadric is fitted, then classed, then its type is
  // read. A step that fails skips the rest and is reported as a test failure, not through the
  // returned number.
  int Recognize() {
    int type = 0;
    EXPECT_TRUE(oper.BestSurfacicQuadric() && oper.RecognizeQuadric() && oper.GetType(type));
    return type;
  }

  // The errors start as NAN, so if `GetErrors` writes nothing, the comparisons made with the
  // result fail instead of passing on a leftover zero.
  double Rms() const {
    double maximum = NAN, mean = NAN, rms = NAN, deviation = NAN;
    oper.GetErrors(maximum, mean, rms, deviation);
    return rms;
  }

  // Must stay declared before `oper`: members are initialised in this order, and `oper` is given
  // the address of the filled array.
  std::vector<float> xyz;
  Oper oper;
};

// Takes the points by value, so the caller's shape stays exact. With a noise of 0 the points are
// only moved.
Points Scanned(Points points, double noise = 0) {
  Random random;
  for (VKMMathPoint& p : points)
    p += {random.Gaussian(noise), random.Gaussian(noise), random.Gaussian(noise)};
  return Moved(points);
}

// Holds for a sphere of radius 10 about the origin before the motion. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void ExpectSphere(const Oper& oper, double tolerance) {
  VKMMathPoint centre;
  double radius = 0;
  ASSERT_TRUE(oper.GetSphere(centre, radius));
  EXPECT_TRUE(Near(centre, kOrigin, tolerance));
  EXPECT_NEAR(radius, 10, tolerance);
}

void ExpectTube(const Oper& oper, double tolerance) {
  VKMMathPoint point;
  VKMMathVector axis;
  double length = 0, radius = 0;
  ASSERT_TRUE(oper.GetCylinder(point, axis, length, radius));
  EXPECT_TRUE(NearUpToSign(axis, kAxis, tolerance / 10));
  EXPECT_NEAR(radius, 5, tolerance);
  // Noise reaches some three deviations past each end.
  const double endTolerance = tolerance > 1e-3 ? 8 * kNoise : tolerance;
  // A tolerance of 0.01 allows the ends 0.08, while 1e-3 is not above the threshold and is kept as
  // it is.
  EXPECT_NEAR(length, 20, endTolerance);
  // The middle is the same for either sense of the axis: the point is at height 0 with length
  // running up, or at 20 with it running down, and both give 10.
  EXPECT_TRUE(Near(point + length / 2 * axis, kOrigin + 10 * kAxis, endTolerance));
}

TEST(QuadricOper, RecognisesASphereAndACylinder) {
  for (const double noise : {0.0, kNoise}) {
    Fitter sphere(Scanned(Sphere(), noise));
    Fitter tube(Scanned(Tube(), noise));
    EXPECT_EQ(sphere.Recognize(), Oper::kSphere);
    EXPECT_EQ(tube.Recognize(), Oper::kCylinder);
    ExpectSphere(sphere.oper, std::max(noise, 1e-3));
    ExpectTube(tube.oper, std::max(noise, 1e-3));
    // For a noise of 0.01 the error must lie within 0.00201 of it. Without noise only the 1e-5 is
    // left, for the rounding to floats.
    EXPECT_NEAR(sphere.Rms(), noise, 0.2 * noise + 1e-5);
    EXPECT_NEAR(tube.Rms(), noise, 0.2 * noise + 1e-5);
    EXPECT_FALSE(sphere->BestCone());
  }
}

TEST(QuadricOper, RecognisesACone) {
  for (const double halfAngle : {20 * VKMDegreeToRadian, VKMPIBY4}) {
    for (const double noise : {0.0, kNoise}) {
      // The radius grows by 5, from 5 to 10, over this height: 5 at 45 degrees, about 13.7 at 20.
      // Since the small end also has radius 5, the apex lies one more height below it.
      const double height = 5 / std::tan(halfAngle);
      Fitter cone(Scanned(ConeMesh(5, 10, height, 50, 19).points, noise));
      ASSERT_EQ(cone.Recognize(), Oper::kCone);
      // The error of the recognised cone is measured across the axis, which is the distance to the
      // surface divided by the cosine: at 45 degrees a noise of 0.01 shows as about 0.014.
      EXPECT_NEAR(cone.Rms() * std::cos(halfAngle), noise, 0.2 * noise + 1e-5);

      const double tolerance = std::max(4 * noise, 1e-3);
      VKMMathPoint point, apex;
      VKMMathVector axis;
      double length = 0, small = 0, large = 0, angle = 0;
      ASSERT_TRUE(cone->BestCone() && cone->GetCone1(point, axis, length, small, large));
      // Writes `point`, `length` and `small` anew, so the checks below judge these values; only
      // `axis` and `large` are still those of `GetCone1`.
      ASSERT_TRUE(cone->GetCone3(apex, point, length, angle, small));
      EXPECT_NEAR(small, 5, tolerance);
      EXPECT_NEAR(large, 10, tolerance);
      EXPECT_NEAR(length, height, noise > 0 ? 8 * noise : tolerance);
      EXPECT_NEAR(angle, halfAngle, tolerance / 10);
      // The sign counts here: a cone's axis runs from the small end to the large one.
      EXPECT_TRUE(Near(axis, kAxis, tolerance / 10));
      EXPECT_TRUE(Near(point, kOrigin, tolerance));
      EXPECT_TRUE(Near(apex, kOrigin - height * kAxis, tolerance));
    }
  }
}

TEST(QuadricOper, RecognisesAPlane) {
  // Whole coordinates turn into floats without error, so the points lie exactly on z = 2x + 3y,
  // with a normal along (2, 3, -1). The product of an exact plane and any other plane is a quadric
  // that also holds all the points, so the general fit has no single answer here.
  const auto whole = [](double x, double y) { return std::round(2 * x + 3 * y); };
  const struct {
    Points points;
    VKMMathVector normal;
    double noise;
  } cases[] = {
      {Sheet(), {0, 0, 1}, 0},
      {HeightFieldMesh(39, 24, 39, 24, whole).points, VKMMathVector(2, 3, -1).Normalized(), 0},
      {Scanned(Sheet()), kAxis, 0},
      {Scanned(Sheet(), kNoise), kAxis, kNoise},
  };
  for (const auto& c : cases) {
    Fitter plane(c.points);
    // Has to come before `Recognize`, which classes the noisy sheet.
    if (c.noise > 0) plane->SetCoPlanarite(0.2);
    ASSERT_EQ(plane.Recognize(), Oper::kPlane);
    VKMMathPoint point;
    VKMMathVector normal;
    plane->GetPlane(point, normal);
    EXPECT_TRUE(NearUpToSign(normal, c.normal, 1e-4));
    EXPECT_NEAR(plane.Rms(), c.noise, 0.2 * c.noise + 1e-5);
    double coefficients[10] = {};
    EXPECT_TRUE(plane->GetCoeff(coefficients));
    // A polynomial of zeros would vanish everywhere and describe no surface.
    EXPECT_GT(std::ranges::count_if(coefficients, [](double value) { return value != 0; }), 0);
  }
}

TEST(QuadricOper, AFreeAxisOrNormalHasOneSenseWhateverTheOrderAndThePlace) {
  // The solver's eigenvectors take either sign; the fits keep the one whose largest component is
  // positive, and the cylinder's point at the low end in that sense.
  Random random;
  for (int pose = 0; pose < 8; ++pose) {
    SCOPED_TRACE(pose);
    const VKMMathTransformation motion = TurnOfPose(pose, random.Vector(1));
    const Points tube = Moved(TubeMesh(8, 25, 40, 6).points, motion);
    Points plate = Moved(GridMesh(10, 10, 1.0).points, motion);
    for (VKMMathPoint& point : plate) point += random.Vector(kNoise);
    struct Found {
      VKMMathPoint foot;
      VKMMathVector axis, normal;
    };
    // The points come by value, since the reversal and the shift must not reach the next call. The
    // foot is shifted back before it is returned; directions do not change with a shift.
    const auto fit = [](Points tubePoints, Points platePoints, bool isReversed,
                        const VKMMathVector& shift) {
      for (Points* points : {&tubePoints, &platePoints}) {
        if (isReversed) std::ranges::reverse(*points);
        for (VKMMathPoint& point : *points) point += shift;
      }
      const std::vector<float> tubeXyz = Flattened<float>(tubePoints);
      const std::vector<float> plateXyz = Flattened<float>(platePoints);
      Oper cylinder(std::ssize(tubePoints), tubeXyz.data());
      Oper plane(std::ssize(platePoints), plateXyz.data());
      Found found;
      VKMMathPoint onPlane;
      double length = 0, radius = 0;
      EXPECT_TRUE(cylinder.BestCylinder() &&
                  cylinder.GetCylinder(found.foot, found.axis, length, radius));
      EXPECT_TRUE(plane.BestPlane() && plane.GetPlane(onPlane, found.normal));
      found.foot -= shift;
      return found;
    };
    const Found home = fit(tube, plate, false, {});
    EXPECT_TRUE(HasLargestComponentPositive(home.axis));
    EXPECT_TRUE(HasLargestComponentPositive(home.normal));
    for (const auto& [isReversed, shift] :
         {std::pair(true, VKMMathVector()), std::pair(false, VKMMathVector(1e3, -700, 400))}) {
      // Moved, the points round to floats anew: a turned sense is 2 away.
      const Found copy = fit(tube, plate, isReversed, shift);
      EXPECT_TRUE(Near(copy.axis, home.axis, 1e-5));
      // A turned axis would put the foot at the other end of the tube, 25 away. The 1e-3 is for
      // floats, which step by some 6e-5 or more near 1000.
      EXPECT_TRUE(Near(copy.foot, home.foot, 1e-3));
      EXPECT_TRUE(Near(copy.normal, home.normal, 1e-5));
    }
  }
}

TEST(QuadricOper, FitsTheSameSurfaceToTurnedCopiesOfPointsOfNoKind) {
  // A saddle is none of the kinds asked for, so the best of each kind depends on how the
  // general quadric weighs its terms: turned copies must weigh them alike.
  Points saddle;
  for (int i = 0; i < 400; ++i) {
    // A grid of 20 by 20 with a step of 0.2; `i / 20` is a whole division. Point 45 has x = 1, y =
    // 0.4 and a height of 0.092 before the ripple, which is at most 0.01 and the same on every
    // run.
    const double x = (i % 20) / 5.0, y = (i / 20) / 5.0;
    saddle.emplace_back(x, y, 0.1 * (x * x - 0.5 * y * y) + 0.01 * std::sin(12.9898 * i + 0.5));
  }
  struct Found {
    int kind = 0;
    double rms = 0, cylinderRms = 0, radius = 0;
  };
  const auto fit = [](const Points& points) {
    Fitter fitter(points);
    Found found;
    found.kind = fitter.Recognize();
    // Read before `BestCylinder`, whose errors take the place of these.
    found.rms = fitter.Rms();
    VKMMathPoint foot;
    VKMMathVector axis;
    double length = 0;
    EXPECT_TRUE(fitter->BestCylinder() && fitter->GetCylinder(foot, axis, length, found.radius));
    found.cylinderRms = fitter.Rms();
    return found;
  };
  const Found home = fit(Moved(saddle));
  Random random;
  for (int pose = 0; pose < 6; ++pose) {
    SCOPED_TRACE(pose);
    const Found turned = fit(Moved(Moved(saddle), TurnOfPose(pose, random.Vector(1))));
    // The points round to floats anew on each copy.
    EXPECT_EQ(turned.kind, home.kind);
    EXPECT_NEAR(turned.rms, home.rms, 1e-4 * home.rms);
    EXPECT_NEAR(turned.cylinderRms, home.cylinderRms, 1e-4 * home.cylinderRms);
    EXPECT_NEAR(turned.radius, home.radius, 1e-4 * home.radius);
  }
}

TEST(QuadricOper, HoldsWhatIsGiven) {
  Fitter sphere(Scanned(SphereCapMesh(10, 1).points));
  ASSERT_TRUE(sphere->BestSphere(kOrigin));
  ExpectSphere(sphere.oper, 1e-4);
  // The best sphere of a wrong radius beats the concentric one.
  ASSERT_TRUE(sphere->BestSphere(10.5));
  EXPECT_LT(sphere.Rms(), 0.1);
  // With centre and radius both given nothing is left to fit: each point is 10 from the centre,
  // 0.5 inside the radius of 10.5.
  ASSERT_TRUE(sphere->BestSphere(kOrigin, 10.5));
  EXPECT_NEAR(sphere.Rms(), 0.5, 1e-5);

  Fitter tube(Scanned(Tube()));
  // A given direction needs no unit length, and may run against the axis as in the next fit.
  ASSERT_TRUE(tube->BestCylinder(5 * kAxis));
  ExpectTube(tube.oper, 1e-4);
  ASSERT_TRUE(tube->BestCylinder(-kAxis, 5));
  ExpectTube(tube.oper, 1e-4);
  ASSERT_TRUE(tube->BestCylinder(kOrigin, kAxis));
  ExpectTube(tube.oper, 1e-4);

  Fitter plane(Scanned(Sheet()));
  VKMMathPoint a, b, c, d;
  VKMMathVector normal;
  ASSERT_TRUE(plane->BestPlane(2 * kAxis) && plane->GetFace(a, b, c, d, normal));
  EXPECT_TRUE(Near(normal, kAxis));
  // The corners b and c are the neighbours of a, along the sides of 24 and 39, and d is opposite
  // a, so the middle of a and d is that of the sheet.
  EXPECT_NEAR(a.DistanceTo(b), 24, 1e-4);
  EXPECT_NEAR(a.DistanceTo(c), 39, 1e-4);
  EXPECT_TRUE(Near(Midpoint(a, d), kSkewMotion * VKMMathPoint(19.5, 12, 0), 1e-4));
}

TEST(QuadricOper, RefinementImprovesOnItsStart) {
  Fitter cap(Scanned(SphereCapMesh(10, 0.6).points, kNoise));
  ASSERT_TRUE(cap->BestSphere());
  const double algebraic = cap.Rms();
  ASSERT_TRUE(cap->UltraSphere());
  EXPECT_LT(cap.Rms(), algebraic);
  ExpectSphere(cap.oper, 0.05);

  Points arc = Tube();
  // Leaves a strip that narrows upwards: x is at least 2 at the foot and 4 at the top, so on a
  // radius of 5 it spans about 66 degrees to each side at the foot and 37 at the top.
  std::erase_if(arc, [](const VKMMathPoint& p) { return p.x < 2 + p.z / 10; });
  Fitter patch(Scanned(arc, kNoise));
  ASSERT_EQ(patch.Recognize(), Oper::kCylinder);
  const double recognized = patch.Rms();
  ASSERT_TRUE(patch->BestCylinder());
  EXPECT_LE(patch.Rms(), recognized);
  EXPECT_NEAR(patch.Rms(), kNoise, 0.2 * kNoise);

  Fitter tube(Scanned(Tube(), kNoise));
  ASSERT_EQ(tube.Recognize(), Oper::kCylinder);
  const double start = tube.Rms();
  ASSERT_TRUE(tube->BestCylinder());
  EXPECT_LT(tube.Rms(), start);
  ExpectTube(tube.oper, kNoise);
}

TEST(QuadricOper, EvaluatesThePolynomialAndItsCurvature) {
  Fitter tube(Scanned(Tube()));
  ASSERT_TRUE(tube->BestCylinder(kOrigin, kAxis, 5));
  const VKMMathPoint p = kSkewMotion * VKMMathPoint(0, 8, 3);
  double c[10], value = 0;
  ASSERT_TRUE(tube->GetCoeff(c) && tube->EvalQuadric(p, value));
  // The point is 8 from the axis of a cylinder of radius 5. The polynomial is scaled to give the
  // difference of the squares, 39.
  EXPECT_NEAR(value, 64 - 25, 1e-9);
  // Spells out the order of the coefficients: the constant, then x, y, z, their squares, and the
  // products xy, xz, yz.
  EXPECT_NEAR(c[0] + p.x * (c[1] + c[4] * p.x + c[7] * p.y + c[8] * p.z) +
                  p.y * (c[2] + c[5] * p.y + c[9] * p.z) + p.z * (c[3] + c[6] * p.z),
              value, 1e-9);

  double first = 1, second = 1;
  VKMMathVector along, round, normal;
  ASSERT_TRUE(tube->GetCurvature(p, first, second, along, round, normal));
  EXPECT_NEAR(first, 0, 1e-9);
  // The point lies off the cylinder, so the curvature is that of the level surface through it, of
  // radius 8 and not 5. It is negative against a normal that points outwards.
  EXPECT_NEAR(second, -1.0 / 8, 1e-9);
  EXPECT_TRUE(NearUpToSign(along, kAxis));
  EXPECT_TRUE(Near(normal, kSkewMotion * VKMMathVector(0, 1, 0)));
}

TEST(QuadricOper, EliminationRejectsOutliersAndForgetsThemAfterwards) {
  Points points = Tube();
  Random random;
  // Picks 21 of the 1000 points, from 7 to 987, which are pushed 1 outwards on top of the small
  // radial noise.
  const auto isOutlier = [](std::size_t i) { return i % 49 == 7; };
  VKMMathVector sum;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const VKMMathVector outwards(points[i].x / 5, points[i].y / 5, 0);
    points[i] += (random.Uniform(-kNoise, kNoise) + (isOutlier(i) ? 1 : 0)) * outwards;
    sum += points[i].AsVector();
  }
  Fitter tube(Moved(points));
  // Filled with 7 to show that a refused call writes nothing into the array.
  std::vector<unsigned char> keep(points.size(), 7);
  EXPECT_FALSE(tube->BestEliminationQuadric(0, keep.data()));
  EXPECT_EQ(keep[0], 7);

  ASSERT_TRUE(tube->BestEliminationQuadric(5, keep.data()));
  ExpectTube(tube.oper, 0.005);
  int wronglyRejected = 0;
  for (std::size_t i = 0; i < keep.size(); ++i) {
    EXPECT_FALSE(isOutlier(i) && keep[i]);
    // Counts good points that were dropped; a few at the edge of the noise may go, but no outlier
    // may stay.
    wronglyRejected += !isOutlier(i) && !keep[i];
  }
  EXPECT_LT(wronglyRejected, 10);

  VKMMathPoint point;
  VKMMathVector normal;
  ASSERT_TRUE(tube->BestPlane() && tube->GetPlane(point, normal));
  // The fitted plane passes through the mean of its points. Finding the mean of all 1000, outliers
  // included, shows that the rejection does not carry over to the next fit.
  EXPECT_TRUE(Near(point, kSkewMotion * VKMMathPoint(sum / 1000), 1e-5));

  tube->Reset();
  EXPECT_FALSE(tube->BestEliminationQuadric(3, keep.data()));
  EXPECT_FALSE(tube->GetBarycentre(point));
}

TEST(QuadricOper, FailsOnBadInputAndKeepsNoResult) {
  Points withNan = Sphere();
  withNan[3].y = NAN;
  // No points, too few points, and a single NAN among good ones. Three points are refused even for
  // a plane given by point and normal.
  for (const Points& points : {Points{}, Points{{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, withNan}) {
    Fitter bad(points);
    std::vector<unsigned char> keep(points.size());
    int type = 0;
    // Each call must fail for the next to be reached, and `GetType` comes last to show that none
    // of them left a result.
    EXPECT_FALSE(bad->BestPlane() || bad->BestPlane(kOrigin, kAxis) || bad->BestSphere() ||
                 bad->BestSphere(kOrigin) || bad->BestSphere(2.0) || bad->UltraSphere() ||
                 bad->BestCylinder() || bad->BestCylinder(kAxis) || bad->BestCone() ||
                 bad->BestSurfacicQuadric() || bad->RecognizeQuadric() ||
                 bad->BestEliminationQuadric(5, keep.data()) || bad->GetType(type));
  }

  Fitter tube(Scanned(Tube()));
  int type = 0;
  // A fit that succeeds comes first, so that the refusals after it have a result to clear.
  ASSERT_TRUE(tube->BestPlane());
  EXPECT_FALSE(tube->BestPlane(VKMMathVector()) || tube->BestCylinder(VKMMathVector()) ||
               tube->BestCylinder(kOrigin, kAxis, 0) || tube->BestSphere(kOrigin, -1) ||
               tube->BestSphere(NAN) || tube->GetType(type));
}

TEST(QuadricOper, RefusesRadiiThatAreNoSizesAndTooFewDistinctPoints) {
  Fitter sphere(Scanned(Sphere()));
  Fitter tube(Scanned(Tube()));
  for (const double radius : {-5.0, 0.0, kInfinity, -kInfinity, std::nan("")}) {
    SCOPED_TRACE(radius);
    int type = 0;
    EXPECT_FALSE(sphere->BestSphere(radius) || sphere->BestSphere(kOrigin, radius) ||
                 sphere->GetType(type));
    EXPECT_FALSE(tube->BestCylinder(kAxis, radius) || tube->BestCylinder(kOrigin, kAxis, radius) ||
                 tube->GetType(type));
  }
  // The same fitters accept a proper radius, so it was the radius that was refused, and a refusal
  // does not hinder later fits.
  ASSERT_TRUE(sphere->BestSphere(10.0));
  ASSERT_TRUE(tube->BestCylinder(kAxis, 5.0));

  // Each set repeats its few points a hundred times over: only their number of distinct ones
  // falls short of what the form needs.
  const auto repeated = [](const Points& few) {
    Points points;
    for (int copy = 0; copy < 100; ++copy) points.insert(points.end(), few.begin(), few.end());
    return points;
  };
  // The cases below take the first three, the first four or all five of these, one fewer than the
  // sphere, the cylinder and the cone need.
  const Points five = Moved(Points{{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, -10, 3}, {7, 7, 5}});
  const struct {
    const char* name;
    Points points;
    bool (*fit)(Oper&);
  } cases[] = {
      {"plane of one point", repeated({kOrigin}), [](Oper& o) { return o.BestPlane(); }},
      {"plane of a line", repeated(Moved(Points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}})),
       [](Oper& o) { return o.BestPlane(); }},
      {"sphere of three points", repeated({five.begin(), five.begin() + 3}),
       [](Oper& o) { return o.BestSphere() || o.UltraSphere(); }},
      {"cylinder of four points", repeated({five.begin(), five.begin() + 4}),
       [](Oper& o) { return o.BestCylinder(); }},
      {"cone of five points", repeated(five), [](Oper& o) { return o.BestCone(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fitter few(c.points);
    int type = 0;
    EXPECT_FALSE(c.fit(*few.operator->()) || few->GetType(type));
  }
  Fitter corners(repeated(five));
  // With a point and a normal given there is nothing to solve for, so the five places that are too
  // few for a cone will do.
  EXPECT_TRUE(corners->BestPlane(kOrigin, kAxis));
}

TEST(QuadricOper, RefusesTheRoundFormsOfDistinctPointsOnALine) {
  // Any sphere, cylinder or cone through a line holds its points as well as the next.
  Points line;
  // Built from `kOrigin` and `kAxis`, so the line is already in place and must not be moved again.
  for (int i = 0; i < 100; ++i) line.push_back(kOrigin + 0.1 * i * kAxis);
  Fitter onLine(line);
  const VKMMathVector across = kSkewMotion * VKMMathVector(1, 0, 0);
  const struct {
    const char* name;
    bool (*fit)(Oper&);
  } cases[] = {
      {"sphere", [](Oper& o) { return o.BestSphere() || o.UltraSphere(); }},
      {"sphere of a radius", [](Oper& o) { return o.BestSphere(3.0); }},
      {"cylinder", [](Oper& o) { return o.BestCylinder(); }},
      {"cone", [](Oper& o) { return o.BestCone(); }},
      {"general quadric", [](Oper& o) { return o.BestSurfacicQuadric(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int type = 0;
    EXPECT_FALSE(c.fit(*onLine.operator->()) || onLine->GetType(type));
  }
  // Across the line, the axis leaves a section of points on a line, which no circle holds.
  EXPECT_FALSE(onLine->BestCylinder(across) || onLine->BestCylinder(across, 3.0));
  // A given centre or a given point off the line determines the sphere or the plane.
  ASSERT_TRUE(onLine->BestSphere(kOrigin + 4.0 * across));
  ASSERT_TRUE(onLine->BestPlane(kOrigin + 4.0 * across));
  VKMMathPoint point;
  VKMMathVector normal;
  ASSERT_TRUE(onLine->GetPlane(point, normal));
  // The plane holds the line along z and a point off it along x, so its normal is along y, in
  // either sense.
  EXPECT_NEAR(std::abs(Dot(normal, kSkewMotion * VKMMathVector(0, 1, 0))), 1, 1e-6);
}

}  // namespace
}  // namespace vkm::test
