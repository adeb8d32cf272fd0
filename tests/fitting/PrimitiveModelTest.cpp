#include <gtest/gtest.h>

#include "VKMCldCylinder.h"
#include "VKMCldPlane.h"
#include "VKMCldSphere.h"
#include "VKMCldTorus.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

const VKMMathPoint kOrigin = kSkewMotion * VKMMathPoint();
const VKMMathVector kAxis = kSkewMotion * VKMMathVector(0, 0, 1);

class PrimitiveModel : public testing::Test {
protected:
  VKMCldBody& Body(const std::vector<VKMMathPoint>& points) const {
    return *MakeCloudBody(factory, Moved(points), Precision::Float);
  }

  /// A point of the torus of radii 10 and 2, by its angles round the axis and round the tube.
  static VKMMathPoint OnTorus(double degrees, double tubeDegrees) {
    const double tube = tubeDegrees * VKMDegreeToRadian;
    const VKMMathVector inMeridian(10 + 2 * std::cos(tube), 0, 2 * std::sin(tube));
    return VKMMathPoint(inMeridian.Rotated({0, 0, 1}, degrees * VKMDegreeToRadian));
  }

  static VKMCldTorus TorusOn(VKMCldBody& body) {
    VKMCldTorus torus(body);
    torus.Init(body);
    torus.SetCenter(kOrigin);
    torus.SetAxis(kAxis);
    torus.SetInnerRadius(10);
    torus.SetOuterRadius(2);
    torus.SetDistError(0.01);
    return torus;
  }

  const ScopedFactory factory;
};

TEST_F(PrimitiveModel, SelectionFollowsPointStatesAndConstraints) {
  VKMCldBody& first = Body({{0, 0, 0}});
  VKMCldBody& body = Body({{2, 0, -3}, {0, 2, 4}, {-2, 0, 1}, {2, 0, 9}, {3, 0, 0}, {0, -2, 0}});
  body.GetUniCells()[0]->SetActiveAt(6, false);
  VKMCldCylinder cylinder(first);
  cylinder.Init(body);
  EXPECT_EQ(first.GetPointCount(), 1);
  cylinder.SetCenter(kOrigin);
  cylinder.SetAxis(3 * kAxis);
  cylinder.SetRadius(2);
  cylinder.SetDistError(0.1);

  VKMRawCollint all{6, 1, 2, 3, 4, 5};
  EXPECT_EQ(cylinder.SearchFarthestIdx(kAxis, all), 4);
  EXPECT_FALSE(cylinder.Finalize());
  EXPECT_FALSE(cylinder.StartNSCstr());
  cylinder.StartNSCstr({1, 2});
  int last = 0;
  EXPECT_TRUE(cylinder.SelectIdx(all, last));
  EXPECT_EQ(cylinder.Idx(), VKMRawCollint({1, 2, 3}));
  EXPECT_EQ(last, 3);
  EXPECT_FALSE(cylinder.SelectIdx(all, last));
  EXPECT_EQ(last, -1);
  cylinder.StopNSCstr();
  EXPECT_TRUE(cylinder.IsValide(4));

  ASSERT_TRUE(cylinder.Finalize());
  EXPECT_TRUE(Near(cylinder.Center(), kOrigin - 3 * kAxis, 1e-5));
  EXPECT_NEAR(cylinder.Height(), 7, 1e-5);
  cylinder.ClearSelection();
  EXPECT_TRUE(VKMCldPrimitive::IsActiveToMark(1, body));
  cylinder.ClearNotActive(all);
  EXPECT_EQ(all, VKMRawCollint({5, 1, 2, 3, 4}));
}

TEST_F(PrimitiveModel, AFailedFitLeavesTheEquationAndACopyFitsOnItsOwn) {
  const std::vector<VKMMathPoint> points = TubeMesh(5, 20).points;
  std::vector<double> xyz = Flattened(Moved(points));
  const int count = static_cast<int>(points.size());
  VKMCldCylinder cylinder(Body(points));
  ASSERT_TRUE(cylinder.InitEquation(count, xyz.data()));
  VKMCldCylinder copy = cylinder;
  EXPECT_TRUE(copy.Run(count, xyz.data()));

  xyz[4] = NAN;
  EXPECT_FALSE(cylinder.InitEquation(count, xyz.data()));
  EXPECT_FALSE(cylinder.InitEquation(count, nullptr));
  EXPECT_FALSE(cylinder.InitEquation({1, 2, 3}));
  EXPECT_NEAR(cylinder.Radius(), 5, 1e-6);
  EXPECT_NEAR(cylinder.Height(), 20, 1e-6);
  EXPECT_TRUE(Near(cylinder.Center() + 10 * cylinder.Axis(), kOrigin + 10 * kAxis, 1e-6));
}

