#include <gtest/gtest.h>

#include <set>

#include "platform/meshops/planar/VKMPolyOperators2D.h"

namespace {

void AddContour(VKMPolyBooleanOper2D& overlay, const std::vector<VKMMathPoint2D>& corners) {
  const int count = static_cast<int>(corners.size());
  for (const VKMMathPoint2D& corner : corners) overlay.CreateVertex(corner);
  for (int i = 1; i <= count; ++i) EXPECT_EQ(overlay.AddBar(i, i % count + 1, 1), S_OK);
}

void ExpectFaces(const VKMPolyPolygon2D& polygon, bool withHoles, double area,
                 const std::set<int>& vertices) {
  std::set<int> used;
  VKMPolyFaceIter2D faces(polygon, withHoles);
  while (const VKMPolyFace2D* face = faces.Next()) {
    const auto corner = [&](int i) { return polygon.GetVertexPosition(face->vertices[i]); };
    const double faceArea = Cross(corner(1) - corner(0), corner(2) - corner(0)) / 2;
    EXPECT_GT(faceArea, 0);
    area -= faceArea;
    used.insert(face->vertices.begin(), face->vertices.end());
  }
  EXPECT_NEAR(area, 0, 1e-12);
  EXPECT_EQ(used, vertices);
}

TEST(Polygon2D, TriangulatesAConcaveRegionOnAllItsVertices) {
  VKMPolyPolygon2D polygon;
  VKMPolyBooleanOper2D overlay(polygon);
  AddContour(overlay, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
  ASSERT_EQ(overlay.Run(), S_OK);
  EXPECT_EQ(overlay.CreateVertex({-0.0, 2}), 0);
  EXPECT_EQ(overlay.CreateVertex({NAN, 2}), 0);
  EXPECT_EQ(overlay.CreateVertex({0.5, 0.5}), 8);
  EXPECT_EQ(overlay.CreateVertex({0, 1}), 9);  // on a bar
  ASSERT_EQ(VKMPolyTriangulateOper2D().Run(polygon), S_OK);
  ExpectFaces(polygon, false, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  ExpectFaces(polygon, true, 3.5, {1, 2, 3, 4, 5, 6, 7, 8, 9});
}

TEST(Polygon2D, FillsTheGapThatARemovedCrossingLeaves) {
  VKMPolyPolygon2D polygon;
  VKMPolyBooleanOper2D overlay(polygon);
  AddContour(overlay, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  for (const VKMMathPoint2D end : {VKMMathPoint2D(1, 2), {3, 2}, {2, 1}, {2, 3}}) {
    overlay.CreateVertex(end);
  }
  overlay.AddBar(5, 6, 0);
  overlay.AddBar(7, 8, 0);
  const VKMPolyTriangulateOper2D triangulator;
  EXPECT_EQ(triangulator.Run(polygon), E_FAIL);
  ASSERT_EQ(overlay.Run(), S_OK);
  EXPECT_EQ(polygon.GetVertexPosition(9), VKMMathPoint2D(2, 2));
  EXPECT_EQ(overlay.CreateVertex({0.5, 3}), 10);
  ASSERT_EQ(triangulator.Run(polygon), S_OK);

  ASSERT_TRUE(polygon.RemoveVertex(9));
  EXPECT_EQ(polygon.GetBars().size(), 4U);
  ASSERT_EQ(triangulator.Run(polygon), S_OK);
  ExpectFaces(polygon, false, 16, {1, 2, 3, 4, 5, 6, 7, 8, 10});
}

TEST(Polygon2D, TriangulatesTheVerticesAndBarsAsTheyAreAfterTheOverlay) {
  // A rhombus: its long diagonal, from the second corner to the fourth, is no Delaunay edge, so
  // only a bar makes it one.
  const struct {
    const char* name;
    bool removesCentre;
    bool addsDiagonal;
    std::set<int> vertices;
  } cases[] = {
      {"unchanged", false, false, {1, 2, 3, 4, 5}},
      {"vertex removed", true, false, {1, 2, 3, 4}},
      {"bar added", true, true, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMPolyPolygon2D polygon;
    VKMPolyBooleanOper2D overlay(polygon);
    AddContour(overlay, {{4.6, 1.2}, {6.4, 3.8}, {3.4, 2.8}, {1.6, 0.2}});
    overlay.CreateVertex({4.1, 2.05});
    ASSERT_EQ(overlay.Run(), S_OK);
    if (c.removesCentre) {
      ASSERT_TRUE(polygon.RemoveVertex(5));
    }
    if (c.addsDiagonal) {
      ASSERT_EQ(overlay.AddBar(2, 4, 0), S_OK);
    }
    ASSERT_EQ(VKMPolyTriangulateOper2D().Run(polygon), S_OK);
    ExpectFaces(polygon, false, 6, c.vertices);

    bool hasDiagonal = false;
    VKMPolyFaceIter2D faces(polygon);
    while (const VKMPolyFace2D* face = faces.Next()) {
      const std::set<int> corners(face->vertices.begin(), face->vertices.end());
      hasDiagonal |= corners.contains(2) && corners.contains(4);
    }
    EXPECT_EQ(hasDiagonal, c.addsDiagonal);
  }
}

}  // namespace
