#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "VKMCldCriterionTolZone.h"
#include "VKMCldGTCServices.h"
#include "VKMCldMCCylinderOper.h"
#include "VKMCldMICylinderOper.h"
#include "VKMZqCloudPolygonCutOper.h"
#include "platform/math/VKMMathLine.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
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

/// The envelope cylinders of a mesh, with the body that they were fitted to.
struct Envelopes {
  explicit Envelopes(const IndexedMesh& mesh) : body(MakeMeshBody(factory, mesh)) {
    outside.InitMCCylinder(body);
    inside.InitMICylinder(body);
  }

  const ScopedFactory factory;
  VKMCldBody* body;
  VKMCldMCCylinderOper outside;
  VKMCldMICylinderOper inside;
};

/// The axis that the services fit to a mesh, or nothing where they refuse it.
struct CylinderAxis {
  VKMMathPoint origin;
  VKMMathVector axis;
  double height = 0;
};

std::optional<CylinderAxis> CylinderAxisOf(const IndexedMesh& mesh) {
  const ScopedFactory factory;
  CylinderAxis found;
  if (Services::ComputeCylinderAxis(MakeMeshBody(factory, mesh), found.origin, found.axis,
                                    found.height, nullptr) != S_OK) {
    return std::nullopt;
  }
  return found;
}

/// An open tube of length 100 along z from the origin. `radius` takes the angle and the height.
IndexedMesh ShapedTube(int rings, int segments,
                       const std::function<double(double, double)>& radius) {
  IndexedMesh mesh = TubeMesh(1, 100, segments, rings - 1);
  for (VKMMathPoint& p : mesh.points) {
    const double r = radius(std::atan2(p.y, p.x), p.z);
    p = {r * p.x, r * p.y, p.z};
  }
  return mesh;
}

/// A tube with three lobes, tapering, and off its axis on one side, placed by `kSkewMotion`.
IndexedMesh LobedTaperingTube() {
  return Moved(ShapedTube(41, 180,
                          [](double angle, double height) {
                            return 20 + 0.2 * std::cos(3 * angle) + 0.05 * std::sin(angle) +
                                   0.001 * height;
                          }),
               kSkewMotion);
}

