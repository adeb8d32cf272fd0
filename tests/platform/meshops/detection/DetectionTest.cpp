#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/math/VKMMathLine.h"
#include "platform/meshops/detection/VKMPolyDetectPrimitivesInCloud.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

/// A noisy plane patch, part of a cylinder and a cap of a sphere, tilted and off the origin.
std::vector<VKMMathPoint> ThreePatches() {
  Random random(3);
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < 1500; ++i) {
    points.push_back({random.Uniform(0, 10), random.Uniform(0, 6), random.Uniform(-2e-3, 2e-3)});
  }
  for (int i = 0; i < 1500; ++i) {
    const double angle = random.Uniform(0.3, 2.8);
    points.push_back({14 + 3 * std::cos(angle), 3 + 3 * std::sin(angle), random.Uniform(1, 7)});
  }
  for (int i = 0; i < 1200; ++i) {
    const double longitude = random.Uniform(0, VKM2PI), colatitude = random.Uniform(0.2, 1.2);
    points.push_back(VKMMathPoint(5, 12, 4) +
                     2.5 * VKMMathVector(std::sin(colatitude) * std::cos(longitude),
                                         std::sin(colatitude) * std::sin(longitude),
                                         std::cos(colatitude)));
  }
  return Moved(points);
}

struct Found {
  std::vector<VKMPolyGeometricForm::Kind> kinds;
  std::vector<double> radii;
  std::vector<std::vector<int>> contents;  // the original point numbers, from 1, in order
};

/// `original[i]` is the number in the original cloud of point i + 1 of this one.
Found Detected(const std::vector<VKMMathPoint>& points, const std::vector<int>& original) {
  VKMPolyDetectPrimitivesInCloud detection(static_cast<int>(points.size()),
                                           Flattened(points).data());
  EXPECT_EQ(detection.Run(), 0);
  Found found;
  for (int primitive = 1; primitive <= detection.GetNbPrimitives(); ++primitive) {
    const VKMPolyGeometricForm form = detection.GetGeometricForm(primitive);
    VKMMathPoint center;
    VKMMathVector axis;
    double radius = 0;
    if (form.IsCylinder()) form.GetCylinderParameters(center, axis, radius);
    if (form.IsSphere()) form.GetSphereParameters(center, radius);
    found.kinds.push_back(form.GetType());
    found.radii.push_back(radius);
    std::vector<int> content;
    for (const int number : detection.GetPrimitiveContent(primitive)) {
      content.push_back(original[number - 1]);
    }
    std::ranges::sort(content);
    found.contents.push_back(std::move(content));
  }
  return found;
}

TEST(DetectPrimitives, FindsTheSameFormsOnEveryCopyOfACloud) {
  const std::vector<VKMMathPoint> points = ThreePatches();
  const int count = static_cast<int>(points.size());
  std::vector<int> numbers(count), reversedNumbers(count);
  for (int i = 0; i < count; ++i) {
    numbers[i] = i + 1;
    reversedNumbers[i] = count - i;
  }
  const VKMMathTransformation turn(1.0, VKMMathLine(VKMMathPoint(1, 2, 3), VKMMathVector(3, 5, 8)));
  const struct {
    const char* name;
    std::vector<VKMMathPoint> points;
    const std::vector<int>& original;
  } copies[] = {
      {"reversed", {points.rbegin(), points.rend()}, reversedNumbers},
      {"turned", Moved(points, turn), numbers},
      {"moved 1e6", Moved(points, VKMMathTransformation(VKMMathVector(1e6, -7e5, 4e5))), numbers},
  };
  const Found given = Detected(points, numbers);
  ASSERT_EQ(given.kinds, (std::vector{VKMPolyGeometricForm::Cylinder, VKMPolyGeometricForm::Sphere,
                                      VKMPolyGeometricForm::Plane}));
  EXPECT_NEAR(given.radii[0], 3, 1e-9);
  EXPECT_NEAR(given.radii[1], 2.5, 1e-9);
  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.name);
    const Found found = Detected(copy.points, copy.original);
    EXPECT_EQ(found.kinds, given.kinds);
    EXPECT_EQ(found.contents, given.contents);
    for (std::size_t primitive = 0; primitive < found.radii.size(); ++primitive) {
      EXPECT_NEAR(found.radii[primitive], given.radii[primitive], 1e-9);
    }
  }
}

