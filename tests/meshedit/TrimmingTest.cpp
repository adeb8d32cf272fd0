/*
 * Runs trimming code over generated meshes and checks which vertices, triangles and areas survive
 * a cut by a face, a limit line or a closed polygon. Most tests place the mesh in space with a
 * skew motion but compute the expected answer in the grid's own flat coordinates, where distances
 * to a boundary are simple to write down. The two are linked by numbering alone: point i of the
 * generated arrays is vertex i + 1 of the mesh. The remaining tests feed in null, empty, stray or
 * badly placed input and check the status codes and what is left loaded.
 */
#include <gtest/gtest.h>

#include <random>

#include "VKMCldMeshTrimmer.h"
#include "VKMCldPolyTrimOper.h"
#include "VKMCldTopServices.h"
#include "VKMCldVertexTrimmer.h"
#include "platform/math/VKMMathSetOfPoints.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMFace.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"
#include "tests/support/TerrainShapes.h"

namespace vkm::test {
namespace {

using Points = std::vector<VKMMathPoint>;

class Trimming : public testing::Test {
protected:
  /// 40 x 40 cells of side 1, in the skew plane.
  VKMCldPolygon* MakeGrid() { return MakeMesh(_factory, Moved(_grid, kSkewMotion)); }

  /// The numbers of the inside vertices, or nothing when the run fails.
  static std::optional<std::vector<int>> Inside(VKMCldVertexTrimmer& trimmer,
                                                const Points& targets) {
    // The targets go in as a flat x, y, z array, so the count passed is that of points, not of
    // doubles.
    trimmer.LoadTargetPoints(static_cast<int>(targets.size()), Flattened(targets).data());
    if (!trimmer.Run()) return std::nullopt;
    int* vertices = nullptr;
    const int count = trimmer.GetInternalVertices(vertices);
    // Copies the numbers out, so a result can still be compared after the same trimmer has run
    // again.
    return std::vector(vertices, vertices + count);
  }