/// That tube as a body of floats, placed by `motion`.
VKMCldBody* Tube(VKMGeoFactory* factory, int rings, int segments,
                 const std::function<double(double, double)>& radius,
                 const VKMMathTransformation& motion = kSkewMotion) {
  return MakeMeshBody(factory, Moved(ShapedTube(rings, segments, radius), motion),
                      Precision::Float);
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

/// A thick ring, bore 10 and rim 20 of radius, 20 high, as a closed solid with rings of vertices
/// at every 2 along its walls and across its faces, placed by `kSkewMotion`.
IndexedMesh ThickRing() {
  const VKMMathPoint2D corners[] = {{10, 0}, {20, 0}, {20, 20}, {10, 20}};
  constexpr int kPiecesOfASide = 5;
  std::vector<VKMMathPoint2D> profile;
  for (int side = 0; side < 4; ++side) {
    const VKMMathPoint2D& from = corners[side];
    const VKMMathPoint2D& to = corners[(side + 1) % 4];
    for (int k = 0; k < kPiecesOfASide; ++k) {
      profile.push_back(from + (static_cast<double>(k) / kPiecesOfASide) * (to - from));
    }
  }
  return Moved(RevolvedMesh(profile, 64, true), kSkewMotion);
}

TEST(Characteristics, TheCylinderAxisOfAThickRingIsItsOwnOnEveryCopy) {
  // Its points lie far from any one cylinder, and a fit that stops once a step gains little of
  // their large sum of squares stops short where its start, which follows the pose, left it.
  for (const MeshVariant& copy : InvarianceTableAndFar(ThickRing())) {
    SCOPED_TRACE(copy.name);
    const std::optional<CylinderAxis> found = CylinderAxisOf(copy.mesh);
    ASSERT_TRUE(found);
    EXPECT_TRUE(NearUpToSign(found->axis, (copy.motion * kAxis).Normalized(), 1e-6));
  }
}

TEST(Characteristics, TheCylinderAxisHasOneSenseOnEveryCopy) {
  // Copies placed alike get the same axis and the same foot, whatever the order and the place of
  // their points; a turned copy gets the sense that the rule gives it, with the foot at that end.
  IndexedMesh mesh = TubeMesh(20, 60, 90, 12);
  for (VKMMathPoint& p : mesh.points) {
    const double r = 1 + 0.002 * std::cos(3 * std::atan2(p.y, p.x));
    p = {r * p.x, r * p.y, p.z};
  }
  mesh = Moved(mesh, kSkewMotion);
  const std::vector<MeshVariant> copies = InvarianceTableAndFar(mesh);

  for (const MeshVariant& copy : copies) {
    SCOPED_TRACE(copy.name);
    const std::optional<CylinderAxis> found = CylinderAxisOf(copy.mesh);
    ASSERT_TRUE(found);
    const auto [origin, axis, height] = *found;
    EXPECT_TRUE(HasLargestComponentPositive(axis));
    const VKMMathTransformation back = *copy.motion.Inverse();
    const VKMMathVector axisBack = (back * axis).Normalized();
    const bool isTurned = copy.name.starts_with("turned");
    if (!isTurned) {
      EXPECT_TRUE(Near(axisBack, kAxis, 1e-7));
    }
    const VKMMathPoint foot = Dot(axisBack, kAxis) > 0 ? kFoot : kFoot + 60 * kAxis;
    EXPECT_TRUE(Near(back * origin, foot, 0.001));
    EXPECT_NEAR(height / copy.scale, 60, 0.001);
  }
}

/// The copies of the table that keep every point where it is.
bool KeepsThePlaces(const MeshVariant& copy) { return copy.motion == VKMMathTransformation(); }

TEST(Characteristics, TheCylinderOfABlockDoesNotFollowThePointOrder) {
  // A block is no cylinder: the fit's valley is flat, and where it stops depends on the points
  // that start it. Those come from the points themselves, however the body lists them.
  const IndexedMesh block = Moved(BoxMesh({0, 0, 0}, {40, 25, 15}, 8), kSkewMotion);
  VKMMathPoint firstOrigin;
  VKMMathVector firstAxis;
  double firstHeight = 0;
  for (const MeshVariant& copy : InvarianceTable(block)) {
    if (!KeepsThePlaces(copy)) continue;
    SCOPED_TRACE(copy.name);
    const std::optional<CylinderAxis> found = CylinderAxisOf(copy.mesh);
    ASSERT_TRUE(found);
    const auto [origin, axis, height] = *found;
    if (copy.name == "as given") {
      firstOrigin = origin;
      firstAxis = axis;
      firstHeight = height;
    }
    EXPECT_EQ(origin, firstOrigin);
    EXPECT_EQ(axis, firstAxis);
    EXPECT_EQ(height, firstHeight);
  }
}

TEST(Characteristics, FiguresReadInFloatsDoNotFollowThePointOrder) {
  // Points rounded to floats about one of them round otherwise when another comes first.
  std::vector<VKMMathPoint> ring;
  for (int i = 0; i < 90; ++i) {
    const double angle = 2 * VKMPI * i / 90 + 0.3 * std::sin(7.0 * i);
    const double radius = 5 + 0.03 * std::cos(3 * angle) + 0.011 * std::sin(5 * angle + 1);
    ring.emplace_back(radius * std::cos(angle) + 0.3, radius * std::sin(angle) - 0.2, 0);
  }
  ring = Moved(ring);
  std::optional<float> firstCircularity;
  for (const int start : {0, 1, 17, 50}) {
    for (const bool isReversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "start " << start << (isReversed ? " reversed" : ""));
      std::vector<VKMMathPoint> points = ring;
      std::ranges::rotate(points, points.begin() + start);
      if (isReversed) std::ranges::reverse(points);
      const ScopedFactory factory;
      float circularity = 0;
      ASSERT_EQ(
          Services::ComputeCircularityFromSimpleCircle(MakeCloudBody(factory, points), circularity),
          S_OK);
      if (!firstCircularity) firstCircularity = circularity;
      EXPECT_EQ(circularity, *firstCircularity);
    }
  }

  // The envelope cylinders of a lobed, tapering tube, also where rings of equal level meet a
  // slice boundary.
  const IndexedMesh tube = LobedTaperingTube();
  std::optional<VKMCldStructCylinder> firstOutside, firstInside;
  for (const MeshVariant& copy : InvarianceTable(tube)) {
    if (!KeepsThePlaces(copy)) continue;
    SCOPED_TRACE(copy.name);
    Envelopes envelopes(copy.mesh);
    VKMCldMCCylinderOper& outside = envelopes.outside;
    VKMCldMICylinderOper& inside = envelopes.inside;
    if (!firstOutside) {
      firstOutside = outside.GetCylinder();
      firstInside = inside.GetCylinder();
    }
    EXPECT_EQ(outside.GetCylinder().GetRayon(), firstOutside->GetRayon());
    EXPECT_EQ(outside.GetCylinder().GetAxis(), firstOutside->GetAxis());
    EXPECT_EQ(inside.GetCylinder().GetRayon(), firstInside->GetRayon());
    EXPECT_EQ(inside.GetCylinder().GetAxis(), firstInside->GetAxis());
  }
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
  // A strip along the axis: every cut meets it and none closes a loop.
  IndexedMesh strip = GridMesh(4, 100);
  for (VKMMathPoint& p : strip.points) p = {p.x - 2, 0, p.y};
  VKMCldBody* oval = MakeMeshBody(factory, Moved(strip, kSkewMotion));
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

TEST(Characteristics, CircularityOfANoisyTubeMeasuresEverySection) {
  // Gaussian radial noise gives each section of 360 points a spread of about six deviations,
  // however large it is: no section is dropped for straying from its circle.
  for (const double noise : {0.002, 0.035, 0.2, 2.0}) {
    SCOPED_TRACE(noise);
    const ScopedFactory factory;
    Random random;
    VKMCldBody* tube =
        Tube(factory, 100, 360, [&](double, double) { return 20 + random.Gaussian(noise); });
    float circularity = 0;
    int measured = -1, dropped = -1;
    EXPECT_EQ(Services::ComputeCircularity(tube, kFirstStation, kAxis, kStationsLength, 10,
                                           circularity, measured, dropped),
              S_OK);
    EXPECT_EQ(std::pair(measured, dropped), std::pair(10, 0));
    EXPECT_GT(circularity, 2 * noise);
    EXPECT_LT(circularity, 10 * noise);
  }
}

TEST(Characteristics, ADentedBoreShowsItsDentInEveryForm) {
  // A dent of `depth` across one station only, on a noisy bore, tilted and far from the origin.
  // The least-squares centre of the dented section moves away from the dent by less than a tenth
  // of its depth, so the spread lies within a tenth of it, plus the noise.
  const VKMMathTransformation far(kSkewMotion.GetMatrix(),
                                  kSkewMotion.GetVector() + VKMMathVector(1e5, -1e5, 1e5));
  const struct {
    double depth, noise;
    int sections;
    const VKMMathTransformation* motion;
  } cases[] = {{1, 0.01, 10, &kSkewMotion},
               {0.1, 0.01, 10, &kSkewMotion},
               {0.5, 0.05, 20, &kSkewMotion},
               {0.12, 0.01, 30, &far},
               {1, 0.05, 30, &far}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " " << c.noise << " " << c.sections);
    const ScopedFactory factory;
    Random random;
    const double dentHeight = 5 + kStationsLength * 3 / (c.sections - 1);
    const auto radius = [&](double angle, double height) {
      const double across = std::abs(angle) / 0.4, along = std::abs(height - dentHeight) / 1.2;
      const double dent = across < 1 && along < 1 ? c.depth * (1 - across) * (1 - along) : 0;
      return 20 - dent + random.Gaussian(c.noise / 3);
    };
    // Rings every quarter unit, so that the dent's apex lies on a ring at the dented station.
    VKMCldBody* bore = Tube(factory, 401, 360, radius, *c.motion);
    const VKMMathPoint first = *c.motion * VKMMathPoint(0, 0, 5);
    const VKMMathVector axis = *c.motion * VKMMathVector(0, 0, 1);
    float circularity = 0, largest = 0, smallest = 0;
    int measured = -1, dropped = -1;
    EXPECT_EQ(Services::ComputeCircularity(bore, first, axis, kStationsLength, c.sections,
                                           circularity, measured, dropped),
              S_OK);
    EXPECT_EQ(std::pair(measured, dropped), std::pair(c.sections, 0));
    EXPECT_GT(circularity, 0.9 * c.depth);
    EXPECT_LT(circularity, 1.1 * c.depth + 2 * c.noise);
    EXPECT_EQ(Services::ComputeCylinderDiameter(bore, 40, first, axis, kStationsLength, c.sections,
                                                largest, smallest, measured, dropped),
              S_OK);
    EXPECT_EQ(std::pair(measured, dropped), std::pair(c.sections, 0));
    EXPECT_LT(smallest, 40 - 0.9 * c.depth);
  }
}

