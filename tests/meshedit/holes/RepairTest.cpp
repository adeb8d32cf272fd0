#include <gtest/gtest.h>

#include <set>

#include "VKMCloudMeshMergeOper.h"
#include "VKMPolyMesh_FillHole.h"
#include "platform/cloud/CloudModel.h"
#include "platform/meshops/borders/VKMPolyGetHolesOper.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

bool RunsAlong(const VKMIPolyMesh& mesh, int from, int to) {
  const TriangleCorners corners = mesh.GetTriangleVertices(mesh.GetBarTriangles(from, to)[0]);
  return corners[NextCorner(CornerOf(corners, from))] == to;
}

/// The mesh with the patch of a loop in it, wound like the mesh.
IndexedMesh Merged(const IndexedMesh& mesh, const VKMRawCollint& loop, const VKMIPolyMesh& patch) {
  const bool turnOver = RunsAlong(*MakePolyMesh(mesh), loop[1], loop[2]) == RunsAlong(patch, 1, 2);
  const IndexedMesh arrays = ArraysOf(patch);
  return Welded(Joined(mesh, turnOver ? TurnedOver(arrays) : arrays));
}

/// Fills every hole that the finder gives, as a caller would, and answers the mesh with the patches
/// merged into it. Each loop must fill.
IndexedMesh FilledEverywhere(const VKMIPolyMesh& mesh) {
  VKMPolyGetHolesOper finder(mesh);
  EXPECT_EQ(finder.Run(), S_OK);
  IndexedMesh result = ArraysOf(mesh);
  for (int hole = 1; hole <= finder.GetNbHoles(); ++hole) {
    const VKMRawCollint loop = finder.GetHole(hole);
    VKMPolyMesh_FillHole filler(const_cast<VKMIPolyMesh*>(&mesh));
    EXPECT_EQ(filler.FillHole(loop), S_OK) << filler.GetError();
    VKMIPolyMesh* patch = nullptr;
    filler.GetMesh2D_Refine(patch);
    if (patch) result = Merged(result, loop, *patch);
  }
  return result;
}

/// A tilted sphere with two holes that touch at one point. With `twins` the point is stored twice,
/// once for each of the two fans of triangles that still reach it.
IndexedMesh SphereWithTouchingHoles(bool twins) {
  IndexedMesh sphere = SphereMesh(20, 24, 12);
  const VKMMathPoint pinch(20, 0, 0);
  int pinched = 0;
  for (int vertex = 0; vertex < std::ssize(sphere.points); ++vertex) {
    if (sphere.points[vertex].DistanceTo(pinch) < sphere.points[pinched].DistanceTo(pinch)) {
      pinched = vertex;
    }
  }
  // The triangles round the pinch, in turning order, with the two that face each other across it
  // kept: one above, one below.
  std::vector<std::size_t> fan;
  for (std::size_t triangle = 0; triangle < sphere.triangles.size(); ++triangle) {
    if (std::ranges::count(sphere.triangles[triangle], pinched)) fan.push_back(triangle);
  }
  const auto heightOf = [&](std::size_t triangle) {
    double height = 0;
    for (const int vertex : sphere.triangles[triangle]) height += sphere.points[vertex].z;
    return height;
  };
  const auto sideOf = [&](std::size_t triangle) {
    double side = 0;
    for (const int vertex : sphere.triangles[triangle]) side += sphere.points[vertex].y;
    return side;
  };
  std::ranges::sort(fan, {}, heightOf);
  const std::size_t below = fan.front();
  const std::size_t above = fan.back();
  const int twin = static_cast<int>(sphere.points.size());
  if (twins) sphere.points.push_back(sphere.points[pinched]);
  IndexedMesh holed{sphere.points, {}};
  for (std::size_t triangle = 0; triangle < sphere.triangles.size(); ++triangle) {
    std::array<int, 3> corners = sphere.triangles[triangle];
    const bool isInFan = std::ranges::count(fan, triangle) != 0;
    if (isInFan && triangle != below && triangle != above) continue;
    // The holes open on either side, and grow away from the pinch by a triangle each.
    if (!isInFan && std::abs(heightOf(triangle)) < 3 && std::abs(sideOf(triangle)) < 12 &&
        std::ranges::count_if(corners, [&](int vertex) {
          return sphere.points[vertex].DistanceTo(pinch) < 6;
        }) == 3) {
      continue;
    }
    if (twins && triangle == above) std::ranges::replace(corners, pinched, twin);
    holed.triangles.push_back(corners);
  }
  return Moved(holed, kSkewMotion);
}