/// A cube of edge 4 about the origin, 500 points on each face, each off its face by up to 0.02;
/// `faceOf` tells the face, from 0, of each point, whose outward normal is `normals[face]`.
std::vector<VKMMathPoint> NoisyCube(std::vector<int>& faceOf, std::vector<VKMMathVector>& normals) {
  Random random(4);
  std::vector<VKMMathPoint> points;
  for (int axis = 0; axis < 3; ++axis) {
    for (const double side : {-1.0, 1.0}) {
      VKMMathVector normal;
      normal[axis] = side;
      normals.push_back(normal);
      for (int i = 0; i < 500; ++i) {
        VKMMathPoint point;
        for (int k = 0; k < 3; ++k) point[k] = random.Uniform(-2, 2);
        point[axis] = 2 * side + random.Uniform(-0.02, 0.02);
        points.push_back(point);
        faceOf.push_back(static_cast<int>(normals.size()) - 1);
      }
    }
  }
  return points;
}

// The consensus may propose a face in parts, or a strip along an edge as a thin round form; the
// cube's spreads tie, so which it does depends on the copy. Every copy must still give the six
// faces whole.
TEST(DetectPrimitives, FindsEachFaceOfACubeWholeOnEveryCopy) {
  std::vector<int> faceOf;
  std::vector<VKMMathVector> normals;
  const IndexedMesh cube{Moved(NoisyCube(faceOf, normals)), {}};
  for (VKMMathVector& normal : normals) normal = kSkewMotion * normal;
  for (const MeshVariant& copy : InvarianceTableAndFar(cube)) {
    SCOPED_TRACE(copy.name);
    std::vector<int> original(copy.pointOf.size());
    for (std::size_t i = 0; i < original.size(); ++i)
      original[copy.pointOf[i]] = static_cast<int>(i);
    VKMPolyDetectPrimitivesInCloud detection(static_cast<int>(copy.mesh.points.size()),
                                             Flattened(copy.mesh.points).data());
    // The default tolerance never goes below the library's resolution, which the copy scaled by
    // 1e-3 would reach; this one follows the copy's scale.
    detection.SetToleranceOnVertices(0.08 * copy.scale);
    ASSERT_EQ(detection.Run(), 0);
    ASSERT_EQ(detection.GetNbPrimitives(), 6);
    std::vector<bool> seen(normals.size(), false);
    for (int primitive = 1; primitive <= 6; ++primitive) {
      const VKMPolyGeometricForm form = detection.GetGeometricForm(primitive);
      ASSERT_TRUE(form.IsPlane());
      std::vector<int> onFace(normals.size(), 0);
      const auto content = detection.GetPrimitiveContent(primitive);
      for (const int number : content) ++onFace[faceOf[original[number - 1]]];
      const int face = static_cast<int>(std::ranges::max_element(onFace) - onFace.begin());
      EXPECT_FALSE(seen[face]);
      seen[face] = true;
      // Points within the noise of an edge may go to either face.
      EXPECT_GE(onFace[face], 485);
      EXPECT_LE(std::ssize(content) - onFace[face], 15);
      const VKMMathVector normal = (copy.motion * normals[face]).Normalized();
      EXPECT_GT(std::abs(Dot(form.NormalAt(copy.mesh.points[content[0] - 1]), normal)),
                std::cos(2e-3));
    }
  }
}

}  // namespace
}  // namespace vkm::test
