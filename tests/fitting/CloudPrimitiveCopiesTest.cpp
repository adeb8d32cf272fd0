/*
 * Detects planes, cylinders and a torus in point clouds and checks that moved, turned, scaled or
 * reordered copies give matching senses, point assignments and meshes. Detect turns a point list
 * into a cloud body and a new detector, runs the detection on them and segments the result into
 * forms. Meshes and the reads of the detector's contents work on what the latest Detect left in
 * the fixture, so Detect has to come first. Results are compared by direction, coordinates or
 * grouping, since primitive numbers and point indices may differ between copies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "VKMCldMeshSegmentOper.h"
#include "platform/cloud/CloudModel.h"
#include "platform/meshops/detection/VKMPolyDetectPrimitivesInCloud.h"
#include "platform/model/VKMTopData.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

// Copies of a cloud in another order, pose or place give the same primitives and meshes.
namespace vkm::test {
namespace {

using Form = VKMPolyGeometricForm;
using Oper = VKMCldMeshSegmentOper;

// Joined with | in Detect into 3, the mask of the kinds asked of the segmentation.
constexpr int kPlaneBit = 1, kCylinderBit = 2;

/// A plate in the xy plane and, beside it, a tube standing on it, each of 3000 noisy points.
std::vector<VKMMathPoint> PlateAndTube() {
  Random random;
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < 6000; ++i) {
    const double noise = random.Uniform(-0.01, 0.01);
    // Declarators are evaluated left to right, so the order of the draws is fixed; drawing inside
    // the constructor's arguments would leave it to the compiler and change the cloud.
    const double u = random.Uniform(), v = random.Uniform();
    // The tube has its axis at x = 35 and a radius of 4 give or take the noise: u = 0.25 and v =
    // 0.5 give (35, 4 + noise, 7.5).
    points.push_back(i < 3000 ? VKMMathPoint(20 * u, 20 * v, noise)
                              : VKMMathPoint(35 + (4 + noise) * std::cos(VKM2PI * u),
                                             (4 + noise) * std::sin(VKM2PI * u), 15 * v));
  }
  return Moved(points);
}

class CloudPrimitiveCopies : public testing::Test {
protected:
  // Fills the fixture's state from one cloud. Tests call it repeatedly, and the form and cloud
  // lists are not cleared here, so their size checks rely on the segmentation refilling the lists
  // instead of appending to them.
  void Detect(const std::vector<VKMMathPoint>& points, double tolerance) {
    cloud = MakeCloudBody(factory, points);
    correspondence = cloud->GetPointNumbers();
    owner = std::make_unique<VKMPolyDetectPrimitivesInCloud>(static_cast<int>(points.size()),
                                                             Flattened(points).data());
    // Renew this with the owner each time: the assignment above destroys the former detector, and
    // the old pointer would dangle.
    detector = owner.get();
    Oper::AutoDetectPrimitiveInCloud(cloud, factory, configuration, detector, tolerance, 0, 0, 0,
                                     0);
    std::vector<double> largest, mean;
    VKMCldBody* remainder = nullptr;
    Oper::GetAutoPrimitiveSegmentation(factory, configuration, cloud, correspondence, detector,
                                       kPlaneBit | kCylinderBit, 0, clouds, forms, largest, mean,
                                       remainder);
  }

  // Needs a Detect before it: until then the detector and the cloud are null and the
  // correspondence is empty.
  std::vector<VKMCldBody*> Meshes() {
    std::vector<VKMCldBody*> meshes;
    Oper::GetMeshes(factory, &data, detector, 0, correspondence, cloud, meshes);
    return meshes;
  }

  ScopedFactory factory;
  CapturedOutput output;
  VKMRef<VKMSoftwareConfiguration> configuration = MakeRef<VKMSoftwareConfiguration>();
  VKMTopData data{configuration};
  std::unique_ptr<VKMPolyDetectPrimitivesInCloud> owner;
  VKMPolyDetectPrimitivesInCloud* detector = nullptr;
  VKMCldBody* cloud = nullptr;
  std::vector<int> correspondence;
  std::vector<VKMCldBody*> clouds;
  std::vector<Form> forms;
};

TEST_F(CloudPrimitiveCopies, SenseThePlaneAndTheAxisByThePointsWhereverTheCloudLies) {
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
    ASSERT_EQ(forms.size(), 2U);
    VKMMathPoint point;
    VKMMathVector normal, axis;
    double radius = 0;
    // The plane may come first or second, so it is looked up by kind; the size check above keeps
    // index 1 valid.
    forms[0].IsPlane() ? forms[0].GetPlaneParameters(point, normal)
                       : forms[1].GetPlaneParameters(point, normal);
    forms[0].IsCylinder() ? forms[0].GetCylinderParameters(point, axis, radius)
                          : forms[1].GetCylinderParameters(point, axis, radius);
    // The normal must point away from the tube's side of the plate, the axis towards it. For unit
    // vectors, 0.99 allows a tilt of about 8 degrees.
    EXPECT_LT(Dot(normal, copy.motion * up), -0.99);
    EXPECT_GT(Dot(axis, copy.motion * up), 0.99);
  }
}

TEST_F(CloudPrimitiveCopies, KeepTheFittedSenseOfALonePlaneOnMovedAndScaledCopies) {
  // An exact plate reaches neither side of its plane: nothing in the points tells the sense, and
  // the heights of its points are rounding alone, which must not decide it.
  const std::vector<VKMMathPoint> points = Moved(GridMesh(30, 20).points);
  // The tolerance grows with the copy, so that a plate scaled to 0.03 by 0.02 is detected at 1e-5
  // and the question stays the same. Unless exactly one form is found, the normal keeps its
  // default value.
  const auto normalOf = [&](const VKMMathTransformation& motion, double scale) {
    Detect(Moved(points, motion), 0.01 * scale);
    VKMMathPoint point;
    VKMMathVector normal;
    if (forms.size() == 1) forms[0].GetPlaneParameters(point, normal);
    return normal;
  };
  const VKMMathVector given = normalOf({}, 1);
  ASSERT_FALSE(given.IsZero());
  const auto scaled = [](double factor) {
    return VKMMathTransformation(
        VKMMath3x3Matrix::FromRows({factor, 0, 0}, {0, factor, 0}, {0, 0, factor}), {3, -2, 1});
  };
  // These copies are only shifted, so the normal must stay as given. Near 1e6 neighbouring doubles
  // lie about 1e-10 apart, which is the rounding that the heights then carry.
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

TEST_F(CloudPrimitiveCopies, MeshATorusAcrossItsSeamsAlikeInEitherPointOrder) {
  // Most of a torus, so that its triangles cross both seams of the chart.
  Random random(37);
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
    const std::vector<VKMCldBody*> meshes = Meshes();
    // An ASSERT cannot be used here, because it returns without a value and this lambda returns a
    // set; the empty case is therefore left by hand below.
    EXPECT_EQ(meshes.size(), 1U);
    std::set<std::array<VKMMathPoint, 3>> corners;
    if (meshes.empty()) return corners;
    const IndexedMesh mesh = ArraysOf(*meshes[0]);
    for (const auto& triangle : mesh.triangles) {
      std::array<VKMMathPoint, 3> corner;
      std::ranges::transform(triangle, corner.begin(), [&](int i) { return mesh.points[i]; });
      // Brings the smallest corner to the front and keeps the cyclic order: (b, c, a) becomes (a,
      // b, c), but the opposite winding (a, c, b) stays different. Triangles thus compare equal
      // whichever corner they were listed from.
      std::rotate(corner.begin(), std::min_element(corner.begin(), corner.end()), corner.end());
      corners.insert(corner);
    }
    return corners;
  };
  const auto given = trianglesOf(points);
  std::ranges::reverse(points);
  const auto reversed = trianglesOf(points);
  std::vector<std::array<VKMMathPoint, 3>> differing;
  // Needs sorted input, which the sets give. Corners are compared by exact coordinates, as
  // reversing the points changes their indices.
  std::ranges::set_symmetric_difference(given, reversed, std::back_inserter(differing));
  EXPECT_EQ(differing.size(), 0U);
  // Keeps two empty or sparse meshes from passing as equal. A closed torus has twice as many
  // triangles as points, so 400 points give at most about 800.
  EXPECT_GT(given.size(), 700U);
}

TEST_F(CloudPrimitiveCopies, MeshAPlateWithoutFlatTrianglesAlongItsStraightBorders) {
  const std::vector<VKMMathPoint> points = Moved(GridMesh(30, 20).points);
  const VKMMathLine skewLine({1, 2, 3}, VKMMathVector(1, -1, 2));
  for (const double angle : {0.0, 1e-3, 0.4, 1.0, 2.5}) {
    SCOPED_TRACE(angle);
    Detect(Moved(points, VKMMathTransformation(angle, skewLine)), 0.01);
    const std::vector<VKMCldBody*> meshes = Meshes();
    ASSERT_EQ(meshes.size(), 1U);
    const IndexedMesh mesh = ArraysOf(*meshes[0]);
    // The grid has 31 * 21 = 651 points and 100 border edges, and a triangulation that uses them
    // all has 2 * 651 - 100 - 2 = 1200 triangles. A sliver between nearly collinear border points
    // would raise this count while hardly changing the area.
    EXPECT_EQ(mesh.triangles.size(), 2U * 30 * 20);
    EXPECT_EQ(FreeEdgeCount(mesh), 2 * (30 + 20));
    EXPECT_NEAR(Area(mesh), 30 * 20, 1e-9);
  }
}

TEST_F(CloudPrimitiveCopies, GiveTheEdgesOfACornerToTheSameSidesOnEveryCopy) {
  // The three sides of a block's corner. The points on an edge lie on two sides at once, and on a
  // turned copy rounding alone makes either side the nearer.
  std::vector<VKMMathPoint> points = BoxMesh({0, 0, 0}, {10, 11, 12}, 20).points;
  // Must run before the points are moved: the exact comparisons with 0 hold only in the block's
  // own axes.
  std::erase_if(points, [](const VKMMathPoint& point) {
    return point.x != 0 && point.y != 0 && point.z != 0;
  });
  points = Moved(points);
  const auto sidesOf = [&](const VKMMathTransformation& motion) {
    Detect(Moved(points, motion), 0.05);
    std::vector<int> sides(points.size(), 0);
    for (int side = 1; side <= detector->GetNbPrimitives(); ++side) {
      // Primitives and their points are numbered from 1, hence the - 1. A point in no primitive
      // keeps side 0, and one listed twice would take the later side.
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
      // The first point of each turned side fixes which given side it stands for, and later points
      // must agree. Given 1, 1, 2 and turned 2, 2, 1 differ nowhere; given 1, 2, 2 with the same
      // turned sides differ at the second point.
      differing += sideOf.try_emplace(turned[i], given[i]).first->second != given[i];
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace vkm::test