TEST(Characteristics, SectionsCloserThanTheResolutionAreRefusedAndThoseBeyondTheFeatureMiss) {
  const ScopedFactory factory;
  VKMCldBody* tube = Tube(factory, 10, 36, [](double, double) { return 20; });
  float circularity = 0, largest = 0, smallest = 0;
  int measured = -1;
  for (const int count : {90'002, std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(Services::ComputeCircularity(tube, kFirstStation, kAxis, kStationsLength, count,
                                           circularity, measured),
              E_INVALIDARG);
    EXPECT_EQ(Services::ComputeCylinderDiameter(tube, 40, kFirstStation, kAxis, kStationsLength,
                                                count, largest, smallest),
              E_INVALIDARG);
  }
  EXPECT_EQ(Services::ComputeCircularity(tube, kFirstStation, kAxis, NAN, 10, circularity),
            E_INVALIDARG);

  // Stations a unit apart far beyond the tube miss it, and cost no cut; backwards too.
  int dropped = -1;
  for (const double direction : {1.0, -1.0}) {
    SCOPED_TRACE(direction);
    EXPECT_EQ(Services::ComputeCircularity(tube, kFoot + 94.5 * kAxis, direction * kAxis, 2e9,
                                           2'000'000'001, circularity, measured, dropped),
              S_OK);
    EXPECT_EQ(measured, direction > 0 ? 6 : 95);
    EXPECT_EQ(dropped, 2'000'000'001 - measured);
  }
}

TEST(Characteristics, ACutThatGivesNoLoopFailsTheMeasure) {
  // A tube with a gap in its wall around one station: the cut there meets the feature and closes
  // no loop, so the worst of the bore may lie there.
  const ScopedFactory factory;
  IndexedMesh mesh = TubeMesh(20, 100, 90, 99);
  IndexedMesh gapped{mesh.points, {}};
  for (const auto& triangle : mesh.triangles) {
    const VKMMathPoint& a = mesh.points[triangle[0]];
    if (!(a.z > 48 && a.z < 51 && a.x > 19)) gapped.triangles.push_back(triangle);
  }
  VKMCldBody* tube = MakeMeshBody(factory, Moved(gapped, kSkewMotion));
  float circularity = 0;
  int measured = -1, dropped = -1;
  EXPECT_EQ(Services::ComputeCircularity(tube, kFirstStation, kAxis, kStationsLength, 19,
                                         circularity, measured, dropped),
            E_FAIL);
  EXPECT_EQ(std::pair(measured, dropped), std::pair(18, 1));
  EXPECT_EQ(circularity, -1);
  float largest = 0, smallest = 0;
  EXPECT_EQ(Services::ComputeCylinderDiameter(tube, 40, kFirstStation, kAxis, kStationsLength, 19,
                                              largest, smallest, measured, dropped),
            E_FAIL);
  EXPECT_EQ(std::pair(largest, smallest), std::pair(-1.0F, 1e6F));
  EXPECT_EQ(std::pair(measured, dropped), std::pair(18, 1));
}

TEST(Characteristics, ACutThatLosesAFineBoreFailsTheMeasure) {
  // A bore of radius 0.02 whose sides, of 0.0007, are shorter than the resolution: a cut between
  // its rings of vertices drops them all, which is no station beyond the feature.
  const ScopedFactory factory;
  const VKMMathTransformation shrunk =
      kSkewMotion * VKMMathTransformation(VKMMath3x3Matrix(1e-3), VKMMathVector());
  VKMCldBody* bore = MakeMeshBody(
      factory,
      Moved(
          ShapedTube(41, 180, [](double angle, double) { return 20 + 0.2 * std::cos(3 * angle); }),
          shrunk));
  const VKMMathPoint first = shrunk * VKMMathPoint(0, 0, 6.3);
  float circularity = 0, largest = 0, smallest = 0;
  int measured = -1, dropped = -1;
  EXPECT_EQ(
      Services::ComputeCircularity(bore, first, kAxis, 0.085, 10, circularity, measured, dropped),
      E_FAIL);
  EXPECT_GT(measured, 0);
  EXPECT_GT(dropped, 0);
  EXPECT_EQ(circularity, -1);
  EXPECT_EQ(
      Services::ComputeCylinderDiameter(bore, 0.04, first, kAxis, 0.085, 10, largest, smallest),
      E_FAIL);
  VKMMathPoint origin;
  VKMMathVector line;
  float distance = 0;
  EXPECT_EQ(Services::ComputeMeanLineFromConic(bore, first, kAxis, 0.085, 10, origin, line,
                                               distance, nullptr, nullptr),
            E_FAIL);
}

TEST(Characteristics, AStationThatGrazesTheFeaturesTipMissesIt) {
  // Stations from pole to pole of a sphere, the first and the last a hair inside the poles: their
  // planes cross triangles, but along next to nothing, and the figures are those of the stations
  // between them.
  const ScopedFactory factory;
  VKMCldBody* sphere = MakeMeshBody(factory, Moved(SphereMesh(20, 64, 32), kSkewMotion));
  constexpr double kHair = 1e-9;
  const VKMMathPoint south = kSkewMotion * VKMMathPoint(0, 0, -20);
  float circularity = 0, inner = 0, largest = 0, smallest = 0, innerLargest = 0, innerSmallest = 0;
  int measured = -1, dropped = -1;
  ASSERT_EQ(Services::ComputeCircularity(sphere, south + kHair * kAxis, kAxis, 40 - 2 * kHair, 11,
                                         circularity, measured, dropped),
            S_OK);
  EXPECT_EQ(std::pair(measured, dropped), std::pair(9, 2));
  ASSERT_EQ(Services::ComputeCircularity(sphere, south + 4 * kAxis, kAxis, 32, 9, inner), S_OK);
  EXPECT_NEAR(circularity, inner, 1e-6);
  ASSERT_EQ(Services::ComputeCylinderDiameter(sphere, 40, south + kHair * kAxis, kAxis,
                                              40 - 2 * kHair, 11, largest, smallest),
            S_OK);
  ASSERT_EQ(Services::ComputeCylinderDiameter(sphere, 40, south + 4 * kAxis, kAxis, 32, 9,
                                              innerLargest, innerSmallest),
            S_OK);
  EXPECT_NEAR(largest, innerLargest, 1e-5);
  EXPECT_NEAR(smallest, innerSmallest, 1e-5);
}

TEST(Characteristics, StationsOnTheRimsOfAFloatTubeMeasureTheRims) {
  // Stations through every ring of a 36-gon tube stored in floats, the first and the last on its
  // rims: rounding puts each rim on both sides of its plane, whose cut gives pieces and no loop.
  // Its last ring flares to 21, so that a station cut again deeper than the rounding, as a
  // resolution inside a small tube, measures another section than the rim's.
  const struct {
    const char* name;
    VKMMathVector shift;
    double scale;
  } cases[] = {{"at home", {}, 1}, {"moved", {1e5, -7e4, 4e4}, 1}, {"small", {}, 1e-3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedFactory factory;
    const VKMMathTransformation motion = VKMMathTransformation(c.shift) * kSkewMotion *
                                         VKMMathTransformation(VKMMath3x3Matrix(c.scale), {});
    VKMCldBody* tube = Tube(
        factory, 11, 36, [](double, double height) { return height > 99.9 ? 21 : 20; }, motion);
    const double floats =
        8 * std::numeric_limits<float>::epsilon() * (c.shift.Norm() + 100 * c.scale);
    const VKMMathPoint foot = motion * VKMMathPoint();
    float circularity = 0, largest = 0, smallest = 0;
    int measured = -1, dropped = -1;
    ASSERT_EQ(Services::ComputeCircularity(tube, foot, kAxis, 100 * c.scale, 11, circularity,
                                           measured, dropped),
              S_OK);
    EXPECT_EQ(std::pair(measured, dropped), std::pair(11, 0));
    // The cut joins points within half the resolution, which the small tube's sagitta is not far
    // above: its circularity is good to that.
    const double cornerCut = c.scale < 1 ? 0.5 * c.scale : 0;
    EXPECT_NEAR(circularity, 21 * c.scale * (1 - std::cos(VKMPI / 36)), 2 * floats + cornerCut);
    ASSERT_EQ(Services::ComputeCylinderDiameter(tube, 40 * c.scale, foot, kAxis, 100 * c.scale, 11,
                                                largest, smallest, measured, dropped),
              S_OK);
    EXPECT_EQ(std::pair(measured, dropped), std::pair(11, 0));
    EXPECT_NEAR(largest, 42 * c.scale, 2 * floats);
  }
}

TEST(Characteristics, AFacetedBoreSpreadsByItsSagitta) {
  // Every section of an exact 64-gon prism is the 64-gon itself: its least-squares circle is the
  // circumscribed one's centre, and its radii run from the apothem to the circumradius.
  for (const int bands : {7, 99}) {
    SCOPED_TRACE(bands);
    const ScopedFactory factory;
    VKMCldBody* prism = MakeMeshBody(factory, Moved(TubeMesh(10, 100, 64, bands), kSkewMotion));
    float circularity = 0;
    EXPECT_EQ(
        Services::ComputeCircularity(prism, kFirstStation, kAxis, kStationsLength, 13, circularity),
        S_OK);
    EXPECT_NEAR(circularity, 10 * (1 - std::cos(VKMPI / 64)), 2e-5);
  }
}

TEST(Characteristics, SectionsFollowTheResolution) {
  // A bore of radius 0.02 in a model in metres, 12 mm off the origin, at a resolution of 1e-6,
  // meshed coarsely and with edges of 1.3e-4: lobes of 2e-5 and lobes of 2e-3, far from round,
  // are both measured. The sections lie between the rings of the mesh, where rounding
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
      EXPECT_EQ(status, S_OK);
      EXPECT_EQ(measured, 5);
      // The cut runs along the chords of the segments, inside the vertices.
      const double sagitta = 0.02 * (1 - std::cos(VKMPI / segments));
      EXPECT_NEAR(circularity, 2 * lobe + sagitta, 0.1 * lobe);
    }
  }
}

