#include <gtest/gtest.h>

#include "VKMCldCriterionTolZone.h"
#include "VKMCldGTCServices.h"
#include "VKMCldMCCylinderOper.h"
#include "VKMCldMICylinderOper.h"
#include "VKMZqCloudPolygonCutOper.h"
#include "platform/math/VKMMathLine.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Services = VKMCldGTCServices;

const VKMMathPoint kFoot = kSkewMotion * VKMMathPoint();
const VKMMathVector kAxis = kSkewMotion * VKMMathVector(0, 0, 1);
const VKMMathPoint kFirstStation = kFoot + 5 * kAxis;
constexpr double kStationsLength = 90;
constexpr double kAxisTolerance = 0.01 * VKMDegreeToRadian;

/// An open tube of length 100. `radius` takes the angle and the height.
VKMCldBody* Tube(VKMGeoFactory* factory, int rings, int segments,
                 const std::function<double(double, double)>& radius) {
  IndexedMesh mesh = TubeMesh(1, 100, segments, rings - 1);
  for (VKMMathPoint& p : mesh.points) {
    const double r = radius(std::atan2(p.y, p.x), p.z);
    p = {r * p.x, r * p.y, p.z};
  }
  return MakeMeshBody(factory, Moved(mesh, kSkewMotion), Precision::Float);
}

TEST(Characteristics, OfAThreeLobedTube) {
  const ScopedFactory factory;
  VKMCldBody* tube =
      Tube(factory, 100, 360, [](double angle, double) { return 20 + 0.02 * std::cos(3 * angle); });

  VKMMathPoint origin;
  VKMMathVector axis;
  float distance = -1;
  ASSERT_EQ(Services::ComputeMeanLineFromConic(tube, kFirstStation, kAxis, kStationsLength, 10,
                                               origin, axis, distance, nullptr, nullptr),
            S_OK);
  EXPECT_TRUE(NearUpToSign(axis, kAxis, kAxisTolerance));
  EXPECT_TRUE(Near(origin, kFoot + 50 * kAxis, 0.003));
  EXPECT_NEAR(distance, 0, 0.003);

  float circularity = 0, largest = 0, smallest = 0, spread = 0;
  EXPECT_EQ(
      Services::ComputeCircularity(tube, kFirstStation, kAxis, kStationsLength, 10, circularity),
      S_OK);
  EXPECT_NEAR(circularity, 0.04, 0.003);
  EXPECT_EQ(Services::ComputeCylinderDiameter(tube, 40, kFirstStation, kAxis, kStationsLength, 10,
                                              largest, smallest),
            S_OK);
  EXPECT_NEAR(largest, 40, 0.003);
  EXPECT_NEAR(smallest, 40, 0.003);

  double height = 0;
  ASSERT_EQ(Services::ComputeCylinderAxis(tube, origin, axis, height, &spread), S_OK);
  EXPECT_TRUE(NearUpToSign(axis, kAxis, kAxisTolerance));
  EXPECT_TRUE(Near(origin + height / 2 * axis, kFoot + 50 * kAxis, 0.003));
  EXPECT_NEAR(spread, 0.04, 0.003);

  VKMCldMCCylinderOper outside;
  VKMCldMICylinderOper inside;
  outside.InitMCCylinder(tube);
  inside.InitMICylinder(tube);
  EXPECT_NEAR(outside.GetCylinder().GetRayon(), 20.02, 0.003);
  EXPECT_NEAR(inside.GetCylinder().GetRayon(), 19.98, 0.003);
  EXPECT_EQ(outside.GetCylinder().GetRayon(), outside.ComputeRayon(tube));
  EXPECT_EQ(inside.GetCylinder().GetRayon(), inside.ComputeRayon(tube));
  EXPECT_TRUE(NearUpToSign(inside.GetCylinder().GetAxis(), kAxis, kAxisTolerance));

  EXPECT_EQ(tube->GetCellsOf<VKMCldVectors>().size(), 4U);
  EXPECT_EQ(tube->GetPointCount(), 36000);
}

TEST(Characteristics, OfABarrel) {
  const ScopedFactory factory;
  VKMCldBody* barrel =
      Tube(factory, 51, 360, [](double, double z) { return 20 + 0.03 * (1 - Square(z / 50 - 1)); });
  float straightness = 0;
  EXPECT_EQ(Services::ComputeGeneratrixFromConic(barrel, kFoot, kAxis, 100, 4, straightness), S_OK);
  EXPECT_NEAR(straightness, 0.03, 0.002);

  // A line held 0.5 beside the axis, given by a direction that is not unit.
  const VKMMathVector along = 7 * kAxis;
  const VKMMathPoint beside = kSkewMotion * VKMMathPoint(0.3, 0.4, 0);
  VKMMathPoint origin;
  VKMMathVector axis;
  float distance = 0;
  EXPECT_EQ(Services::ComputeMeanLineFromConic(barrel, kFirstStation, kAxis, kStationsLength, 3,
                                               origin, axis, distance, &along, &beside),
            S_OK);
  EXPECT_NEAR(distance, 0.5, 0.001);

  VKMZqCloudPolygonCutOper cutter(barrel);
  int count = 0;
  EXPECT_EQ(Services::GetMeanLineFromPlanarSection(
                &cutter, kSkewMotion * VKMMathPlane({19.5, 0, 0}, VKMMathVector(1, 0, 0)), count,
                nullptr, origin, axis),
            S_OK);
  EXPECT_TRUE(NearUpToSign(axis, kAxis, 0.01));
}

