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

/// Points on flat faces, each off its face by up to 0.02, with the face, from 0, of each point.
struct Faceted {
  std::vector<VKMMathPoint> points;
  std::vector<int> faceOf;
  std::vector<VKMMathVector> normals;  // outward, of each face
  std::vector<int> sizes;              // points drawn on each face

  /// `count` points at `place(random)` on a new face of normal `normal`, pushed off it by noise.
  template <class Place>
  void AddFace(const VKMMathVector& normal, int count, Random& random, const Place& place) {
    for (int i = 0; i < count; ++i) {
      const VKMMathPoint point = place(random);
      points.push_back(point + random.Uniform(-0.02, 0.02) * normal);
      faceOf.push_back(static_cast<int>(normals.size()));
    }
    normals.push_back(normal);
    sizes.push_back(count);
  }
};

/// A cube of edge 4 about the origin, 500 points on each face.
Faceted NoisyCube() {
  Random random(4);
  Faceted cube;
  for (int axis = 0; axis < 3; ++axis) {
    for (const double side : {-1.0, 1.0}) {
      VKMMathVector normal;
      normal[axis] = side;
      cube.AddFace(normal, 500, random, [&](Random& draw) {
        VKMMathPoint point;
        for (int k = 0; k < 3; ++k) point[k] = draw.Uniform(-2, 2);
        point[axis] = 2 * side;
        return point;
      });
    }
  }
  return cube;
}

/// A prism of height 5 on a regular hexagon of radius 2, 400 points on each side and 800 on each
/// end. Its sides lie within the default tolerance of a cylinder over most of their width.
Faceted NoisyHexagonalPrism() {
  Random random(11);
  Faceted prism;
  const double apothem = 2 * std::cos(VKMPI / 6);
  for (int side = 0; side < 6; ++side) {
    const double first = VKMPI / 3 * side, middle = first + VKMPI / 6;
    const VKMMathPoint from(2 * std::cos(first), 2 * std::sin(first), 0);
    const VKMMathVector along =
        VKMMathPoint(2 * std::cos(first + VKMPI / 3), 2 * std::sin(first + VKMPI / 3), 0) - from;
    prism.AddFace({std::cos(middle), std::sin(middle), 0}, 400, random, [&](Random& draw) {
      const double share = draw.Uniform(), height = draw.Uniform(0, 5);
      return from + share * along + VKMMathVector(0, 0, height);
    });
  }
  for (const double end : {0.0, 5.0}) {
    prism.AddFace({0, 0, end > 0 ? 1.0 : -1.0}, 800, random, [&](Random& draw) {
      for (;;) {
        const double x = draw.Uniform(-2, 2), y = draw.Uniform(-2, 2);
        bool inside = true;
        for (int side = 0; side < 6; ++side) {
          const double middle = VKMPI / 3 * side + VKMPI / 6;
          inside = inside && x * std::cos(middle) + y * std::sin(middle) <= apothem;
        }
        if (inside) return VKMMathPoint(x, y, end);
      }
    });
  }
  return prism;
}

// The consensus may propose a face in parts, a strip along an edge as a thin round form, or the
// sides of a prism as a cylinder; a cube's spreads tie, so which it does depends on the copy.
// Every copy must still give each face whole, and nothing else.
void ExpectEachFaceWholeOnEveryCopy(const Faceted& shape) {
  const IndexedMesh cloud{Moved(shape.points), {}};
  const int faceCount = static_cast<int>(shape.normals.size());
  for (const MeshVariant& copy : InvarianceTableAndFar(cloud)) {
    SCOPED_TRACE(copy.name);
    std::vector<int> original(copy.pointOf.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
      original[copy.pointOf[i]] = static_cast<int>(i);
    }
    VKMPolyDetectPrimitivesInCloud detection(static_cast<int>(copy.mesh.points.size()),
                                             Flattened(copy.mesh.points).data());
    // The default tolerance never goes below the library's resolution, which the copy scaled
    // by 1e-3 would reach; this one follows the copy's scale.
    detection.SetToleranceOnVertices(0.08 * copy.scale);
    ASSERT_EQ(detection.Run(), 0);
    ASSERT_EQ(detection.GetNbPrimitives(), faceCount);
    std::vector<bool> seen(faceCount, false);
    for (int primitive = 1; primitive <= faceCount; ++primitive) {
      const VKMPolyGeometricForm form = detection.GetGeometricForm(primitive);
      ASSERT_TRUE(form.IsPlane());
      std::vector<int> onFace(faceCount, 0);
      const auto content = detection.GetPrimitiveContent(primitive);
      for (const int number : content) ++onFace[shape.faceOf[original[number - 1]]];
      const int face = static_cast<int>(std::ranges::max_element(onFace) - onFace.begin());
      EXPECT_FALSE(seen[face]);
      seen[face] = true;
      // Points within the noise of an edge may go to either face.
      EXPECT_GE(onFace[face], 0.97 * shape.sizes[face]);
      EXPECT_LE(std::ssize(content) - onFace[face], 0.03 * shape.sizes[face]);
      const VKMMathVector normal = (copy.motion * (kSkewMotion * shape.normals[face])).Normalized();
      EXPECT_GT(std::abs(Dot(form.NormalAt(copy.mesh.points[content[0] - 1]), normal)),
                std::cos(2e-3));
    }
  }
}

