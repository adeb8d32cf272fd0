/*
 * Checks that point clouds are split into planes and round shapes, that each shape is measured and
 * meshed correctly, and that meshes can be grown into patches or cut in two. The fixture tests go
 * one way: Detect builds a cloud and a detector, Segment turns the detector's result into clouds,
 * forms and errors kept in fixture fields, and Meshes asks the same detector for triangles.
 * Expected forms must go through the same motion as the points they are compared with. Point,
 * triangle and primitive numbers start at 1, while the vectors that hold them are indexed from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <set>

#include "VKMCldMeshSegmentOper.h"
#include "platform/cloud/CloudModel.h"
#include "platform/meshops/detection/VKMPolyDetectPrimitivesInCloud.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Form = VKMPolyGeometricForm;
using Oper = VKMCldMeshSegmentOper;

constexpr int kPlaneBit = 1, kCylinderBit = 2;
// The literals are the bits of the torus (8), the sphere (16) and the cone (32), as the table in
// MeshesEachRoundKindAcrossItsSeams pairs them.
constexpr int kAllKinds = kPlaneBit | kCylinderBit | 8 | 16 | 32;
// Also the divisor that turns a point number back into its shape, so each shape must keep exactly
// this many points.
constexpr int kShapeSize = 3000;

/// A plane, a cylinder and a sphere of `kShapeSize` noisy points each, then stray points.
std::vector<VKMMathPoint> ThreeShapes() {
  Random random;
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < 3 * kShapeSize; ++i) {
    const double noise = random.Uniform(-0.01, 0.01);
    const double u = random.Uniform(), v = random.Uniform();
    // The noise acts along the surface normal (height, radius, distance from the centre), so a
    // point lies as far from its true form as the noise is large. All three candidates are
    // computed in each round and one is kept.
    const VKMMathPoint onShape[] = {
        {20 * u, 20 * v, noise},
        {35 + (4 + noise) * std::cos(VKM2PI * u), (4 + noise) * std::sin(VKM2PI * u), 15 * v},
        VKMMathPoint(0, 35, 10) + (5 + noise) * random.Direction()};
    // Integer division picks the shape: 0 to 2999 give the plane, 3000 to 5999 the cylinder, 6000
    // to 8999 the sphere.
    points.push_back(onShape[i / kShapeSize]);
  }
  // Stray points come last, as numbers 9001 to 9180, so that they disturb no shape's range of
  // numbers.
  for (int i = 0; i < 180; ++i) points.push_back(VKMMathPoint(15, 15, 5) + random.Vector(25));
  return Moved(points);
}

/// A plate in the xy plane and, beside it, a tube standing on it, each of 3000 noisy points.
std::vector<VKMMathPoint> PlateAndTube() {
  Random random;
  std::vector<VKMMathPoint> points;
  // The plate takes numbers 1 to 3000 and the tube 3001 to 6000. There are no stray points that
  // could shift the middle of the cloud, on which the test of the senses rests.
  for (int i = 0; i < 6000; ++i) {
    const double noise = random.Uniform(-0.01, 0.01);
    const double u = random.Uniform(), v = random.Uniform();
    points.push_back(i < 3000 ? VKMMathPoint(20 * u, 20 * v, noise)
                              : VKMMathPoint(35 + (4 + noise) * std::cos(VKM2PI * u),
                                             (4 + noise) * std::sin(VKM2PI * u), 15 * v));
  }
  return Moved(points);
}

// The exact forms in the order in which ThreeShapes lays down its points, so that one shape index
// fits both.
std::array<Form, 3> ThreeForms() {
  const VKMMathVector up = kSkewMotion * VKMMathVector(0, 0, 1);
  std::array<Form, 3> forms;
  forms[0].SetPlane(kSkewMotion * VKMMathPoint(), up);
  forms[1].SetCylinder(kSkewMotion * VKMMathPoint(35, 0, 0), up, 4);
  forms[2].SetSphere(kSkewMotion * VKMMathPoint(0, 35, 10), 5);
  return forms;
}

/// Of a cylinder or a sphere; else 0.
double RadiusOf(const Form& form) {
  VKMMathPoint point;
  VKMMathVector axis;
  double radius = 0;
  if (form.IsCylinder()) form.GetCylinderParameters(point, axis, radius);
  if (form.IsSphere()) form.GetSphereParameters(point, radius);
  return radius;
}

// Holds one cloud with its detector and the results of the last calls. Detect has to run first,
// since Segment and Meshes work on the cloud, correspondence and detector it sets. Detect leaves
// the result fields alone, so clouds and forms describe the previous cloud until Segment runs
// again.
class CloudPrimitives : public testing::Test {
protected:
  // A maxRadius of 0 sets no limit that would drop the radii 4 and 5 of ThreeShapes. A tolerance
  // of 0 does not ask for an exact fit either: the noisy plane and cylinder are still found with
  // it.
  void Detect(const std::vector<VKMMathPoint>& points, double tolerance, double maxRadius = 0) {
    cloud = MakeCloudBody(factory, points);
    correspondence = cloud->GetPointNumbers();
    // The flattened coordinates are a temporary that ends with this statement, so the pointer to
    // them is good only while the constructor runs. On a second call the assignment also destroys
    // the previous detector.
    owner = std::make_unique<VKMPolyDetectPrimitivesInCloud>(static_cast<int>(points.size()),
                                                             Flattened(points).data());
    // Has to follow each change of owner, because the old raw pointer then refers to a destroyed
    // detector.
    detector = owner.get();
    Oper::AutoDetectPrimitiveInCloud(cloud, factory, configuration, detector, tolerance, 0, 0,
                                     maxRadius, 0);
  }

  // Keeps the primitives whose kind is in the mask and that have at least minPoints points. The
  // points of a kind outside the mask go to the remainder.
  void Segment(int mask, int minPoints = 0) {
    Oper::GetAutoPrimitiveSegmentation(factory, configuration, cloud, correspondence, detector,
                                       mask, minPoints, clouds, forms, largest, mean, remainder);
  }

  // Takes neither the mask nor the results of Segment: the meshes come from the detector's own
  // primitives, so a kind that Segment left out can still be meshed.
  std::vector<VKMCldBody*> Meshes() {
    std::vector<VKMCldBody*> meshes;
    Oper::GetMeshes(factory, &data, detector, 0, correspondence, cloud, meshes);
    return meshes;
  }

  // Declared first and therefore destroyed last, after the fields that were made with it.
  ScopedFactory factory;
  CapturedOutput output;
  VKMRef<VKMSoftwareConfiguration> configuration = MakeRef<VKMSoftwareConfiguration>();
  // Built from configuration, which must stay declared above it.
  VKMTopData data{configuration};
  std::unique_ptr<VKMPolyDetectPrimitivesInCloud> owner;
  VKMPolyDetectPrimitivesInCloud* detector = nullptr;
  VKMCldBody* cloud = nullptr;
  // Entry i is the cloud's number for the detector's point i + 1. A test may shorten it or
  // overwrite entries before calling Segment.
  std::vector<int> correspondence;
  std::vector<VKMCldBody*> clouds;
  std::vector<Form> forms;
  std::vector<double> largest, mean;
  VKMCldBody* remainder = nullptr;
};

TEST_F(CloudPrimitives, SeparatesThreeShapesFromStrayPointsAndRebuildsThem) {
  Detect(ThreeShapes(), 0.05);
  EXPECT_TRUE(output.Text().starts_with("   ------------------------ NbPatchesResult = 3\n"));
  Segment(kAllKinds);
  std::vector<VKMBody*> datums;
  Oper::GetDatums(factory, &data, detector, 100, nullptr, datums);
  const std::vector<VKMCldBody*> meshes = Meshes();
  // The loop reads the three lists with one index, so a wrong size must stop the test here. The
  // same index also has to mean the same primitive in each list.
  ASSERT_EQ(clouds.size(), 3U);
  ASSERT_EQ(datums.size(), 3U);
  ASSERT_EQ(meshes.size(), 3U);

  // Gathers the numbers from the remainder and from each cloud, to show after the loop that no
  // point was lost or given out twice.
  std::vector<int> seen = remainder->GetPointNumbers();
  for (int i = 0; i < 3; ++i) {
    const std::vector<int> numbers = clouds[i]->GetPointNumbers();
    seen.insert(seen.end(), numbers.begin(), numbers.end());
    // The primitives may come in any order, so the shape is read from a number in the middle of
    // the cloud, far from the limits between shapes: 4500 / 3000 = 1 is the cylinder.
    const int shape = numbers[numbers.size() / 2] / kShapeSize;
    SCOPED_TRACE(shape);
    const Form truth = ThreeForms()[shape];
    EXPECT_EQ(forms[i].GetType(), truth.GetType());
    // Compares both cases in one line. For the cylinder 4 / 4 must be near 1, which is a relative
    // error of 1 %; for the plane 0 / 1 must be near 0, the divisor 1 avoiding a division by zero.
    EXPECT_NEAR(RadiusOf(forms[i]) / std::max(RadiusOf(truth), 1.0), RadiusOf(truth) > 0, 0.01);
    // Numbers start at 1, hence n - 1: number 3000 is still in shape 0. A share of 95 %, more than
    // 2850 points, is asked for because noisy points near a limit may go elsewhere.
    EXPECT_GT(std::ranges::count(numbers, shape, [](int n) { return (n - 1) / kShapeSize; }),
              0.95 * kShapeSize);
    EXPECT_LE(largest[i], 0.05);
    // The noise is uniform between -0.01 and 0.01, so its mean size is 0.005.
    EXPECT_NEAR(mean[i], 0.005, 0.001);
    EXPECT_EQ(clouds[i]->GetUniCells()[0]->GetByteAt(1), 9);

    ASSERT_TRUE(datums[i]);
    // The edges bound the rebuilt face, so their middles must lie on the true surface, ten times
    // closer than the detection tolerance.
    for (const VKMEdge* edge : datums[i]->GetAllEdges()) {
      EXPECT_NEAR(truth.SignedDistance(edge->EvalMiddle()), 0, 0.005);
    }
    const IndexedMesh mesh = ArraysOf(*meshes[i]);
    // The mesh refers to the cloud's own point set, so its triangles can use the cloud's point
    // numbers.
    EXPECT_EQ(meshes[i]->GetPointSet(), cloud->GetPointSet());
    EXPECT_LT(MeasureForm(truth, mesh.points).largestDistance, 0.05);
    EXPECT_TRUE(IsConsistentlyWound(mesh));
    // The true areas are 20 * 20 = 400, 2 pi * 4 * 15 = 120 pi and 4 pi * 5 * 5 = 100 pi. A mesh
    // through scattered points does not quite reach the borders, hence the 4 %.
    EXPECT_NEAR(Area(mesh) / (std::array{400.0, 120 * VKMPI, 100 * VKMPI}[shape]), 1, 0.04);
  }
  std::ranges::sort(seen);
  // Equality of the sorted lists fails on a lost number as well as on a repeated one.
  EXPECT_EQ(seen, correspondence);
  EXPECT_EQ(remainder->GetUniCells()[0]->GetColorAt(1), (VKMCldColor{0, 0, 0, 255}));
}

TEST_F(CloudPrimitives, FiltersByRadiusMaskSizeAndCorrespondence) {
  // The limit of 4.5 lies between the cylinder's radius 4 and the sphere's 5, so the plane and the
  // cylinder are left.
  Detect(ThreeShapes(), 0, 4.5);
  ASSERT_EQ(detector->GetNbPrimitives(), 2);
  Segment(2);
  ASSERT_EQ(forms.size(), 1U);
  EXPECT_TRUE(forms[0].IsCylinder());
  const int size = clouds[0]->GetPointCount();
  EXPECT_EQ(remainder->GetPointCount(), cloud->GetPointCount() - size);
  // One point more than the cylinder has is enough to reject it, so the minimum itself is still
  // accepted, as the last Segment call below confirms.
  Segment(2, size + 1);
  EXPECT_TRUE(clouds.empty());

  // Leaves the 3000 plane points and the first 10 cylinder points. Two of those ten then get
  // numbers that the cloud does not have, one negative and one too large, and must be skipped: 10
  // - 2 = 8.
  correspondence.resize(kShapeSize + 10);
  correspondence[kShapeSize] = -1;
  correspondence[kShapeSize + 1] = 1'000'000;
  // The minimum is held against the points the detector found, not against those that survive the
  // correspondence; otherwise 8 points could not pass a minimum of size.
  Segment(2, size);
  ASSERT_EQ(clouds.size(), 1U);
  EXPECT_EQ(clouds[0]->GetPointCount(), 8);
  EXPECT_EQ(remainder->GetPointCount(), kShapeSize);
  // Two values stand beside a single cloud after these calls, so the length of this list must not
  // be taken for the number of clouds.
  EXPECT_EQ(largest.size(), 2U);
}

TEST_F(CloudPrimitives, MeshesEachRoundKindAcrossItsSeams) {
  const struct {
    Form::Kind kind;
    int mask;
    IndexedMesh shape;
  } cases[] = {
      {Form::Cylinder, 2, TubeMesh(5, 10, 48, 16)},
      {Form::Cone, 32, ConeMesh(8, 4, 10, 48, 16)},
      {Form::Sphere, 16, IcosphereMesh(5, 3)},
      {Form::Torus, 8, TorusMesh(10, 3, 72, 24)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Detect(Moved(c.shape.points), 0);
    Segment(c.mask);
    ASSERT_EQ(forms.size(), 1U);
    EXPECT_EQ(forms[0].GetType(), c.kind);
    EXPECT_EQ(remainder->GetPointCount(), 0);
    const IndexedMesh mesh = ArraysOf(*Meshes().at(0));
    // A seam left open would add free edges, and one closed wrongly would change the Euler number,
    // so the mesh must agree with the source shape in both.
    EXPECT_EQ(EulerNumber(mesh), EulerNumber(c.shape));
    EXPECT_EQ(FreeEdgeCount(mesh), FreeEdgeCount(c.shape));
    EXPECT_TRUE(IsConsistentlyWound(mesh));
    // Only a mesh without free edges encloses a volume that can be compared.
    if (FreeEdgeCount(mesh) == 0) {
      EXPECT_NEAR(Volume(mesh) / Volume(c.shape), 1, 0.01);
    }
  }
}

TEST_F(CloudPrimitives, FindsTheSidesOfABlockAlikeEachTime) {
  const std::vector<VKMMathPoint> points = Moved(BoxMesh({0, 0, 0}, {10, 11, 12}, 20).points);
  Detect(points, 0.05);
  Segment(1);
  EXPECT_EQ(clouds.size(), 6U);
  EXPECT_EQ(remainder->GetPointCount(), 0);
  // Copied before the second Detect. The first cloud is compared with primitive 1, number by
  // number, so the order inside a primitive must repeat too.
  const std::vector<int> first = clouds.at(0)->GetPointNumbers();
  Detect(points, 0.05);
  EXPECT_TRUE(std::ranges::equal(detector->GetPrimitiveContent(1), first));
}

TEST_F(CloudPrimitives, FindsNothingInDegenerateClouds) {
  Random random;
  std::vector<VKMMathPoint> line, dust;
  for (int i = 0; i < 60; ++i) {
    line.emplace_back(i, 0, 0);
    dust.push_back(random.Point(10));
  }
  // A single coordinate that is not a number must neither create a primitive nor make the point
  // vanish from the count of unaffected points.
  dust[3].x = NAN;
  for (const auto& points : {{}, std::vector<VKMMathPoint>(50), line, dust}) {
    Detect(points, 0.01);
    EXPECT_EQ(detector->GetNbPrimitives(), 0);
    EXPECT_EQ(detector->GetUnaffectedPoints().size(), points.size());
  }
}

TEST_F(CloudPrimitives, SenseThePlaneAndTheAxisByThePointsWhereverTheCloudLies) {
  // The plane lies below the middle of the cloud, the cylinder's points above it.
  const VKMMathVector up = kSkewMotion * VKMMathVector(0, 0, 1);
  const struct {
    const char* name;
    VKMMathTransformation motion;
  } copies[] = {
      {"as given", {}},
      {"moved", VKMMathTransformation(VKMMathVector(1e5, -3e4, 2e4))},
      {"turned", VKMMathTransformation(2.5, VKMMathLine({1, 2, 3}, VKMMathVector(1, -1, 2)))},
  };
  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.name);
    Detect(Moved(PlateAndTube(), copy.motion), 0.05);
    Segment(kPlaneBit | kCylinderBit);
    ASSERT_EQ(forms.size(), 2U);
    VKMMathPoint point;
    VKMMathVector normal, axis;
    double radius = 0;
    // Either form may come first, so each is looked for in both places; the size check above makes
    // index 1 valid.
    forms[0].IsPlane() ? forms[0].GetPlaneParameters(point, normal)
                       : forms[1].GetPlaneParameters(point, normal);
    forms[0].IsCylinder() ? forms[0].GetCylinderParameters(point, axis, radius)
                          : forms[1].GetCylinderParameters(point, axis, radius);
    // The normal points from the middle of the cloud towards the plane, which is downwards here,
    // and the axis points towards the cylinder's own points, which is upwards. The points already
    // carry kSkewMotion, so the copy's motion is applied to the moved up vector.
    EXPECT_LT(Dot(normal, copy.motion * up), -0.99);
    EXPECT_GT(Dot(axis, copy.motion * up), 0.99);
  }
}

TEST_F(CloudPrimitives, KeepTheFittedSenseOfALonePlaneOnMovedAndScaledCopies) {
  // An exact plate reaches neither side of its plane: nothing in the points tells the sense, and
  // the heights of its points are rounding alone, which must not decide it.
  const std::vector<VKMMathPoint> points = Moved(GridMesh(30, 20).points);
  const auto normalOf = [&](const VKMMathTransformation& motion, double scale) {
    // The tolerance grows with the copy: at a factor of 1e-3 it is 1e-5, the same share of the
    // plate's size.
    Detect(Moved(points, motion), 0.01 * scale);
    Segment(kPlaneBit | kCylinderBit);
    VKMMathPoint point;
    VKMMathVector normal;
    // Without exactly one form the normal stays zero. Its product with the given normal is then 0,
    // which fails the 0.99 checks.
    if (forms.size() == 1) forms[0].GetPlaneParameters(point, normal);
    return normal;
  };
  const VKMMathVector given = normalOf({}, 1);
  ASSERT_FALSE(given.IsZero());
  const auto scaled = [](double factor) {
    return VKMMathTransformation(
        VKMMath3x3Matrix::FromRows({factor, 0, 0}, {0, factor, 0}, {0, 0, factor}), {3, -2, 1});
  };
  // Larger offsets leave fewer digits for the heights: near 1e6 neighbouring doubles are about
  // 1e-10 apart.
  for (const double offset : {1e5, 1e6}) {
    SCOPED_TRACE(offset);
    EXPECT_GT(
        Dot(normalOf(VKMMathTransformation(VKMMathVector(offset, -0.7 * offset, 0.4 * offset)), 1),
            given),
        0.99);
  }
  for (const double factor : {1e-3, 1e3}) {
    SCOPED_TRACE(factor);
    EXPECT_GT(Dot(normalOf(scaled(factor), factor), given), 0.99);
  }
}

TEST_F(CloudPrimitives, MeshATorusAcrossItsSeamsAlikeInEitherPointOrder) {
  // Most of a torus, so that its triangles cross both seams of the chart.
  Random random(37);
  // The sweeps depend on the seed. Another seed may give a smaller patch, for which the count of
  // 700 at the end no longer fits.
  const double majorSweep = random.Uniform(1, 6.3), minorSweep = random.Uniform(1, 6.3);
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < 400; ++i) {
    const double major = 2 + random.Uniform(0, majorSweep),
                 minor = 1 + random.Uniform(0, minorSweep);
    const double reach = 3 + random.Uniform(-0.01, 0.01);
    points.emplace_back((10 + reach * std::cos(minor)) * std::cos(major),
                        (10 + reach * std::cos(minor)) * std::sin(major), reach * std::sin(minor));
  }
  points = Moved(points);
  const auto trianglesOf = [&](const std::vector<VKMMathPoint>& cloudPoints) {
    Detect(cloudPoints, 0.05);
    Segment(kPlaneBit | kCylinderBit);
    const std::vector<VKMCldBody*> meshes = Meshes();
    // A fatal check cannot be used in a lambda that returns a value, so the empty case is reported
    // here and left by the return below.
    EXPECT_EQ(meshes.size(), 1U);
    // Triangles are kept by coordinates, because reversing the cloud renumbers its points: number
    // 1 becomes 400.
    std::set<std::array<VKMMathPoint, 3>> corners;
    if (meshes.empty()) return corners;
    const IndexedMesh mesh = ArraysOf(*meshes[0]);
    for (const auto& triangle : mesh.triangles) {
      std::array<VKMMathPoint, 3> corner;
      std::ranges::transform(triangle, corner.begin(), [&](int i) { return mesh.points[i]; });
      // Starts each triangle at its smallest corner without changing its sense: (b, c, a) becomes
      // (a, b, c), while (a, c, b) stays different. A triangle wound the other way therefore
      // counts as differing.
      std::rotate(corner.begin(), std::min_element(corner.begin(), corner.end()), corner.end());
      corners.insert(corner);
    }
    return corners;
  };
  const auto given = trianglesOf(points);
  std::ranges::reverse(points);
  const auto reversed = trianglesOf(points);
  std::vector<std::array<VKMMathPoint, 3>> differing;
  std::ranges::set_symmetric_difference(given, reversed, std::back_inserter(differing));
  EXPECT_EQ(differing.size(), 0U);
  // Keeps two empty results from passing as equal. A closed torus mesh has twice as many triangles
  // as points, 800 for these 400, so 700 asks for nearly all of them.
  EXPECT_GT(given.size(), 700U);
}

TEST_F(CloudPrimitives, MeshAPlateWithoutFlatTrianglesAlongItsStraightBorders) {
  const std::vector<VKMMathPoint> points = Moved(GridMesh(30, 20).points);
  const VKMMathLine skewLine({1, 2, 3}, VKMMathVector(1, -1, 2));
  for (const double angle : {0.0, 1e-3, 0.4, 1.0, 2.5}) {
    SCOPED_TRACE(angle);
    Detect(Moved(points, VKMMathTransformation(angle, skewLine)), 0.01);
    Segment(kPlaneBit | kCylinderBit);
    const std::vector<VKMCldBody*> meshes = Meshes();
    ASSERT_EQ(meshes.size(), 1U);
    const IndexedMesh mesh = ArraysOf(*meshes[0]);
    // A flat triangle over three points in line on a border has no area, so the area alone would
    // not show it. It would raise the count to 1201 and, replacing two border edges by one, lower
    // the free edges from 100 to 99.
    EXPECT_EQ(mesh.triangles.size(), 2U * 30 * 20);
    EXPECT_EQ(FreeEdgeCount(mesh), 2 * (30 + 20));
    EXPECT_NEAR(Area(mesh), 30 * 20, 1e-9);
  }
}

TEST_F(CloudPrimitives, GiveTheEdgesOfACornerToTheSameSidesOnEveryCopy) {
  // The three sides of a block's corner. The points on an edge lie on two sides at once, and on a
  // turned copy rounding alone makes either side the nearer.
  std::vector<VKMMathPoint> points = BoxMesh({0, 0, 0}, {10, 11, 12}, 20).points;
  // The exact comparison with 0 works only on the block as built, so it has to come before the
  // motion.
  std::erase_if(points, [](const VKMMathPoint& point) {
    return point.x != 0 && point.y != 0 && point.z != 0;
  });
  points = Moved(points);
  const auto sidesOf = [&](const VKMMathTransformation& motion) {
    Detect(Moved(points, motion), 0.05);
    Segment(kPlaneBit | kCylinderBit);
    // Side 0 marks a point that belongs to no primitive.
    std::vector<int> sides(points.size(), 0);
    for (int side = 1; side <= detector->GetNbPrimitives(); ++side) {
      for (const int point : detector->GetPrimitiveContent(side)) sides[point - 1] = side;
    }
    return sides;
  };
  const std::vector<int> given = sidesOf({});
  const VKMMathLine skewLine({1, 2, 3}, VKMMathVector(1, -1, 2));
  for (const double angle : {1e-3, 0.4, 1.0, 2.5}) {
    SCOPED_TRACE(angle);
    const std::vector<int> turned = sidesOf(VKMMathTransformation(angle, skewLine));
    std::map<int, int> sideOf;
    int differing = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      // The sides may be numbered differently on the turned copy. The first point seen on a turned
      // side fixes its partner: after turned 2 with given 1, a later point with turned 2 and given
      // 3 counts as differing.
      differing += sideOf.try_emplace(turned[i], given[i]).first->second != given[i];
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST(MeshPatches, GrowExactlyTheCylinderOfAClosedPart) {
  ScopedFactory factory;
  const IndexedMesh part = RevolvedMesh(
      {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {10, 15}, {10, 20}, {7.5, 25}, {5, 30}, {0, 30}},
      64);
  std::vector<int> expected;
  for (int i = 0; i < std::ssize(part.triangles); ++i) {
    const auto [a, b, c] = part.triangles[i];
    const double height = Centroid(part.points[a], part.points[b], part.points[c]).z;
    // Bottom triangles have their centroid at height 0 and those of the upper cone above 20, so
    // the strict limits leave the wall: 4 bands of 64 quads, 4 * 64 * 2 = 512 triangles. Heights
    // are read from the part before it is moved.
    if (height > 0 && height < 20) expected.push_back(i + 1);
  }
  VKMCldPolygon* mesh = MakeMesh(factory, Moved(part, kSkewMotion));
  const int seed = expected[200];
  const auto [a, b, c] = mesh->GetCornerPoints(seed);
  // The seed point is narrowed to float, so it lies off its triangle by rounding and must still be
  // accepted.
  auto point = Centroid(a, b, c).ToArray<float>();
  VKMRawCollint triangles;
  Form form;
  EXPECT_EQ(Oper::GetNeighbours(mesh, point.data(), seed, Form::Cylinder, triangles, form), 512);
  EXPECT_TRUE(std::ranges::equal(triangles, expected));
  EXPECT_TRUE(form.IsCylinder());
  // The point belongs to another triangle than this seed, so nothing is grown and the earlier
  // content of the list is cleared.
  EXPECT_EQ(Oper::GetNeighbours(mesh, point.data(), seed + 8, Form::Cylinder, triangles, form), 0);
  EXPECT_EQ(triangles.Size(), 0);
}

TEST(MeshPatches, SplitAGridOnlyFromBorderToBorder) {
  ScopedFactory factory;
  const CapturedOutput output;
  VKMCldPolygon* mesh = MakeMesh(factory, Moved(GridMesh(6, 5), kSkewMotion));
  VKMRawCollint triangles;
  // Rows hold 7 points, so 15 to 21 is the whole third row, from border to border. Two rows of 12
  // triangles lie below it, which leaves numbers 25 to 60 on its left.
  Oper::GetSplitZone(factory, mesh, 15, 21, triangles);
  std::vector<int> left(36);
  std::iota(left.begin(), left.end(), 25);
  EXPECT_TRUE(std::ranges::equal(triangles, left));
  EXPECT_TRUE(output.Text().ends_with("Check du nombre de triangles (60) OK \n"));
  EXPECT_EQ(mesh->GetTriangleCount(), 60);
  EXPECT_EQ(mesh->GetPointCount(), 42);
  // In turn: an end equal to the start, a point inside the grid, and a number beyond the 42
  // points. Each must empty the list that the previous call filled.
  for (const int end : {15, 18, 99}) {
    Oper::GetSplitZone(factory, mesh, 15, end, triangles);
    EXPECT_EQ(triangles.Size(), 0);
  }
}

/// Many paths along the edges of a grid are equally short. The cut is the same on every copy,
/// whatever the numbers, the winding's reading, the rounding of the lengths and the order of the
/// ends. The zone is the piece on the cut's left, seen from the normals: the other piece when the
/// ends are swapped, and either on a copy of mixed winding, which has no outside to read.
TEST(MeshPatches, SplitAlongTheSameOfEquallyShortPathsOnEveryCopy) {
  const IndexedMesh grid = Moved(GridMesh(8, 6), kSkewMotion);
  const auto vertexAt = [&](double x, double y) {
    const VKMMathPoint target = kSkewMotion * VKMMathPoint(x, y, 0);
    return static_cast<int>(
        std::ranges::min_element(grid.points, {},
                                 [&](const VKMMathPoint& p) { return p.DistanceTo(target); }) -
        grid.points.begin());
  };
  const int corner = vertexAt(0, 0);
  const int side = vertexAt(8, 3);
  const auto zoneOf = [](const MeshVariant& variant, int start, int end) {
    ScopedFactory factory;
    const CapturedOutput output;
    VKMCldPolygon* mesh = MakeMesh(factory, variant.mesh);
    VKMRawCollint triangles;
    Oper::GetSplitZone(factory, mesh, variant.pointOf[start] + 1, variant.pointOf[end] + 1,
                       triangles);
    std::vector<bool> isIn(variant.triangleOf.size());
    for (const int triangle : triangles) {
      // Looks up which original triangle the variant's triangle came from, so that zones of
      // differently numbered copies can be compared place by place.
      isIn[std::ranges::find(variant.triangleOf, triangle - 1) - variant.triangleOf.begin()] = true;
    }
    return isIn;
  };
  const std::vector<bool> expected = zoneOf(InvarianceTable(grid).front(), corner, side);
  std::vector<bool> complement = expected;
  complement.flip();
  for (const MeshVariant& variant : InvarianceTable(grid)) {
    SCOPED_TRACE(variant.name);
    const std::vector<bool> zone = zoneOf(variant, corner, side);
    const std::vector<bool> swapped = zoneOf(variant, side, corner);
    if (variant.isRewound) {
      EXPECT_TRUE(zone == expected || zone == complement);
    } else {
      EXPECT_EQ(zone, expected);
    }
    std::vector<bool> rest = zone;
    rest.flip();
    EXPECT_EQ(swapped, rest);
  }
  // Off the border, the paths leave the corner by its diagonal and take two more. The one that
  // climbs them first strays further from the straight line than the one that runs along the
  // first row inside and climbs them last; below that one lie 15 triangles of the bottom row and
  // 1 + 2 + 1 beside its climb, and the zone above it holds the other 77.
  EXPECT_EQ(std::ranges::count(expected, true), 77);
}

}  // namespace
}  // namespace vkm::test
