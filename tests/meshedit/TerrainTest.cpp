#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "VKMCldBreakLinesOper.h"
#include "VKMCldTopExcavationOper.h"
#include "VKMCldZLevelMeshOper.h"
#include "VKMZqCloudPolygonCutOper.h"
#include "meshedit/terrain/BreakLineInserter.h"
#include "platform/math/NearestPoints.h"
#include "platform/math/VKMMathPlane.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"
#include "tests/support/TerrainShapes.h"

namespace vkm::test {
namespace {

using Points = std::vector<VKMMathPoint>;

/// Also checks that every triangle faces up.
double PlanArea(const VKMCldPolygon& mesh) {
  double area = 0;
  for (const int triangle : mesh.GetValidTriangles()) {
    const auto [a, b, c] = mesh.GetCornerPoints(triangle);
    EXPECT_GT(TriangleCross(a, b, c).z, 1e-9);
    area += TriangleCross(a, b, c).z / 2;
  }
  return area;
}

/// Whether edges whose vertices all lie on the segment join its two ends.
bool HasChain(const VKMCldPolygon& mesh, const VKMMathPoint& start, const VKMMathPoint& end) {
  const auto isOn = [&](int vertex) {
    return Cross(mesh.GetPointAt(vertex) - start, (end - start).Normalized()).Norm() < 1e-4;
  };
  std::vector<int> reached = mesh.GetPositions();
  std::erase_if(reached, [&](int vertex) { return !Near(mesh.GetPointAt(vertex), start, 1e-4); });
  for (std::size_t i = 0; i < reached.size(); ++i) {
    if (Near(mesh.GetPointAt(reached[i]), end, 1e-4)) return true;
    for (const int next : mesh.GetNeighbourVertices(reached[i])) {
      if (isOn(next) && std::ranges::count(reached, next) == 0) reached.push_back(next);
    }
  }
  return false;
}

VKMCldBody* ScansBody(VKMGeoFactory* factory, const std::vector<Points>& scans) {
  VKMCldBody* body = MakeCloudBody(factory);
  for (const Points& scan : scans) AddScan(body, scan);
  return body;
}

TEST(BreakLines, BecomeChainsOfEdges) {
  const ScopedFactory factory;
  VKMCldPolygon* grid = MakeMesh(factory, GridMesh(20, 20));
  const std::vector<Points> lines{
      {{1.3, 1.6, 1}, {12.7, 6.2, 1}, {15.5, 2, 1}},  // oblique, ending on an edge
      {{2, 10, 1}, {17, 10, 1.3}},                    // along a row, through vertices
      {{2.5, 12.5, 1}, {8.5, 18.5, 1.1}},             // along diagonals
      {{20, 13.4, 0.5}, {20, 18.6, 0.5}},             // along the border
  };
  VKMCldBreakLinesOper oper;
  oper.LoadMesh(grid);
  oper.Run(ScansBody(factory, lines));
  for (const Points& line : lines) {
    for (std::size_t i = 1; i < line.size(); ++i) {
      EXPECT_TRUE(HasChain(*grid, line[i - 1], line[i])) << line[i];
    }
  }
  EXPECT_NEAR(PlanArea(*grid), 400, 1e-9);
  EXPECT_EQ(EulerNumber(ArraysOf(*grid)), 1);

  // A second run sees the ridge of the first, on which this line already lies.
  const int count = grid->GetPointCount();
  oper.Run(ScansBody(factory, {{{4, 10, 1.04}, {9, 10, 1.14}}}));
  EXPECT_LE(grid->GetPointCount(), count + 2);
  EXPECT_TRUE(HasChain(*grid, {2, 10, 1}, {17, 10, 1.3}));
}

TEST(BreakLines, TriangleNormalIsTheCrossProductOfTwoSides) {
  const ScopedFactory factory;
  const VKMMathPoint a = kSkewMotion * VKMMathPoint(1, 2, 3);
  const VKMMathPoint b = kSkewMotion * VKMMathPoint(4, 2, 3);
  const VKMMathPoint c = kSkewMotion * VKMMathPoint(1, 7, 3);
  const VKMCldPolygon* mesh = MakeMesh(factory, {{a, b, c, b, {NAN, 0, 0}}, {{0, 1, 2}}});
  const VKMMathVector expected = kSkewMotion * VKMMathVector(0, 0, 15);
  const struct {
    int a, b, c;
    VKMMathVector normal;
  } cases[] = {{1, 2, 3, expected}, {1, 3, 2, -expected}, {1, 2, 4, {}},
               {1, 2, 5, {}},       {1, 2, 99, {}},       {0, 2, 3, {}}};
  for (const auto& entry : cases) {
    EXPECT_TRUE(Near(TriangleNormal(*mesh, entry.a, entry.b, entry.c), entry.normal, 1e-12))
        << entry.a << entry.b << entry.c;
  }
}

TEST(BreakLines, FollowLinesThatClimbAboveTheMesh) {
  // Each climbs away from the mesh below it, so that in space the edges just ahead of a point on
  // the line lie behind that point.
  const std::vector<Points> lines{{{5.9, 4.6, 1.15}, {4.5, 4.8, 1.5}},
                                  {{4.4, 1.3, 1.1}, {4.6, 4.2, 1.4}},
                                  {{2.8, 5.95, 1.1}, {5.3, 4.1, 1.45}}};
  for (const Points& line : lines) {
    SCOPED_TRACE(line[0]);
    const ScopedFactory factory;
    VKMCldPolygon* grid = MakeMesh(factory, GridMesh(8, 8));
    VKMCldBreakLinesOper oper;
    oper.LoadMesh(grid);
    oper.Run(ScansBody(factory, {line}));
    EXPECT_TRUE(HasChain(*grid, line[0], line[1]));
    EXPECT_NEAR(PlanArea(*grid), 64, 1e-9);
    EXPECT_EQ(EulerNumber(ArraysOf(*grid)), 1);
  }
}

TEST(BreakLines, GiveNoTwoVerticesOneTargetWhereALineDoublesBack) {
  // The second segment runs back beside the first and climbs away from the mesh: the walk's last
  // resort, which looks behind too, reaches a vertex that is not ahead of the present point.
  const Points line{
      {7.28743, 2.95732, 1.18446}, {2.31023, 0.5057, 1.06832}, {7.10069, 3.93652, 1.40245}};
  const ScopedFactory factory;
  VKMCldPolygon* grid = MakeMesh(factory, GridMesh(8, 8));
  VKMCldBreakLinesOper oper;
  oper.LoadMesh(grid);
  oper.Run(ScansBody(factory, {line}));
  const IndexedMesh result = ArraysOf(*grid);
  const NearestPoints vertices(result.points);
  for (const VKMMathPoint& point : result.points) {
    EXPECT_GT(vertices.Nearest(point, 2)[1].distance, 1e-6) << point;
  }
  EXPECT_NEAR(PlanArea(*grid), 64, 1e-9);
  EXPECT_EQ(EulerNumber(result), 1);
}

TEST(BreakLines, JoinScansThatShareTheirPointsAndSkipWhatMissesTheMesh) {
  const ScopedFactory factory;
  VKMCldPolygon* grid = MakeMesh(factory, GridMesh(10, 10));
  const Points corners{{1.2, 1.3, 1}, {8.4, 1.7, 1}, {8.1, 8.6, 1}, {1.5, 8.2, 1}};
  VKMCldBody* lines =
      ScansBody(factory, {{{5, 5, 1}, {50, 5, 1}}, {{5, 4, NAN}, {4, 4, 1}}, corners});
  VKMCldScan* closing = factory->CreateCldScan(lines);
  closing->AddPointByNumber(5);
  closing->AddPointByNumber(8);
  lines->AddCell(closing);

  VKMCldBreakLinesOper oper;
  oper.LoadMesh(grid);
  VKMCldBreakLinesOper(oper).Run(lines);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(HasChain(*grid, corners[i], corners[(i + 1) % 4]));
  EXPECT_NEAR(PlanArea(*grid), 100, 1e-9);
}

/// Edges whose two triangles, both over `minArea`, bend more than 120 degrees.
int FoldCount(const IndexedMesh& mesh, double minArea) {
  std::map<std::pair<int, int>, std::vector<VKMMathVector>>
      sides;  // read along the lower end first
  for (const auto& corners : mesh.triangles) {
    const VKMMathVector cross =
        TriangleCross(mesh.points[corners[0]], mesh.points[corners[1]], mesh.points[corners[2]]);
    if (cross.Norm() / 2 <= minArea) continue;
    for (int k = 0; k < 3; ++k) {
      const int from = corners[k], to = corners[(k + 1) % 3];
      sides[std::minmax(from, to)].push_back(from < to ? cross : -cross);
    }
  }
  return static_cast<int>(std::ranges::count_if(sides, [](const auto& entry) {
    const auto& pair = entry.second;
    return pair.size() == 2 && Dot(pair[0], -pair[1]) < -0.5 * pair[0].Norm() * pair[1].Norm();
  }));
}

/// The longest piece of each section, with every point that the cut finds.
std::vector<Points> SectionLines(const VKMCldBody* body, const std::vector<VKMMathPlane>& planes) {
  VKMZqCloudPolygonCutOper cutter(body);
  std::vector<Points> lines;
  for (const VKMMathPlane& plane : planes) {
    cutter.Run(&plane);
    cutter.InitGetResult();
    Points& longest = lines.emplace_back();
    for (int count = 0; const float* xyz = cutter.GetResult(count);) {
      if (count > std::ssize(longest)) longest = PointsOf(xyz, count);
    }
  }
  return lines;
}

/// Every `step`-th point of each of those sections, where that leaves two or more: chords that run
/// off a curved surface.
std::vector<Points> SectionChords(const VKMCldBody* body, const std::vector<VKMMathPlane>& planes,
                                  std::size_t step) {
  std::vector<Points> chords;
  for (const Points& section : SectionLines(body, planes)) {
    Points chord;
    for (std::size_t i = 0; i < section.size(); i += step) chord.push_back(section[i]);
    if (chord.size() > 1) chords.push_back(chord);
  }
  return chords;
}

TEST(BreakLines, LyingOnTheMeshLeaveItsShape) {
  // Seen along the mean normal of a line that runs half round a tube, the tube's flanks are edge
  // on: there the line through an end of a segment can miss the flank that holds it. On the wavy
  // sheet a walk that finds no crossing ahead drags the vertex that it makes onto the segment.
  const auto wave = [](double x, double y) { return 0.7 * std::sin(x / 3) * std::cos(y / 4); };
  const struct {
    const char* name;
    IndexedMesh mesh;
  } shapes[] = {{"tube", Moved(TubeMesh(5, 20, 32, 8), kSkewMotion)},
                {"wavy sheet", Moved(HeightFieldMesh(30, 30, 20, 20, wave), kSkewMotion)}};
  for (const auto& shape : shapes) {
    const ScopedFactory factory;
    const VKMMathBox box(shape.mesh.points);
    std::vector<VKMMathPlane> planes;
    for (int k = 0; k < 3; ++k) {
      planes.emplace_back(box.GetLow() + box.GetDiagonal() * (0.3 + 0.2 * k),
                          VKMMathVector(1, 0.3 * k, 0.2), VKMMathVector(0.1, 0.2, 1));
    }
    const std::vector<Points> sections = SectionLines(MakeMeshBody(factory, shape.mesh), planes);
    std::vector<Points> reversed = sections;
    for (Points& line : reversed) std::ranges::reverse(line);
    const struct {
      const char* name;
      std::vector<Points> lines;
    } cases[] = {{"as cut", sections},
                 {"each reversed", reversed},
                 {"reordered", {sections[1], sections[2], sections[0]}}};
    for (const auto& entry : cases) {
      SCOPED_TRACE(std::string(shape.name) + ", " + entry.name);
      VKMCldPolygon* mesh = MakeMesh(factory, shape.mesh);
      VKMCldBreakLinesOper oper;
      oper.LoadMesh(mesh);
      oper.Run(ScansBody(factory, entry.lines));
      const IndexedMesh result = ArraysOf(*mesh);
      EXPECT_GT(result.points.size(), shape.mesh.points.size() + 50);
      EXPECT_EQ(FoldCount(result, 0), 0);
      EXPECT_NEAR(Area(result), Area(shape.mesh), 1e-6 * Area(shape.mesh));
      double farthest = 0;
      for (const VKMMathPoint& point : result.points) {
        farthest = std::max(farthest, DistanceToMesh(shape.mesh, point));
      }
      EXPECT_LT(farthest, 1e-5);
      // Every point of a line lies on the mesh, its ends on the border too: each has a vertex,
      // which stays a little short of it where its move would have turned a sliver over.
      const NearestPoints vertices(result.points);
      for (const Points& line : entry.lines) {
        for (const VKMMathPoint& point : line) {
          EXPECT_LT(vertices.Nearest(point, 1)[0].distance, 0.02) << point;
        }
      }
    }
  }
}

TEST(BreakLines, AreTheSameChainsOnEveryCopyOfTheMesh) {
  // Chords of every fifth section point, which run off the surface and end on the border: a move
  // may leave a triangle flat, and a chain's end may sit on a border edge.
  const auto wave = [](double x, double y) { return 0.9 * std::sin(x / 4) * std::cos(y / 7); };
  const IndexedMesh sheet = Moved(HeightFieldMesh(12, 12, 10, 10, wave), kSkewMotion);
  const ScopedFactory factory;
  const VKMMathBox box(sheet.points);
  std::vector<VKMMathPlane> planes;
  for (int k = 0; k < 3; ++k) {
    planes.emplace_back(box.GetLow() + (0.92 + 0.17 * k) * box.GetDiagonal(),
                        VKMMathVector(1, 3.35 + 0.3 * k, 0.2), VKMMathVector(0.1, 0.2, 1));
  }
  const std::vector<Points> chords = SectionChords(MakeMeshBody(factory, sheet), planes, 5);
  std::optional<NearestPoints> expected;
  std::size_t expectedCount = 0;
  for (const MeshVariant& copy : InvarianceTableAndFar(sheet)) {
    if (copy.scale != 1) continue;  // segments shorter than 0.01 are skipped at any scale
    SCOPED_TRACE(copy.name);
    VKMCldPolygon* mesh = MakeMesh(factory, copy.mesh);
    std::vector<Points> lines;
    for (const Points& chord : chords) lines.push_back(Moved(chord, copy.motion));
    VKMCldBreakLinesOper oper;
    oper.LoadMesh(mesh);
    oper.Run(ScansBody(factory, lines));
    IndexedMesh result = ArraysOf(*mesh);
    for (VKMMathPoint& point : result.points) point = *copy.motion.Inverse() * point;
    if (!expected) {
      expected.emplace(result.points);
      expectedCount = result.points.size();
      continue;
    }
    EXPECT_EQ(result.points.size(), expectedCount);
    for (const VKMMathPoint& point : result.points) {
      EXPECT_LT(expected->Nearest(point, 1)[0].distance, 1e-6) << point;
    }
  }
}

TEST(BreakLines, LeaveNoTwoVerticesAtOnePlaceNorATriangleWithoutArea) {
  // Chords of every fourth section point, off the sheet: a walk can make three chain vertices of
  // one segment the corners of one triangle, which their moves then lay flat along the segment.
  const auto wave = [](double x, double y) { return 0.6 * std::sin(x / 3) * std::cos(y / 6); };
  const IndexedMesh sheet = Moved(HeightFieldMesh(12, 12, 10, 10, wave), kSkewMotion);
  const ScopedFactory factory;
  const VKMMathBox box(sheet.points);
  std::vector<VKMMathPlane> planes;
  for (int k = 0; k < 3; ++k) {
    planes.emplace_back(box.GetLow() + box.GetDiagonal() * (0.3 + 0.2 * k),
                        VKMMathVector(1, 0.2 + 0.3 * k, 0.2), VKMMathVector(0.1, 0.2, 1));
  }
  const std::vector<Points> chords = SectionChords(MakeMeshBody(factory, sheet), planes, 4);
  std::vector<Points> reversed = chords;
  for (Points& line : reversed) std::ranges::reverse(line);
  for (const auto& [name, lines] : {std::pair{"as cut", chords}, std::pair{"reversed", reversed}}) {
    SCOPED_TRACE(name);
    VKMCldPolygon* mesh = MakeMesh(factory, sheet);
    VKMCldBreakLinesOper oper;
    oper.LoadMesh(mesh);
    oper.Run(ScansBody(factory, lines));
    const IndexedMesh result = ArraysOf(*mesh);
    EXPECT_GT(result.points.size(), sheet.points.size() + 20);
    const NearestPoints vertices(result.points);
    for (const VKMMathPoint& point : result.points) {
      EXPECT_GT(vertices.Nearest(point, 2)[1].distance, 1e-6) << point;
    }
    for (const auto& corners : result.triangles) {
      const VKMMathPoint a = result.points[corners[0]], b = result.points[corners[1]],
                         c = result.points[corners[2]];
      const double longest =
          std::max({a.SquareDistanceTo(b), b.SquareDistanceTo(c), c.SquareDistanceTo(a)});
      EXPECT_GT(TriangleCross(a, b, c).Norm(), 1e-6 * longest) << a << b << c;
    }
    EXPECT_EQ(FoldCount(result, 1e-4), 0);
    EXPECT_NEAR(Area(result), Area(sheet), 1e-3 * Area(sheet));
  }
}

TEST(BreakLines, LiftEveryChainVertexOntoALineAboveAGridAsFineAsTheResolution) {
  // Over cells of 0.001 the walk's steps along the line are that short too, and each vertex of the
  // chain still goes onto the line straight above it, as over cells of 1.
  for (const double step : {1.0, 1e-3}) {
    SCOPED_TRACE(step);
    const IndexedMesh grid = Moved(GridMesh(60, 60, step), kSkewMotion);
    Points line{{3.3, 4.1, 2}, {30.2, 20.7, 2}, {55.6, 48.3, 2}};
    for (VKMMathPoint& point : line)
      point = kSkewMotion * VKMMathPoint(step * point.x, step * point.y, step * point.z);
    const ScopedFactory factory;
    VKMCldPolygon* mesh = MakeMesh(factory, grid);
    VKMCldBreakLinesOper oper;
    oper.LoadMesh(mesh);
    oper.Run(ScansBody(factory, {line}));
    const IndexedMesh result = ArraysOf(*mesh);
    EXPECT_GT(result.points.size(), grid.points.size() + 60);
    for (std::size_t k = grid.points.size(); k < result.points.size(); ++k) {
      const VKMMathPoint& point = result.points[k];
      double distance = VKMdoubleMax;
      for (std::size_t i = 1; i < line.size(); ++i) {
        const VKMMathVector along = (line[i] - line[i - 1]).Normalized();
        distance = std::min(distance, Cross(point - line[i - 1], along).Norm());
      }
      EXPECT_LT(distance, 1e-9 * step) << point;
    }
  }
}

TEST(BreakLines, SeeAnEndBesideASilhouetteAlongItsSegment) {
  // A pipe lies over the ground, and a line runs round its top just outside it. Seen along the
  // line's mean normal, which is upright, the ends beside the pipe's flanks are over the ground
  // alone, 2 below them.
  constexpr double kRadius = 3, kAxisHeight = 2, kOutside = 0.004;
  const auto pipe = [&](double u, double v) {
    const double angle = VKMPI * (1.2 * u - 0.1);
    return VKMMathPoint(kRadius * std::cos(angle), 10 * v, kAxisHeight + kRadius * std::sin(angle));
  };
  const auto ground = [](double u, double v) { return VKMMathPoint(12 * u - 6, 10 * v, 0); };
  const IndexedMesh scene =
      Moved(Joined(ParametricMesh(16, 10, pipe), ParametricMesh(24, 20, ground)), kSkewMotion);
  Points line;
  for (int k = 0; k <= 20; ++k) {
    const double angle = VKMPI * k / 20;
    line.push_back(kSkewMotion *
                   VKMMathPoint((kRadius + kOutside) * std::cos(angle), 4.3,
                                kAxisHeight + (kRadius + kOutside) * std::sin(angle)));
  }
  const ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(factory, scene);
  VKMCldBreakLinesOper oper;
  oper.LoadMesh(mesh);
  oper.Run(ScansBody(factory, {line}));
  const IndexedMesh result = ArraysOf(*mesh);
  EXPECT_EQ(FoldCount(result, 0), 0);
  // Chains that follow the line keep the area within a few hundredths; a vertex of the ground drawn
  // up to the line would raise a tent of several units.
  EXPECT_NEAR(Area(result), Area(scene), 0.1);
  const NearestPoints vertices(result.points);
  for (const VKMMathPoint& point : line) {
    EXPECT_LT(vertices.Nearest(point, 1)[0].distance, 1e-6) << point;
  }
}

VKMCldPolygon* TerrainOf(const ScopedFactory& factory, const std::vector<Points>& contours) {
  VKMCldZLevelMeshOper oper(factory.GetProtected());
  oper.SetScan(ScansBody(factory, contours));
  VKMCldPolygon* mesh = nullptr;
  const HRESULT status = oper.Run(mesh);
  EXPECT_EQ(status, mesh ? S_OK : E_FAIL);
  return mesh;
}

TEST(ZLevels, OfAConeKeepEveryContourSegment) {
  const ScopedFactory factory;
  const VKMCldPolygon* cone = TerrainOf(factory, HillContours(5, 40, 0));
  ASSERT_NE(cone, nullptr);
  ASSERT_EQ(cone->GetPointCount(), 200);
  for (int vertex = 1; vertex <= 200; ++vertex) {
    const VKMMathVector p = cone->GetPointAt(vertex) - kHillFoot;
    EXPECT_NEAR(std::hypot(p.x, p.y), 50 - 8 * p.z, 1e-4);
    EXPECT_FALSE(cone->GetTrianglesOfEdge(vertex, vertex % 40 ? vertex + 1 : vertex - 39).empty());
  }
  const double area = 20 * std::sin(VKM2PI / 40) * (50 * 50 - 18 * 18);
  EXPECT_NEAR(PlanArea(*cone), area, 1e-4 * area);
}

TEST(ZLevels, OfStarsSlopeIntoTheirArmsWithoutFolding) {
  const ScopedFactory factory;
  const VKMCldPolygon* hill = TerrainOf(factory, HillContours(3, 120, 0.3));
  ASSERT_NE(hill, nullptr);
  PlanArea(*hill);
  // The band between the two upper contours is whole.
  for (int vertex = 121; vertex < 240; ++vertex) {
    EXPECT_EQ(hill->GetTrianglesOfEdge(vertex, vertex + 1).size(), 2U) << vertex;
  }
}

/// The same contours, moved far from the origin or scaled about the hill's foot, give the same
/// terrain: every point a vertex where it was, and the same plan area. The top contour's points
/// lie 0.02 apart, finer than floats can tell 1e6 from its neighbours; scaled down, they would lie
/// within the resolution.
TEST(ZLevels, AreTheSameTerrainWhereverTheContoursLie) {
  std::vector<Points> contours = HillContours(5, 40, 0.3);
  contours.push_back(ContourPoints(kHillFoot + VKMMathVector(0, 0, 5), 1, 300, 0));
  const struct {
    const char* name;
    VKMMathVector shift;
    double scale;
  } copies[] = {{"at home", {}, 1},
                {"moved 1e5", {1e5, -1e5, 1e5}, 1},
                {"moved 1e6", {1e6, -7e5, 4e5}, 1},
                {"scaled 1e3", {}, 1e3}};
  double homeArea = 0;
  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.name);
    const auto place = [&](const VKMMathPoint& point) {
      return kHillFoot + copy.scale * (point - kHillFoot) + copy.shift;
    };
    std::vector<Points> placed = contours;
    for (Points& contour : placed) std::ranges::transform(contour, contour.begin(), place);
    const ScopedFactory factory;
    const VKMCldPolygon* terrain = TerrainOf(factory, placed);
    ASSERT_NE(terrain, nullptr);
    // Each loop repeats its first point, which adds no vertex.
    ASSERT_EQ(terrain->GetPointCount(), 5 * 40 + 300);
    int vertex = 1;
    for (const Points& contour : placed) {
      for (std::size_t i = 0; i + 1 < contour.size(); ++i, ++vertex) {
        ASSERT_EQ(terrain->GetPointAt(vertex), contour[i]) << vertex;
      }
    }
    const double area = PlanArea(*terrain) / (copy.scale * copy.scale);
    if (copy.scale == 1 && copy.shift.IsZero()) homeArea = area;
    EXPECT_NEAR(area, homeArea, 1e-9 * homeArea);
  }
}