TEST(Characteristics, CircularityIsTheSameOnEveryCopyOfTheBore) {
  // The stations pass through rings of vertices, whose side of each plane rounding decides. Scaled
  // by 1e-3 the lobes are finer than the resolution, and the copy is no measure of the same bore.
  const IndexedMesh mesh = Moved(
      ShapedTube(41, 180, [](double angle, double) { return 20 + 0.2 * std::cos(3 * angle); }),
      kSkewMotion);
  float reference = 0;
  for (const MeshVariant& variant : InvarianceTable(mesh)) {
    if (variant.scale < 1) continue;
    SCOPED_TRACE(variant.name);
    const ScopedFactory factory;
    VKMCldBody* bore = MakeMeshBody(factory, variant.mesh);
    float circularity = 0;
    int measured = 0, dropped = 0;
    ASSERT_EQ(Services::ComputeCircularity(bore, OnVariant(variant, kFirstStation),
                                           variant.motion * kAxis, kStationsLength, 10, circularity,
                                           measured, dropped),
              S_OK);
    EXPECT_EQ(std::pair(measured, dropped), std::pair(10, 0));
    if (variant.name == "as given") reference = circularity;
    EXPECT_NEAR(circularity / variant.scale, reference, 1e-4 * reference);
  }
}

TEST(Characteristics, SectionsMeasureTheSameFarFromTheOrigin) {
  // A lobed, tapering bore whose stations lie between rings of vertices, at its place and moved by
  // 1e6: every figure is the same but for the float that carries it.
  const IndexedMesh mesh =
      Moved(ShapedTube(41, 180,
                       [](double angle, double height) {
                         return 20 + 0.2 * std::cos(3 * angle) + 0.001 * height;
                       }),
            kSkewMotion);
  const VKMMathVector far(1e6, -7e5, 4e5);
  const VKMMathPoint first = kFoot + 6.3 * kAxis;
  struct Figures {
    float circularity = 0, largest = 0, smallest = 0, straightness = 0, offAxis = 0;
    VKMMathPoint lineOrigin;
    VKMMathVector lineDirection;
  };
  const auto measure = [&](const VKMMathVector& shift) {
    const ScopedFactory factory;
    VKMCldBody* bore = MakeMeshBody(factory, Moved(mesh, shift));
    const VKMMathPoint station = first + shift;
    Figures figures;
    EXPECT_EQ(Services::ComputeCircularity(bore, station, kAxis, 85, 10, figures.circularity),
              S_OK);
    EXPECT_EQ(Services::ComputeCylinderDiameter(bore, 40, station, kAxis, 85, 10, figures.largest,
                                                figures.smallest),
              S_OK);
    EXPECT_EQ(
        Services::ComputeGeneratrixFromConic(bore, station, kAxis, 85, 6, figures.straightness),
        S_OK);
    EXPECT_EQ(Services::ComputeMeanLineFromConic(bore, station, kAxis, 85, 10, figures.lineOrigin,
                                                 figures.lineDirection, figures.offAxis, nullptr,
                                                 nullptr),
              S_OK);
    figures.lineOrigin -= shift;
    return figures;
  };
  const Figures home = measure(VKMMathVector());
  const Figures moved = measure(far);
  // Within 1e-9 of the bore's length, or the float's own step.
  const auto bound = [](float value) {
    return std::max(1e-7, double{std::numeric_limits<float>::epsilon()} * value);
  };
  EXPECT_NEAR(moved.circularity, home.circularity, bound(home.circularity));
  EXPECT_NEAR(moved.largest, home.largest, bound(home.largest));
  EXPECT_NEAR(moved.smallest, home.smallest, bound(home.smallest));
  EXPECT_NEAR(moved.straightness, home.straightness, bound(home.straightness));
  EXPECT_NEAR(moved.offAxis, home.offAxis, bound(home.offAxis));
  EXPECT_TRUE(Near(moved.lineOrigin, home.lineOrigin, 1e-7));
  EXPECT_TRUE(NearUpToSign(moved.lineDirection, home.lineDirection, 1e-9));
}