TEST_F(PrimitiveModel, AFixedAxisKeepsTheSenseItWasGiven) {
  // The free sense of a fit is canonical; a sense that the caller gives is the caller's.
  const std::vector<VKMMathPoint> tube = TubeMesh(5, 20).points;
  const std::vector<VKMMathPoint> plate = GridMesh(10, 10).points;
  for (const VKMMathVector& given : {kAxis, -kAxis}) {
    SCOPED_TRACE(given);
    const double axis[] = {given.x, given.y, given.z};
    VKMCldCylinder cylinder(Body(tube));
    cylinder.SetFixedAxis(axis);
    std::vector<double> xyz = Flattened(Moved(tube));
    ASSERT_TRUE(cylinder.InitEquation(static_cast<int>(tube.size()), xyz.data()));
    EXPECT_TRUE(Near(cylinder.Axis(), given, 1e-9));
    EXPECT_TRUE(Near(cylinder.Center(), given == kAxis ? kOrigin : kOrigin + 20 * kAxis, 1e-6));

    VKMCldPlane plane(Body(plate));
    plane.SetFixedAxis(axis);
    xyz = Flattened(Moved(plate));
    ASSERT_TRUE(plane.InitEquation(static_cast<int>(plate.size()), xyz.data()));
    EXPECT_TRUE(Near(plane.Normal(), given, 1e-9));
  }
}

TEST_F(PrimitiveModel, ConsensusKeepsTheHypothesisThatMostPointsSupport) {
  // Four small facets. The first is off the cylinder of radius 2.
  std::vector<VKMMathPoint> points;
  for (const auto& [radius, angle] : {std::pair(3.0, 4.0), {2, 0}, {2, 1.5}, {2, 2.5}}) {
    for (const VKMMathVector corner : {VKMMathVector(0, -0.05, 0), {0, 0.05, 0}, {0, 0, 3}}) {
      points.emplace_back((VKMMathVector(radius, 0, angle) + corner).Rotated({0, 0, 1}, angle));
    }
  }
  for (const bool isRandom : {false, true}) {
    VKMCldCylinder cylinder(Body(points));
    cylinder.SetDistError(0.01);
    const auto run = [&] {
      constexpr auto kMode = VKMCldPrimitive::NormalMode;
      isRandom ? cylinder.RANSAC(kMode, 1000, 10000) : cylinder.OPTSAC(kMode);
    };
    cylinder.AddToEquation({1, 2, 3});
    run();
    EXPECT_EQ(cylinder.Radius(), 0);
    for (const int n : {4, 7, 10}) cylinder.AddToEquation({n, n + 1, n + 2});
    run();
    EXPECT_NEAR(cylinder.Radius(), 2, 1e-3);
    EXPECT_TRUE(NearUpToSign(cylinder.Axis(), kAxis, 1e-3));

    VKMRawCollfloat lines;
    VKMRawCollint colors;
    cylinder.DrawNormals(1, 2);
    cylinder.DrawLines(lines, colors);
    EXPECT_EQ(lines.Size(), 24);
    // Two facets of the cylinder give the best sample, never the one off it.
    EXPECT_EQ(colors[1], 1);
    EXPECT_TRUE(isRandom || std::ranges::count(colors, 2) == 2);
  }
}