TEST(Characteristics, GeneratricesAlongMinusXAreCutThroughTheAxis) {
  const ScopedFactory factory;
  const VKMMathTransformation ontoX(-VKMPIBY2, VKMMathLine({}, VKMMathVector(0, 1, 0)));
  VKMCldBody* tube = MakeMeshBody(factory, Moved(TubeMesh(5, 30), ontoX));
  float straightness = -1;
  EXPECT_EQ(Services::ComputeGeneratrixFromConic(tube, {}, {-1, 0, 0}, 30, 3, straightness), S_OK);
  EXPECT_NEAR(straightness, 0, 1e-5);
}

TEST(Characteristics, TheSpreadOfAHugeCylinderIsNotBoundedFromBelow) {
  const ScopedFactory factory;
  VKMMathPoint origin;
  VKMMathVector axis;
  double height = 0;
  float spread = -1;
  VKMCldBody* tube = MakeMeshBody(factory, Moved(TubeMesh(12000, 30000, 60), kSkewMotion));
  ASSERT_EQ(Services::ComputeCylinderAxis(tube, origin, axis, height, &spread), S_OK);
  EXPECT_NEAR(spread, 0, 0.003);
}

TEST(Characteristics, LeftOverPointsMakeFurtherSlices) {
  const ScopedFactory factory;
  std::vector<VKMMathPoint> helix;
  for (int i = 0; i < 1099; ++i) {
    helix.emplace_back(20 * std::cos(i * VKMPI / 5), 20 * std::sin(i * VKMPI / 5), i / 11.0);
  }
  VKMCldBody* body = MakeCloudBody(factory, Moved(helix));
  for (const char* word : {"Inscrit", "Circonscrit"}) {
    const VKMCldCriterionTolZone criterion(word);
    const auto centres =
        Services::ComputeRealAxeFromConic(body, kFoot, kAxis, 100, 100, &criterion);
    ASSERT_EQ(centres.size(), 109U);
    EXPECT_TRUE(Near(centres[4], kFoot + 49 / 11.0 * kAxis, 1e-4));
  }
  const VKMCldCriterionTolZone unknown("inscrit");
  EXPECT_TRUE(Services::ComputeRealAxeFromConic(body, kFoot, kAxis, 100, 100, &unknown).empty());
  EXPECT_TRUE(Services::ComputeRealAxeFromConic(body, kFoot, kAxis, 100, 100, nullptr).empty());
}

TEST(Characteristics, NothingMeasuredNeverLooksLikeAGoodPart) {
  const ScopedFactory factory;
  VKMCldBody* oval =
      Tube(factory, 5, 60, [](double angle, double) { return 20 + 0.5 * std::cos(2 * angle); });
  VKMCldBody* round = Tube(factory, 5, 360, [](double, double) { return 20; });
  VKMCldBody* empty = MakeCloudBody(factory);
  VKMMathPoint origin;
  VKMMathVector axis;
  float value = 0;
  int measured = -1;
  EXPECT_EQ(Services::ComputeCircularity(oval, kFirstStation, kAxis, 90, 3, value, measured),
            E_FAIL);
  EXPECT_EQ(measured, 0);
  float largest = 40, smallest = 40;
  EXPECT_EQ(
      Services::ComputeCylinderDiameter(oval, 40, kFirstStation, kAxis, 90, 3, largest, smallest),
      E_FAIL);
  EXPECT_EQ(std::pair(largest, smallest), std::pair(-1.0F, 1e6F));
  EXPECT_EQ(Services::ComputeCircularityFromSimpleCircle(round, value), E_FAIL);
  EXPECT_EQ(Services::ComputeGeneratrixFromConic(empty, kFoot, kAxis, 90, 3, value), E_FAIL);
  EXPECT_EQ(value, -1e6);
  EXPECT_EQ(Services::ComputeGeneratrixFromConic(round, kFoot, {}, 90, 3, value), E_INVALIDARG);
  // Only the first of the two sections meets the tube.
  EXPECT_EQ(Services::ComputeMeanLineFromConic(round, kFirstStation, kAxis, 500, 2, origin, axis,
                                               value, nullptr, nullptr),
            E_FAIL);

  for (VKMCldBody* body : {empty, static_cast<VKMCldBody*>(nullptr)}) {
    VKMCldMCCylinderOper outside;
    outside.InitMCCylinder(body);
    EXPECT_TRUE(outside.GetCylinder().GetAxis().IsZero());
  }
}