TEST(DetectPrimitives, FindsEachFaceOfANoisyCubeWholeOnEveryCopy) {
  ExpectEachFaceWholeOnEveryCopy(NoisyCube());
}

TEST(DetectPrimitives, FindsEachFaceOfANoisyHexagonalPrismWholeOnEveryCopy) {
  ExpectEachFaceWholeOnEveryCopy(NoisyHexagonalPrism());
}

/// Noisy points on round surfaces, with those of the flat faces that border them.
struct RoundAndFlat {
  const char* name;
  std::vector<VKMMathPoint> points;
  std::vector<bool> round;
};

/// Two coaxial cylinders of radii 1 and 1.1, one above the other.
RoundAndFlat SteppedShaft() {
  Random random(8);
  RoundAndFlat shaft{"stepped shaft", {}, {}};
  for (int i = 0; i < 6000; ++i) {
    const double angle = random.Uniform(0, VKM2PI), height = random.Uniform(-1.5, 1.5);
    const double radius = (height > 0 ? 1.1 : 1.0) + random.Uniform(-0.01, 0.01);
    shaft.points.push_back({radius * std::cos(angle), radius * std::sin(angle), height});
    shaft.round.push_back(true);
  }
  return shaft;
}

/// Two faces at a right angle, 0.6 wide and 2 long, joined by a quarter cylinder, with 3,600
/// points on a face and 9,400 on a unit of the cylinder's radius, each off its surface by up to
/// `noise`.
RoundAndFlat FilletBetweenFaces(const char* name, double radius, double noise) {
  Random random(9);
  RoundAndFlat fillet{name, {}, {}};
  const auto add = [&](const VKMMathPoint& point, const VKMMathVector& normal, bool round) {
    fillet.points.push_back(point + VKMMathVector(0, 0, random.Uniform(0, 2)) +
                            random.Uniform(-noise, noise) * normal);
    fillet.round.push_back(round);
  };
  for (int i = 0; i < 3600; ++i) add({-random.Uniform(0, 0.6), -radius, 0}, {0, -1, 0}, false);
  for (int i = 0; i < 3600; ++i) add({radius, random.Uniform(0, 0.6), 0}, {1, 0, 0}, false);
  for (int i = 0; i < static_cast<int>(9400 * radius); ++i) {
    const double angle = random.Uniform(-VKMPI / 2, 0);
    add({radius * std::cos(angle), radius * std::sin(angle), 0},
        {std::cos(angle), std::sin(angle), 0}, true);
  }
  return fillet;
}

// The tolerance is 0.05: half the shaft's step, so that no one form holds both parts of the shaft,
// and a tenth and a fifth of the fillets' radii. A strip of a round surface, cut as wide as its
// bending allows within the tolerance, fits a plane within it too, and most points of the smaller
// fillet lie within it of a face. Yet the middle of each fillet lies off both faces, and the
// round points must stay on round forms.
TEST(DetectPrimitives, KeepsRoundSurfacesRound) {
  for (const RoundAndFlat& shape : {SteppedShaft(), FilletBetweenFaces("fillet 0.5", 0.5, 0.01),
                                    FilletBetweenFaces("fillet 0.25", 0.25, 0.0025)}) {
    SCOPED_TRACE(shape.name);
    const std::vector<VKMMathPoint> points = Moved(shape.points);
    VKMPolyDetectPrimitivesInCloud detection(static_cast<int>(points.size()),
                                             Flattened(points).data());
    detection.SetToleranceOnVertices(0.05);
    ASSERT_EQ(detection.Run(), 0);
    const auto roundCount = std::ranges::count(shape.round, true);
    std::ptrdiff_t onRound = 0;
    for (int primitive = 1; primitive <= detection.GetNbPrimitives(); ++primitive) {
      if (detection.GetGeometricForm(primitive).IsPlane()) continue;
      for (const int number : detection.GetPrimitiveContent(primitive)) {
        onRound += shape.round[number - 1];
      }
    }
    EXPECT_GE(onRound, 0.9 * roundCount);
  }
}