TEST_F(PrimitiveModel, ConsensusScoresThePointsAsTheBodyHoldsThem) {
  // Three facets of a cylinder of radius 2, each of whose corners lies within 1e-3 of it. A
  // million from the origin a float rounds a coordinate by hundredths.
  std::vector<VKMMathPoint> points;
  for (const double angle : {0.0, 1.5, 2.5}) {
    for (const VKMMathVector corner : {VKMMathVector(0, -0.05, 0), {0, 0.05, 0}, {0, 0, 3}}) {
      points.emplace_back((VKMMathVector(2, 0, angle) + corner).Rotated({0, 0, 1}, angle));
    }
  }
  const VKMMathVector far(1e6, -7e5, 4e5);
  for (const bool isRandom : {false, true}) {
    SCOPED_TRACE(isRandom ? "random" : "every sample");
    VKMCldBody& body = *MakeCloudBody(factory, Moved(Moved(points), VKMMathTransformation(far)));
    VKMCldCylinder cylinder(body);
    cylinder.SetDistError(1e-3);
    for (const int n : {1, 4, 7}) cylinder.AddToEquation({n, n + 1, n + 2});
    constexpr auto kMode = VKMCldPrimitive::NormalMode;
    isRandom ? cylinder.RANSAC(kMode, 100, 100) : cylinder.OPTSAC(kMode);
    EXPECT_NEAR(cylinder.Radius(), 2, 1e-6);
    EXPECT_TRUE(NearUpToSign(cylinder.Axis(), kAxis, 1e-6));
    // The centre is where the axis meets the plane of the normals through the world's origin,
    // about a million along it: there the axis's rounding moves the line a million times as far.
    // Near the points the line is the axis.
    const VKMMathVector axis = cylinder.Axis().Normalized();
    EXPECT_NEAR(Dot(cylinder.Center().AsVector(), axis) / far.Norm(), 0, 1e-12);
    EXPECT_NEAR(Cross(kOrigin + far - cylinder.Center(), axis).Norm(), 0, 1e-8);
  }
}

TEST_F(PrimitiveModel, RandomConsensusKeepsTheHypothesisThatHoldsMostPoints) {
  // Flat facets: one at height 0, four at 0.001, and a lone point at -0.0035. The plane of the
  // first holds all 16 points; the plane of the four is nearer to 15 of them, but leaves the lone
  // point. Scored on random draws, it would hold all it drew whenever the lone point was not
  // drawn, and win by being nearer.
  std::vector<VKMMathPoint> points;
  for (int facet = 0; facet < 5; ++facet) {
    const VKMMathVector place(3 * facet, facet % 2, facet == 0 ? 0 : 0.001);
    for (const VKMMathVector corner : {VKMMathVector(0, 0, 0), {1, 0, 0}, {0, 1, 0}}) {
      points.push_back(VKMMathPoint() + place + corner);
    }
  }
  points.emplace_back(7, 2, -0.0035);
  VKMCldBody& body = Body(points);
  for (const bool isRandom : {false, true}) {
    SCOPED_TRACE(isRandom ? "random" : "every sample");
    VKMCldPlane plane(body);
    plane.SetDistError(0.004);
    for (int n = 1; n <= 15; n += 3) plane.AddToEquation({n, n + 1, n + 2});
    plane.AddToEquation({16});
    constexpr auto kMode = VKMCldPrimitive::NormalMode;
    isRandom ? plane.RANSAC(kMode, 1000, 16) : plane.OPTSAC(kMode);
    EXPECT_NEAR(Dot(plane.Center() - kOrigin, kAxis), 0, 1e-5);
  }
}