TEST(Characteristics, CircularityOfANoisyTubeComesWithItsSectionCount) {
  // Gaussian radial noise gives each section of 360 points a spread of about six deviations. A
  // section that strays too far from its circle is dropped, and with it perhaps the worst of the
  // part: the count says so.
  const struct {
    double noise;
    bool allMeasured;
    bool noneMeasured;
  } cases[] = {{0.002, true, false}, {0.035, false, false}, {0.2, false, true}, {2, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noise);
    const ScopedFactory factory;
    Random random;
    VKMCldBody* tube =
        Tube(factory, 100, 360, [&](double, double) { return 20 + random.Gaussian(c.noise); });
    float circularity = 0;
    int measured = -1;
    const HRESULT status = Services::ComputeCircularity(tube, kFirstStation, kAxis, kStationsLength,
                                                        10, circularity, measured);
    EXPECT_EQ(status == S_OK, measured > 0);
    EXPECT_EQ(measured == 10, c.allMeasured);
    EXPECT_EQ(measured == 0, c.noneMeasured);
    if (status == S_OK) {
      EXPECT_GT(circularity, 2 * c.noise);
      EXPECT_LT(circularity, 10 * c.noise);
    } else {
      EXPECT_EQ(status, E_FAIL);
      EXPECT_EQ(circularity, -1);
    }
  }
}

TEST(Characteristics, RoundnessLimitFollowsTheResolution) {
  // A bore of radius 0.02 in a model in metres, 12 mm off the origin, at a resolution of 1e-6,
  // meshed coarsely and with edges of 1.3e-4: lobes of 2e-5 are measured, lobes of 2e-3 are far
  // from round and measure nothing. The sections lie between the rings of the mesh, where rounding
  // alone would decide which side of a ring a cut takes.
  const VKMMathTransformation motion(kSkewMotion.GetMatrix(), 1e-3 * kSkewMotion.GetVector());
  const VKMMathVector axis = motion * VKMMathVector(0, 0, 1);
  for (const int segments : {100, 1000}) {
    for (const double lobe : {2e-5, 2e-3}) {
      SCOPED_TRACE(testing::Message() << segments << " segments, lobe " << lobe);
      const ScopedFactory factory(VKMTolerance({.resolution = 1e-6}));
      IndexedMesh mesh = TubeMesh(0.02, 0.1, segments, 20);
      for (VKMMathPoint& p : mesh.points) {
        const double scale = 1 + lobe / 0.02 * std::cos(3 * std::atan2(p.y, p.x));
        p = {scale * p.x, scale * p.y, p.z};
      }
      VKMCldBody* bore = MakeMeshBody(factory, Moved(mesh, motion));
      float circularity = 0;
      int measured = -1;
      const HRESULT status = Services::ComputeCircularity(bore, motion * VKMMathPoint(0, 0, 0.0052),
                                                          axis, 0.09, 5, circularity, measured);
      if (lobe < 1e-4) {
        EXPECT_EQ(status, S_OK);
        EXPECT_EQ(measured, 5);
        // The cut runs along the chords of the segments, inside the vertices.
        const double sagitta = 0.02 * (1 - std::cos(VKMPI / segments));
        EXPECT_NEAR(circularity, 2 * lobe + sagitta, 0.1 * lobe);
      } else {
        EXPECT_EQ(status, E_FAIL);
        EXPECT_EQ(measured, 0);
      }
    }
  }
}

TEST(Characteristics, CircularityOfOneSection) {
  const ScopedFactory factory;
  std::vector<VKMMathPoint> ring;
  for (double angle = 0; angle < VKM2PI; angle += VKMPI / 60) {
    const double radius = 300 + 0.02 * std::cos(3 * angle);
    ring.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0);
  }
  float circularity = 0;
  EXPECT_EQ(Services::ComputeCircularityFromSimpleCircle(MakeCloudBody(factory, Moved(ring)),
                                                         circularity),
            S_OK);
  EXPECT_NEAR(circularity, 0.04, 0.001);
}

