#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/math/VKMMathLine.h"
#include "platform/meshops/detection/VKMPolyDetectPrimitivesInCloud.h"
#include "tests/support/CloudShapes.h"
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

}  // namespace
}  // namespace vkm::test