TEST(HoleRepair, FillsHolesThatTouchAtTwinPointsOnceTheTwinsAreMerged) {
  const IndexedMesh withTwins = SphereWithTouchingHoles(true);
  const IndexedMesh withoutTwins = SphereWithTouchingHoles(false);
  ASSERT_EQ(NonManifoldEdgeCount(withTwins), 0);

  // The finder splits the border where it passes the pinch under either number.
  const auto twinMesh = MakePolyMesh(withTwins);
  VKMPolyGetHolesOper finder(*twinMesh);
  ASSERT_EQ(finder.Run(), S_OK);
  ASSERT_EQ(finder.GetNbHoles(), 2);
  for (int hole = 1; hole <= 2; ++hole) {
    std::set<std::array<double, 3>> positions;
    for (const int vertex : finder.GetHole(hole)) {
      EXPECT_TRUE(positions.insert(twinMesh->GetVertexPosition(vertex).ToArray()).second);
    }
  }

  // The library's merge of coincident points makes the mesh one that the patches close.
  const ScopedFactory scope;
  VKMCldPolygon* polygon = scope->CreateCldPolygon(scope->CreateCldSetOfPointsD());
  ASSERT_TRUE(polygon->AddArrays(withTwins));
  VKMCldBody* body = scope->CreateCldBody(polygon);
  body->AddCell(polygon);
  VKMCloudMeshMergeOper merger({body});
  merger.Run();
  VKMCldBody* merged = nullptr;
  merger.GetResult(merged);
  ASSERT_NE(merged, nullptr);
  const VKMCldPolygon* mesh = merged->GetMeshes().front();
  EXPECT_EQ(mesh->GetValidPointCount(), std::ssize(withoutTwins.points));

  const IndexedMesh repaired = FilledEverywhere(*mesh->GetPolyMesh());
  EXPECT_EQ(FreeEdgeCount(repaired), 0);
  EXPECT_EQ(NonManifoldEdgeCount(repaired), 0);
  EXPECT_TRUE(IsConsistentlyWound(repaired));
  const double volume = std::abs(Volume(repaired));
  EXPECT_NEAR(volume, std::abs(Volume(FilledEverywhere(*MakePolyMesh(withoutTwins)))),
              1e-6 * volume);
  EXPECT_NEAR(volume, 4.0 / 3 * VKMPI * 20 * 20 * 20, 0.03 * volume);
}

/// The rim of a hole is judged by the mesh's oriented order, so the stored winding of its triangles
/// changes nothing: a hole that folds nowhere keeps its curved patch.
TEST(HoleRepair, CurvesTheSamePatchWhateverTheStoredWindingOfTheRim) {
  const IndexedMesh holed = Moved(
      Without(SphereMesh(20, 24, 12), [](const VKMMathPoint& p) { return p.z > 15; }), kSkewMotion);
  IndexedMesh shuffled = holed;
  // A third of the triangles turn: the others, which hold most of the area, keep their stored
  // order, so the oriented order is the one of the mesh as built.
  for (std::size_t triangle = 1; triangle < shuffled.triangles.size(); triangle += 3) {
    std::swap(shuffled.triangles[triangle][1], shuffled.triangles[triangle][2]);
  }
  std::vector<IndexedMesh> patches;
  for (const IndexedMesh& stored : {holed, shuffled}) {
    const auto mesh = MakePolyMesh(stored);
    VKMPolyGetHolesOper finder(*mesh);
    ASSERT_EQ(finder.Run(), S_OK);
    ASSERT_EQ(finder.GetNbHoles(), 1);
    VKMPolyMesh_FillHole filler(mesh);
    ASSERT_EQ(filler.FillHole(finder.GetHole(1)), S_OK) << filler.GetError();
    EXPECT_EQ(filler.GetError(), VKMPolyMesh_FillHole::kNoError);
    VKMIPolyMesh* patch = nullptr;
    filler.GetMesh2D_Refine(patch);
    patches.push_back(ArraysOf(*patch));
  }
  ASSERT_EQ(patches[0].points.size(), patches[1].points.size());
  for (std::size_t point = 0; point < patches[0].points.size(); ++point) {
    EXPECT_LT(patches[0].points[point].DistanceTo(patches[1].points[point]), 1e-9);
  }
  // The curved patch bulges out of the plane of its rim towards the sphere it continues.
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  double highest = 0;
  for (const VKMMathPoint& point : patches[0].points) highest = std::max(highest, (back * point).z);
  EXPECT_GT(highest, 18);
}

