/*
 * Checks that the mesher walks the boundary in an order fixed by point indices, not by geometry,
 * and that Run reports failure when the points span no triangle.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/meshops/planar/VKMM2DDelaunayMesher.h"

namespace {

std::unique_ptr<VKMM2DDelaunayMesher> MesherOf(const std::vector<double>& xy) {
  return std::unique_ptr<VKMM2DDelaunayMesher>(
      VKMM2DDelaunayMesher::CreateOperator(static_cast<int>(xy.size() / 2), xy.data()));
}

TEST(DelaunayMesher, BoundaryLeavesItsLowestIndexTowardsTheLowerNeighbour) {
  // Mirroring turns the corners 1 to 4 from counter-clockwise to clockwise, yet the expected walk
  // stays the same.
  for (const double mirror : {1.0, -1.0}) {
    // An inner point, the corners of a square, and one of those again.
    const auto mesher = MesherOf({0, 0, -1, -mirror, 1, -mirror, 1, mirror, -1, mirror, 1, mirror});
    ASSERT_EQ(mesher->Run(), 0);
    EXPECT_EQ(mesher->GetBoundary(), (std::vector{1, 2, 3, 4}));
    EXPECT_EQ(mesher->GetTriangles().size(), 12U);
  }
}

TEST(DelaunayMesher, FailsWithoutATriangle) {
  EXPECT_NE(MesherOf({})->Run(), 0);
  EXPECT_NE(MesherOf({0, 0, 1, 1, 0, 0})->Run(), 0);
  EXPECT_NE(MesherOf({0, 0, 1, 1, 2, 2})->Run(), 0);
}

}  // namespace