TEST_F(PrimitiveModel, ASphereOnANoisyShallowCapIsTheSameOnEveryCopy) {
  // Eight points 1.3 across on a sphere of radius 60, with noise of 0.05: the sphere of least
  // squares is supported and nearer than the plane, and a descent that runs towards the plane
  // reaches radii where the distances are rounding. Moved or scaled, the choice must not change.
  VKMCldBody& body = Body({{0, 0, 0}});
  for (const std::uint64_t seed : {9, 12, 14, 21, 28, 30}) {
    SCOPED_TRACE(seed);
    Random random(seed);
    std::vector<VKMMathPoint> cap;
    for (int i = 0; i < 8; ++i) {
      const double x = random.Uniform(-0.65, 0.65);
      const double y = random.Uniform(-0.65, 0.65);
      const double noise = random.Uniform(-0.05, 0.05);
      cap.push_back(kSkewMotion * VKMMathPoint(x, y, 60 - std::sqrt(3600 - x * x - y * y) + noise));
    }
    std::optional<double> home;
    for (const auto& [scale, shift] :
         {std::pair(1.0, 0.0), {1.0, 1e5}, {1.0, 1e6}, {1e3, 0.0}, {1e-3, 0.0}}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " shift " << shift);
      std::vector<double> xyz;
      std::vector<VKMMathPoint> copy;
      for (const VKMMathPoint& point : cap) {
        copy.push_back(VKMMathPoint() + scale * point.AsVector() + VKMMathVector(shift, -shift, 0));
        xyz.insert(xyz.end(), {copy.back().x, copy.back().y, copy.back().z});
      }
      VKMCldSphere sphere(body);
      sphere.SetDistError(0.1 * scale);
      const double radius = sphere.InitEquation(8, xyz.data()) ? sphere.Radius() / scale : 0;
      if (!home) home = radius;
      // The valley is flat along the radius: the descent stops within a few millionths of it.
      EXPECT_NEAR(radius, *home, 1e-4 * *home);
      if (radius == 0) continue;
      // A sphere that is kept is nearer to the points than their plane.
      double sphereSum = 0;
      for (const VKMMathPoint& point : copy) {
        sphereSum += Square(point.DistanceTo(sphere.Center()) - sphere.Radius());
      }
      VKMCldPlane plane(body);
      ASSERT_TRUE(plane.InitEquation(8, xyz.data()));
      double planeSum = 0;
      for (const VKMMathPoint& point : copy) {
        planeSum += Square(Dot(point - plane.Center(), plane.Axis().Normalized()));
      }
      EXPECT_LT(sphereSum, planeSum);
    }
  }
}

TEST_F(PrimitiveModel, APlaneHasAnOrthonormalFrameForEveryNormal) {
  VKMCldPlane plane(Body({{0, 0, 0}}));
  plane.SetAxis(1, 1, 1);
  EXPECT_TRUE(Near(Cross(plane.ScdAxis(), plane.FrstAxis()), plane.Normal()));
  plane.SetAxis(0, 0, 1);
  EXPECT_TRUE(Near(plane.FrstAxis(), VKMMathVector(-1, 1, 0).Normalized()));
  EXPECT_TRUE(Near(plane.ScdAxis(), VKMMathVector(1, 1, 0).Normalized()));
}

TEST_F(PrimitiveModel, ATorusSpansTheNarrowestSectorInAnyOrder) {
  VKMCldBody& body = Body({OnTorus(0, 0), OnTorus(90, 40), OnTorus(170, 200), OnTorus(200, 90)});
  VKMMathVector start, end;
  double angle = 0;
  VKMRawCollint order{1, 2, 3, 4};
  do {
    VKMCldTorus torus = TorusOn(body);
    torus.SelectIdx(order);
    ASSERT_TRUE(torus.GetFace(0, start, end, angle));
    EXPECT_NEAR(angle, 200 * VKMDegreeToRadian, 1e-5);
    EXPECT_TRUE(Near(start, kSkewMotion * VKMMathVector(1, 0, 0), 1e-5));
    EXPECT_TRUE(Near(end, start.Rotated(kAxis, angle), 1e-5));
  } while (std::next_permutation(order.begin(), order.end()));

  VKMCldTorus torus = TorusOn(body);
  EXPECT_FALSE(torus.GetFace(0, start, end, angle));
  torus.Add(2);
  EXPECT_TRUE(torus.GetFace(0, start, end, angle));
  EXPECT_EQ(angle, VKM2PI);
}

TEST_F(PrimitiveModel, TheSectorOfATorusHoldsAllRoundItsAxis) {
  VKMCldTorus torus =
      TorusOn(Body({OnTorus(0, 10), OnTorus(5, -30), OnTorus(10, 100), OnTorus(180, 90),
                    OnTorus(95, -20), OnTorus(180, 110), OnTorus(5, -40), OnTorus(20, 0)}));
  torus.StartEWCstr({1, 2, 3});
  torus.SelectIdx({1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(torus.Idx(), VKMRawCollint({1, 2, 3, 4, 5}));
  EXPECT_TRUE(torus.IsValide(8));
  torus.StartNSCstr({1, 2, 3});
  EXPECT_FALSE(torus.IsValide(8));
}

}  // namespace
}  // namespace vkm::test