TEST(Characteristics, EnvelopeCylindersOfRingsCutInHalvesByTheSlices) {
  const ScopedFactory factory;
  // 50 exact rings of 360 points make 100 slices of half a ring each. Level rings fall into their
  // slices in point order, so the circumscribed circles of the arcs stray 0.17 from the axis. On
  // the tilted tube both halves of a ring have one inscribed centre, in floats.
  const IndexedMesh rings = TubeMesh(20, 100, 360, 49);
  const VKMMathTransformation places[] = {VKMMathTransformation(VKMMathVector(30, -40, 50)),
                                          kSkewMotion};
  for (const VKMMathTransformation& place : places) {
    VKMCldBody* tube = MakeMeshBody(factory, Moved(rings, place));
    VKMCldMCCylinderOper outside;
    VKMCldMICylinderOper inside;
    outside.InitMCCylinder(tube);
    inside.InitMICylinder(tube);
    EXPECT_NEAR(outside.GetCylinder().GetRayon(), 20, 1e-5);
    EXPECT_NEAR(inside.GetCylinder().GetRayon(), 20, 1e-5);
    for (const VKMMathVector& axis :
         {outside.GetCylinder().GetAxis(), inside.GetCylinder().GetAxis()}) {
      EXPECT_TRUE(NearUpToSign(axis, place * VKMMathVector(0, 0, 1), kAxisTolerance));
    }
  }
}

TEST(Characteristics, InscribedCylinderNeverExceedsTheCircumscribedOne) {
  const ScopedFactory factory;
  Random random;
  std::vector<VKMMathPoint> full, half;
  for (int i = 0; i < 4000; ++i) {
    const double angle = random.Uniform(0, VKM2PI);
    const double height = random.Uniform(0, 100);
    const double radius = 20 + random.Gaussian(0.01);
    const VKMMathPoint point(radius * std::cos(angle), radius * std::sin(angle), height);
    full.push_back(point);
    if (angle < VKMPI) half.emplace_back(20 * std::cos(angle), 20 * std::sin(angle), height);
  }
  // A half scan may have an inscribed cylinder or not, but never one wider than its envelope.
  const struct {
    const char* name;
    std::vector<VKMMathPoint> points;
    std::optional<bool> hasInscribed;
  } cases[] = {{"full scan", full, true},
               {"half scan", half, std::nullopt},
               {"three points", {full.begin(), full.begin() + 3}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMCldBody* body = MakeCloudBody(factory, Moved(c.points));
    VKMCldMCCylinderOper outside;
    VKMCldMICylinderOper inside;
    outside.InitMCCylinder(body);
    inside.InitMICylinder(body);
    const VKMCldStructCylinder in = inside.GetCylinder();
    EXPECT_LE(in.GetRayon(), outside.GetCylinder().GetRayon());
    EXPECT_EQ(in.GetAxis().IsZero(), in.GetRayon() == 0);
    if (c.hasInscribed == true) {
      EXPECT_NEAR(in.GetRayon(), 20, 0.05);
      EXPECT_LT(in.GetRayon(), outside.GetCylinder().GetRayon());
    } else if (c.hasInscribed == false) {
      EXPECT_TRUE(in.GetAxis().IsZero());
      EXPECT_TRUE(outside.GetCylinder().GetAxis().IsZero());
    }
  }
}

TEST(Characteristics, ProfileOfAMovedCubeScan) {
  const ScopedFactory factory;
  const VKMListPtrVKMGeometry nominal{
      MakeMesh(factory, Moved(BoxMesh({0, 0, 0}, {100, 100, 100}), kSkewMotion))};
  const VKMMathTransformation motion =
      VKMMathTransformation(VKMMathVector(1, -0.5, 0.8)) *
      VKMMathTransformation(
          2 * VKMDegreeToRadian,
          VKMMathLine(kSkewMotion * VKMMathPoint(50, 50, 50), VKMMathVector(1, 2, 3)));
  std::vector<VKMMathPoint> points = BoxMesh({0, 0, 0}, {100, 100, 100}, 10).points;
  VKMCldBody* scan = MakeCloudBody(factory, Moved(points, motion * kSkewMotion));

  const VKMMathTransformation untouched(VKMMathVector(7, 8, 9));
  VKMMathTransformation found = untouched;
  double profile = 0;
  EXPECT_EQ(Services::ComputeTransfoByBestFit(scan, {}, found), E_FAIL);
  EXPECT_EQ(found, untouched);
  EXPECT_EQ(Services::ComputeProfileOfASurface(scan, {}, found, profile), E_FAIL);
  ASSERT_EQ(Services::ComputeTransfoByBestFit(scan, nominal, found), S_OK);
  EXPECT_EQ(Services::ComputeProfileOfASurface(scan, nominal, found, profile), S_OK);
  EXPECT_LT(profile, 0.05);

  points.emplace_back(33, 44, 100.3);
  scan = MakeCloudBody(factory, Moved(points, motion * kSkewMotion));
  EXPECT_EQ(Services::ComputeProfileOfASurface(scan, nominal, *motion.Inverse(), profile), S_OK);
  EXPECT_NEAR(profile, 0.3, 1e-3);
}

}  // namespace
}  // namespace vkm::test
