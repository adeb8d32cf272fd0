#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>

#include "VKMCldOctreeOper.h"
#include "VKMCldPrimDetectOctreeOper.h"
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

using Detector = VKMCldPrimDetectOctreeOper;
using Points = std::vector<VKMMathPoint>;

constexpr double kDistanceError = 0.05;
constexpr double kFloatRounding = 1e-5;
/// The largest offset of a coordinate that `Scan` gives a point.
constexpr double kScanNoise = 0.01;
const VKMMathVector kAxis = kSkewMotion * VKMMathVector(0, 0, 1);

struct Cylinder {
  VKMMathPoint center;
  VKMMathVector axis;
  double height = 0;
  double radius = 0;
};

/// Readies the detector on a cloud body of the points, with the octree the growth reads, to grow
/// from the point numbered `seed` (from 1). False when the detector refuses the body.
bool StartOn(Detector& detector, VKMCldBody* body, int seed, double leafSize = 1.0) {
  VKMCldOctreeOper builder;
  builder.BuildOctree(body, leafSize);
  builder.AttachOctree(body);
  if (!detector.Init(body)) return false;
  detector.SetDistError(kDistanceError);
  detector.SetSeed(seed);
  return true;
}

class SeededDetection : public testing::Test {
protected:
  /// A noisy, tilted shape, whose points come first, on a plate in z = 0 if asked.
  void Scan(Points points, bool isOnPlate, double leafSize = 0.5) {
    shapeCount = static_cast<int>(points.size());
    if (isOnPlate) {
      const Points plate = Moved(GridMesh(120, 120, 0.25), VKMMathVector(-15, -15, 0)).points;
      points.insert(points.end(), plate.begin(), plate.end());
    }
    Random random;
    for (VKMMathPoint& point : points) point += random.Vector(kScanNoise);
    body = MakeCloudBody(factory, Moved(points), Precision::Float);
    ASSERT_TRUE(StartOn(detector, body, shapeCount / 2 + 7, leafSize));
  }

  Cylinder DetectCylinder(int algorithm) {
    detector.SetAlgo(Detector::Algorithm(algorithm));
    Cylinder found;
    EXPECT_TRUE(detector.BestCylinder());
    EXPECT_TRUE(detector.GetCylinder(found.center, found.axis, found.height, found.radius));
    ExpectSelectionOn([&](const VKMMathPoint& point) {
      return Cross(point - found.center, found.axis).Norm() - found.radius;
    });
    return found;
  }

  template <class Distance>
  void ExpectSelectionOn(Distance distance) const {
    double largest = 0;
    for (const int number : detector.GetPrimitiveIdx()) {
      largest = std::max(largest, std::abs(distance(body->GetPointByNumber(number))));
    }
    EXPECT_LE(largest, kDistanceError + kFloatRounding);
  }

  double ShareOfShape() const {
    const auto isOfShape = [this](int number) { return number <= shapeCount; };
    return 1.0 * std::ranges::count_if(detector.GetPrimitiveIdx(), isOfShape) / shapeCount;
  }

  static double Tilt(const VKMMathVector& axis) {
    return std::min(axis.AngleTo(kAxis), axis.AngleTo(-kAxis));
  }

  const ScopedFactory factory;
  VKMCldBody* body = nullptr;
  int shapeCount = 0;
  Detector detector;
};

class SeededCylinder : public SeededDetection, public testing::WithParamInterface<int> {};

