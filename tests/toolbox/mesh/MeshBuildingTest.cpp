/*
 * Feeds triangle meshes to the toolbox by several routes (float arrays, merged bodies, OBJ text,
 * polyhedral bodies) and checks what comes out. Most tests end in ExpectUnitCube or in a
 * comparison with WeldedInOrderOfUse, a plain reference for the corner numbering that welding must
 * give. The fixture owns the factory that holds the built objects and the directory where OBJ
 * files are written before they are read back. Some tests count the factory's objects to show that
 * refused input leaves nothing behind. The last two compare area, volume and repeated points
 * between placements of one solid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "VKMCldMeshCleanerOpr.h"
#include "VKMCldPolygonServices.h"
#include "VKMCloudMeshMergeOper.h"
#include "platform/poly/VKMPolyBodyFromOBJReader.h"
#include "platform/poly/VKMPolyFileOBJ.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/polyhedral/PolyhedralBodies.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"
#include "tests/support/TemporaryDirectory.h"

namespace vkm::test {
namespace {

using Services = VKMCldPolygonServices;

// Each side is a quad in a group of its own, wound outwards. The groups share vertices, so a mesh
// built group by group closes only if its seams are welded.
constexpr const char* kCubeOfSixGroups =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "g a\nf 1 4 3 2\ng b\nf 5 6 7 8\ng c\nf 1 2 6 5\ng d\nf 2 3 7 6\ng e\nf 3 4 8 7\ng f\nf 4 1 5 "
    "8\n";

// Eight points show that the seams are welded, since six separate quads would have 24. The
// positive volume also fixes the winding as outward. The null check leaves this helper alone, not
// the calling test.
void ExpectUnitCube(const VKMCldPolygon* mesh) {
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetPointCount(), 8);
  EXPECT_TRUE(mesh->IsClosed());
  EXPECT_NEAR(Area(ArraysOf(*mesh)), 6, 1e-12);
  EXPECT_NEAR(Volume(ArraysOf(*mesh)), 1, 1e-12);
}

// The result starts as null, so a merge that finds nothing to give is seen by the caller as null.
VKMCldBody* Merged(const VKMListPtrVKMGeometry& bodies) {
  VKMCloudMeshMergeOper merge(bodies);
  merge.Run();
  VKMCldBody* result = nullptr;
  merge.GetResult(result);
  return result;
}

/// The corners renumbered from 1 by the first use of their float point, triangle after triangle:
/// the numbering that welding must give, found with an ordered map.
std::vector<TriangleCorners> WeldedInOrderOfUse(const IndexedMesh& mesh) {
  std::map<std::array<float, 3>, int> numberOf;
  std::vector<TriangleCorners> welded;
  for (const auto& triangle : mesh.triangles) {
    TriangleCorners& corners = welded.emplace_back();
    for (int k = 0; k < 3; ++k) {
      const VKMMathPoint& point = mesh.points[triangle[k]];
      const std::array<float, 3> key{float(point.x), float(point.y), float(point.z)};
      // The number is worked out before the insertion, so the first point gets 0 + 1 = 1. A point
      // met again keeps the number it has, as try_emplace leaves an existing entry alone.
      corners[k] = numberOf.try_emplace(key, int(numberOf.size()) + 1).first->second;
    }
  }
  return welded;
}

/// The triangles of `mesh` whose corners differ from `expected`, or whose corner points differ
/// from those of `source` as floats.
int MisweldedTriangles(const VKMCldPolygon& mesh, const std::vector<TriangleCorners>& expected,
                       const IndexedMesh& source) {
  int count = 0;
  for (int triangle = 1; triangle <= int(expected.size()); ++triangle) {
    const TriangleCorners corners = mesh.GetCorners(triangle);
    bool isRight = corners == expected[triangle - 1];
    for (int k = 0; k < 3 && isRight; ++k) {
      // Both sides are rounded to float, so a mesh that holds doubles can be compared with its
      // source too.
      isRight = VKMMathPointf(mesh.GetPointAt(corners[k])) ==
                VKMMathPointf(source.points[source.triangles[triangle - 1][k]]);
    }
    if (!isRight) ++count;
  }
  return count;
}

class MeshBuilding : public testing::Test {
protected:
  // The same file name serves each call, so a file must be read before the next text is written.
  VKMUnicodeString File(const char* text) { return directory.Write("mesh.obj", text).c_str(); }

  // The scope must be declared ahead of the factory pointer, which is initialised from it.
  ScopedFactory scope;
  VKMGeoFactoryProtected* factory = scope.GetProtected();
  TemporaryDirectory directory;
};

TEST_F(MeshBuilding, LooseTrianglesMergeInOrderOfUse) {
  const IndexedMesh loose = Unwelded(BoxMesh({0, 0, 0}, {1, 1, 1}));
  float points[37][3] = {};
  int triangles[12][3];
  for (int i = 0; i < 36; ++i) {
    // The points are stored backwards and the indices follow them, so the shape and winding stay
    // the same. The first triangle uses indices 35, 34, 33, yet its corners must be numbered 1, 2,
    // 3: by use, not by storage.
    loose.points[i].CopyTo(points[35 - i]);
    triangles[i / 3][i % 3] = 35 - i;
  }
  // No triangle uses this point, so it must neither spoil the mesh nor appear among its eight
  // points.
  points[36][0] = NAN;
  const VKMCldPolygon* cube = Services::CreatePolygon(factory, 37, points, 12, triangles);
  ExpectUnitCube(cube);
  EXPECT_EQ(cube->GetCorners(1), (TriangleCorners{1, 2, 3}));

  const int objects = CountObjects(factory);
  // These are an index below the range, the index of the NaN point and the first index past the 37
  // points. Each must refuse the whole mesh and leave no object in the factory.
  for (const int bad : {-1, 36, 37}) {
    triangles[11][2] = bad;
    EXPECT_EQ(Services::CreatePolygon(factory, 37, points, 12, triangles), nullptr);
  }
  EXPECT_EQ(CountObjects(factory), objects);
}

// Past 65,536 points the merger reads its table ahead of the points that it is given.
TEST_F(MeshBuilding, AMeshTooLargeForTheCacheWeldsInOrderOfUse) {
  // The grid has 191 x 191 = 36,481 points, so two copies make 72,962 and pass the limit.
  const IndexedMesh grid = Moved(GridMesh(190, 190, 0.37), kSkewMotion);
  const int gridPoints = int(grid.points.size());
  // Every other triangle takes its corners from a second copy of the points.
  IndexedMesh doubled = grid;
  doubled.points.insert(doubled.points.end(), grid.points.begin(), grid.points.end());
  for (std::size_t triangle = 1; triangle < doubled.triangles.size(); triangle += 2) {
    for (int& corner : doubled.triangles[triangle]) corner += gridPoints;
  }
  const std::vector<float> xyz = Flattened<float>(doubled.points);
  const VKMCldPolygon* created = Services::CreatePolygon(
      factory, int(doubled.points.size()), reinterpret_cast<const float(*)[3]>(xyz.data()),
      int(doubled.triangles.size()), reinterpret_cast<const int(*)[3]>(doubled.triangles.data()));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->GetPointCount(), gridPoints);
  EXPECT_EQ(MisweldedTriangles(*created, WeldedInOrderOfUse(doubled), doubled), 0);

  IndexedMesh twice = grid;
  twice.points.insert(twice.points.end(), grid.points.begin(), grid.points.end());
  // The triangle is taken by value, so shifting its corners leaves the grid as it was. The second
  // copy follows the first whole, in the order in which the two bodies are merged below, and the
  // comparison expects the coincident triangles of both to be kept.
  for (auto triangle : grid.triangles) {
    for (int& corner : triangle) corner += gridPoints;
    twice.triangles.push_back(triangle);
  }
  const VKMCldPolygon* merged =
      Services::GetFirstPolygon(Merged({MakeMeshBody(factory, grid), MakeMeshBody(factory, grid)}));
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->GetPointCount(), gridPoints);
  EXPECT_EQ(MisweldedTriangles(*merged, WeldedInOrderOfUse(twice), twice), 0);
}

TEST_F(MeshBuilding, TheGroupsOfAFileMergeByCoordinates) {
  VKMCldBody* sides = Services::CreateCldBodyFromOBJ(factory, File(kCubeOfSixGroups));
  ASSERT_EQ(sides->GetCellCount(), 6);
  VKMCldBody* empty = MakeCloudBody(factory);
  // Null and empty bodies are passed over. The first side is given alone and again within its
  // body, but must count once: twice would make the area 7 instead of 6.
  ExpectUnitCube(Services::GetFirstPolygon(Merged({nullptr, empty, sides->GetCell(1), sides})));
  EXPECT_EQ(Merged({empty}), nullptr);
  ExpectUnitCube(Services::CreatePolygonFromOBJ(factory, File(kCubeOfSixGroups)));
}

// A refused file is read once, and its reason told once, whichever of its points floats hold.
TEST_F(MeshBuilding, ANonManifoldFileIsReadAndABadOneLeavesNothing) {
  // The texts are an empty file, a face that names absent vertices, and two files whose 1e300 is
  // beyond the range of a float. In the last, 0.1 is not exact in a float either. Two lines of
  // output are expected, one for each call.
  for (const char* text : {"", "v 0 0 0\nf 1 2 3\n", "v 0 0 0\nv 1e300 0 0\nv 0 1 0\nf 1 2 3\n",
                           "v 0.1 0 0\nv 1e300 0 0\nv 0 1 0\nf 1 2 3\n"}) {
    SCOPED_TRACE(text);
    const CapturedOutput messages;
    EXPECT_EQ(Services::CreateCldBodyFromOBJ(factory, File(text)), nullptr);
    EXPECT_EQ(Services::CreatePolygonFromOBJ(factory, File(text)), nullptr);
    EXPECT_EQ(CountObjects(factory), 0);
    const std::string told = messages.Text();
    EXPECT_EQ(std::ranges::count(told, '\n'), 2) << told;
  }
  // Three triangles share the edge from 1 to 2, and all three must survive.
  VKMCldBody* fins = Services::CreateCldBodyFromOBJ(
      factory, File("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nv 0 1 1\nf 1 2 3\nf 1 2 4\nf 1 2 5\n"));
  EXPECT_EQ(Services::GetFirstPolygon(fins)->GetTriangleCount(), 3);
}

TEST_F(MeshBuilding, APolyhedralBodyGivesGroupsOrOneMesh) {
  VKMRef<VKMPolyBody> cube;
  ASSERT_EQ(VKMPolyBodyFromOBJReader::Read(File(kCubeOfSixGroups), cube), S_OK);
  VKMCldBody* grouped = Services::CreateCldBodyFromPolyBody(factory, cube, 1, true);
  const auto groups = grouped->GetCellsOf<VKMCldSubPolygon>();
  ASSERT_EQ(groups.size(), 6U);
  ExpectUnitCube(groups[5]->GetParent());

  // The text set on a group must reach the merged copy. The call with a copy comes first because
  // the one without it turns the grouped body itself into a single cell.
  groups[0]->SetTextAt(1, "datum");
  VKMCldBody* copy = nullptr;
  ASSERT_EQ(Services::MergeAllMeshesInOne(grouped, copy), 1);
  ExpectUnitCube(Services::GetFirstPolygon(copy));
  EXPECT_EQ(Services::GetFirstPolygon(copy)->GetTextAt(1), "datum");
  ASSERT_TRUE(Services::MergeAllMeshesInOne(grouped));
  EXPECT_EQ(grouped->GetCellCount(), 1);
  ExpectUnitCube(Services::GetFirstPolygon(grouped));

  ExpectUnitCube(Services::GetFirstPolygon(
      Services::CreateCldBodyFromBodyPH(factory, BuildPolyhedralBody(*factory, *cube))));
  EXPECT_FALSE(Services::CreateCldBodyFromBodyPH(factory, MakeBrepBlock(factory, {}, 1, 1, 1)));
}

TEST_F(MeshBuilding, APolyhedralWireGivesOneScan) {
  const auto wire = MakeRef<VKMPolyBody>();
  // The pieces come out of order, 0 to 1, 2 to 3, 1 to 2, and share no vertex objects. They must
  // still be chained by coordinates into one scan of length 3.
  for (const double x : {0.0, 2.0, 1.0}) {
    const auto line = VKMRef<VKMPolyLine>::Adopt(VKMPolyLine::New());
    const auto vertexAt = [&](double at) {
      return wire->MakeVertex(
          VKMRef<VKMIPolyPoint>::Adopt(VKMPolyCurveVertex::New(line, line->AddVertex({at, 1, 2}))));
    };
    // The start is made in a statement of its own, because the order in which call arguments are
    // evaluated is not fixed and the line must run from x to x + 1.
    VKMPolyVertex* start = vertexAt(x);
    wire->MakeEdge(line, start, vertexAt(x + 1));
  }
  VKMCldBody* body =
      Services::CreateCldBodyFromBodyPH(factory, BuildPolyhedralBody(*factory, *wire));
  ASSERT_EQ(body->GetScans().size(), 1U);
  EXPECT_EQ(ScanLength(*body), 3);
}

struct Measures {
  double area = 0.0;
  double volume = 0.0;
  int repeatedPoints = 0;
};

Measures MeasuresOf(VKMCldPolygon* mesh) {
  Measures measures;
  double volume = 0.0;
  int zones = 0;
  int closedZones = 0;
  Services::ComputePolygonAreaVolume(mesh, measures.area, volume, zones, closedZones, true);
  // The service gives outward shells a negative volume, so the sign is dropped to compare sizes
  // alone.
  measures.volume = std::abs(volume);
  VKMCldMeshCleanerOpr::VKMHWBBucketsOfConfusedPoints repeated;
  measures.repeatedPoints = VKMCldMeshCleanerOpr::GetConfusedPoints(mesh, repeated, true);
  return measures;
}

// Floats hold a coordinate near 1e6 only to 0.06: a part read there in floats loses a part in
// 1e4 of its area and gains repeated points. Read in doubles it measures as it does at home.
TEST_F(MeshBuilding, AFileFarFromTheOriginKeepsDoublesAndMeasuresAsAtHome) {
  const IndexedMesh part = Moved(TorusMesh(40, 10, 400, 100), kSkewMotion);
  const auto write = [&](const IndexedMesh& mesh) {
    const VKMRef<VKMIPolyMesh> poly = MakePolyMesh(mesh);
    const std::string path = directory.Path("part.obj");
    EXPECT_EQ(VKMPolyFileOBJ::Write(VKMUnicodeString(path), *poly), S_OK);
    return Services::CreatePolygonFromOBJ(factory, VKMUnicodeString(path));
  };
  VKMCldPolygon* const home = write(part);
  VKMCldPolygon* const far = write(Moved(part, VKMMathVector(1e6, -1e6, 1e6)));
  ASSERT_TRUE(home && far);
  // Even at home the skewed coordinates do not fit floats exactly, so doubles are kept there too.
  EXPECT_TRUE(home->GetPointSet()->IsDoublePrecision());
  EXPECT_TRUE(far->GetPointSet()->IsDoublePrecision());
  const Measures atHome = MeasuresOf(home);
  const Measures atFar = MeasuresOf(far);
  EXPECT_NEAR(atFar.area, atHome.area, 1e-9 * atHome.area);
  EXPECT_NEAR(atFar.volume, atHome.volume, 1e-9 * atHome.volume);
  // A torus of radii 40 and 10 encloses 2 x pi² x 40 x 10², about 78,957. The facets cut a little
  // off, hence the allowance of 800.
  EXPECT_NEAR(atHome.volume, 2 * std::numbers::pi * std::numbers::pi * 40 * 100, 0.01 * 80'000);
  EXPECT_EQ(atHome.repeatedPoints, 0);
  EXPECT_EQ(atFar.repeatedPoints, 0);

  // Floats that hold every coordinate exactly lose nothing.
  VKMCldPolygon* const grid = write(GridMesh(4, 3));
  ASSERT_TRUE(grid);
  EXPECT_FALSE(grid->GetPointSet()->IsDoublePrecision());
}

TEST_F(MeshBuilding, AreaVolumeAndRepeatedPointsAreThoseOfTheSolidOnEveryCopy) {
  const IndexedMesh part = Moved(TorusMesh(40, 10, 64, 16), kSkewMotion);
  const Measures original = MeasuresOf(MakeMesh(factory, part));
  for (const MeshVariant& variant : InvarianceTable(part)) {
    SCOPED_TRACE(variant.name);
    const Measures copy = MeasuresOf(MakeMesh(factory, variant.mesh));
    const double scale = variant.scale;
    // Area grows with the square of the scale and volume with its cube, so both are brought back
    // to the size of the part before they are compared.
    EXPECT_NEAR(copy.area / (scale * scale), original.area, 1e-9 * original.area);
    EXPECT_NEAR(copy.volume / (scale * scale * scale), original.volume, 1e-9 * original.volume);
    EXPECT_EQ(copy.repeatedPoints, 0);
  }
}

}  // namespace
}  // namespace vkm::test