  ScopedFactory _factory;
  // Stays unmoved, so z is 0 and x, y are whole numbers. It has 41 x 41 points and 3200 triangles,
  // two to a cell.
  const IndexedMesh _grid = GridMesh(40, 40);
};

TEST_F(Trimming, AFaceKeepsItsInsideAndNothingOutside) {
  const struct {
    const char* name;
    // A hole radius of 0 selects the disc of radius 15; otherwise the face is a square of side 30
    // with a round hole. The lift moves the face off the mesh along its normal.
    double holeRadius, lift, margin;
  } cases[] = {{"holed", 5, 0, 0}, {"lifted", 5, 0.3, 0}, {"margin", 5, 0, 2.5}, {"disc", 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VKMMathPoint centre(20.2, 19.7, 0);
    const VKMMathPlane frame = SkewFrame(centre + VKMMathVector(0, 0, c.lift));
    VKMFace* face = c.holeRadius > 0
                        ? MakeBrepFaceWithHole(_factory, frame, 30, c.holeRadius)->GetAllFaces()[0]
                        : MakeBrepCylinder(_factory, frame, 15, 1)->GetAllFaces()[1];
    // Signed distance to the nearest boundary of the face, positive inside. For the holed square,
    // an offset of (7, 0) from the centre gives min(8, 15, 2) = 2, so the hole is the closest edge
    // there.
    const auto depth = [&](const VKMMathPoint& point) {
      const VKMMathVector offset = point - centre;
      if (c.holeRadius == 0) return 15 - offset.Norm();
      return std::min({15 - std::abs(offset.x), 15 - std::abs(offset.y), offset.Norm() - 5});
    };
    VKMCldPolygon* mesh = MakeGrid();
    // One triangle is wound against its neighbours on purpose; the winding check on the kept mesh
    // below shows that this does not carry through.
    mesh->SetTriangle(661, Reversed(mesh->GetCorners(661)));
    // Counted after the face and mesh exist, so that the comparison after Run covers just what the
    // trimmer itself might leave in the factory.
    const int objects = CountObjects(_factory);

    VKMCldMeshTrimmer trimmer;
    ASSERT_EQ(trimmer.LoadFace(face), S_OK);
    ASSERT_EQ(trimmer.LoadMesh(mesh), S_OK);
    // Before Run there is no result to hand out, and the answer is null even though both inputs
    // are loaded.
    EXPECT_EQ(trimmer.GetInteriorMesh(0), nullptr);
    ASSERT_TRUE(trimmer.Run());
    EXPECT_NEAR(trimmer.GetMaximumDistance(), c.lift, 1e-5);
    EXPECT_EQ(CountObjects(_factory), objects);

    VKMCldBody* kept = trimmer.GetInteriorMesh(c.margin);
    for (const int number : kept->GetPointNumbers()) {
      // The upper bound on what is kept: with a margin of 2.5, a vertex must lie more than 2.49
      // inside the boundary.
      EXPECT_GT(depth(_grid.points[number - 1]), c.margin - 1e-2);
    }
    // The lower bound: triangles with all corners deeper than 3 must survive. The limit exceeds
    // the largest margin, 2.5, so one count fits all the cases, and triangles nearer the boundary
    // are left open.
    const auto deepTriangles = [&](const IndexedMesh& arrays, const auto& pointOf) {
      return std::ranges::count_if(arrays.triangles, [&](const auto& corners) {
        return std::ranges::all_of(corners, [&](int i) { return depth(pointOf(i)) > 3; });
      });
    };
    const std::vector<int> numbers = kept->GetPointNumbers();
    // The kept arrays index their own points, so each index goes through the point number, less
    // one, to reach the same point in the grid.
    EXPECT_EQ(deepTriangles(ArraysOf(*kept), [&](int i) { return _grid.points[numbers[i] - 1]; }),
              deepTriangles(_grid, [&](int i) { return _grid.points[i]; }));
    EXPECT_TRUE(IsConsistentlyWound(ArraysOf(*kept)));

    VKMMathPoint inner;
    ASSERT_TRUE(VKMCldMeshTrimmer::GetPointOnFace(face, inner));
    // The face's frame has its origin in the middle of the hole, so a point closer than the radius
    // would lie in the hole and not on the face.
    EXPECT_GE(inner.DistanceTo(frame.GetOrigin()), c.holeRadius);
  }
}

TEST_F(Trimming, TheFaceTrimmerRefusesWhatItCannotUse) {
  VKMFace* face = MakeBrepFaceWithHole(_factory, SkewFrame({20, 20, 0}), 30, 5)->GetAllFaces()[0];
  VKMCldMeshTrimmer trimmer;
  // A body that holds a scan but no mesh is refused, and the status tells this apart from a bad
  // face.
  EXPECT_EQ(trimmer.LoadMesh(MakeScanBody(_factory, {{0, 0, 0}})), E_FAIL);
  EXPECT_EQ(trimmer.GetStatus(), VKMCldMeshTrimmer::kNoMesh);
  EXPECT_EQ(trimmer.LoadFace(nullptr), E_FAIL);
  EXPECT_EQ(trimmer.GetStatus(), VKMCldMeshTrimmer::kBadFace);
  EXPECT_EQ(trimmer.LoadFace(face), S_OK);
  // A polygon without triangles fails as well, so Run has a face but still no mesh to work on.
  EXPECT_EQ(trimmer.LoadMesh(_factory->CreateCldPolygon()), E_FAIL);
  EXPECT_FALSE(trimmer.Run());

  // The loops of one face must not serve the next.
  EXPECT_EQ(trimmer.LoadMesh(MakeMeshBody(_factory, Moved(_grid, kSkewMotion))), S_OK);
  // The mesh is valid by now and a good face was loaded earlier. Run can fail here only if the
  // refused face has displaced that earlier one.
  EXPECT_EQ(trimmer.LoadFace(_factory->CreateBody()->CreateFace()), E_FAIL);
  EXPECT_FALSE(trimmer.Run());
}

TEST_F(Trimming, ScansJoinAtTheirNearestEnds) {
  const struct {
    const char* name;
    std::vector<double> second;
    // Position, counted from 1, of a point in the second scan to switch off; 0 matches none.
    int inactive;
    std::vector<double> joined;
  } cases[] = {{"end to start", {1, 2, 3}, 0, {0, 1, 2, 3}},
               {"end to end", {3, 2, 1}, 0, {0, 1, 2, 3}},
               {"start to start", {0, -1, -2}, 0, {-2, -1, 0, 1}},
               {"start to end", {-3, -2, -1, 0}, 1, {-2, -1, 0, 1}},
               {"tie", {0, 5, 1}, 0, {1, 5, 0, 1}},
               {"empty", {}, 0, {0, 1}}};
  const auto alongX = [](const std::vector<double>& values) {
    Points points;
    for (const double x : values) points.emplace_back(x, 0, 0);
    return points;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMCldBody* body = MakeScanBody(_factory, alongX({0, 1}));
    // In "start to end" this removes -3, so an inactive point neither reaches the result nor takes
    // part in the join.
    AddScan(body, alongX(c.second))->SetActiveAt(c.inactive, false);
    EXPECT_EQ(VKMCldVertexTrimmer::ConcatenateAllScans(body)->GetPoints(), alongX(c.joined));
  }
}

TEST_F(Trimming, ALimitLineEnclosesTheVerticesAroundTheTargets) {
  Points square = Moved(Points{{5.5, 5.3, 1}, {30.5, 5.3, 1}, {30.5, 25.3, 1}, {5.5, 25.3, 1}});
  // The targets lie above, on and below the mesh plane, and the first has x = 5.5, exactly on a
  // side of the square.
  const Points targets = Moved(Points{{5.5, 9.2, 0}, {12.3, 9.1, 4}, {20.2, 20.6, -2}});
  VKMCldVertexTrimmer trimmer(_factory);
  trimmer.LoadMesh(MakeGrid());
  ASSERT_EQ(trimmer.LoadLimitLine(MakeScanBody(_factory, square, true)), S_OK);
  const auto inside = Inside(trimmer, targets);
  ASSERT_TRUE(inside);
  for (int vertex = 1; vertex <= std::ssize(_grid.points); ++vertex) {
    const VKMMathPoint& p = _grid.points[vertex - 1];
    const double depth = std::min({p.x - 5.5, 30.5 - p.x, p.y - 5.3, 25.3 - p.y});
    // Vertices up to one cell inside the line may go either way, since the flood works on whole
    // mesh edges. Outside the square no vertex is allowed, and deeper than 1 none may be missing.
    if (depth < 0 || depth > 1) {
      // The binary search relies on the vertex numbers coming back in ascending order.
      EXPECT_EQ(std::ranges::binary_search(*inside, vertex), depth > 0) << vertex;
    }
  }

  // The same square as a wire instead of a scan must replace the loaded line and enclose exactly
  // the same vertices.
  VKMGeometry* wire =
      VKMCldTopServices::CreatePolyline(_factory, 4, Flattened(square).data(), true);
  ASSERT_EQ(trimmer.LoadLimitLine(wire), S_OK);
  EXPECT_EQ(Inside(trimmer, targets), inside);

  // One target is inside the square and one outside, so no single side can hold both. The run
  // fails and leaves no target points behind.
  EXPECT_FALSE(Inside(trimmer, Moved(Points{{12.3, 9.1, 4}, {35.2, 35.6, 0}})));
  EXPECT_EQ(trimmer.GetStatus(), VKMCldVertexTrimmer::kBadTargets);
  double* xyz = nullptr;
  EXPECT_EQ(trimmer.GetTargetPoints(xyz), 0);
}

TEST_F(Trimming, NoFloodLeaksThroughCoarseLinesOnHills) {
  // The fixed seed gives the same corners on each run, so a leak can be reproduced.
  std::mt19937 random(7);
  for (const double relief : {0.0, 0.5, 2.0}) {
    const auto hills = [&](double x, double y) {
      return relief * std::sin(x / 2) * std::cos(y / 3);
    };
    VKMCldVertexTrimmer trimmer(_factory);
    trimmer.LoadMesh(MakeMesh(_factory, HeightFieldMesh(40, 40, 40, 40, hills)));
    int leaks = 0;
    for (int trial = 0; trial < 100; ++trial) {
      // Half steps put corners on vertices and edges, and stretches along edges.
      const auto away = [&](int sense) { return 20 + sense * (10 + 0.5 * (random() % 8)); };
      Points corners;
      for (const auto& [senseX, senseY] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        const double x = away(senseX);
        const double y = away(senseY);
        corners.emplace_back(x, y, hills(x, y));
      }
      trimmer.LoadLimitLine(MakeScanBody(_factory, corners, true));
      // Vertex 1 is a corner of the mesh, well outside the line. As the numbers ascend, it would
      // come first if the flood got out. A failed run throws at value() instead of passing as
      // leak-free.
      leaks += Inside(trimmer, {{20.3, 20.1, 0}}).value().at(0) == 1;
    }
    EXPECT_EQ(leaks, 0) << relief;
  }
}

TEST_F(Trimming, AStretchOverThousandsOfTrianglesStillBounds) {
  VKMCldVertexTrimmer trimmer(_factory);
  trimmer.LoadMesh(MakeMesh(_factory, GridMesh(1500, 4)));
  // A single stretch crosses all 1500 cells between the rows y = 2 and y = 3. The rows y = 0, 1
  // and 2 lie on the target's side, which makes 3 x 1501 vertices.
  trimmer.LoadLimitLine(MakeScanBody(_factory, {{0, 2.4, 0}, {1500, 2.6, 0}}));
  EXPECT_EQ(Inside(trimmer, {{7.3, 0.4, 1}}).value().size(), 3U * 1501);
}

TEST_F(Trimming, TargetsThatMissTheMeshAreDropped) {
  VKMCldVertexTrimmer trimmer(_factory);
  trimmer.LoadMesh(MakeMesh(_factory, _grid));
  const double direction[] = {1, 0, -1};
  trimmer.SetProjectionMode(VKMCldVertexTrimmer::kAlongDirection, direction);
  // Along (1, 0, -1) the first target lands at x = 42, beyond the mesh edge at 40, and the second
  // is not a number. The third moves by 2 to (12.5, 5.2, 0), and one hit is enough for the run to
  // succeed.
  ASSERT_TRUE(Inside(trimmer, {{39, 5, 3}, {NAN, 0, 0}, {10.5, 5.2, 2}}));
  double* xyz = nullptr;
  ASSERT_EQ(trimmer.GetTargetPoints(xyz), 1);
  EXPECT_EQ(VKMMathPoint(xyz), VKMMathPoint(10.5, 5.2, 2));
  ASSERT_EQ(trimmer.GetProjectedTargetPoints(xyz), 1);
  EXPECT_LT(VKMMathPoint(xyz).DistanceTo({12.5, 5.2, 0}), 1e-9);
}

TEST_F(Trimming, APolygonCutsASquareInTwo) {
  const VKMMathPoint centre(20.2, 19.7, 0);
  VKMCldPolyTrimOper oper(MakeGrid(), nullptr);
  ASSERT_EQ(oper.AddTrimPoints(VKMMathSetOfPoints(Moved(ContourPoints(centre, 12, 64, 0)))), 0);
  ASSERT_EQ(oper.Run(), 0);
  ASSERT_EQ(oper.GetNbComponents(), 2);
  oper.GetAllDomains();
  ASSERT_EQ(oper.GetNbDomains(), 2);

  // Area of a regular 64-gon of radius 12, half of 64 r² sin(2π/64), about 451.7. The true circle
  // area would miss the tolerance of 1e-4.
  const double polygonArea = 32 * 12 * 12 * std::sin(VKM2PI / 64);
  for (const auto& [point, area] :
       {std::pair{centre, polygonArea}, {VKMMathPoint(1, 2, 3), 1600 - polygonArea}}) {
    // Components are looked up by a nearby point because their order is not fixed; the second
    // point even sits 3 above the mesh.
    const int index = oper.GetProjectedComponent(kSkewMotion * point);
    VKMCldPolygon* piece = nullptr;
    ASSERT_EQ(oper.ExtractPolygonFromComponent(index, _factory.GetProtected(), piece), 1);
    EXPECT_NEAR(Area(ArraysOf(*piece)), area, 1e-4 * area);
    // Domains count from 1 and components from 0, hence the shift by one.
    EXPECT_EQ(oper.GetTrianglesFromDomain(index + 1).Size(), piece->GetTriangleCount());
  }
}

TEST_F(Trimming, AnEmptySetGivesTheWholeMeshForGood) {
  VKMCldPolyTrimOper oper(MakeGrid(), nullptr);
  EXPECT_EQ(oper.AddTrimPoints(VKMMathSetOfPoints()), 0);
  // The contour added after the empty set has no effect: the run still yields one component with
  // all 3200 triangles.
  oper.AddTrimPoints(VKMMathSetOfPoints(Moved(ContourPoints({20, 20, 0}, 12, 64, 0))));
  EXPECT_EQ(oper.Run(), 0);
  EXPECT_EQ(oper.GetProjectedComponent({}), -1);
  ASSERT_EQ(oper.GetNbComponents(), 1);
  EXPECT_EQ(oper.GetTrianglesFromDomain(1).Size(), 3200);
  VKMCldPolygon* piece = nullptr;
  // Component 1 is out of range when there is just one, and the call reports 0 pieces.
  EXPECT_EQ(oper.ExtractPolygonFromComponent(1, _factory.GetProtected(), piece), 0);
  ASSERT_EQ(oper.ExtractPolygonFromComponent(0, _factory.GetProtected(), piece), 1);
  EXPECT_EQ(piece->GetTriangleCount(), 3200);

  EXPECT_EQ(VKMCldPolyTrimOper(nullptr, nullptr).Run(), 1);
}

TEST_F(Trimming, APolygonCutsTheSamePieceFromEveryStartAndFarFromTheOrigin) {
  // An uneven heptagon drawn on a wavy sheet, its sides sampled nine times.
  const auto wave = [](double x, double y) { return 0.7 * std::sin(x / 3) * std::cos(y / 4); };
  const IndexedMesh sheet = Moved(HeightFieldMesh(40, 40, 40, 40, wave), kSkewMotion);
  const VKMMathPoint centre(20.3, 19.6, wave(20.3, 19.6));
  const double radii[] = {11, 8.3, 12.6, 9.1, 13.2, 7.7, 10.4};
  Points outline;
  for (int corner = 0; corner < 7; ++corner) {
    const double angle = corner * VKM2PI / 7 + 0.2;
    const VKMMathVector toNext =
        VKMMathVector(radii[(corner + 1) % 7] * std::cos(angle + VKM2PI / 7),
                      radii[(corner + 1) % 7] * std::sin(angle + VKM2PI / 7), 0) -
        VKMMathVector(radii[corner] * std::cos(angle), radii[corner] * std::sin(angle), 0);
    // Steps 0 to 8 leave out the next corner, which opens the following side, so the outline has
    // 63 distinct points.
    for (int step = 0; step < 9; ++step) {
      const double x = centre.x + radii[corner] * std::cos(angle) + step * toNext.x / 9;
      const double y = centre.y + radii[corner] * std::sin(angle) + step * toNext.y / 9;
      outline.push_back(kSkewMotion * VKMMathPoint(x, y, wave(x, y)));
    }
  }
  const int n = std::ssize(outline);
  std::optional<double> homeArea;
  std::optional<int> homeTriangles;
  for (const VKMMathVector& shift : {VKMMathVector(), VKMMathVector(1e6, -7e5, 4e5)}) {
    // Start 0 is a corner of the heptagon, while 4 and 30 fall within a side.
    for (const int start : {0, 4, 30}) {
      for (const bool isReversed : {false, true}) {
        SCOPED_TRACE(testing::Message() << shift.x << " from " << start << " " << isReversed);
        Points closed;
        // Runs to n inclusive, so the first point is repeated at the end and closes the loop. The
        // modulo wraps both directions: reversed from 30, it goes 30, 29, and so on back to 30.
        for (int offset = 0; offset <= n; ++offset) {
          closed.push_back(outline[(start + (isReversed ? n - offset : offset)) % n] + shift);
        }
        VKMCldPolyTrimOper oper(MakeMesh(_factory, Moved(sheet, shift)), nullptr);
        ASSERT_EQ(oper.AddTrimPoints(VKMMathSetOfPoints(closed)), 0);
        ASSERT_EQ(oper.Run(), 0);
        ASSERT_EQ(oper.GetNbComponents(), 2);
        const int index = oper.GetProjectedComponent(kSkewMotion * centre + shift);
        VKMCldPolygon* piece = nullptr;
        ASSERT_EQ(oper.ExtractPolygonFromComponent(index, _factory.GetProtected(), piece), 1);
        const double area = Area(ArraysOf(*piece));
        // The first pass, unshifted and forward from point 0, sets the reference for the other
        // eleven.
        if (!homeArea) homeArea = area;
        EXPECT_NEAR(area, *homeArea, 1e-6);
        // Each cut changes the mesh that the next walks: the loop is cut from a point of its own.
        if (!homeTriangles) homeTriangles = piece->GetValidTriangleCount();
        EXPECT_EQ(piece->GetValidTriangleCount(), *homeTriangles);
        for (const int point : piece->GetPointNumbers()) {
          const VKMMathPoint position = piece->GetPointSet()->GetPoint(point);
          // New points made by the cut must lie on the original sheet, even with coordinates near
          // 1e6.
          EXPECT_LT(DistanceToMesh(Moved(sheet, shift), position), 1e-6);
        }
      }
    }
  }
}
}  // namespace
}  // namespace vkm::test