TEST(ZLevels, FailWithoutSoundContoursButTakeCrossingOnes) {
  const ScopedFactory factory;
  EXPECT_EQ(TerrainOf(factory, {}), nullptr);
  EXPECT_EQ(TerrainOf(factory, {{{0, 0, 1}, {0, 5, 1}}}), nullptr);
  EXPECT_EQ(TerrainOf(factory, {{{0, 0, 1}, {NAN, 5, 1}, {3, 3, 1}}}), nullptr);
  const VKMCldPolygon* cross = TerrainOf(factory, {{{0, 0, 1}, {4, 4, 1}}, {{0, 4, 2}, {4, 0, 2}}});
  ASSERT_NE(cross, nullptr);
  EXPECT_NEAR(PlanArea(*cross), 16, 1e-6);
}

TEST(ZLevels, CrustRemovesTrianglesOnOneContourWithinAnyResolution) {
  // The cone keeps its four bands of 80 triangles; with no bound on the resolution, every vertex
  // lies on every contour and no triangle is left.
  const struct {
    double resolution;
    int triangles;
  } cases[] = {{1e-3, 320}, {HUGE_VAL, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution);
    const ScopedFactory factory(VKMTolerance({.resolution = c.resolution}));
    const VKMCldPolygon* cone = TerrainOf(factory, HillContours(5, 40, 0));
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->GetTriangleCount(), c.triangles);
  }
}

