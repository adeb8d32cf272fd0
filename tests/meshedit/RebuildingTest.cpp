/*
 * Puts simple shapes through mesh booleans, voxel offsets and remeshing, and judges the results by
 * closedness, volume, area and distance from known spheres, not by exact triangles. Many shapes go
 * through one skew motion first, so a result that leans on the coordinate axes is likely to show.
 * The two fixtures each wrap a whole run, from arrays to mesh to operation and back to arrays,
 * which leaves a test to state shape, sizes and expectations. The failure tests check what a
 * refused run reports and leaves behind.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "VKMCldBooleanOper.h"
#include "VKMCldRoughOffsetOper.h"
#include "VKMVarnholtRemesherOper.h"
#include "platform/model/VKMSoftwareConfiguration.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

const VKMMathPoint kCentre = kSkewMotion * VKMMathPoint();

IndexedMesh Skewed(const IndexedMesh& mesh) { return Moved(mesh, kSkewMotion); }
double BallVolume(double radius) { return 4 * VKMPI / 3 * radius * radius * radius; }

// Neither edge count can be negative, so a zero sum means both are zero. Euler numbers add up over
// separate shells: one sphere-like shell gives 2, the two shells of a two-sided offset 4.
void ExpectClosed(const IndexedMesh& mesh, int eulerNumber = 2) {
  EXPECT_EQ(FreeEdgeCount(mesh) + NonManifoldEdgeCount(mesh), 0);
  EXPECT_TRUE(IsConsistentlyWound(mesh));
  EXPECT_EQ(EulerNumber(mesh), eulerNumber);
}

/// The largest distance from a point of the mesh to the nearest of the spheres about `kCentre`.
double Stray(const IndexedMesh& mesh, const std::vector<double>& radii) {
  // Points are measured against the spheres, not the reverse: with radii 12 and 8 a point at 11.9
  // strays by 0.1, but a sphere with no points near it goes unnoticed and an empty mesh gives 0.
  // Callers therefore check closedness or volume too. A NaN coordinate leaves `least` infinite,
  // which fails their bounds.
  double largest = 0;
  for (const VKMMathPoint& point : mesh.points) {
    double least = INFINITY;
    for (double radius : radii)
      least = std::min(least, std::abs(point.DistanceTo(kCentre) - radius));
    largest = std::max(largest, least);
  }
  return largest;
}

TEST(MeshBoolean, LeavesItsResultInTheFirstMesh) {
  const ScopedFactory factory;
  VKMCldPolygon* tool = MakeMesh(factory, Skewed(BoxMesh({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5})));
  // The cubes overlap in 0.5 * 0.5 * 0.5 = 0.125, so code 1 is the union, 1 + 1 - 0.125 = 1.875,
  // and code 2 the intersection. The cube is made anew on each pass because the run overwrites it;
  // the tool, as second operand, serves both.
  for (const auto& [code, volume] : {std::pair{1, 1.875}, {2, 0.125}}) {
    VKMCldPolygon* cube = MakeMesh(factory, Skewed(BoxMesh({0, 0, 0}, {1, 1, 1})));
    VKMCldBooleanOper oper(cube, tool);
    oper.SetBooleanOperation(code);
    ASSERT_EQ(oper.Run(), S_OK);
    ExpectClosed(ArraysOf(*cube));
    EXPECT_NEAR(Volume(ArraysOf(*cube)), volume, 1e-5);
  }
  EXPECT_EQ(VKMCldBooleanOper(tool, nullptr).Run(), E_FAIL);

  // An open operand makes the boolean fail, and that failure is the answer.
  const IndexedMesh before = ArraysOf(*tool);
  // The tool is the first operand here, the one a successful run would overwrite, so its points
  // must be unchanged after the failure.
  VKMCldBooleanOper withSheet(tool, MakeMesh(factory, Skewed(GridMesh(3, 3))));
  withSheet.SetBooleanOperation(1);
  EXPECT_EQ(withSheet.Run(), E_FAIL);
  EXPECT_EQ(ArraysOf(*tool).points, before.points);
}

// The fixture is its own progress bar, so each run made through Offset has its progress reports
// checked as well.
class RoughOffset : public testing::Test, public VKMHWBProgressBar {
protected:
  /// Every run goes into the same mesh; the input is left as it was.
  IndexedMesh Offset(const IndexedMesh& input, double size, double voxel, int mode) {
    VKMCldPolygon* cell = MakeMesh(factory, input);
    const IndexedMesh before = ArraysOf(*cell);
    VKMCldRoughOffsetOper oper(cell, output);
    oper.SetOffsetSize(size);
    oper.SetVoxelSize(voxel);
    oper.SetProgressBar(this);
    // Without this reset, the 100 left by the run before would make each report of the next one
    // fail. Starting at -1 lets a first report of 0 count as a rise.
    progress = -1;
    EXPECT_TRUE(oper.Run(mode));
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(ArraysOf(*cell).triangles, before.triangles);
    return ArraysOf(*output);
  }

  // std::exchange stores the new value and returns the old one, so a repeated or falling
  // percentage fails.
  void SetProgress(int percent) override { EXPECT_LT(std::exchange(progress, percent), percent); }

  const ScopedFactory factory;
  // Must come after `factory`, which it is made from, as members are initialised in order of
  // declaration. SaysWhyItFails recognises an untouched output by the two triangles of this grid.
  VKMCldPolygon* output = MakeMesh(factory, GridMesh(1, 1));
  int progress = -1;
};

TEST_F(RoughOffset, GivesTheSidesOfASphere) {
  const struct {
    double size, voxel;
    // Mode 0 gives both sides, 1 the outer and 2 the inner. A negative size turns mode 1 inward:
    // 10 - 2 = 8.
    int mode;
    std::vector<double> radii;  // the outer first
  } cases[] = {{2, 0.25, 1, {12}}, {2, 0.25, 2, {8}},    {2, 0.5, 0, {12, 8}},
               {-2, 0.5, 1, {8}},  {0.1, 0.5, 2, {9.9}}, {0.3, 0.5, 0, {10.3, 9.7}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " in mode " << c.mode);
    const IndexedMesh result = Offset(Skewed(IcosphereMesh(10, 4)), c.size, c.voxel, c.mode);
    ExpectClosed(result, 2 * static_cast<int>(c.radii.size()));
    EXPECT_LT(Stray(result, c.radii), 0.025);
    // The inner shell of mode 0 bounds a hollow, so its volume is taken off: for 12 and 8, roughly
    // 7238 - 2145 = 5093.
    const double volume = BallVolume(c.radii[0]) - (c.mode == 0 ? BallVolume(c.radii[1]) : 0);
    EXPECT_NEAR(Volume(result), volume, 0.01 * volume);
  }
}

// Outside and inside are the solid's, whichever way its triangles are wound or numbered, and the
// side faces out of the matter: a cavity's outside is within it.
TEST_F(RoughOffset, TakesTheSidesOfTheSolidInEveryCopy) {
  const IndexedMesh ball = Skewed(IcosphereMesh(10, 3));
  const IndexedMesh hollow = Joined(ball, TurnedOver(Skewed(IcosphereMesh(5, 3))));
  const struct {
    const char* name;
    const IndexedMesh& mesh;
    int mode;
    // With an offset of 1.5, mode 1 thickens the matter, so the cavity of radius 5 shrinks to 3.5;
    // mode 2 thins it, so the cavity grows to 6.5. A cavity of 0 adds no volume.
    double outer, cavity;  // radii
  } cases[] = {{"ball", ball, 1, 11.5, 0},
               {"ball", ball, 2, 8.5, 0},
               {"hollow", hollow, 1, 11.5, 3.5},
               {"hollow", hollow, 2, 8.5, 6.5}};
  for (const auto& c : cases) {
    for (const MeshVariant& copy : InvarianceTable(c.mesh)) {
      SCOPED_TRACE(testing::Message() << c.name << " in mode " << c.mode << ", " << copy.name);
      // Offset and voxel grow with the copy, so one relative tolerance suits them all.
      const IndexedMesh result = Offset(copy.mesh, 1.5 * copy.scale, 0.5 * copy.scale, c.mode);
      const double volume = BallVolume(c.outer * copy.scale) - BallVolume(c.cavity * copy.scale);
      EXPECT_NEAR(Volume(result), volume, 0.02 * volume);
    }
  }
}

TEST_F(RoughOffset, TakesOpenSheetsAndSoups) {
  const IndexedMesh sheet = GridMesh(4, 4);
  ExpectClosed(Offset(Skewed(sheet), 0.5, 0.2, 0));
  for (const double size : {0.5, 0.05}) {
    // Moved back so that the sheet lies at z = 0 again and a point's z is its height above it.
    const IndexedMesh top = Moved(Offset(Skewed(sheet), size, 0.2, 1), *kSkewMotion.Inverse());
    EXPECT_GT(Area(top), Square(4 - 2 * 0.2));
    for (const VKMMathPoint& point : top.points) {
      ASSERT_GT(point.z, -0.35) << "the rim ends within the diagonal of a voxel";
      ASSERT_NEAR(DistanceToMesh(sheet, point), size, 0.2);
    }
  }
  ExpectClosed(Offset(Unwelded(Skewed(TetrahedronMesh(3))), 0.5, 0.1, 1));
}

TEST_F(RoughOffset, SaysWhyItFails) {
  VKMCldPolygon* cube = MakeMesh(factory, BoxMesh({0, 0, 0}, {2, 1, 1}));
  VKMCldRoughOffsetOper orphan(cube, nullptr);
  orphan.SetOffsetSize(3);
  EXPECT_FALSE(orphan.Run(0));
  EXPECT_EQ(orphan.GetError(), 4);
  EXPECT_DOUBLE_EQ(orphan.GetVoxelMinSize(), std::sqrt(0.75));

  VKMCldRoughOffsetOper oper(cube, output);
  oper.SetOffsetSize(1);
  EXPECT_EQ(oper.GetVoxelAdvisedSize(), 4.0 / 256);
  EXPECT_EQ(oper.GetVoxelMinSize(), 4.0 / 2048);
  // The first three sizes are zero, NaN or below the minimum of 4 / 2048. The last is acceptable,
  // but going inward by 1 leaves nothing of a box 1 thick.
  const std::pair<double, int> cases[] = {{0, 1}, {NAN, 1}, {2.0 / 2048, 1}, {0.2, 5}};
  for (const auto& [voxel, error] : cases) {
    EXPECT_EQ(output->GetValidTriangleCount(), 2);
    oper.SetVoxelSize(voxel);
    EXPECT_FALSE(oper.Run(2));
    EXPECT_EQ(oper.GetError(), error);
  }

  // A one-sided band has an offset all round it, but no single side to take.
  IndexedMesh spoilt = Skewed(IcosphereMesh(10, 2));
  spoilt.points[3].x = NAN;
  const struct {
    const char* name;
    IndexedMesh mesh;
    // A 0 means that the run must succeed.
    int errors[3];  // by mode
  } inputs[] = {{"empty", IndexedMesh(), {5, 5, 5}},
                {"band", Skewed(MoebiusMesh(10, 4)), {0, 2, 2}},
                {"NaN", spoilt, {2, 2, 2}}};
  for (const auto& input : inputs) {
    for (const int mode : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << input.name << " in mode " << mode);
      VKMCldRoughOffsetOper bad(MakeMesh(factory, input.mesh), output);
      bad.SetOffsetSize(1);
      bad.SetVoxelSize(0.25);
      EXPECT_EQ(bad.Run(mode), input.errors[mode] == 0);
      EXPECT_EQ(bad.GetError(), input.errors[mode]);
    }
  }
}

class Remesher : public testing::Test {
protected:
  using Run = int (VKMVarnholtRemesherOper::*)();

  /// Empty after a failure.
  IndexedMesh Rebuilt(const IndexedMesh& arrays, double size, int density = 0,
                      Run run = &VKMVarnholtRemesherOper::Run) {
    const auto input = MakePolyMesh(arrays);
    VKMVarnholtRemesherOper oper(&tolerance, &configuration);
    oper.SetPolygon(input);
    oper.SetMeshSizeParams(size);
    oper.SetSurfaceDensity(density);
    const int status = (oper.*run)();
    VKMIPolyMesh* result = nullptr;
    oper.GetResult(result);
    // Compares an int with a bool, so the status must be exactly 1 with a result and 0 without.
    EXPECT_EQ(status, result != nullptr);
    return result ? ArraysOf(*VKMRef<VKMIPolyMesh>::Adopt(result)) : IndexedMesh();
  }

  VKMTolerance tolerance;
  VKMSoftwareConfiguration configuration;
};

TEST_F(Remesher, EvensOutTheEdgesOfASphere) {
  const IndexedMesh result = Rebuilt(Skewed(SphereMesh(10, 64, 32)), 1);
  ExpectClosed(result);
  EXPECT_LT(Stray(result, {10}), 0.05);
  int even = 0;
  for (const auto& corners : result.triangles) {
    for (int k = 0; k < 3; ++k) {
      const double length =
          result.points[corners[k]].DistanceTo(result.points[corners[(k + 1) % 3]]);
      // Adds 1 for an edge within the range. On a closed mesh each edge is met twice, once from
      // either triangle, which matches the 3 * triangles it is compared with.
      even += length >= 0.67 && length <= 1.5;
    }
  }
  EXPECT_GT(even, 0.9 * 3 * result.triangles.size());
}

TEST_F(Remesher, KeepsSharpEdgesAndBorders) {
  // With a size of 0 the density decides; RefusesBadInput shows that 0 for both is refused.
  const IndexedMesh cube = Rebuilt(Skewed(BoxMesh({0, 0, 0}, {5, 5, 5})), 0, 10);
  ExpectClosed(cube);
  EXPECT_GT(cube.triangles.size(), 200U);
  EXPECT_NEAR(Volume(cube), 125, 1e-9);
  EXPECT_NEAR(Area(Rebuilt(Skewed(GridMesh(20, 20, 0.25)), 1)), 25, 1e-9);

  const auto disc = MakePolyMesh(Rebuilt(Skewed(DiscMesh(5, 256, 8)), 1));
  const std::vector<MeshBorder> borders = disc->Store().FreeBorders();
  ASSERT_EQ(borders.size(), 1U);
  // A rim of about 31.4 at edge length 1 needs some 31 vertices, so fewer than 50 shows that the
  // 256 were thinned out.
  EXPECT_LT(borders[0].vertices.size(), 50U);
  for (const int vertex : borders[0].vertices) {
    EXPECT_NEAR(disc->GetVertexPosition(vertex).DistanceTo(kCentre), 5, 1e-3);
  }
}

// Between the sharp edges of a thin plate, triangles as long as the plate is thin are slivers.
TEST_F(Remesher, LeavesNoSliverBetweenCloseSharpEdges) {
  const IndexedMesh plate = Rebuilt(Skewed(BoxMesh({0, 0, 0}, {20, 10, 0.3}, 8)), 1);
  ExpectClosed(plate);
  EXPECT_NEAR(Volume(plate), 60, 1e-9);
  for (const auto& corners : plate.triangles) {
    for (int k = 0; k < 3; ++k) {
      const VKMMathPoint& apex = plate.points[corners[k]];
      const VKMMathVector first = plate.points[corners[(k + 1) % 3]] - apex;
      const VKMMathVector second = plate.points[corners[(k + 2) % 3]] - apex;
      // The angle is in degrees, as none in radians could reach 5.
      ASSERT_GE(first.AngleTo(second), 5.0);
    }
  }
}

TEST_F(Remesher, WrapsASphereWithGaps) {
  IndexedMesh sieve = Skewed(IcosphereMesh(10, 4));
  int index = 0;
  // Drops every seventh triangle, leaving holes that the wrapper has to bridge.
  std::erase_if(sieve.triangles, [&](const auto&) { return ++index % 7 == 0; });
  const IndexedMesh wrap = Rebuilt(sieve, 1.5, 0, &VKMVarnholtRemesherOper::RunWrapper);
  ExpectClosed(wrap);
  EXPECT_LT(Stray(wrap, {10}), 0.1);
  EXPECT_NEAR(Volume(wrap), BallVolume(10), 0.03 * BallVolume(10));
}

TEST_F(Remesher, RefusesBadInput) {
  const IndexedMesh grid = GridMesh(20, 20);
  IndexedMesh broken = grid;
  broken.points[3].x = NAN;
  IndexedMesh line = grid;
  for (VKMMathPoint& point : line.points) point.y = 0;
  for (const Run run : {&VKMVarnholtRemesherOper::Run, &VKMVarnholtRemesherOper::RunWrapper}) {
    // NAN and INFINITY are floats, and the list needs a single type, hence the conversions.
    for (const double size : {0.0, -1.0, 1e-4, double{NAN}, double{INFINITY}}) {
      EXPECT_TRUE(Rebuilt(grid, size, 0, run).points.empty()) << size;
    }
    // A density does not rescue a size that is too fine.
    EXPECT_TRUE(Rebuilt(grid, 1e-4, 1, run).points.empty());
    EXPECT_TRUE(Rebuilt({}, 1, 0, run).points.empty());
    EXPECT_TRUE(Rebuilt(broken, 1, 0, run).points.empty());
    EXPECT_TRUE(Rebuilt(line, 1, 0, run).points.empty());
  }
  IndexedMesh fin = TetrahedronMesh();
  fin.points.emplace_back(1, 1, 1);
  // A third triangle on the edge from 0 to 1 makes that edge non-manifold.
  fin.triangles.push_back({0, 1, 4});
  EXPECT_TRUE(Rebuilt(fin, 0.5).points.empty());
}

}  // namespace
}  // namespace vkm::test