TEST_P(SeededCylinder, IsFoundOnItsPlate) {
  const int algorithm = GetParam();
  if (algorithm == Detector::Optsac) {
    Scan(TubeMesh(3, 6, 75, 24).points, false);
  } else {
    Scan(TubeMesh(10, 40, 251, 160).points, true);
  }
  const Cylinder found = DetectCylinder(algorithm);
  if (algorithm <= Detector::Running) {
    EXPECT_NEAR(found.radius, 10, 0.01);
    EXPECT_LT(Tilt(found.axis), 0.1);
    EXPECT_NEAR(found.height, 40, 0.5);
    EXPECT_GE(ShareOfShape(), 0.99);
  } else if (algorithm == Detector::BoundedRefitLoop) {
    EXPECT_NEAR(found.radius, 10, 0.1);
  } else {
    EXPECT_NEAR(found.radius / (algorithm == Detector::Optsac ? 3 : 10), 1, 0.05);
    EXPECT_LT(Tilt(found.axis), 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Algorithms, SeededCylinder, testing::Range(0, 6));

TEST(SeededDetectionFarAway, FindsTheSameCylinderInDoublesAMillionAway) {
  // The growth judges each point by its offset from the model's centre: doubles keep theirs.
  Random random;
  Points tube = Moved(TubeMesh(10, 30, 72, 30).points);
  for (VKMMathPoint& point : tube) point += random.Vector(kScanNoise);
  const auto detect = [&](const VKMMathVector& shift) {
    const ScopedFactory factory;
    VKMCldBody* body = MakeCloudBody(factory, Moved(tube, VKMMathTransformation(shift)));
    Detector detector;
    EXPECT_TRUE(StartOn(detector, body, static_cast<int>(tube.size()) / 2 + 7));
    Cylinder found;
    EXPECT_TRUE(detector.BestCylinder());
    EXPECT_TRUE(detector.GetCylinder(found.center, found.axis, found.height, found.radius));
    found.center -= shift;
    std::vector<int> selection = detector.GetPrimitiveIdx().AsVector();
    std::ranges::sort(selection);  // the growth visits the leaves of each tree in its own order
    return std::pair(found, selection);
  };
  const auto [home, homeSelection] = detect({});
  const auto [far, farSelection] = detect({1e6, -7e5, 4e5});
  EXPECT_EQ(farSelection, homeSelection);
  EXPECT_TRUE(Near(far.center, home.center, 1e-6));
  EXPECT_TRUE(Near(far.axis, home.axis, 1e-9));
  EXPECT_NEAR(far.height, home.height, 1e-6);
  EXPECT_NEAR(far.radius, home.radius, 1e-6);
}

TEST(SeededDetectionCopies, FindTheSamePlaneAndItsLeastRectangleOnEveryCopy) {
  // A plate turned in its own plane: its least rectangle is its outline, whatever frame the plane
  // starts from, and the normal keeps one sense on every copy placed alike.
  const VKMMathTransformation tilt =
      kSkewMotion * VKMMathTransformation(17 * VKMDegreeToRadian,
                                          VKMMathLine(VKMMathPoint(), VKMMathVector(0, 0, 1)));
  const IndexedMesh plate = Moved(GridMesh(40, 24, 0.5), tilt);
  constexpr double kMargin = 2;  // what the detection adds round the selection
  Points outline;
  for (const double x : {-kMargin, 20 + kMargin}) {
    for (const double y : {-kMargin, 12 + kMargin}) outline.push_back(tilt * VKMMathPoint(x, y, 0));
  }
  const std::vector<MeshVariant> copies = InvarianceTableAndFar(plate);
  std::optional<VKMMathVector> homeNormal;
  for (const MeshVariant& copy : copies) {
    if (copy.scale != 1) continue;  // the margin is in model units
    SCOPED_TRACE(copy.name);
    const ScopedFactory factory;
    Detector detector;
    ASSERT_TRUE(StartOn(detector, MakeCloudBody(factory, copy.mesh.points), copy.pointOf[500] + 1));
    std::array<VKMMathPoint, 4> corners;
    ASSERT_TRUE(detector.BestPlane() &&
                detector.GetPlane(corners[0], corners[1], corners[2], corners[3]));
    const VKMMathTransformation back = *copy.motion.Inverse();
    const VKMMathVector normal = Cross(corners[2] - corners[0], corners[1] - corners[0]);
    EXPECT_TRUE(HasLargestComponentPositive(normal));
    if (!homeNormal) homeNormal = (back * normal).Normalized();
    if (!copy.name.starts_with("turned")) {
      EXPECT_TRUE(Near((back * normal).Normalized(), *homeNormal, 1e-9));
    }
    for (const VKMMathPoint& corner : corners) {
      const VKMMathPoint home = back * corner;
      EXPECT_LT(std::ranges::min(outline, {}, [&](auto& p) { return p.DistanceTo(home); })
                    .DistanceTo(home),
                1e-6)
          << home;
    }
  }
}

// A shape of ours off the origin, with a scan's noise, and tilted: the home of the copies.
IndexedMesh NoisyAndTilted(const IndexedMesh& shape) {
  Random random;
  IndexedMesh noisy = Moved(shape, VKMMathVector(3, -2, 5));
  for (VKMMathPoint& point : noisy.points) point += random.Vector(kScanNoise);
  return Moved(noisy, kSkewMotion);
}

// Starts a detector at the seed of every copy of the shape, with cells and a distance error that
// scale with the copy, and hands it to `check`.
template <class Check>
void DetectOnEveryCopy(const IndexedMesh& shape, int seed, double leafSize, Check check) {
  for (const MeshVariant& copy : InvarianceTableAndFar(shape)) {
    SCOPED_TRACE(copy.name);
    const ScopedFactory factory;
    Detector detector;
    ASSERT_TRUE(StartOn(detector, MakeCloudBody(factory, copy.mesh.points), copy.pointOf[seed] + 1,
                        leafSize * copy.scale));
    detector.SetDistError(kDistanceError * copy.scale);
    check(detector, copy);
  }
}

TEST(SeededDetectionCopies, TakeTheWholeOfASphereOnEveryCopy) {
  // The waves from the seed step between cells that keep the world's axes; turned, the sphere is
  // met by other cells, and every copy must still take all of it. The fit follows the waves, so a
  // copy's radius is the sphere's 10 only within what the noise leaves open.
  const IndexedMesh sphere = NoisyAndTilted(SphereMesh(10, 64, 32));
  const int seed = static_cast<int>(sphere.points.size()) / 2 + 7;
  DetectOnEveryCopy(sphere, seed, 1, [&](Detector& detector, const MeshVariant& copy) {
    ASSERT_TRUE(detector.BestSphere());
    EXPECT_EQ(detector.GetPrimitiveIdx().Size(), std::ssize(sphere.points));
    float center[3];
    double radius = 0;
    ASSERT_TRUE(detector.GetSphere(center, radius));
    EXPECT_NEAR(radius / copy.scale, 10, 1e-3);
  });
}

TEST(SeededDetectionCopies, GiveABoundedConeTheCirclesOfItsSelectionOnEveryCopy) {
  // The bounded loop fits a patch round the seed, which the waves shape after the cells of each
  // pose; the circles of the answer are those of the whole selection, the cone's top and foot.
  const IndexedMesh cone = NoisyAndTilted(ConeMesh(12, 5, 20, 72, 30));
  const int seed = static_cast<int>(cone.points.size()) / 2 + 7;
  DetectOnEveryCopy(cone, seed, 1, [&](Detector& detector, const MeshVariant& copy) {
    detector.SetAlgo(Detector::BoundedRefitLoop);
    ASSERT_TRUE(detector.BestCone());
    EXPECT_EQ(detector.GetPrimitiveIdx().Size(), std::ssize(cone.points));
    float apex[3], base[3], axis[3];
    double height = 0, radius = 0, angle = 0;
    ASSERT_TRUE(detector.GetCone(apex, base, axis, height, radius, angle));
    EXPECT_NEAR(radius / copy.scale, 5, 0.02);
    EXPECT_NEAR(height / copy.scale, 20, 0.05);
  });
}

TEST(SeededDetectionCopies, EndTheConsensusOnTheSameTubeOnEveryCopy) {
  // The oriented points come in the order in which the waves meet the cells of each pose, and
  // many hypotheses hold the whole of a small patch, some of which hold only half of the tube.
  const IndexedMesh tube = NoisyAndTilted(TubeMesh(10, 30, 72, 30));
  const int seed = static_cast<int>(tube.points.size()) / 2 + 7;
  for (const Detector::Algorithm algorithm : {Detector::BoundedOptsac, Detector::Optsac}) {
    SCOPED_TRACE(algorithm);
    std::optional<double> homeRadius;
    DetectOnEveryCopy(tube, seed, 1, [&](Detector& detector, const MeshVariant& copy) {
      detector.SetAlgo(algorithm);
      Cylinder found;
      ASSERT_TRUE(detector.BestCylinder() &&
                  detector.GetCylinder(found.center, found.axis, found.height, found.radius));
      EXPECT_EQ(detector.GetPrimitiveIdx().Size(), std::ssize(tube.points));
      if (!homeRadius) homeRadius = found.radius;
      EXPECT_NEAR(found.radius / copy.scale / *homeRadius, 1, 1e-9);
    });
  }
}

TEST(SeededDetectionCopies, RunAFilletAlongItsWholeBandOnEveryCopy) {
  // A floor, a quarter-round of radius 2 and a wall, drawn out along y, in cells as large as the
  // round: a strip of waves along the round is as wide as the cells that it meets, while the band
  // that the running fits holds the whole round on every pose.
  constexpr double kRadius = 2, kFlat = 20, kLength = 30;
  constexpr double kArc = kRadius * std::numbers::pi / 2, kProfile = 2 * kFlat + kArc;
  constexpr int kColumns = static_cast<int>(2 * kProfile), kRows = 60;
  const auto profile = [&](double u, double v) {
    const double s = u * kProfile, y = v * kLength;
    if (s < kFlat) return VKMMathPoint(s - kFlat, y, 0);
    if (s > kFlat + kArc) return VKMMathPoint(kRadius, y, kRadius + s - kFlat - kArc);
    const double turn = (s - kFlat) / kRadius;
    return VKMMathPoint(kRadius * std::sin(turn), y, kRadius * (1 - std::cos(turn)));
  };
  const IndexedMesh fillet = NoisyAndTilted(ParametricMesh(kColumns, kRows, profile));
  std::vector<int> round;  // from 0
  for (int index = 0; index < std::ssize(fillet.points); ++index) {
    const double s = (index % (kColumns + 1)) * kProfile / kColumns;
    if (s >= kFlat && s <= kFlat + kArc) round.push_back(index);
  }
  const int middle = static_cast<int>((kFlat + kArc / 2) / kProfile * kColumns);
  for (const int row : {17, 30}) {
    const int seed = row * (kColumns + 1) + middle;
    SCOPED_TRACE(testing::Message() << "row " << row);
    std::optional<std::pair<std::vector<int>, double>> home;
    DetectOnEveryCopy(fillet, seed, 2, [&](Detector& detector, const MeshVariant& copy) {
      detector.SetAlgo(Detector::Running);
      Cylinder found;
      ASSERT_TRUE(detector.BestCylinder() &&
                  detector.GetCylinder(found.center, found.axis, found.height, found.radius));
      std::vector<int> original(copy.pointOf.size());
      for (int index = 0; index < std::ssize(original); ++index) {
        original[copy.pointOf[index]] = index;
      }
      std::vector<int> selection;
      for (const int number : detector.GetPrimitiveIdx()) selection.push_back(original[number - 1]);
      std::ranges::sort(selection);
      EXPECT_TRUE(std::ranges::includes(selection, round));
      // The floor and the wall meet the round within the distance error a little beyond it.
      EXPECT_NEAR(found.radius / copy.scale, kRadius, 0.1);
      if (!home) home.emplace(selection, found.radius);
      EXPECT_EQ(selection, home->first);
      EXPECT_NEAR(found.radius / copy.scale / home->second, 1, 1e-7);
    });
  }
}

TEST(SeededDetectionCopies, FitAnEllipticTubeFarAwayAsAtHome) {
  // No cylinder holds the whole tube, and the fits that the growth reaches depend on how the
  // cells cut the points: a copy moved away must be cut as the one at home.
  IndexedMesh tube = TubeMesh(10, 30, 72, 30);
  for (VKMMathPoint& point : tube.points) point.x *= 1.04;
  tube = NoisyAndTilted(tube);
  const int seed = static_cast<int>(tube.points.size()) / 2 + 7;
  for (const Detector::Algorithm algorithm :
       {Detector::RefitLoop, Detector::Running, Detector::BoundedRefitLoop}) {
    SCOPED_TRACE(algorithm);
    std::optional<std::pair<std::vector<int>, double>> home;
    DetectOnEveryCopy(tube, seed, 1, [&](Detector& detector, const MeshVariant& copy) {
      if (copy.name != "as given" && !copy.name.starts_with("moved")) return;
      detector.SetAlgo(algorithm);
      Cylinder found;
      ASSERT_TRUE(detector.BestCylinder() &&
                  detector.GetCylinder(found.center, found.axis, found.height, found.radius));
      std::vector<int> selection = detector.GetPrimitiveIdx().AsVector();
      std::ranges::sort(selection);  // the copies moved keep the point numbers
      if (!home) home.emplace(selection, found.radius);
      EXPECT_EQ(selection, home->first);
      EXPECT_NEAR(found.radius / home->second, 1, 1e-9);
    });
  }
}

TEST_F(SeededDetection, FitsHoldFixedValuesUntilTheyAreFreed) {
  Scan(TubeMesh(5, 10, 125, 40).points, false);
  detector.FixeRadius(5.02);
  for (const int algorithm : {0, 1, 2}) EXPECT_EQ(DetectCylinder(algorithm).radius, 5.02);

  detector.UnfixeAll();
  const VKMMathPoint onAxis = kSkewMotion * VKMMathPoint(0.01, 0, 3);
  detector.FixeCenter(onAxis.x, onAxis.y, onAxis.z);
  detector.FixeDir(kAxis.x, kAxis.y, kAxis.z);
  const Cylinder found = DetectCylinder(0);
  EXPECT_NEAR(found.radius, 5, 0.005);
  EXPECT_TRUE(NearUpToSign(found.axis, kAxis));
  EXPECT_NEAR(Cross(onAxis - found.center, kAxis).Norm(), 0, 1e-9);
}

TEST_F(SeededDetection, FindsASphereOnItsPlate) {
  Scan(Moved(IcosphereMesh(8, 5), VKMMathVector(0, 0, 8)).points, true);
  for (const Detector::Algorithm algorithm : {Detector::RefitLoop, Detector::Running}) {
    detector.SetAlgo(algorithm);
    float center[3];
    double radius = 0;
    ASSERT_TRUE(detector.BestSphere() && detector.GetSphere(center, radius));
    EXPECT_NEAR(radius, 8, 0.01);
    EXPECT_TRUE(Near(VKMMathPoint(center), kSkewMotion * VKMMathPoint(0, 0, 8), 0.01));
    EXPECT_GE(ShareOfShape(), 0.99);
    ExpectSelectionOn(
        [&](const VKMMathPoint& p) { return p.DistanceTo(VKMMathPoint(center)) - radius; });
  }
}

TEST_F(SeededDetection, FindsAConeAndLeavesItsPlate) {
  Scan(ConeMesh(10, 5, 20, 251, 80).points, true);
  // A scanner does not see the plate under the cone. From this seed the first estimate is too
  // slender, and points there would hold the refit loop on it.
  for (int number = shapeCount + 1; number <= body->GetPointCount(); ++number) {
    const double radius = body->GetPointByNumber(number).DistanceTo(kSkewMotion * VKMMathPoint());
    body->GetUniCells()[0]->SetActiveAt(number, radius >= 10);
  }
  for (const Detector::Algorithm algorithm : {Detector::RefitLoop, Detector::Running}) {
    SCOPED_TRACE(algorithm);
    detector.SetAlgo(algorithm);
    float apex[3], base[3], axis[3];
    double height = 0, radius = 0, angle = 0;
    ASSERT_TRUE(detector.BestCone() && detector.GetCone(apex, base, axis, height, radius, angle));
    EXPECT_NEAR(angle, std::atan(0.25), 0.2 * VKMDegreeToRadian);
    EXPECT_LT(VKMMathVector(axis).AngleTo(-kAxis), 0.1);
    EXPECT_NEAR(radius, 5, 0.01);
    EXPECT_NEAR(height, 20, 0.5);
    EXPECT_TRUE(Near(VKMMathPoint(apex), kSkewMotion * VKMMathPoint(0, 0, 40), 0.05));
    EXPECT_TRUE(Near(VKMMathPoint(base), kSkewMotion * VKMMathPoint(0, 0, 20), 0.05));
    EXPECT_GE(ShareOfShape(), 0.99);
    EXPECT_LT(detector.GetPrimitiveIdx().Size(), shapeCount + 200);  // the plate's ring at the foot
    ExpectSelectionOn([&](const VKMMathPoint& point) {
      const VKMMathVector offset = point - VKMMathPoint(apex);
      return offset.Norm() * std::sin(offset.GetAngleTo(VKMMathVector(axis)) - angle);
    });
  }
}

TEST_F(SeededDetection, EnclosesAPlateWithAMargin) {
  Scan(GridMesh(160, 80, 0.25).points, false);
  for (const Detector::Algorithm algorithm : {Detector::RefitLoop, Detector::Running}) {
    detector.SetAlgo(algorithm);
    VKMMathPoint p1, p2, p3, p4;
    ASSERT_TRUE(detector.BestPlane() && detector.GetPlane(p1, p2, p3, p4));
    EXPECT_NEAR(Cross(p2 - p1, p3 - p1).Norm() / (44 * 24), 1, 0.03);
    EXPECT_TRUE(Near(Midpoint(p1, p4), kSkewMotion * VKMMathPoint(20, 10, 0), 0.05));
  }
}

TEST_F(SeededDetection, SelectsTheActivePointsOfASingleLeaf) {
  Scan(GridMesh(5, 5).points, false, 100);
  body->GetUniCells()[0]->SetActiveAt(3, false);
  ASSERT_TRUE(detector.BestPlane());
  EXPECT_EQ(detector.GetPrimitiveIdx().Size(), shapeCount - 1);
  EXPECT_EQ(detector.GetPrimitiveIdx().Locate(3), 0);
  EXPECT_TRUE(Detector(detector).GetPrimitiveIdx().IsEmpty());
}

TEST_F(SeededDetection, GrowsOverSparsePointsWhateverTheLeafSize) {
  // Points 5 apart: leaves of 0.5 or less hold one point each, and have no neighbours.
  for (const double leafSize : {0.05, 0.5, 5.0}) {
    SCOPED_TRACE(leafSize);
    Scan(TubeMesh(10, 40, 12, 8).points, false, leafSize);
    EXPECT_NEAR(DetectCylinder(0).radius, 10, 0.01);
    EXPECT_EQ(ShareOfShape(), 1);
  }
}

TEST_F(SeededDetection, FailsWhereNoSurfaceOfTheKindHoldsTheSeed) {
  Random random;
  Points scatter;
  for (int i = 0; i < 500; ++i) scatter.push_back(random.Point(10));
  Scan(scatter, false);
  for (const Detector::Algorithm algorithm : {Detector::RefitLoop, Detector::Running}) {
    detector.SetAlgo(algorithm);
    EXPECT_FALSE(detector.BestCylinder());
    EXPECT_FALSE(detector.BestPlane());
    // The whole body but its first point is fitted all the same.
    EXPECT_EQ(detector.GetEquationIdx().Size(), shapeCount - 1);
    EXPECT_TRUE(detector.GetPrimitiveIdx().IsEmpty());
  }
}

TEST_F(SeededDetection, FailsWhenTheGrownSurfaceLeavesTheSeed) {
  // A spike over an exact plate: the fit of its nearest points holds it, the plate's does not.
  const struct {
    double height;
    bool isOnPlate;
  } cases[] = {{0.03, true}, {0.052, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    Points plate = GridMesh(20, 20, 0.25).points;
    const int seed = 227;
    plate[seed - 1] += VKMMathVector(0, 0, c.height);
    body = MakeCloudBody(factory, Moved(plate), Precision::Double);
    VKMCldOctreeOper builder;
    builder.BuildOctree(body, 0.5);
    builder.AttachOctree(body);
    ASSERT_TRUE(detector.Init(body));
    detector.SetDistError(kDistanceError);
    detector.SetSeed(seed);
    for (const Detector::Algorithm algorithm : {Detector::RefitLoop, Detector::Running}) {
      detector.SetAlgo(algorithm);
      EXPECT_EQ(detector.BestPlane(), c.isOnPlate);
      EXPECT_EQ(detector.GetPrimitiveIdx().Size(), std::ssize(plate) - (c.isOnPlate ? 0 : 1));
    }
  }
}

/// A blade 40 wide and 1 thick, cambered about the line x = 0, z = -kCamber, and scanned in planar
/// sections `gap` apart across its span, with points 0.2 apart round each section; `seeds` gets
/// the numbers of some points on its upper face.
constexpr double kCamber = 40, kHalfThickness = 0.5;
Points RowScannedBlade(double gap, double span, std::vector<int>& seeds) {
  constexpr double kHalfWidth = 20, kStep = 0.2;
  const auto onArc = [](double x, double radius) {
    return VKMMathPoint(x, 0, std::sqrt(radius * radius - x * x) - kCamber);
  };
  Points points;
  for (int row = 0; row * gap <= span; ++row) {
    const double y = row * gap;
    const VKMMathVector along(0, y, 0);
    for (double x = -kHalfWidth; x <= kHalfWidth; x += kStep) {
      const bool isSeed = std::abs(x) < 15 && std::abs(y - span / 2) < span / 4 &&
                          std::lround(x / kStep) % 37 == 0 && row % 3 == 0;
      if (isSeed) seeds.push_back(static_cast<int>(points.size()) + 1);
      points.push_back(onArc(x, kCamber + kHalfThickness) + along);
      points.push_back(onArc(x, kCamber - kHalfThickness) + along);
    }
    for (double angle = kStep / kHalfThickness; angle < VKMPI; angle += kStep / kHalfThickness) {
      for (const double side : {-1.0, 1.0}) {
        const VKMMathPoint end = onArc(side * kHalfWidth, kCamber);
        points.emplace_back(end.x + side * kHalfThickness * std::sin(angle), y,
                            end.z + kHalfThickness * std::cos(angle));
      }
    }
  }
  return points;
}

TEST_F(SeededDetection, AnswersABladeScannedInRowsWithItsFaceOrNotAtAllButNeverARowsPlane) {
  const VKMMathPoint bendCenter = kSkewMotion * VKMMathPoint(0, 0, -kCamber);
  const VKMMathVector span = kSkewMotion * VKMMathVector(0, 1, 0);
  const auto fromBend = [&](const VKMMathPoint& point) {
    return (point - bendCenter) - Dot(point - bendCenter, span) * span;
  };
  // Rows farther apart than the blade is thick leave each point's nearest neighbours in its row.
  const struct {
    double gap, span;
    bool isFound;
  } cases[] = {{3, 42, false}, {0.3, 6, true}};
  for (const auto& c : cases) {
    std::vector<int> seeds;
    const Points blade = RowScannedBlade(c.gap, c.span, seeds);
    ASSERT_GE(seeds.size(), 4u);
    int found = 0;
    for (const int seed : seeds) {
      for (const Detector::Algorithm algorithm : {Detector::RefitLoop, Detector::Running}) {
        SCOPED_TRACE(testing::Message()
                     << "gap " << c.gap << ", seed " << seed << ", algorithm " << algorithm);
        Scan(blade, false, 2);
        detector.SetSeed(seed);
        detector.SetAlgo(algorithm);
        if (!detector.BestPlane()) continue;
        ++found;
        // The plane touches the upper face near the seed, within the 4 degrees over which a plane
        // holds that face, and what it takes lies on that face, within the distance error and the
        // scan's noise.
        VKMMathPointf center;
        VKMMathDirectionf first, second;
        float length = 0;
        ASSERT_TRUE(detector.GetPlane(center, first, second, length));
        const VKMMathVector normal = Cross(VKMMathVector(first), VKMMathVector(second));
        const VKMMathVector faceNormal = fromBend(body->GetPointByNumber(seed));
        EXPECT_LT(std::min(normal.AngleTo(faceNormal), normal.AngleTo(-faceNormal)), 5);
        double largest = 0;
        for (const int number : detector.GetPrimitiveIdx()) {
          const double reach = fromBend(body->GetPointByNumber(number)).Norm();
          largest = std::max(largest, std::abs(reach - kCamber - kHalfThickness));
        }
        EXPECT_LE(largest, kDistanceError + kScanNoise);
      }
    }
    EXPECT_EQ(found > 0, c.isFound) << c.gap;
  }
}

TEST_F(SeededDetection, RefusesBadInput) {
  EXPECT_FALSE(detector.BestPlane());
  EXPECT_FALSE(detector.Init(nullptr));
  EXPECT_FALSE(detector.Init(MakeCloudBody(factory)));
  Scan({{0, 0, 0}, {5, 0, 0}, {0, 5, 0}}, false);
  for (const int seed : {-1, 0, 1, 4}) {
    detector.SetSeed(seed);
    EXPECT_FALSE(detector.BestCylinder());
  }
  Cylinder none;
  EXPECT_FALSE(detector.GetCylinder(none.center, none.axis, none.height, none.radius));
  EXPECT_FALSE(detector.SetSphere({}, NAN));

  Scan(GridMesh(20, 20, 0.25).points, false);
  ASSERT_TRUE(detector.BestPlane());
  for (const double error : {std::nan(""), 0.0, -1.0, std::numeric_limits<double>::infinity()}) {
    detector.SetDistError(error);
    EXPECT_FALSE(detector.BestPlane()) << error;
    EXPECT_TRUE(detector.GetPrimitiveIdx().IsEmpty());
  }

  // The models take a zero radius or direction for none, which would leave the fit free.
  detector.SetDistError(kDistanceError);
  const std::function<void()> unusableFixedValues[] = {
      [&] { detector.FixeRadius(0); },      [&] { detector.FixeRadius(-2); },
      [&] { detector.FixeRadius(NAN); },    [&] { detector.FixeDir(0, 0, 0); },
      [&] { detector.FixeDir(NAN, 0, 1); }, [&] { detector.FixeCenter(0, INFINITY, 0); }};
  for (const auto& fix : unusableFixedValues) {
    detector.UnfixeAll();
    fix();
    EXPECT_FALSE(detector.BestCylinder());
    EXPECT_FALSE(detector.BestPlane());
  }
  detector.UnfixeAll();
  EXPECT_TRUE(detector.BestPlane());
}

TEST_F(SeededDetection, HandsGivenPrimitivesBack) {
  Scan({{12, 0, 0}, {0, 12, 0}}, false);
  float center[3], axis[3], radius = 0, error = 0;
  ASSERT_TRUE(detector.SetCylinder({1, 2, 3}, {0, 2, 0}, 7, 4));
  ASSERT_TRUE(detector.SetTorus(kSkewMotion * VKMMathPoint(), kAxis, 10, 2));
  ASSERT_TRUE(detector.GetCylinder(center, axis, radius, error));
  EXPECT_TRUE(Near(VKMMathVector(axis), {0, 7, 0}));
  EXPECT_FLOAT_EQ(error, kDistanceError);

  double inner = 0, outer = 0, end[3], angle = 0;
  EXPECT_FALSE(detector.GetTorus(center, axis, inner, outer, end, angle));
  detector.SetPrimitiveIdx({2, 1});
  ASSERT_TRUE(detector.GetTorus(center, axis, inner, outer, end, angle));
  EXPECT_NEAR(angle, VKMPIBY2, 0.01);
  EXPECT_TRUE(Near(VKMMathVector(end), kSkewMotion * VKMMathVector(0, 1, 0), 0.01));
}

}  // namespace
}  // namespace vkm::test