/// Lip and far points alternate.
Points WallOf(VKMGeoFactory* factory, const Points& contour, VKMBody* solid = nullptr) {
  VKMCldTopExcavationOper oper(factory);
  oper.SetParam(2, 0.5, 0.1, solid != nullptr);
  const VKMCldBody* wall = oper.Run(ScansBody(factory, {contour}), solid);
  if (!wall) return {};
  EXPECT_EQ(wall->GetMeshes()[0]->GetTriangleCount(), wall->GetPointCount());
  return wall->GetPoints();
}

TEST(Excavation, LeansOutwardsWhicheverWayTheContourRuns) {
  const ScopedFactory factory;
  Points circle = ContourPoints({}, 10, 60, 0);
  // A thin L, whose centroid lies outside it.
  Points ell{{0, 0, 0}, {30, 0, 0}, {30, 1, 0}, {1, 1, 0}, {1, 30, 0}, {0, 30, 0}};
  for (int sense = 0; sense < 2; ++sense) {
    const Points wall = WallOf(factory, circle);
    ASSERT_EQ(wall.size(), 120U);
    for (std::size_t i = 0; i < wall.size(); ++i) {
      EXPECT_NEAR(std::hypot(wall[i].x, wall[i].y), i % 2 ? 14 : 9.96, 1e-3);
      EXPECT_NEAR(wall[i].z, i % 2 ? 2 : -0.02, 1e-3);
    }
    const Points ellWall = WallOf(factory, ell);
    ASSERT_EQ(ellWall.size(), 12U);
    const int heel = sense == 0 ? 0 : 5;
    EXPECT_TRUE(Near(ellWall[2 * heel + 1], {-std::sqrt(8), -std::sqrt(8), 2}, 1e-3));
    for (std::size_t i = 1; i < ellWall.size(); i += 2) {
      const double nearSide = std::min(ellWall[i].x, ellWall[i].y);
      EXPECT_TRUE(nearSide < 0 || nearSide > 1) << ellWall[i];
    }
    std::ranges::reverse(circle);
    std::ranges::reverse(ell);
  }
  EXPECT_TRUE(WallOf(factory, {{1, 2, 3}}).empty());
  EXPECT_TRUE(WallOf(factory, {{0, 0, 0}, {5, 0, 0}, {0, 5, NAN}}).empty());
}

