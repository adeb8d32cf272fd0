/*
 * Builds triangles over bare point sets with the planar and the spatial polygonizer and checks
 * them by geometry. One helper hands either operator the points as floats and pairs the resulting
 * triangles with the caller's own double points, so areas, volumes and corner indices refer to the
 * input order. The cases cover repeated points, a closed surface, ties and input that spans no
 * surface.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/math/VKMMathBox.h"
#include "platform/meshops/polygonize/VKMCloudPolygonizeOper.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

IndexedMesh Polygonized(const std::vector<VKMMathPoint>& points, bool inSpace, int status = 0) {
  const std::vector<float> xyz = Flattened<float>(points);
  const int count = static_cast<int>(points.size());
  VKMCloudPolygonizeTo2DOper planar(count, xyz.data());
  VKMCloudPolygonizeTo3DOper spatial(count, xyz.data(), VKMMathBox());
  VKMCloudPolygonizeOper& oper = inSpace ? static_cast<VKMCloudPolygonizeOper&>(spatial) : planar;
  EXPECT_EQ(oper.Run(), status);
  return {points, oper.GetResult()};
}

TEST(Polygonize, CoversAPlaneGridOnTheFirstOfDoubledPoints) {
  std::vector<VKMMathPoint> points;
  for (const VKMMathPoint& point : Moved(GridMesh(6, 4, 2.5).points)) {
    // Each point is stored twice in a row, so the copies of grid point k sit at 2k and 2k + 1, and
    // an even corner means the first copy.
    points.insert(points.end(), 2, point);
  }
  for (const bool inSpace : {false, true}) {
    const IndexedMesh mesh = Polygonized(points, inSpace);
    EXPECT_NEAR(Area(mesh), 15.0 * 10.0, 1e-6);
    for (const auto& triangle : mesh.triangles) {
      for (const int corner : triangle) EXPECT_EQ(corner % 2, 0);
    }
  }
}

TEST(Polygonize, ClosesASphere) {
  constexpr int kCount = 500;
  const double goldenAngle = VKMPI * (3 - std::sqrt(5.0));
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < kCount; ++i) {
    const double z = 1 - (2.0 * i + 1) / kCount;
    const double radius = std::sqrt(1 - z * z);
    points.emplace_back(radius * std::cos(i * goldenAngle), radius * std::sin(i * goldenAngle), z);
  }
  // The repeated point must stay unused: a closed sphere on V vertices has 2V - 4 triangles, 996
  // for the 500 distinct points, and one more vertex would change that count.
  points.insert(points.begin() + 1, points.front());

  // The front starts where the order of the points chooses, and faces out from either end.
  for (const bool isReversed : {false, true}) {
    if (isReversed) std::ranges::reverse(points);
    const IndexedMesh mesh = Polygonized(Moved(points), true);
    EXPECT_EQ(mesh.triangles.size(), 2u * kCount - 4);
    EXPECT_EQ(FreeEdgeCount(mesh), 0);
    EXPECT_TRUE(IsConsistentlyWound(mesh));
    EXPECT_NEAR(Area(mesh), 4 * VKMPI, 0.1);
    EXPECT_NEAR(Volume(mesh), 4 * VKMPI / 3, 0.05);
  }
}

TEST(Polygonize, SettlesTheTiesOfARegularSamplingAlikeInEveryRun) {
  // A flat quad of a regular mesh can be cut along either diagonal with equal right, so whole
  // triangle lists are compared between runs, not just areas.
  for (const IndexedMesh& shape : {SphereMesh(10, 16, 8), TorusMesh(10, 4, 32, 12),
                                   BoxMesh({0, 0, 0}, {8, 8, 8}, 8), TubeMesh(5, 10, 24, 8)}) {
    const IndexedMesh mesh = Polygonized(shape.points, true);
    EXPECT_NEAR(Area(mesh), Area(shape), 0.01 * Area(shape));
    for (int run = 0; run < 3; ++run) {
      EXPECT_TRUE(Polygonized(shape.points, true).triangles == mesh.triangles);
    }
  }
}

TEST(Polygonize, GivesNoTriangleForDegeneratePoints) {
  // Two distinct points, or points on one line, are no error and give status 0; a coordinate that
  // is not a number gives status 1.
  const struct {
    std::vector<VKMMathPoint> points;
    int status;
  } cases[] = {
      {{}, 0},
      {{{1, 2, 3}, {4, 5, 7}, {1, 2, 3}}, 0},
      {Moved<VKMMathPoint>({{0, 0, 0}, {1, 0, 0}, {2.7, 0, 0}, {9, 0, 0}}), 0},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, NAN}}, 1},
  };
  for (const auto& c : cases) {
    for (const bool inSpace : {false, true}) {
      EXPECT_TRUE(Polygonized(c.points, inSpace, c.status).triangles.empty());
    }
  }
}

}  // namespace
}  // namespace vkm::test