TEST(Characteristics, LinesOfClosedSectionsAreTheSameOnEveryCopy) {
  // A closed loop of a cut repeats its start, which the order of the faces chooses: the mean line
  // of a section and the band about a generatrix weigh the loop as a curve. The egg is
  // lopsided both ways, so that its loops have no axis of symmetry. Scaled by 1e-3, the cut drops
  // the edges shorter than the resolution.
  IndexedMesh mesh = SphereMesh(10, 24, 12);
  for (VKMMathPoint& p : mesh.points)
    p = {(p.x > 0 ? 3 : 1.5) * p.x, 1.5 * p.y, (p.z > 0 ? 1.6 : 1) * p.z};
  mesh = Moved(mesh, kSkewMotion);
  const VKMMathPlane section = kSkewMotion * VKMMathPlane({0, 0.37, 0}, VKMMathVector(0, 1, 0));
  const VKMMathPoint axisPoint = kSkewMotion * VKMMathPoint(0.2, 0.1, 0);
  int firstCount = 0;
  VKMMathPoint firstOrigin;
  VKMMathVector firstLine;
  float firstBand = 0;
  for (const MeshVariant& variant : InvarianceTable(mesh)) {
    if (variant.scale < 1) continue;
    SCOPED_TRACE(variant.name);
    const ScopedFactory factory;
    VKMCldBody* body = MakeMeshBody(factory, variant.mesh);
    VKMZqCloudPolygonCutOper cutter(body);
    int count = 0;
    VKMMathPoint origin;
    VKMMathVector line;
    ASSERT_EQ(Services::GetMeanLineFromPlanarSection(&cutter, variant.motion * section, count,
                                                     nullptr, origin, line),
              S_OK);
    const VKMMathTransformation back = *variant.motion.Inverse();
    origin = back * origin;
    line = (back * line).Normalized();
    // Planes through an axis start from a world direction, which a turned copy does not turn.
    float band = -1;
    if (!variant.name.starts_with("turned")) {
      ASSERT_EQ(Services::ComputeGeneratrixFromConic(body, OnVariant(variant, axisPoint),
                                                     variant.motion * kAxis, 1, 3, band),
                S_OK);
      band /= static_cast<float>(variant.scale);
    }
    if (variant.name == "as given") {
      firstCount = count;
      firstOrigin = origin;
      firstLine = line;
      firstBand = band;
    }
    EXPECT_EQ(count, firstCount);
    EXPECT_TRUE(Near(origin, firstOrigin, 1e-9));
    EXPECT_TRUE(NearUpToSign(line, firstLine, 1e-9));
    if (band >= 0) {
      EXPECT_NEAR(band, firstBand, 1e-6 * firstBand);
    }
  }
}