/// The far edge of the wall round a star is the convex hull of its far points, in plan, wherever
/// the contour starts and whichever way it runs: a concave stretch through the first point too.
TEST(Excavation, FollowsTheHullWhereverTheContourStarts) {
  Points star = ContourPoints(kHillFoot, 10, 60, 0.3);
  star.pop_back();
  const ScopedFactory factory;
  double firstArea = 0;
  for (const int start : {0, 3, 6, 9}) {
    for (const bool isReversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << start << (isReversed ? " reversed" : ""));
      Points contour = star;
      std::ranges::rotate(contour, contour.begin() + start);
      if (isReversed) std::ranges::reverse(contour);
      contour.push_back(contour.front());
      const Points wall = WallOf(factory, contour);
      ASSERT_EQ(wall.size(), 120U);
      Points far;
      for (std::size_t i = 1; i < wall.size(); i += 2) far.push_back(wall[i]);
      double twiceArea = 0;
      for (std::size_t i = 0; i < far.size(); ++i) {
        const VKMMathPoint& here = far[i];
        const VKMMathPoint& next = far[(i + 1) % far.size()];
        const VKMMathPoint& after = far[(i + 2) % far.size()];
        twiceArea += TriangleCross(kHillFoot, here, next).z;
        const double turn = TriangleCross(here, next, after).z * (isReversed ? -1 : 1);
        EXPECT_GT(turn, -1e-9) << i;
      }
      const double area = std::abs(twiceArea) / 2;
      if (firstArea == 0) firstArea = area;
      EXPECT_NEAR(area, firstArea, 1e-9 * firstArea);
    }
  }
}

