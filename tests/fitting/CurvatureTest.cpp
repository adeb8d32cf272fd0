/*
 * Checks curvature estimates, and the zones and colours derived from them, on shapes whose
 * curvature is known by arithmetic: a sphere of radius 10 gives 0.1, a cylinder of radius 5 gives
 * 0.2 and 0. Meshes pass through kSkewMotion before they are loaded, so an answer that holds only
 * along the world's axes does not pass. Estimate writes into fixture variables that start at 7,
 * which lets a test see whether a refused call touched them. The zone and colour classes need
 * their mesh set first, and tests also call them too early on purpose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MyContrastColoredMesh.h"
#include "MyCurvatureColoredMesh.h"
#include "VKMCldCSMCurvatures.h"
#include "VKMCldContrastMap.h"
#include "VKMCldCurvatureMap.h"
#include "VKMCldCurvatures.h"
#include "VKMCldSegmentByISOCurvature.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Rgba = std::array<unsigned, 4>;
constexpr unsigned kUnwritten = 999;

// The channels start at 999, which no 8-bit colour can reach, so a triangle that GetTriangleColor
// skips is told apart from a black one. Only the third corner's colour is returned.
Rgba ColorOf(VKMCldColoredMesh& colored, int triangle) {
  unsigned channels[4][3];
  for (auto& channel : channels) std::ranges::fill(channel, kUnwritten);
  colored.GetTriangleColor(triangle, channels[0], channels[1], channels[2], channels[3], nullptr);
  return {channels[0][2], channels[1][2], channels[2][2], channels[3][2]};
}

class Curvatures : public testing::Test {
protected:
  static constexpr double kBendLength = 5 * VKMPIBY2;
  static constexpr int kSheetColumns = 56;

  VKMCldPolygon* Load(const IndexedMesh& shape) {
    VKMCldPolygon* mesh = MakeMesh(factory, Moved(shape, kSkewMotion));
    oper->LoadMesh(mesh);
    return mesh;
  }

  int Estimate(int vertex, double radius) {
    return oper->GetCurvatures(vertex, radius, first, second, firstDirection, secondDirection);
  }

  /// A flat of 10, a convex quarter cylinder of radius 5, and another flat.
  VKMCldPolygon* LoadBentSheet() {
    return Load(ParametricMesh(kSheetColumns, 10, [](double u, double v) {
      // Arc length along the sheet, from -10 to about 17.85, with the bend from 0 to 7.85. The
      // clamp holds the angle at 0 before the bend and at a quarter turn after it, while min and
      // max add the straight parts. At u = 0.5 run is 3.93 and the angle 0.785, the middle of the
      // bend.
      const double run = u * (20 + kBendLength) - 10;
      const double angle = std::clamp(run, 0.0, kBendLength) / 5;
      return VKMMathPoint(5 * std::sin(angle) + std::min(run, 0.0), 5 * v,
                          5 * std::cos(angle) - std::max(run - kBendLength, 0.0));
    }));
  }

  ScopedFactory factory;
  const std::unique_ptr<VKMCldCSMCurvatures> oper{VKMCldCSMCurvatures::NewOper()};
  double first = 7, second = 7;
  double firstDirection[3] = {7, 7, 7}, secondDirection[3] = {};
};

TEST_F(Curvatures, AreThoseOfTheSurfaceAtEveryVertex) {
  // The sign follows the side the triangles face: the sphere turned over gives -0.1. Its radius of
  // 0.01 is far shorter than an edge of that mesh, yet the estimate must succeed.
  const struct {
    const char* name;
    IndexedMesh shape;
    double radius, first, second, tolerance;
  } cases[] = {
      {"sphere", IcosphereMesh(10, 4), 2, 0.1, 0.1, 0.003},
      {"hollow", TurnedOver(IcosphereMesh(10, 3)), 0.01, -0.1, -0.1, 0.003},
      {"cylinder", TubeMesh(5, 6, 78, 15), 1.2, 0.2, 0, 0.01},
      {"one long band", TubeMesh(5, 50, 128, 1), 0.3, 0.2, 0, 0.01},
      {"plane", GridMesh(4, 4), 2, 0, 0, 0},
      {"two triangles", GridMesh(1, 1), 2, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int vertex : Load(c.shape)->GetPositions()) {
      ASSERT_EQ(Estimate(vertex, c.radius), 0) << vertex;
      ASSERT_NEAR(first, c.first, c.tolerance) << vertex;
      ASSERT_NEAR(second, c.second, c.tolerance) << vertex;
      ASSERT_NEAR(Cross(VKMMathVector(firstDirection), VKMMathVector(secondDirection)).Norm(), 1,
                  1e-9);
      // Where both curvatures are equal, every tangent direction is principal and there is none to
      // compare. On the cylinders the second curvature is 0 and its direction is the axis, in
      // either sense.
      if (c.first == c.second) continue;
      ASSERT_TRUE(NearUpToSign(VKMMathVector(secondDirection), kSkewMotion * VKMMathVector(0, 0, 1),
                               3 * VKMDegreeToRadian));
    }
  }
}

TEST_F(Curvatures, RefuseWhatDeterminesNothing) {
  EXPECT_EQ(Estimate(1, 1), 1);
  EXPECT_EQ(first, 0);
  VKMCldPolygon* mesh = Load(GridMesh(3, 3));
  for (const int vertex : {-1, 0, mesh->AddPoint({}), 99}) EXPECT_NE(Estimate(vertex, 1), 0);
  for (const double radius : {0.0, -1.0, std::nan("")}) EXPECT_NE(Estimate(1, radius), 0);
  mesh->SetPointAt(1, {NAN, 0, 0});
  EXPECT_NE(Estimate(1, 1), 0);
  Load(TetrahedronMesh());
  EXPECT_NE(Estimate(1, 5), 0);
  EXPECT_EQ(firstDirection[0], 7);
}

TEST_F(Curvatures, FollowTheEnvironment) {
  using Oper = VKMCldCSMCurvatures;
  // For -3 and 1 these are the larger, the smaller, the largest magnitude, the mean and the
  // product; the last type gives 0.
  const double expected[] = {1, -3, 3, -1, -3, 0};
  for (int type = 0; type < 6; ++type) {
    EXPECT_EQ(Oper::EvalCurvature(Oper::CurvatureType{type}, -3, 1), expected[type]);
  }
  const ScopedEnvironment sum("CLD_Curvature_NewAbsolute", "");
  EXPECT_EQ(Oper::EvalCurvature(Oper::Absolute, -3, 1), 4);

  const ScopedEnvironment local("CLD_Curvature_LocalRadius", "");
  Load(IcosphereMesh(10, 3));
  ASSERT_EQ(Estimate(1, 1000), 0);
  EXPECT_NEAR(first, 0.1, 0.003);
}

TEST_F(Curvatures, OfLoosePointsAreExactOnASphere) {
  Random random;
  std::vector<VKMMathPoint> cap{{0, 0, 10}}, flat{{}};
  while (cap.size() < 30) {
    const VKMMathVector direction = random.Direction();
    if (direction.z < std::cos(VKMPI / 6)) continue;
    cap.emplace_back(10 * direction);
    flat.emplace_back(direction.x, direction.y, 0);
  }
  std::vector<float> xyz = Flattened<float>(Moved(cap));
  const VKMMathVector normal = kSkewMotion * VKMMathVector(0, 0, 1);
  VKMMathVector along, across, fitted;
  const auto run = [&](int count, const float* points, const VKMMathVector& given) {
    return VKMCldCurvatures(count, points).Run(given, first, second, along, across, fitted);
  };
  // Seven points are too few; eight, tried below, are enough. A refused run leaves first at its 7.
  EXPECT_EQ(run(7, xyz.data(), normal), 0);
  EXPECT_EQ(run(30, nullptr, normal), 0);
  EXPECT_EQ(run(30, xyz.data(), {}), 0);
  EXPECT_EQ(run(30, Flattened<float>(flat).data(), {0, 0, 1}), 0);
  EXPECT_EQ(first, 7);
  for (const int count : {8, 30}) {
    // The given normal need not have unit length. The fitted one comes back reversed, towards the
    // centre of the sphere.
    ASSERT_EQ(run(count, xyz.data(), 3 * normal), 1);
    EXPECT_NEAR(first, 0.1, 1e-3);
    EXPECT_NEAR(second, 0.1, 1e-3);
    EXPECT_TRUE(Near(fitted, -normal, 1e-3));
    EXPECT_TRUE(NearUpToSign(Cross(along, across), fitted));
  }
  xyz[20] = NAN;
  EXPECT_EQ(run(30, xyz.data(), normal), 0);
}

TEST_F(Curvatures, CutABentSheetIntoTwoFlatZonesAndASharpOne) {
  VKMCldPolygon* mesh = LoadBentSheet();
  VKMCldSegmentByISOCurvature zones;
  double min = 7, max = 7;
  EXPECT_EQ(zones.Run(0.1), 1);
  zones.LoadMesh(mesh);
  EXPECT_EQ(zones.GetMinMaxCurvatures(1.2, 5, min, max), 1);
  ASSERT_EQ(zones.GetMinMaxCurvatures(1.2, 2, min, max), 0);
  EXPECT_NEAR(min, 0, 1e-9);
  EXPECT_NEAR(max, 0.2, 0.01);
  ASSERT_EQ(zones.Run(0.1), 0);
  // Loading the same mesh again must keep the zones that Run has just found.
  zones.LoadMesh(mesh);
  ASSERT_EQ(zones.GetNbFlatZones(), 2);
  ASSERT_EQ(zones.GetNbSharpZones(), 1);

  std::vector<int> seen;
  int* triangles = nullptr;
  for (const int zone : {0, 1, 2}) {
    const int count = zone == 0 ? zones.GetTrianglesOfSharpZone(1, triangles)
                                : zones.GetTrianglesOfFlatZone(zone, triangles);
    for (const int triangle : std::span(triangles, count)) {
      seen.push_back(triangle);
      // Vertices are numbered from 1 in rows of 57, so vertex 29 is in column 28, mid-sheet, where
      // outsideBend is -3.93. Negative values are inside the bend, and a triangle may stray less
      // than 2 across its edge.
      const int column = (mesh->GetCorners(triangle)[0] - 1) % (kSheetColumns + 1);
      const double outsideBend =
          std::abs(1.0 * column / kSheetColumns - 0.5) * (20 + kBendLength) - kBendLength / 2;
      EXPECT_LT(zone == 0 ? outsideBend : -outsideBend, 2);
    }
  }
  std::ranges::sort(seen);
  EXPECT_EQ(seen, mesh->GetValidTriangles());
  EXPECT_EQ(zones.GetTrianglesOfFlatZone(3, triangles), 0);
  EXPECT_EQ(triangles, nullptr);

  VKMCldSegmentByISOCurvature copy = zones;
  // Switches off the fifth vertex of each of the 11 rows, in the first flat. At a threshold of 1
  // even the bend, at 0.2, counts as flat, so it is this cut that leaves two zones instead of one.
  for (int row = 0; row <= 10; ++row) mesh->SetActiveAt(row * (kSheetColumns + 1) + 5, false);
  ASSERT_EQ(copy.Run(1), 0);
  EXPECT_EQ(copy.GetNbFlatZones(), 2);
  EXPECT_EQ(copy.GetNbSharpZones(), 0);
  EXPECT_EQ(zones.GetNbSharpZones(), 1);
}

TEST_F(Curvatures, ColourTheBendRedAndTheFlatsBlue) {
  VKMCldPolygon* mesh = LoadBentSheet();
  const int isolated = mesh->AddPoint({});
  VKMCldCurvatureMap map = VKMCldCurvatureMap(mesh);
  ASSERT_TRUE(VKMCldCurvatureMap(map).ComputeMapAndColorize(mesh));
  for (const int vertex : {1, kSheetColumns, isolated})
    EXPECT_GT(mesh->GetColorAt(vertex)->at(2), 230);
  EXPECT_GT(mesh->GetColorAt(5 * (kSheetColumns + 1) + kSheetColumns / 2)->at(0), 230);
  EXPECT_TRUE(map.DeleteColors(mesh));
  EXPECT_EQ(mesh->GetColoredPointCount(), 0);
  EXPECT_FALSE(VKMCldCurvatureMap(nullptr).ComputeMapAndColorize(mesh));
}

TEST_F(Curvatures, ColourOnlyTheTrianglesThatWereComputed) {
  VKMCldPolygon* mesh = Load(GridMesh(3, 3));
  MyCurvatureColoredMesh colored;
  EXPECT_EQ(colored.Compute(), 0);
  colored.SetMesh(mesh);
  // Triangle 1 is skipped while vertex 1 is off. Switched on again without a new Compute, it is
  // written as all zeros, not as the green of a computed flat triangle.
  mesh->SetActiveAt(1, false);
  ASSERT_EQ(colored.Compute(), 1);
  EXPECT_EQ(ColorOf(colored, 18), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(ColorOf(colored, 1)[0], kUnwritten);
  mesh->SetActiveAt(1, true);
  EXPECT_EQ(ColorOf(colored, 1), Rgba{});
  colored.SetMesh(Load(GridMesh(9, 9)));
  EXPECT_EQ(ColorOf(colored, 19)[0], kUnwritten);
}

TEST_F(Curvatures, ContrastMarksAFoldAndRisesOneClassAtATime) {
  constexpr double kAngle = 0.4;
  VKMCldPolygon* mesh = Load(HeightFieldMesh(
      4, 6, 4, 6, [](double x, double) { return std::max(x - 2, 0.0) * std::tan(kAngle); }));
  std::vector<int> sorted;
  VKMRawColldouble values;
  VKMCldContrastMap::TriForColorMesh(mesh, sorted, values);
  ASSERT_EQ(sorted.size(), 48U);
  MyContrastColoredMesh colored;
  EXPECT_EQ(colored.Compute(), 1);
  colored.SetMesh(mesh);
  ASSERT_EQ(colored.Compute(), 1);
  // Twelve triangles have an edge on the fold. They come after the flat ones, which stay at 250:
  // nine step down from 225 to 25, and the last three remain at 25.
  unsigned grey = 250;
  for (const int triangle : sorted) {
    // Rows hold five vertices, so v % 5 == 3 picks the column at x = 2, and two such corners make
    // an edge on the fold. The value expected there is the length of the difference of two unit
    // normals 0.4 apart, 2 sin(0.2) or about 0.397.
    const bool isOnFold =
        std::ranges::count_if(mesh->GetCorners(triangle), [](int v) { return v % 5 == 3; }) == 2;
    EXPECT_NEAR(values[triangle], isOnFold ? 2 * std::sin(kAngle / 2) : 0, 1e-5);
    if (isOnFold && grey > 25) grey -= 25;
    EXPECT_EQ(ColorOf(colored, triangle), (Rgba{grey, grey, grey, 255}));
  }
  EXPECT_EQ(ColorOf(colored, 49)[0], kUnwritten);
}

}  // namespace
}  // namespace vkm::test
