/*
 * Checks that surface recognition recovers planes, cylinders, cones, spheres and tori whose true
 * parameters are known. A test shape pairs a profile curve, turned about a skewed axis, with the
 * exact form it samples. Points scattered on it, or a mesh built from it, go through the
 * recogniser, and their distances to the found form are held against a fixed bound or against the
 * true form. Other cases hold parameters fixed, start the fit badly, feed it points that determine
 * no surface, or estimate the noise of a point set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/meshops/recognition/LocalEstimates.h"
#include "platform/meshops/recognition/VKMPolyCanonicRecognizePolyFace.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Form = VKMPolyGeometricForm;
using Recogniser = VKMPolyCanonicRecognizePolyFace;
using Points = std::vector<VKMMathPoint>;

// These are the images of the origin and the z axis under the same motion that Shape::At applies,
// so the true forms and the sampled points share one frame.
const VKMMathPoint kOrigin = kSkewMotion * VKMMathPoint();
const VKMMathVector kAxis = kSkewMotion * VKMMathVector(0, 0, 1);

/// A profile, as (radius, z) over [0, 1], turned about the skew axis.
struct Shape {
  const char* name;
  int code;
  Form truth;
  std::function<VKMMathPoint2D(double)> profile;

  VKMMathPoint At(double angle, double along) const {
    const VKMMathPoint2D p = profile(along);
    return kSkewMotion * VKMMathPoint(p.x * std::cos(angle), p.x * std::sin(angle), p.y);
  }
  // Positions are drawn evenly in the profile's parameter, not by area, so a ball is denser near
  // its poles. Noise moves a point along the true normal only.
  Points Scatter(double turn, double noise = 0, int count = 1500) const {
    Random random;
    Points points;
    for (int i = 0; i < count; ++i) {
      const double angle = random.Uniform(0, turn);
      const VKMMathPoint point = At(angle, random.Uniform());
      points.push_back(point + random.Gaussian(noise) * truth.NormalAt(point));
    }
    return points;
  }
};

Shape Tube(const char* name, double radius, double height) {
  Shape tube{
      name, Recogniser::Cylinder, {}, [=](double t) { return VKMMathPoint2D(radius, height * t); }};
  tube.truth.SetCylinder(kOrigin, kAxis, radius);
  return tube;
}

Shape Torus(const char* name, double tubeAngle) {
  // The profile starts at the outer equator of the tube: an angle of pi / 2 covers the quarter
  // from (13, 0) to (10, 3), and 2 pi closes the tube.
  Shape torus{name, Recogniser::Torus, {}, [=](double t) {
                return VKMMathPoint2D(10 + 3 * std::cos(tubeAngle * t),
                                      3 * std::sin(tubeAngle * t));
              }};
  torus.truth.SetTorus(kOrigin, kAxis, 10, 3);
  return torus;
}

Shape Frustum(const char* name, double height) {
  // The radius falls from 10 at z = 0 to 5 at z = height, so in the true form the radius 5 must go
  // with the point at `height`.
  Shape cone{
      name, Recogniser::Cone, {}, [=](double t) { return VKMMathPoint2D(10 - 5 * t, height * t); }};
  cone.truth.SetCone(kOrigin + height * kAxis, kOrigin, kAxis, 5, 10);
  return cone;
}

Shape Ball() {
  Shape ball{"sphere", Recogniser::Sphere, {}, [](double t) {
               return VKMMathPoint2D(10 * std::sin(VKMPI * t), 10 * std::cos(VKMPI * t));
             }};
  ball.truth.SetSphere(kOrigin, 10);
  return ball;
}

Shape Washer() {
  Shape washer{
      "plane", Recogniser::Plane, {}, [](double t) { return VKMMathPoint2D(2 + 8 * t, 0); }};
  washer.truth.SetPlane(kOrigin, kAxis);
  return washer;
}

std::vector<Shape> Shapes() {
  return {Washer(),
          Tube("cylinder", 5, 20),
          Tube("ring", 50, 2),
          Tube("long tube", 1, 200),
          Frustum("cone", 10),
          Frustum("wide cone", 1),
          Frustum("slim cone", 100),
          Ball(),
          Torus("torus", VKM2PI),
          Torus("round fillet", VKMPIBY2)};
}

std::vector<double> Flat(const Points& points) {
  std::vector<double> xyz;
  for (const VKMMathPoint& p : points) xyz.insert(xyz.end(), {p.x, p.y, p.z});
  return xyz;
}

Form FormOf(const Recogniser& recogniser) {
  Form form;
  recogniser.GetType(form);
  return form;
}

// Fits one kind to bare points with a vertex tolerance of zero. The form that comes back may still
// be of a simpler kind, so callers check its type.
Form Forced(int code, const Points& points) {
  Recogniser recogniser(static_cast<int>(points.size()), Flat(points).data());
  recogniser.ForceDetection(code);
  recogniser.SetTolOnVertices(0);
  EXPECT_EQ(recogniser.Run(), 0);
  return FormOf(recogniser);
}

// With code 0 the recogniser settles the kind by itself. Status 0 is expected even where no kind
// fits: such a mesh gives the form None, not an error.
Form OnMesh(const IndexedMesh& mesh, int code = 0, const unsigned char* flags = nullptr) {
  Recogniser recogniser(MakePolyMesh(mesh).Get());
  recogniser.SetDetectOption(flags);
  recogniser.ForceDetection(code);
  recogniser.SetFiltreAlignPts(1);
  EXPECT_EQ(recogniser.Run(), 0);
  return FormOf(recogniser);
}

TEST(Recogniser, FindsTheWholeSurfaceFromExactPointsOfAPart) {
  for (const Shape& shape : Shapes()) {
    for (const double turn : {VKM2PI, VKMPIBY2}) {
      SCOPED_TRACE(testing::Message() << shape.name << " over " << turn);
      const Form form = Forced(shape.code, shape.Scatter(turn));
      EXPECT_EQ(form.GetType(), shape.truth.GetType());
      // The form is measured on points of the full turn even when it was fitted to a quarter, so
      // an error of axis or radius that hides on the sampled part shows here.
      EXPECT_LT(MeasureForm(form, shape.Scatter(VKM2PI)).largestDistance, 1e-7);
    }
  }
}

TEST(Recogniser, FitsNoisyPointsAtLeastAsWellAsTheTrueSurface) {
  for (const Shape& shape : Shapes()) {
    for (const double turn : {VKM2PI, VKMPIBY2, 0.3}) {
      SCOPED_TRACE(testing::Message() << shape.name << " over " << turn);
      const Points points = shape.Scatter(turn, 0.01);
      const Form form = Forced(shape.code, points);
      EXPECT_EQ(form.GetType(), shape.truth.GetType());
      // The true surface is itself of the fitted kind, so the best fit can be no worse than it on
      // these points; a larger rms means that the fit stopped short of the minimum.
      EXPECT_LE(MeasureForm(form, points).rmsDistance,
                MeasureForm(shape.truth, points).rmsDistance);
    }
  }
}

TEST(Recogniser, GivesAConeLargeEndFirstOverTheExtentOfItsPoints) {
  const Points points = Moved(ConeMesh(5, 10, 8, 200, 2).points);
  VKMMathPoint large, small;
  VKMMathVector axis;
  double largeRadius = 0, smallRadius = 0;
  Forced(Recogniser::Cone, points).GetConeParameters(large, small, axis, largeRadius, smallRadius);
  // The mesh widens from radius 5 at z = 0 to 10 at z = 8, so the large end is the upper one and
  // the axis must run from the small end to the large.
  EXPECT_TRUE(Near(large, kOrigin + 8 * kAxis, 1e-6));
  EXPECT_TRUE(Near(small, kOrigin, 1e-6));
  EXPECT_TRUE(Near(axis, kAxis, 1e-6));
  EXPECT_NEAR(largeRadius, 10, 1e-6);
  EXPECT_NEAR(smallRadius, 5, 1e-6);
}

TEST(Recogniser, FitsShallowPatchesOfRepeatedPointsAndSingleCircles) {
  // An arc of 0.02 radians at radius 100 is 2 long and sags by only 100 * (1 - cos 0.01) = 0.005.
  // Repeating its 25 points 20 times adds neighbours at distance zero but no information.
  const Shape tube = Tube("patch", 100, 2);
  const Points once = tube.Scatter(0.02, 0, 25);
  Points repeated;
  for (int i = 0; i < 20; ++i) repeated.insert(repeated.end(), once.begin(), once.end());
  // With height 0 all points lie on one circle, which a plane holds just as well; the forced
  // cylinder must still come out.
  for (const Points& points : {repeated, Tube("circle", 100, 0).Scatter(VKM2PI)}) {
    EXPECT_LT(MeasureForm(Forced(Recogniser::Cylinder, points), tube.Scatter(1)).largestDistance,
              1e-4);
  }
}

TEST(Recogniser, NamesTheKindOfAMesh) {
  for (const Shape& shape : Shapes()) {
    for (const double turn : {VKM2PI, VKMPIBY2}) {
      SCOPED_TRACE(testing::Message() << shape.name << " over " << turn);
      const auto mesh =
          ParametricMesh(48, 16, [&](double u, double v) { return shape.At(turn * u, v); });
      EXPECT_EQ(OnMesh(mesh).GetType(), shape.truth.GetType());
    }
  }
  const auto wave = [](double x, double y) { return std::sin(x / 2) * std::cos(y / 3); };
  EXPECT_EQ(OnMesh(HeightFieldMesh(40, 40, 20, 20, wave)).GetType(), Form::None);
  EXPECT_EQ(OnMesh(BoxMesh({0, 0, 0}, {1, 1, 1})).GetType(), Form::None);

  const unsigned char onlySphere[6] = {0, 0, 0, 1, 0, 0};
  // One band leaves vertices on just two circles, and these also lie on a common sphere, so
  // vertices alone cannot settle the kind. The cone with radii 10 and 7, 3 apart, would fit a
  // sphere centred 7 below its base: 100 + 49 = 49 + 100.
  EXPECT_EQ(OnMesh(TubeMesh(5, 4, 32, 1)).GetType(), Form::Cylinder);
  EXPECT_EQ(OnMesh(TubeMesh(5, 20, 32, 1), 0, onlySphere).GetType(), Form::None);
  EXPECT_EQ(OnMesh(Moved(ConeMesh(10, 7, 3, 64, 1), kSkewMotion)).GetType(), Form::Cone);
}

TEST(Recogniser, NamesAndFitsANoisyMesh) {
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    Random random;
    const auto mesh = ParametricMesh(48, 16, [&](double u, double v) {
      // Only the middle 80 % of the profile is meshed, which keeps the ball clear of its poles,
      // where a whole row of vertices would shrink to one point.
      const VKMMathPoint point = shape.At(2 * u, 0.1 + 0.8 * v);
      return point + random.Gaussian(0.003) * shape.truth.NormalAt(point);
    });
    const Form form = OnMesh(mesh);
    EXPECT_EQ(form.GetType(), shape.truth.GetType());
    EXPECT_LE(MeasureForm(form, mesh.points).rmsDistance,
              MeasureForm(shape.truth, mesh.points).rmsDistance);
  }
}

TEST(Recogniser, ReportsTheSimplerKindOnlyForADegenerateForm) {
  const auto inFloats = [](Points points) {
    for (VKMMathPoint& point : points) point = VKMMathPointf(point);
    return points;
  };
  const Points flat = inFloats(Washer().Scatter(VKM2PI));
  for (int code = Recogniser::Cylinder; code <= Recogniser::Fillet; ++code) {
    EXPECT_TRUE(Forced(code, flat).IsPlane()) << code;
  }
  EXPECT_TRUE(Forced(Recogniser::Cone, inFloats(Tube("", 5, 20).Scatter(2))).IsCylinder());
  // A poor fit is no reason to change the kind: a ball forced to a plane or a cylinder stays one.
  EXPECT_TRUE(Forced(Recogniser::Plane, Ball().Scatter(VKM2PI)).IsPlane());
  EXPECT_TRUE(Forced(Recogniser::Cylinder, Ball().Scatter(VKM2PI)).IsCylinder());
}

TEST(Recogniser, GivesUpRadiiThatThePointsCannotSupport) {
  // A patch 10 wide of a cylinder of radius 1e5 sags by 1.25e-4: a plane as far as points tell.
  const Points gentle = Tube("", 1e5, 10).Scatter(1e-4);
  for (const int code :
       {Recogniser::Cylinder, Recogniser::Cone, Recogniser::Sphere, Recogniser::Torus}) {
    EXPECT_TRUE(Forced(code, gentle).IsPlane()) << code;
  }

  // 60 of an arc of radius 300, refitted from a start that is far too flat or nearly right.
  const Points sheet = Tube("", 300, 100).Scatter(0.2);
  const double planeRms = FitForm(Form::Plane, sheet)->rmsDistance;
  const VKMMathVector middle = kSkewMotion * VKMMathVector(std::cos(0.1), std::sin(0.1), 0);
  for (const double radius : {1e7, 1e5, 290.0}) {
    SCOPED_TRACE(radius);
    Form start;
    // Each start touches the true surface in the middle of the patch, because the axis moves back
    // by radius - 300: by 99700 for 1e5, and by 10 the other way for 290.
    start.SetCylinder(kOrigin - (radius - 300) * middle, kAxis, radius);
    const std::optional<FormFit> fit = RefitForm(start, sheet);
    ASSERT_TRUE(fit);
    EXPECT_TRUE(IsSupported(fit->form, sheet));
    EXPECT_LE(fit->rmsDistance, planeRms);
    // Only the near start has to reach the exact cylinder; from the flat ones, any supported form
    // no worse than the plane will do.
    if (radius == 290) {
      EXPECT_LT(fit->largestDistance, 1e-6);
    }
  }
}

TEST(Recogniser, TakesAFilletsRadiusFromTheCylinderOrTheTube) {
  for (const Shape& shape : {Tube("straight", 3, 20), Torus("round", VKMPIBY2)}) {
    double radius = 0;
    Forced(Recogniser::Fillet, shape.Scatter(VKMPIBY2)).GetFilletParameters(radius);
    EXPECT_NEAR(radius, 3, 1e-6) << shape.name;
  }
}

TEST(Recogniser, SurvivesPoorStartValues) {
  for (const Shape& shape : Shapes()) {
    const std::vector<double> xyz = Flat(shape.Scatter(2, 0, 300));
    for (const double value : {0.0, 1.0, std::nan("")}) {
      Recogniser recogniser(0, nullptr);
      // Both results start at 1, so a run that left them unwritten would fail the bounds below.
      double largest = 1, mean = 1;
      // This overload takes a kind number one below the code that ForceDetection takes.
      EXPECT_EQ(recogniser.Run(shape.code - 1, 300, xyz.data(), value, value, {}, value,
                               {value, 0, 0}, 10, largest, mean),
                0);
      EXPECT_LT(largest, 1e-7) << shape.name;
      EXPECT_LE(mean, largest);
    }
  }
}

TEST(Recogniser, RefitsFromAStartInTheWrongValley) {
  const VKMMathVector across = kSkewMotion * VKMMathVector(1, 0, 0);
  const auto cylinder = [](const VKMMathPoint& point, const VKMMathVector& axis, double radius) {
    Form form;
    form.SetCylinder(point, axis, radius);
    return form;
  };
  // The first start touches the arc at angle 0, as -700 + 1000 = 300, but is far too flat; the
  // second lies across the tube at half its height.
  const struct {
    const char* name;
    Shape shape;
    double turn;
    Form start;
  } cases[] = {
      {"radius 1000 on an arc of radius 300", Tube("", 300, 20), 0.1,
       cylinder(kOrigin - 700 * across, kAxis, 1000)},
      {"axis a quarter turn off", Tube("", 10, 30), VKM2PI,
       cylinder(kOrigin + 15 * kAxis, across, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Points points = c.shape.Scatter(c.turn, 0, 600);
    const std::optional<FormFit> fit = RefitForm(c.start, points);
    ASSERT_TRUE(fit && fit->form.IsCylinder());
    VKMMathPoint center;
    VKMMathVector axis;
    double radius = 0;
    fit->form.GetCylinderParameters(center, axis, radius);
    double truth = 0;
    // The true center and axis overwrite the fitted ones, which are not compared because any point
    // of the axis would serve; the distances below check the position.
    c.shape.truth.GetCylinderParameters(center, axis, truth);
    EXPECT_NEAR(radius, truth, 1e-6 * truth);
    EXPECT_LT(MeasureForm(fit->form, points).largestDistance, 1e-6);
  }
}

TEST(Recogniser, HoldsFixedValuesExactly) {
  const std::vector<double> tube = Flat(Tube("", 5, 20).Scatter(1, 0.01, 300));
  const VKMMathVector tilted = (kAxis + VKMMathVector(0.01, 0, 0)).Normalized();
  Recogniser recogniser(0, nullptr);
  VKMMathPoint center;
  VKMMathVector axis;
  double radius = 0;
  // Bit 1 of the mask holds the axis, 2 the radius and 4 a point of the axis; a zero vector, zero
  // and a null pointer leave them free. Mask 5 thus holds axis and point and lets the radius
  // settle near 5. The axis goes in with length 3 and must come back with length 1.
  for (int mask = 0; mask < 8; ++mask) {
    ASSERT_EQ(recogniser.Run_FixedConstraintsForCylinder(
                  300, tube.data(), 0, mask & 1 ? 3 * tilted : VKMMathVector(), mask & 2 ? 5.1 : 0,
                  mask & 4 ? &kOrigin : nullptr),
              0);
    FormOf(recogniser).GetCylinderParameters(center, axis, radius);
    EXPECT_TRUE(NearUpToSign(axis, tilted, mask & 1 ? 1e-15 : 0.05)) << mask;
    EXPECT_NEAR(radius, 5.1, mask & 2 ? 0 : 0.5) << mask;
    EXPECT_LT((kOrigin - center).Across(axis).Norm(), mask & 4 ? 1e-12 : 0.5) << mask;
  }

  const std::vector<double> ball = Flat(Ball().Scatter(1, 0.01, 300));
  // The points come from radius 10, so holding 10.5 pushes the center off: it is checked only to
  // within 1, while the radius must match exactly.
  ASSERT_EQ(recogniser.Run_FixedConstraintsForSphere(300, ball.data(), 0, 10.5, nullptr), 0);
  FormOf(recogniser).GetSphereParameters(center, radius);
  EXPECT_EQ(radius, 10.5);
  EXPECT_TRUE(Near(center, kOrigin, 1));

  const Shape cone = Frustum("", 10);
  // The radius drops from 10 to 5 over a height of 10, so it reaches zero at 20.
  const VKMMathPoint apex = kOrigin + 20 * kAxis;
  ASSERT_EQ(recogniser.Run_FixedConstraintsForCone(300, Flat(cone.Scatter(1, 0, 300)).data(), 0,
                                                   kAxis, 0, 0, &apex),
            0);
  EXPECT_LT(MeasureForm(FormOf(recogniser), cone.Scatter(VKM2PI)).largestDistance, 1e-7);

  const Shape torus = Torus("", 2);
  ASSERT_EQ(recogniser.Run_FixedConstraintsForTorus(300, Flat(torus.Scatter(1, 0, 300)).data(), 0,
                                                    kAxis, 0, 0, nullptr),
            0);
  EXPECT_LT(MeasureForm(FormOf(recogniser), torus.Scatter(VKM2PI)).largestDistance, 1e-7);
}

TEST(Recogniser, FailsOnPointsThatDetermineNothing) {
  Points line, spoilt = Ball().Scatter(1, 0, 50);
  for (int i = 0; i < 50; ++i) line.push_back(kOrigin + i * kAxis);
  spoilt[7].y = std::nan("");
  for (const Points& points :
       {Points(), Ball().Scatter(1, 0, 2), Points(50, kOrigin), line, spoilt}) {
    for (int code = 0; code <= Recogniser::Fillet; ++code) {
      Recogniser recogniser(static_cast<int>(points.size()), Flat(points).data());
      recogniser.ForceDetection(code);
      EXPECT_NE(recogniser.Run(), 0);
      EXPECT_EQ(FormOf(recogniser).GetType(), Form::None);
    }
  }
  // A cylinder has five degrees of freedom, so four points cannot fix one.
  EXPECT_FALSE(FitForm(Form::Cylinder, Ball().Scatter(1, 0, 4)));
  EXPECT_NE(Recogniser(nullptr).Run(), 0);
}

TEST(NoiseEstimate, TellsScatterFromCurvature) {
  const Shape tube = Tube("", 5, 20);
  EXPECT_NEAR(EstimateNoise(tube.Scatter(VKM2PI, 0.01, 3000)), 0.01, 0.0015);
  EXPECT_LT(EstimateNoise(tube.Scatter(VKM2PI, 0, 3000)), 1e-5);

  Random random;
  // Points lie 1 apart from line to line but 0.05 apart along a line, so the nearest neighbours of
  // a point come from its own line and tell nothing of the surface across it.
  const auto scanLines = ParametricMesh(10, 400, [&](double u, double v) {
    return kSkewMotion * VKMMathPoint(10 * u, 20 * v, random.Gaussian(0.01));
  });
  EXPECT_NEAR(EstimateNoise(scanLines.points), 0.01, 0.002);
}

}  // namespace
}  // namespace vkm::test