/// The area of a wall, and its vector area.
std::pair<double, VKMMathVector> AreasOf(const VKMCldBody& wall) {
  const VKMCldPolygon& mesh = *wall.GetMeshes()[0];
  VKMMathVector twiceVectorArea;
  double twiceArea = 0;
  for (const int triangle : mesh.GetValidTriangles()) {
    const auto [a, b, c] = mesh.GetCornerPoints(triangle);
    twiceVectorArea += TriangleCross(a, b, c);
    twiceArea += TriangleCross(a, b, c).Norm();
  }
  return {twiceArea / 2, twiceVectorArea / 2};
}

TEST(Excavation, BuildsOneWallWhereverTheContourStartsAndWhicheverWayItRuns) {
  // A lopsided contour across a slope, with a point closer than the spacing after every sixth.
  // Which points the spacing drops depends on where a walk starts, and the diagonals that split the
  // band, which is not flat where it turns, and the way its triangles face on the way it runs.
  Points loop;
  for (int k = 0; k < 48; ++k) {
    const double angle = 2 * VKMPI * k / 48;
    const double radius = 10 + 2 * std::cos(angle) + 0.8 * std::sin(3 * angle);
    const VKMMathVector offset(radius * std::cos(angle), 0.7 * radius * std::sin(angle), 0);
    loop.push_back(kHillFoot + offset + VKMMathVector(0, 0, 0.3 * offset.x - 0.1 * offset.y));
    if (k % 6 == 0) loop.push_back(loop.back() + VKMMathVector(0.03, 0.05, 0));
  }
  const ScopedFactory factory;
  std::optional<std::pair<double, VKMMathVector>> first;
  for (const int start : {0, 1, 15, 30}) {
    for (const bool isReversed : {false, true}) {
      for (const bool repeatsStart : {false, true}) {
        SCOPED_TRACE(testing::Message() << "start " << start << (isReversed ? ", reversed" : "")
                                        << (repeatsStart ? ", repeated" : ""));
        Points contour = loop;
        std::ranges::rotate(contour, contour.begin() + start);
        if (isReversed) std::ranges::reverse(contour);
        if (repeatsStart) contour.push_back(contour.front());
        VKMCldTopExcavationOper oper(factory);
        oper.SetParam(-3, 0.8, 0.1, 0);
        const VKMCldBody* wall = oper.Run(ScansBody(factory, {contour}), nullptr);
        ASSERT_NE(wall, nullptr);
        EXPECT_EQ(wall->GetMeshes()[0]->GetValidTriangleCount(), 2 * 48);
        const auto [area, vectorArea] = AreasOf(*wall);
        if (!first) first = {area, vectorArea};
        EXPECT_NEAR(area, first->first, 1e-9 * area);
        EXPECT_TRUE(Near(vectorArea, first->second, 1e-9 * area));
      }
    }
  }
}