TEST(Characteristics, TheMeanLineOfASectionIsThatOfItsCurve) {
  // A prism on a rectangle 40 by 10 whose one long side is split into 40 facets: the section is
  // the rectangle, whose line runs through its centre along the long side, however its facets
  // crowd the cut's points on one side.
  std::vector<VKMMathPoint2D> outline;
  for (int i = 0; i < 40; ++i) outline.emplace_back(-20 + i, -5);
  outline.insert(outline.end(), {{20, -5}, {20, 5}, {-20, 5}});
  IndexedMesh prism;
  const int sides = static_cast<int>(outline.size());
  for (const double z : {0.0, 10.0}) {
    for (const VKMMathPoint2D& corner : outline) prism.points.emplace_back(corner.x, corner.y, z);
  }
  for (int i = 0; i < sides; ++i) {
    const int next = (i + 1) % sides;
    prism.triangles.push_back({i, next, sides + next});
    prism.triangles.push_back({i, sides + next, sides + i});
  }
  const ScopedFactory factory;
  VKMZqCloudPolygonCutOper cutter(MakeMeshBody(factory, Moved(prism, kSkewMotion)));
  int count = 0;
  double* xyz = nullptr;
  VKMMathPoint origin;
  VKMMathVector line;
  ASSERT_EQ(Services::GetMeanLineFromPlanarSection(
                &cutter, kSkewMotion * VKMMathPlane({0, 0, 3.7}, VKMMathVector(0, 0, 1)), count,
                &xyz, origin, line),
            S_OK);
  const std::unique_ptr<double[]> points(xyz);
  EXPECT_TRUE(Near(origin, kSkewMotion * VKMMathPoint(0, 0, 3.7), 1e-9));
  EXPECT_TRUE(NearUpToSign(line, kSkewMotion * VKMMathVector(1, 0, 0), 1e-9));
  // The loop's points as the cut gives them, ending on the first again.
  ASSERT_GT(count, 2 * sides);
  EXPECT_TRUE(std::equal(xyz, xyz + 3, xyz + 3 * (count - 1)));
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

TEST(Characteristics, EnvelopeCylindersAreTheSameOnEveryCopy) {
  // Slices of equal counts take other points on a turned copy, and their chords other axes: the
  // envelopes are then the tightest about the axis nearby, the same on every copy but for the
  // floats that carry the points. The tube is lobed, tapering and off its axis on one side.
  const IndexedMesh tube = LobedTaperingTube();
  const double floatStep = 20.3 * std::numeric_limits<float>::epsilon();
  double firstOutside = 0, firstInside = 0;
  for (const MeshVariant& copy : InvarianceTableAndFar(tube)) {
    SCOPED_TRACE(copy.name);
    Envelopes envelopes(copy.mesh);
    VKMCldMCCylinderOper& outside = envelopes.outside;
    VKMCldMICylinderOper& inside = envelopes.inside;
    const double outer = outside.GetCylinder().GetRayon() / copy.scale;
    const double inner = inside.GetCylinder().GetRayon() / copy.scale;
    if (copy.name == "as given") {
      firstOutside = outer;
      firstInside = inner;
    }
    EXPECT_NEAR(outer, firstOutside, 4 * floatStep);
    EXPECT_NEAR(inner, firstInside, 4 * floatStep);
    // Each is the envelope about its own axis.
    EXPECT_EQ(outside.GetCylinder().GetRayon(), outside.ComputeRayon(envelopes.body));
    EXPECT_LT(inner, outer);
  }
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

TEST(Characteristics, EnvelopeCylindersOfAThickRingAreItsBoreAndRimOnEveryCopy) {
  // The slices along the axis hold parts of rings of vertices, whose circles stray far from the
  // axis; a chord between two of them can run beside the ring, where an empty cylinder is wide.
  for (const MeshVariant& copy : InvarianceTableAndFar(ThickRing())) {
    SCOPED_TRACE(copy.name);
    Envelopes envelopes(copy.mesh);
    const VKMMathVector axis = (copy.motion * kAxis).Normalized();
    const struct {
      const char* name;
      VKMCldStructCylinder cylinder;
      double radius;
    } cases[] = {{"inscribed", envelopes.inside.GetCylinder(), 10},
                 {"circumscribed", envelopes.outside.GetCylinder(), 20}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_NEAR(c.cylinder.GetRayon() / copy.scale, c.radius, 1e-5);
      EXPECT_TRUE(NearUpToSign(c.cylinder.GetAxis(), axis, kAxisTolerance));
    }
  }
}

TEST(Characteristics, EnvelopeCylindersOfABlockAreTheSameOnEveryCopy) {
  // A block's vertices fit no cylinder: a turn reverses the fitted axis, and slices counted from
  // the other end, or steps bounded along the world's axes, led to another empty cylinder.
  const IndexedMesh block = Moved(BoxMesh({0, 0, 0}, {60, 30, 20}, 3), kSkewMotion);
  std::optional<std::pair<double, double>> first;
  for (const MeshVariant& copy : InvarianceTableAndFar(block)) {
    SCOPED_TRACE(copy.name);
    Envelopes envelopes(copy.mesh);
    const std::pair radii(envelopes.inside.GetCylinder().GetRayon() / copy.scale,
                          envelopes.outside.GetCylinder().GetRayon() / copy.scale);
    if (!first) first = radii;
    EXPECT_NEAR(radii.first, first->first, 1e-6 * first->first);
    EXPECT_NEAR(radii.second, first->second, 1e-6 * first->second);
    EXPECT_GT(radii.first, 0);
  }
}

TEST(Characteristics, InscribedCylinderNeverExceedsTheCircumscribedOne) {
  const ScopedFactory factory;
  Random random;
  std::vector<VKMMathPoint> full, half, slotted, third;
  for (int i = 0; i < 4000; ++i) {
    const double angle = random.Uniform(0, VKM2PI);
    const double height = random.Uniform(0, 100);
    const double radius = 20 + random.Gaussian(0.01);
    const VKMMathPoint point(radius * std::cos(angle), radius * std::sin(angle), height);
    full.push_back(point);
    if (angle < VKMPI) half.emplace_back(20 * std::cos(angle), 20 * std::sin(angle), height);
    if (angle < 5 * VKMPI / 3) slotted.push_back(point);
    if (angle < 2 * VKMPI / 3) third.push_back(point);
  }
  // A half scan may have an inscribed cylinder or not, but never one wider than its envelope. A
  // bore cut open by a slot keeps its own; a third of one holds none, though empty cylinders lie
  // between its arc and the chord.
  const struct {
    const char* name;
    std::vector<VKMMathPoint> points;
    std::optional<bool> hasInscribed;
  } cases[] = {{"full scan", full, true},
               {"slotted scan", slotted, true},
               {"half scan", half, std::nullopt},
               {"third of a scan", third, false},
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
    }
    EXPECT_EQ(outside.GetCylinder().GetAxis().IsZero(), c.points.size() < 5);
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

TEST(Characteristics, AProfileMeasuresPointsOverZeroAreaTriangles) {
  // Scans keep triangles of zero area: one laid along an inner edge, and one that sticks out of the
  // border along it, where the nearest point of a scanned point has no triangle with a normal.
  IndexedMesh grid = GridMesh(4, 4, 10);
  const int corner = 24, beside = 23;  // (40, 40) and (30, 40), on the border
  const int inner = grid.triangles[10][0], next = grid.triangles[10][1];
  grid.points.push_back({42, 40, 0});
  grid.triangles.push_back({beside, corner, static_cast<int>(grid.points.size()) - 1});
  grid.points.push_back(Lerp(grid.points[inner], grid.points[next], 0.5));
  grid.triangles.push_back({inner, next, static_cast<int>(grid.points.size()) - 1});
  const struct {
    VKMMathPoint point;
    double distance;
  } cases[] = {{{41, 40, 0.2}, 0.2},
               {{41.5, 40, -0.3}, 0.3},
               {Lerp(grid.points[inner], grid.points[next], 0.3) + VKMMathVector(0, 0, 0.25), 0.25},
               {{15, 25, -0.1}, 0.1}};
  // Which triangle a tie between them goes to must not matter either.
  for (const MeshVariant& variant : InvarianceTable(Moved(grid, kSkewMotion))) {
    SCOPED_TRACE(variant.name);
    const ScopedFactory factory;
    const VKMListPtrVKMGeometry nominal{MakeMesh(factory, variant.mesh)};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.distance);
      double profile = 0;
      VKMCldBody* scan = MakeCloudBody(factory, {OnVariant(variant, kSkewMotion * c.point)});
      EXPECT_EQ(Services::ComputeProfileOfASurface(scan, nominal, {}, profile), S_OK);
      EXPECT_NEAR(profile / variant.scale, c.distance,
                  1e-6 + 1e-6 * variant.motion.GetVector().Norm());
    }
  }
}

}  // namespace
}  // namespace vkm::test
