/*
 * Cuts meshes along polylines or existing edges and checks the resulting pieces. Lines are added
 * first, Run then cuts the mesh in place, and components, sides and domains are read afterwards.
 * Pieces are recognised by area, so the expected figures also fix their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/meshops/trim/VKMPolyTrimOper.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Polyline = std::vector<VKMMathPoint>;

// Runs counterclockwise, so the inside is on its left, and repeats the first point to close.
Polyline Square(double low, double high) {
  return {{low, low, 2}, {high, low, 2}, {high, high, 2}, {low, high, 2}, {low, low, 2}};
}

// A ring of count segments needs count + 1 points, the last one back at the start.
Polyline Circle(const VKMMathPoint& center, double radius, int count) {
  Polyline points;
  for (int i = 0; i <= count; ++i) {
    const double angle = 2 * std::numbers::pi * i / count;
    points.push_back(center + radius * VKMMathVector(std::cos(angle), std::sin(angle), 0));
  }
  return points;
}

std::vector<double> PieceAreas(VKMPolyTrimOper& trim) {
  int count = 0;
  VKMIPolyMesh** pieces = nullptr;
  trim.GetComponents(count, pieces);
  std::vector<double> areas;
  for (int i = 0; i < count; ++i) areas.push_back(Area(ArraysOf(*pieces[i])));
  return areas;
}

TEST(Trim, GivesThePiecesInTheirOrder) {
  const IndexedMesh grid = GridMesh(10, 10);
  const IndexedMesh holed =
      Without(grid, [](auto p) { return std::abs(p.x - 5) < 1 && std::abs(p.y - 5) < 1; });
  const IndexedMesh slats = Without(grid, [](auto p) { return p.y > 4 && p.y < 5; });
  const IndexedMesh cube = BoxMesh({0, 0, 0}, {2, 2, 2});
  const auto alongY = [](double x) { return Polyline{{x, -1, 0}, {x, 11, 0}}; };
  // Area of a regular polygon with 500 corners and radius 3: 500 / 2 * 9 * sin(2 pi / 500),
  // slightly less than the full circle.
  const double disc = 4.5 * 500 * std::sin(2 * std::numbers::pi / 500);
  // Areas stand in piece order. With one piece on each side, the left of the line comes first: the
  // backwards line runs down x = 3.3, so its left is the 67. If one side has more pieces, it
  // leads: the strip of 40 is left of both lines, and the two pieces on the right go around it as
  // 35, 40, 25. The line that ends on another stops 0.0004 short and must still join it, or 14.52
  // and 18.48 would stay one piece of 33.
  const struct {
    const char* name;
    IndexedMesh mesh;
    std::vector<Polyline> polylines;
    std::vector<double> areas;
  } cases[] = {
      {"square", grid, {Square(2.3, 6.8)}, {20.25, 79.75}},
      {"within one triangle",
       GridMesh(1, 1, 10),
       {{{5, 1, 0}, {7, 1, 0}, {7, 2, 0}, {5, 1, 0}}},
       {1, 99}},
      {"dense", GridMesh(1, 1, 10), {Circle({5, 4, 1}, 3, 500)}, {disc, 100 - disc}},
      {"backwards", grid, {{{3.3, 11, 0}, {3.3, -1, 0}}}, {67, 33}},
      {"more numerous first", grid, {{{3.5, 11, 0}, {3.5, -1, 0}}, alongY(7.5)}, {35, 40, 25}},
      {"crossing", grid, {alongY(3.3), {{-1, 4.4, 0}, {11, 4.4, 0}}}, {14.52, 29.48, 37.52, 18.48}},
      {"ending on another",
       grid,
       {{{0, 4.4, 0}, {3.2996, 4.4, 0}}, alongY(3.3)},
       {14.52, 18.48, 67}},
      {"over a hole", holed, {alongY(4.6)}, {46 - 1.2, 54 - 2.8}},
      {"over a gap", slats, {alongY(3.3)}, {13.2, 26.8, 16.5, 33.5}},
      {"round a solid",
       cube,
       {{{1, 0, .5}, {2, 1, .5}, {1, 2, .5}, {0, 1, .5}, {1, 0, .5}}},
       {16, 8}},
      {"separating nothing", grid, {{{2.2, 2.5, 0}, {7.1, 5.3, 0}}}, {100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mesh = MakePolyMesh(Moved(c.mesh, kSkewMotion));
    VKMPolyTrimOper trim(mesh, nullptr);
    for (const Polyline& line : c.polylines) trim.AddTrimPoints(VKMMathSetOfPoints(Moved(line)));
    ASSERT_EQ(trim.Run(), 0);
    const std::vector<double> areas = PieceAreas(trim);
    EXPECT_EQ(areas.size(), c.areas.size());
    for (std::size_t i = 0; i < std::min(areas.size(), c.areas.size()); ++i) {
      EXPECT_NEAR(areas[i], c.areas[i], 1e-3) << i;
    }
    EXPECT_TRUE(IsConsistentlyWound(ArraysOf(*mesh)));
    // Taking the pieces apart would raise the Euler number, from 1 to 2 for a flat sheet cut in
    // two. Equality shows that they still share the vertices along the cut.
    EXPECT_EQ(EulerNumber(ArraysOf(*mesh)), EulerNumber(c.mesh));
  }
}

TEST(Trim, TellsTheSideOfEachPieceWhenOneSideHasMore) {
  const auto mesh = MakePolyMesh(Moved(GridMesh(10, 10), kSkewMotion));
  VKMPolyTrimOper trim(mesh, nullptr);
  // There are no sides before the run; a number past the last component gives -1 as well.
  EXPECT_EQ(trim.GetComponentSide(0), -1);
  const auto shifted = [](double x, double y) {
    Polyline square = Square(0.5, 2.5);
    for (VKMMathPoint& point : square) point += VKMMathVector(x, y, 0);
    return square;
  };
  for (const Polyline& line : {shifted(1, 1), shifted(6, 1), shifted(1, 6)}) {
    trim.AddTrimPoints(VKMMathSetOfPoints(Moved(line)));
  }
  ASSERT_EQ(trim.Run(), 0);
  const std::vector<double> areas = PieceAreas(trim);
  ASSERT_EQ(areas.size(), 4U);
  // Three squares of area 4 leave 88 outside. The sides alternate, the fuller one first, until the
  // outside is used up: 0, 1, 0, 0.
  for (const auto& [component, area] : {std::pair(0, 4.0), {1, 88.0}, {2, 4.0}, {3, 4.0}}) {
    EXPECT_NEAR(areas[component], area, 1e-9) << component;
  }
  for (const auto& [component, side] : {std::pair(0, 0), {1, 1}, {2, 0}, {3, 0}, {4, -1}}) {
    EXPECT_EQ(trim.GetComponentSide(component), side) << component;
  }
}

TEST(Trim, AlongEdgesLeavesTheMeshAndItsNumbers) {
  const auto mesh = MakePolyMesh(GridMesh(3, 3));
  mesh->RemoveVertex(4);
  const IndexedMesh before = ArraysOf(*mesh);
  VKMPolyMCurve curve(mesh);
  for (const int vertex : {2, 6, 10, 14}) curve.AppendVertex(vertex);
  VKMPolyTrimOper trim(mesh, nullptr);
  ASSERT_EQ(trim.AddTrimPolyCurve(curve), 0);
  ASSERT_EQ(trim.Run(), 0);

  EXPECT_EQ(ArraysOf(*mesh).points, before.points);
  EXPECT_EQ(ArraysOf(*mesh).triangles, before.triangles);
  ASSERT_EQ(trim.GetAllDomains()->GetNbDomains(), 2);
  const VKMRawCollint left = trim.GetAllDomains()->GetTrianglesFromDomain(1);
  // A row of three squares has six triangles, so the column left of the cut holds 1, 2, then 7, 8,
  // then 13, 14. Removing vertex 4 has not shifted them.
  EXPECT_EQ(std::vector(left.begin(), left.end()), (std::vector{1, 2, 7, 8, 13, 14}));
}

TEST(Trim, MergesClosePointsUnlessToldNotTo) {
  for (const bool cleans : {true, false}) {
    const auto mesh = MakePolyMesh(GridMesh(1, 1));
    VKMPolyTrimOper trim(mesh, nullptr);
    if (!cleans) trim.DisableInputCurvesCleaning();
    trim.AddTrimPoints(VKMMathSetOfPoints(Polyline{{0.5, 0.2, 0}, {0.5004, 0.2, 0}}));
    ASSERT_EQ(trim.Run(), 0);
    // The four corners, plus one vertex if the points 0.0004 apart merge or two if they do not.
    EXPECT_EQ(mesh->GetNbVertices(), cleans ? 5 : 6);
  }
}

TEST(Trim, CrossesANonManifoldEdgeOnlyWhenAllowed) {
  // Three triangles share the edge from (0, 0, 0) to (0, 2, 0), which the line crosses at (0, 1,
  // 0).
  const auto mesh = MakePolyMesh({{{0, 0, 0}, {0, 2, 0}, {-2, 1, 0}, {2, 1, 0}, {0, 1, -2}},
                                  {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}});
  VKMPolyTrimOper trim(mesh, nullptr);
  EXPECT_NE(trim.AddTrimPoints(VKMMathSetOfPoints(Polyline{{NAN, 0, 0}})), 0);
  trim.AddTrimPoints(VKMMathSetOfPoints(Polyline{{-1, 1, 0}, {1, 1, 0}}));
  EXPECT_NE(trim.Run(), 0);
  // The refused run leaves the mesh as it was. The operator keeps its line, so the second Run
  // needs no new input.
  EXPECT_EQ(mesh->GetNbTriangles(), 3);
  EXPECT_FALSE(trim.GetAllDomains());
  trim.SetNoManifoldCheck();
  EXPECT_EQ(trim.Run(), 0);
  EXPECT_GT(mesh->GetNbTriangles(), 3);
}

}  // namespace
}  // namespace vkm::test