TEST(Excavation, BuildsOneWallHoweverTheContourIsTurnedInPlan) {
  // A half disc whose straight side has unevenly spaced points: the far points of the side are in
  // line on the hull of the outline, and only rounding tells which of them the hull lists. Turned
  // and a thousand times smaller, where points off a line by the resolution still bound stretches.
  Points half;
  for (int k = 0; k <= 24; ++k) {
    const double angle = VKMPI * k / 24;
    half.push_back(kHillFoot + VKMMathVector(10 * std::cos(angle), 10 * std::sin(angle), 0));
  }
  for (int k = 1; k < 12; ++k) {
    const double x = -10 + 20 * (k + 0.4 * std::sin(2.0 * k)) / 12;
    half.push_back(kHillFoot + VKMMathVector(x, 0, 0.1 * x));
  }
  const ScopedFactory factory;
  std::optional<double> firstArea;
  for (const double scale : {1.0, 1e-3}) {
    for (const double turn : {0.0, 1e-12, 1e-9, 1e-6, 0.3, 2.0}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", turn " << turn);
      Points contour;
      for (const VKMMathPoint& point : half) {
        const VKMMathVector offset = scale * (point - kHillFoot);
        contour.push_back(kHillFoot +
                          VKMMathVector(std::cos(turn) * offset.x - std::sin(turn) * offset.y,
                                        std::sin(turn) * offset.x + std::cos(turn) * offset.y,
                                        offset.z));
      }
      VKMCldTopExcavationOper oper(factory);
      oper.SetParam(-3 * scale, 0.8, 0.1 * scale, 0);
      const VKMCldBody* wall = oper.Run(ScansBody(factory, {contour}), nullptr);
      ASSERT_NE(wall, nullptr);
      const double area = AreasOf(*wall).first / (scale * scale);
      if (!firstArea) firstArea = area;
      EXPECT_NEAR(area, *firstArea, 1e-9 * area);
    }
  }
}

TEST(Excavation, LeansAwayFromASolid) {
  const ScopedFactory factory;
  VKMBody* block = MakeBrepBlock(factory, VKMMathPlane(), 10, 10, 3);
  const Points wall = WallOf(factory, {{12, 3, 0}, {5, 5, 0}, {4, 11, 0}, {-3, -4, 0}}, block);
  ASSERT_EQ(wall.size(), 6U);
  EXPECT_TRUE(Near(wall[1], {16, 3, 2}, 1e-4));
  EXPECT_TRUE(Near(wall[3], {4, 15, 2}, 1e-4));
  EXPECT_TRUE(Near(wall[5], {-5.4, -7.2, 2}, 1e-4));
}

}  // namespace
}  // namespace vkm::test