TEST(HoleRepair, NeverGivesANonManifoldEdgeOrADuplicatedTriangle) {
  using Error = VKMPolyMesh_FillHole::Error;
  const IndexedMesh grid = GridMesh(6, 6, 2.0);
  // Vertices of the grid count from 1, row after row of 7.
  const auto vertex = [](int column, int row) { return row * 7 + column + 1; };
  const struct {
    const char* name;
    IndexedMesh mesh;
    VKMRawCollint loop;
    std::set<int> codes;
  } cases[] = {
      {"lone triangle",
       {{{0, 0, 0}, {3, 0, 0}, {0, 2, 1}}, {{0, 1, 2}}},
       {1, 2, 3},
       {Error::kReusesMesh, Error::kOuterBorder}},
      {"lone quad",
       {{{0, 0, 0}, {3, 0, 0}, {3, 2, 1}, {0, 2, 1}}, {{0, 1, 2}, {0, 2, 3}}},
       {1, 2, 3, 4},
       {Error::kReusesMesh, Error::kOuterBorder}},
      {"loop round inner triangles",
       grid,
       {vertex(2, 2), vertex(3, 2), vertex(4, 2), vertex(4, 3), vertex(4, 4), vertex(3, 4),
        vertex(2, 4), vertex(2, 3)},
       {Error::kReusesMesh}},
      {"outer border of a sheet",
       grid,
       [&] {
         VKMRawCollint border;
         for (int column = 0; column < 6; ++column) border.Append(vertex(column, 0));
         for (int row = 0; row < 6; ++row) border.Append(vertex(6, row));
         for (int column = 6; column > 0; --column) border.Append(vertex(column, 6));
         for (int row = 6; row > 0; --row) border.Append(vertex(0, row));
         return border;
       }(),
       {Error::kOuterBorder}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mesh = MakePolyMesh(Moved(c.mesh, kSkewMotion));
    for (const int insertion : {0, 1}) {
      VKMPolyMesh_FillHole filler(mesh);
      filler.SetNoPtsInsertion(insertion);
      EXPECT_EQ(filler.FillHole(c.loop), E_FAIL);
      EXPECT_TRUE(c.codes.contains(filler.GetError())) << filler.GetError();
    }
  }
}

/// A sheet with a rectangular hole, whose border runs round a peninsula of one square: the square's
/// diagonal and the edge that joins it to the mainland lie between two vertices of the loop.
TEST(HoleRepair, KeepsAPatchOffTheEdgesOfAPeninsula) {
  const IndexedMesh grid = GridMesh(8, 6);
  const IndexedMesh holed = Without(grid, [](const VKMMathPoint& p) {
    const bool inHole = p.x > 2 && p.x < 6 && p.y > 1 && p.y < 5;
    const bool onPeninsula = p.x > 3 && p.x < 4 && p.y > 1 && p.y < 2;
    return inHole && !onPeninsula;
  });
  const auto mesh = MakePolyMesh(Moved(holed, kSkewMotion));
  for (const int insertion : {0, 1}) {
    SCOPED_TRACE(insertion);
    VKMPolyGetHolesOper finder(*mesh);
    ASSERT_EQ(finder.Run(), S_OK);
    IndexedMesh result = ArraysOf(*mesh);
    for (int hole = 1; hole <= finder.GetNbHoles(); ++hole) {
      VKMPolyMesh_FillHole filler(mesh);
      filler.SetNoPtsInsertion(insertion);
      const VKMRawCollint loop = finder.GetHole(hole);
      if (FAILED(filler.FillHole(loop))) continue;
      VKMIPolyMesh* patch = nullptr;
      filler.GetMesh2D_Refine(patch);
      result = Merged(result, loop, *patch);
    }
    EXPECT_EQ(NonManifoldEdgeCount(result), 0);
    // Only the outer border is left, which folds back on the sheet.
    EXPECT_EQ(FreeEdgeCount(result), 2 * (8 + 6));
    EXPECT_NEAR(Area(result), 48, 1e-9);
  }
}

/// A neck that flares out towards its cut: the surface meets the hole at a slant, so a patch that
/// leaves the rim along the surface's tangent planes turns back along it, into the body.
TEST(HoleRepair, CapsAFlaredNeckFlatAndSaysSo) {
  constexpr double kBottom = 4, kTop = 12, kHeight = 10;
  constexpr int kSegments = 40;
  const IndexedMesh neck = Without(ConeMesh(kBottom, kTop, kHeight, kSegments, 6, 3),
                                   [](const auto& p) { return p.z > kHeight - 0.01; });
  const auto mesh = MakePolyMesh(Moved(neck, kSkewMotion));
  VKMPolyGetHolesOper finder(*mesh);
  ASSERT_EQ(finder.Run(), S_OK);
  ASSERT_EQ(finder.GetNbHoles(), 1);

  const VKMRawCollint loop = finder.GetHole(1);
  VKMPolyMesh_FillHole filler(mesh);
  ASSERT_EQ(filler.FillHole(loop), S_OK) << filler.GetError();
  EXPECT_EQ(filler.GetError(), VKMPolyMesh_FillHole::kFlatCap);
  VKMIPolyMesh* patch = nullptr;
  filler.GetMesh2D_Refine(patch);
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  for (int vertex = 1; vertex <= patch->GetNbVertices(); ++vertex) {
    const VKMMathPoint point = back * patch->GetVertexPosition(vertex);
    EXPECT_NEAR(point.z, kHeight, 1e-9);
    EXPECT_LE(std::hypot(point.x, point.y), kTop + 1e-9);
  }

  const IndexedMesh closed = Merged(ArraysOf(*mesh), loop, *patch);
  EXPECT_EQ(FreeEdgeCount(closed), 0);
  EXPECT_EQ(NonManifoldEdgeCount(closed), 0);
  EXPECT_TRUE(IsConsistentlyWound(closed));
  // A frustum on regular polygons.
  const double scale = kSegments * std::sin(VKM2PI / kSegments) / 2;
  const double bottom = scale * kBottom * kBottom;
  const double top = scale * kTop * kTop;
  const double volume = std::abs(Volume(closed));
  EXPECT_NEAR(volume, kHeight / 3 * (bottom + top + std::sqrt(bottom * top)), 1e-9 * volume);
}

}  // namespace
}  // namespace vkm::test