// A fillet of 3 or 4 tolerances' radius lies wholly within the tolerance of its two faces, which
// then hold it as closely as their noise allows; only the pattern of the offsets across the strip,
// on one side of each face with the neighbours, shows it. It must come as one cylinder of its
// radius on every copy.
TEST(DetectPrimitives, FindsFilletsThatLieWithinTheToleranceOfTheirFaces) {
  const struct { double radius, noise; } fillets[] = {{0.15, 0.0025}, {0.2, 0.01}};
  for (const auto& [radius, noise] : fillets) {
    SCOPED_TRACE(radius);
    const RoundAndFlat shape = FilletBetweenFaces("fillet", radius, noise);
    const auto roundCount = std::ranges::count(shape.round, true);
    for (const MeshVariant& copy : InvarianceTable(IndexedMesh{Moved(shape.points), {}})) {
      if (copy.name != "points shuffled" && copy.name != "turned 1" && copy.name != "moved 1e5" &&
          copy.name != "scaled 1e-3") {
        continue;
      }
      SCOPED_TRACE(copy.name);
      VKMPolyDetectPrimitivesInCloud detection(static_cast<int>(copy.mesh.points.size()),
                                               Flattened(copy.mesh.points).data());
      detection.SetToleranceOnVertices(0.05 * copy.scale);
      ASSERT_EQ(detection.Run(), 0);
      std::vector<int> original(copy.pointOf.size());
      for (std::size_t i = 0; i < original.size(); ++i) {
        original[copy.pointOf[i]] = static_cast<int>(i);
      }
      std::ptrdiff_t mostRound = 0;
      double foundRadius = 0;
      for (int primitive = 1; primitive <= detection.GetNbPrimitives(); ++primitive) {
        const VKMPolyGeometricForm form = detection.GetGeometricForm(primitive);
        if (!form.IsCylinder()) continue;
        std::ptrdiff_t onRound = 0;
        for (const int number : detection.GetPrimitiveContent(primitive)) {
          onRound += shape.round[original[number - 1]];
        }
        if (onRound <= mostRound) continue;
        mostRound = onRound;
        VKMMathPoint center;
        VKMMathVector axis;
        form.GetCylinderParameters(center, axis, foundRadius);
      }
      EXPECT_GE(mostRound, 0.75 * roundCount);
      EXPECT_NEAR(foundRadius / copy.scale, radius, 0.15 * radius);
    }
  }
}

// A scanned flat face is never flat to its noise: this one waves by twice its noise, so that each
// crest fits a cylinder more closely than the face's plane does. Yet the plane holds the whole face
// within the tolerance, and a bend within one face, beside nothing else, is no fillet: the face
// must come as one plane, at the default tolerance and at four times the noise.
TEST(DetectPrimitives, HoldsAWavyFaceAsOnePlane) {
  Random random(21);
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < 4000; ++i) {
    const double x = random.Uniform(0, 10), y = random.Uniform(0, 6);
    points.push_back({x, y, 0.02 * std::sin(VKM2PI * x / 4) + random.Uniform(-0.01, 0.01)});
  }
  for (const MeshVariant& copy : InvarianceTable(IndexedMesh{Moved(points), {}})) {
    if (copy.name != "as given" && copy.name != "turned 1" && copy.name != "moved 1e5") continue;
    for (const double tolerance : {0.0, 0.04}) {
      SCOPED_TRACE(copy.name + " at " + std::to_string(tolerance));
      VKMPolyDetectPrimitivesInCloud detection(static_cast<int>(copy.mesh.points.size()),
                                               Flattened(copy.mesh.points).data());
      if (tolerance > 0) detection.SetToleranceOnVertices(tolerance);
      ASSERT_EQ(detection.Run(), 0);
      ASSERT_EQ(detection.GetNbPrimitives(), 1);
      EXPECT_TRUE(detection.GetGeometricForm(1).IsPlane());
      EXPECT_EQ(detection.GetPrimitiveContent(1).size(), points.size());
    }
  }
}

// The default tolerance follows the noise of the quietest quarter of the places where it is
// measured. Here a quiet face holds a quarter of the points, so which places are measured decides
// whether the noisy face is held whole; the places must follow the points, not the world.
TEST(DetectPrimitives, HoldsANoisyFaceWholeBesideAQuietOneOnEveryCopy) {
  Random random(12);
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < 1000; ++i) {
    points.push_back({random.Uniform(0, 8), random.Uniform(0, 6), random.Uniform(-1e-3, 1e-3)});
  }
  for (int i = 0; i < 3000; ++i) {
    points.push_back({random.Uniform(0, 8), random.Uniform(-1e-2, 1e-2), random.Uniform(1, 9)});
  }
  for (const MeshVariant& copy : InvarianceTableAndFar(IndexedMesh{Moved(points), {}})) {
    SCOPED_TRACE(copy.name);
    VKMPolyDetectPrimitivesInCloud detection(static_cast<int>(copy.mesh.points.size()),
                                             Flattened(copy.mesh.points).data());
    ASSERT_EQ(detection.Run(), 0);
    ASSERT_EQ(detection.GetNbPrimitives(), 2);
    EXPECT_EQ(detection.GetPrimitiveContent(1).size(), 3000U);
    EXPECT_EQ(detection.GetPrimitiveContent(2).size(), 1000U);
  }
}

}  // namespace
}  // namespace vkm::test
