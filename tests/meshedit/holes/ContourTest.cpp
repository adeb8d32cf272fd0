/*
 * Triangulates flat contours with free points inside them, and finds where a polygon crosses or
 * touches itself. Point numbers in a contour start at 1, and failures come back as error codes.
 */
#include <gtest/gtest.h>

#include "meshedit/holes/FlatMesh.h"
#include "meshedit/holes/VKMPolyMesh_FillHoleBoundary.h"

namespace {

TEST(ContourPlan, NumbersFreePointsAfterTheContourAndKeepsAFailure) {
  const std::vector<VKMMathPoint2D> points{{1, 1}, {0, 0}, {0, 2}, {2, 2}, {2, 0}};
  // The contour takes points 2 to 5, so point 1 is free and moves to the end of the flat mesh.
  VKMMeshContourPlan plan(points, {2, 3, 4, 5});
  ASSERT_EQ(plan.Triangulate(), 0);
  const vkm::IndexedMesh mesh = vkm::holes::FlatMesh(plan);
  EXPECT_EQ(mesh.points.back(), VKMMathPoint(1, 1, 0));
  ASSERT_EQ(mesh.triangles.size(), 4U);
  for (const auto& [a, b, c] : mesh.triangles) {
    // The contour runs clockwise, yet the triangles come out anticlockwise. Each has area 1, a
    // quarter of the 2 by 2 square, so its cross product is 2.
    EXPECT_EQ(TriangleCross(mesh.points[a], mesh.points[b], mesh.points[c]).z, 2);
  }
  VKMMathPoint2D point;
  EXPECT_EQ(plan.GetPoint(6, point), 9997011);
  // The error of the bad point number sticks, although the same call succeeded before.
  EXPECT_EQ(plan.Triangulate(), 9997011);

  EXPECT_EQ(VKMMeshContourPlan(points, {}).GetNbPoints(), 9997010);
  // Points 2, 1 and 4 lie on one line.
  EXPECT_EQ(VKMMeshContourPlan(points, {2, 1, 4}).Triangulate(), 9997010);
  EXPECT_EQ(VKMMeshContourPlan(points, {2, 3, 2, 4}).Triangulate(), 9997004);
}

TEST(FillHoleBoundary, FindsWhereAPolygonMeetsItself) {
  const struct {
    const char* name;
    std::vector<double> xy;
    // Kind 1 is a crossing or an overlap and -1 a touch. In "touching", corner (1, 0) lies on
    // segment 0 and ends segments 2 and 3, hence two entries.
    VKMRawCollint kinds, firstSegments, secondSegments;
  } cases[] = {
      {"square", {0, 0, 1, 0, 1, 1, 0, 1}, {}, {}, {}},
      {"closed square", {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, {}, {}, {}},
      {"collinear with a gap", {0, 0, 1, 0, 2, 0, 3, 0, 1, 1}, {}, {}, {}},
      {"bow tie", {0, 0, 1, 1, 1, 0, 0, 1}, {1}, {0}, {2}},
      {"across the closing segment", {0, 0, 1, 0, 0, 1, 1, 1}, {1}, {1}, {0}},
      {"touching", {0, 0, 2, 0, 2, 1, 1, 0, 0, 1}, {-1, -1}, {0, 0}, {2, 3}},
      {"folded back", {0, 0, 3, 0, 2, 0, 1, 0, 1, 1}, {1, -1}, {0, 0}, {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VKMPolyMesh_FillHoleBoundary polygon(static_cast<int>(c.xy.size() / 2), c.xy.data(), 2,
                                               1e-4);
    VKMRawColldouble firstRatios, secondRatios;
    // The stale 7 shows that the call empties its output lists first.
    VKMRawCollint first, second, kinds{7};
    EXPECT_EQ(polygon.FindSelfIntersections(0, 1, firstRatios, secondRatios, first, second, kinds),
              c.kinds.Size());
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(first, c.firstSegments);
    EXPECT_EQ(second, c.secondSegments);
  }
}

}  // namespace
