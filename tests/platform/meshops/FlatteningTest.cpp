/*
 * Checks the flat map that VKMParamOperator makes of a triangle mesh. Run must succeed before
 * GetUVforVertex yields a position, and Image wraps that query for the tests. A flat map is
 * compared here only up to a motion of the plane, so the tests look at distances, areas and
 * turning sense instead of coordinates. A shape that unrolls must keep its lengths, while a curved
 * one must keep one shape under reordering, tilting and scaling.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/math/VKMMathLine.h"
#include "platform/meshops/flattening/VKMParamOperator.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

VKMMathPoint2D Image(const VKMParamOperator& flattening, int vertex) {
  VKMMathPoint2D uv;
  EXPECT_TRUE(flattening.GetUVforVertex(vertex, uv.x, uv.y));
  return uv;
}

TEST(Flattening, UnrollsTheRingOfAWindowThatGoesThreeQuartersRoundACylinder) {
  const IndexedMesh ring =
      Moved(Without(TubeMesh(10, 8, 48, 8),
                    [](const VKMMathPoint& p) {
                      // Measured from the +x axis to either side, so keeping 142.5 degrees leaves
                      // 285 in all. The window opens where z is within 3 of 4, up to 135 degrees;
                      // the strips above and below it stay joined by the pieces between 135 and
                      // 142.5.
                      const double angle = std::abs(std::atan2(p.y, p.x));
                      const double degrees = angle * VKMRadianToDegree;
                      return degrees > 142.5 || (degrees < 135 && std::abs(p.z - 4) < 3);
                    }),
            kSkewMotion);
  VKMParamOperator flattening(ring);
  ASSERT_EQ(flattening.Run(), 0);
  for (const auto& [a, b, c] : ring.triangles) {
    const VKMMathPoint2D first = Image(flattening, a);
    EXPECT_GT(Cross(Image(flattening, b) - first, Image(flattening, c) - first), 0);
    // A cylinder unrolls without stretch, so every edge keeps its length from space.
    for (const auto& [from, to] : {std::pair(a, b), {b, c}, {c, a}}) {
      EXPECT_NEAR(Image(flattening, from).DistanceTo(Image(flattening, to)),
                  ring.points[from].DistanceTo(ring.points[to]), 1e-6);
    }
  }
}

TEST(Flattening, GivesOneShapeWhicheverCornerOrTriangleComesFirst) {
  // A doubly curved cap has no isometric map, so where the map is pinned shows in its shape.
  const IndexedMesh cap = Moved(SphereCapMesh(10, 1.1, 16, 6), kSkewMotion);
  IndexedMesh rotated = cap;
  for (std::size_t index = 0; index < rotated.triangles.size(); ++index) {
    auto& corners = rotated.triangles[index];
    // Shifts the corners by one place or two in turn, which changes the first corner but not the
    // winding. Points keep their numbers, so vertices compare directly.
    std::rotate(corners.begin(), corners.begin() + 1 + index % 2, corners.end());
  }
  std::rotate(rotated.triangles.begin(), rotated.triangles.begin() + 40, rotated.triangles.end());
  VKMParamOperator given(cap);
  VKMParamOperator other(rotated);
  ASSERT_EQ(given.Run(), 0);
  ASSERT_EQ(other.Run(), 0);
  double largest = 0;
  for (int from = 0; from < std::ssize(cap.points); ++from) {
    for (int to = from + 1; to < std::ssize(cap.points); ++to) {
      largest = std::max(largest, std::abs(Image(given, from).DistanceTo(Image(given, to)) -
                                           Image(other, from).DistanceTo(Image(other, to))));
    }
  }
  EXPECT_LT(largest, 1e-9);
}

TEST(Flattening, LaysTheSameRimOfABandOnTheCircleInEveryPose) {
  // The two rims are equally long, so only rounding would tell them apart.
  const IndexedMesh band = TubeMesh(5, 1, 12, 1);
  std::optional<std::vector<double>> reference;
  for (const double angle : {0.0, 1e-3, 0.4, 1.0, 2.5}) {
    SCOPED_TRACE(angle);
    const VKMMathLine axis(VKMMathPoint(1, 2, 3), VKMMathVector(2, 3, 5).Normalized());
    // Turned about a skew axis after kSkewMotion; the first angle, 0, gives the reference that the
    // other poses must match.
    VKMParamOperator flattening(Moved(band, VKMMathTransformation(angle, axis) * kSkewMotion));
    ASSERT_EQ(flattening.Run(), 0);
    // A map is known up to a motion of the plane by its distances from one vertex.
    std::vector<double> reach;
    for (int vertex = 0; vertex < std::ssize(band.points); ++vertex) {
      reach.push_back(Image(flattening, vertex).DistanceTo(Image(flattening, 0)));
    }
    if (!reference) reference = reach;
    for (std::size_t vertex = 0; vertex < reach.size(); ++vertex) {
      EXPECT_NEAR(reach[vertex], (*reference)[vertex], 1e-9) << vertex;
    }
  }
}

TEST(Flattening, MapsEveryCopyAsTheWoundMesh) {
  // A notched cap: doubly curved and not symmetric, so only one shape is right for each copy.
  const IndexedMesh cap = Moved(Without(SphereCapMesh(10, 1.1, 16, 6),
                                        [](const VKMMathPoint& p) { return p.x > 4 && p.y > 0; }),
                                kSkewMotion);
  std::optional<std::vector<double>> reference;
  for (const MeshVariant& variant : InvarianceTableAndFar(cap)) {
    SCOPED_TRACE(variant.name);
    VKMParamOperator flattening(variant.mesh);
    ASSERT_EQ(flattening.Run(), 0);
    // Finds a vertex of the original cap by its number in the copy.
    const auto image = [&](int vertex) { return Image(flattening, variant.pointOf[vertex]); };
    // Read in the original winding, every triangle turns one way, as a map without overlap does.
    double signedArea = 0, area = 0;
    for (const auto& [a, b, c] : cap.triangles) {
      const double doubleArea = Cross(image(b) - image(a), image(c) - image(a));
      signedArea += doubleArea / 2;
      area += std::abs(doubleArea) / 2;
    }
    const double spaceArea = Area(cap) * variant.scale * variant.scale;
    // The map as a whole keeps the area in space, which grows with the square of the copy's scale.
    // With the unsigned sum equal to it as well, a triangle turned over would lower the signed sum
    // by twice its own area and fail here; the sign of the whole is left free.
    EXPECT_NEAR(std::abs(signedArea), spaceArea, 1e-9 * spaceArea);
    EXPECT_NEAR(area, spaceArea, 1e-9 * spaceArea);
    std::vector<double> reach;
    for (int vertex = 0; vertex < std::ssize(cap.points); ++vertex) {
      reach.push_back(image(vertex).DistanceTo(image(0)) / variant.scale);
    }
    if (!reference) reference = reach;
    for (std::size_t vertex = 0; vertex < reach.size(); ++vertex) {
      EXPECT_NEAR(reach[vertex], (*reference)[vertex], 1e-9) << vertex;
    }
  }
}

TEST(Flattening, KeepsTheVertexOfATriangleWithoutAreaOnItsLine) {
  // Triangle 1, 0, 3 has all its corners on the x axis: vertex 3 lies 1 from vertex 0 and 3 from
  // vertex 1, and as 1 + 3 is the length 4 between them, both distances hold only on that line.
  // Vertex 4 is in no triangle, so it gets no image.
  VKMParamOperator flattening(
      {{{0, 0, 0}, {4, 0, 0}, {0, 3, 1}, {1, 0, 0}, {9, 9, 9}}, {{0, 1, 2}, {1, 0, 3}}});
  ASSERT_EQ(flattening.Run(), 0);
  EXPECT_NEAR(Image(flattening, 3).DistanceTo(Image(flattening, 0)), 1, 1e-12);
  EXPECT_NEAR(Image(flattening, 3).DistanceTo(Image(flattening, 1)), 3, 1e-12);
  double u = 0, v = 0;
  EXPECT_FALSE(flattening.GetUVforVertex(4, u, v));
}

TEST(Flattening, RefusesWhatHasNoFlatImage) {
  const IndexedMesh grid = GridMesh(2, 2);
  // In turn: no triangles at all, an index beyond the points, a coordinate that is not a number,
  // two separate pieces, a closed surface, and a one-sided band.
  const IndexedMesh meshes[] = {{},
                                {grid.points, {{0, 1, 99}}},
                                {{{0, 0, 0}, {1, 0, 0}, {0, NAN, 0}}, {{0, 1, 2}}},
                                Joined(grid, Moved(grid, VKMMathVector(5, 0, 0))),
                                TetrahedronMesh(),
                                MoebiusMesh(5, 2)};
  for (const IndexedMesh& mesh : meshes) {
    VKMParamOperator flattening(mesh);
    EXPECT_GT(flattening.Run(), 0);
    double u = 0, v = 0;
    EXPECT_FALSE(flattening.GetUVforVertex(0, u, v));
  }
}

}  // namespace
}  // namespace vkm::test
