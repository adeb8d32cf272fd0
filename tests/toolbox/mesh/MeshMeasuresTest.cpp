/*
 * Checks the measuring and orienting services on solids whose area, volume or nesting can be
 * worked out by hand. Two sign conventions meet here: the support function Volume is positive for
 * an outward shell, while the area and volume services give the same shell a negative volume. The
 * tests therefore expect negative values from the services and positive ones from Volume on
 * oriented results. Later tests cover barycentric weights, points corrected onto a sphere,
 * normals, searches around a point and hidden points. The services write into the fixture's area,
 * volume and counts, so a check must come before the next call that overwrites them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "VKMCldPolygonServices.h"
#include "VKMCldScanServices.h"
#include "platform/math/Simplex.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Services = VKMCldPolygonServices;

// The centre lies on the diagonal, at the same value on all three axes, before the skew motion is
// applied. Cube(1, 5) thus spans 4.5 to 5.5 on each axis.
IndexedMesh Cube(double side, double center = 0) {
  const VKMMathPoint middle(center, center, center);
  const VKMMathVector half(side / 2, side / 2, side / 2);
  return Moved(BoxMesh(middle - half, middle + half), kSkewMotion);
}

class MeshMeasures : public testing::Test {
protected:
  ScopedFactory factory;
  // No area or count can be -1, so an output that a service leaves unwritten shows up in the
  // checks.
  double area = -1, volume = -1;
  int count = -1, closedCount = -1;
};

TEST_F(MeshMeasures, OnlyClosedZonesHaveAVolume) {
  VKMCldPolygon* mesh = MakeMesh(factory, Joined(Cube(2), Cube(1, 5)));
  // Triangles 1 to 12 belong to the large cube and 13 to 24 to the small one. Turning the fifth
  // mixes the winding of the large cube, and removing the last opens the small one. The area is 24
  // + 6 - 0.5 = 29.5, and the volume is that of the large cube alone, -8.
  mesh->SetTriangle(5, Reversed(mesh->GetCorners(5)));
  mesh->RemoveTriangle(24);
  Services::ComputePolygonAreaVolume(mesh, area, volume, count, closedCount, false);
  EXPECT_NEAR(area, 29.5, 1e-9);
  EXPECT_NEAR(volume, -8, 1e-9);
  EXPECT_EQ(std::pair(count, closedCount), std::pair(2, 1));

  // Hiding a corner of the large cube opens it as well, so no closed zone is left and the volume
  // is exactly 0.
  mesh->SetActiveAt(1, false);
  Services::ComputePolygonAreaVolume(mesh, area, volume, count, closedCount, true);
  EXPECT_EQ(std::pair(volume, closedCount), std::pair(0.0, 0));
}

TEST_F(MeshMeasures, CentroidsWeighTheMeshesOfABody) {
  VKMCldBody* body = MakeMeshBody(factory, Cube(2));
  AddMesh(body, Cube(1, 45));
  double mean[3], ofArea[3], ofVolume[3];
  Services::ComputeBodyGeometricalProperties(body, mean, ofArea, ofVolume, area, volume, count,
                                             closedCount);
  // The centres are at 0 and 45 on each axis. The mean of the points weighs both cubes alike, 45 /
  // 2 = 22.5. By area the weights are 24 and 6, so 45 x 6 / 30 = 9, and by volume 8 and 1, so 45 /
  // 9 = 5.
  EXPECT_TRUE(Near(VKMMathPoint(mean), kSkewMotion * VKMMathPoint(22.5, 22.5, 22.5)));
  EXPECT_TRUE(Near(VKMMathPoint(ofArea), kSkewMotion * VKMMathPoint(9, 9, 9)));
  EXPECT_TRUE(Near(VKMMathPoint(ofVolume), kSkewMotion * VKMMathPoint(5, 5, 5)));
  // A cube of side 2 in 12 triangles has 12 sides of length 2 and 6 diagonals of length 2√2, 18
  // edges in all.
  EXPECT_NEAR(Services::GetMeanEdgeSize(Services::GetFirstPolygon(body)),
              (24 + 12 * std::sqrt(2)) / 18, 1e-9);

  Services::ComputePolygonGeometricalProperties(MakeMesh(factory, GridMesh(2, 2)), mean, ofArea,
                                                ofVolume, area, volume, count, closedCount);
  EXPECT_TRUE(Near(VKMMathPoint(ofArea), {1, 1, 0}));
  // An open sheet has no volume to weigh by, so its volume centroid is the origin.
  EXPECT_EQ(VKMMathPoint(ofVolume), VKMMathPoint());
}

TEST_F(MeshMeasures, NestedShellsAlternateInAnyOrder) {
  // The first three are nested and the last lies outside them, so the solid holds 216 - 64 + 8 + 1
  // = 161. The open sheet added below counts as a fifth zone without volume.
  const IndexedMesh cubes[] = {Cube(6), Cube(4), Cube(2), Cube(1, 9)};
  // The order must start ascending, or next_permutation would stop before it has gone through all
  // 24 orders.
  std::array order{0, 1, 2, 3};
  Random random;
  do {
    IndexedMesh all = GridMesh(1, 1);
    for (const int i : order)
      all = Joined(all, random.Integer(0, 1) ? TurnedOver(cubes[i]) : cubes[i]);
    VKMCldBody* oriented = nullptr;
    ASSERT_TRUE(Services::OutwardsOrientation(MakeMeshBody(factory, all), oriented));
    Services::ComputeBodyAreaVolume(oriented, area, volume, count, closedCount, true);
    EXPECT_NEAR(volume, -161, 1e-4);
    EXPECT_EQ(std::pair(count, closedCount), std::pair(5, 4));
  } while (std::next_permutation(order.begin(), order.end()));
}

// A sphere of mixed winding is read with outward normals, and so measured with a negative volume,
// whatever triangle comes first, wherever it lies and whatever its scale.
TEST_F(MeshMeasures, AMixedSphereHasTheSameVolumeInEveryCopy) {
  const IndexedMesh sphere = Moved(IcosphereMesh(2, 2), kSkewMotion * VKMMathVector(3, -2, 5));
  const double enclosed = Volume(sphere);
  // A ball of radius 2 holds about 33.5 and the facets lie inside it. A positive value also shows
  // that the sphere starts with outward winding.
  ASSERT_GT(enclosed, 30);
  for (const MeshVariant& variant : InvarianceTableAndFar(sphere)) {
    SCOPED_TRACE(variant.name);
    Services::ComputePolygonAreaVolume(MakeMesh(factory, variant.mesh), area, volume, count,
                                       closedCount, true);
    const double scale = std::pow(variant.scale, 3);
    EXPECT_NEAR(volume, -enclosed * scale, 1e-9 * enclosed * scale);
  }
}

// The points of a cloud mesh moved one by one through the centre turn a sphere of mixed winding
// inside out: it is read outwards again, as the store hears of each move.
TEST_F(MeshMeasures, AMixedSphereFollowsTheMovesOfItsPoints) {
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint(3, -2, 5);
  IndexedMesh sphere = Moved(IcosphereMesh(2, 2), centre.AsVector());
  const double enclosed = Volume(sphere);
  for (std::size_t triangle = 0; triangle < sphere.triangles.size(); triangle += 3)
    sphere.triangles[triangle] = Reversed(sphere.triangles[triangle]);
  VKMCldPolygon* mesh = MakeMesh(factory, sphere);
  // Measuring before the moves makes the mesh settle its winding once, so a reading kept from then
  // would show afterwards as the opposite sign.
  Services::ComputePolygonAreaVolume(mesh, area, volume, count, closedCount, true);
  EXPECT_NEAR(volume, -enclosed, 1e-9 * enclosed);
  // Each point p goes to 2 x centre - p, a reflection that keeps the volume but turns the winding
  // inside out.
  for (int point = 1; point <= mesh->GetPointCount(); ++point)
    mesh->SetPointAt(point, centre - (mesh->GetPointAt(point) - centre));
  Services::ComputePolygonAreaVolume(mesh, area, volume, count, closedCount, true);
  EXPECT_NEAR(volume, -enclosed, 1e-9 * enclosed);
}

TEST_F(MeshMeasures, AOnePieceShellIsTurnedOutwardsWhateverItsPointsHold) {
  IndexedMesh withUnusedPoint = TurnedOver(Cube(2));
  // This ninth point belongs to no triangle, and the oriented mesh must have just the eight
  // corners.
  withUnusedPoint.points.push_back(kSkewMotion * VKMMathPoint(7, 7, 7));
  const struct {
    const char* name;
    IndexedMesh arrays;
    int hiddenPosition;  // 0 for none
  } cases[] = {
      {"inwards", TurnedOver(Cube(2)), 0},
      {"outwards", Cube(2), 0},
      {"with an unused point", withUnusedPoint, 0},
      // Hidden corners do not hide triangles from the volume that tells the sides.
      {"with a hidden corner", TurnedOver(Cube(2)), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMCldBody* body = MakeMeshBody(factory, c.arrays);
    if (c.hiddenPosition != 0) body->GetMeshes().front()->SetActiveAt(c.hiddenPosition, false);
    VKMCldBody* oriented = nullptr;
    ASSERT_TRUE(Services::OutwardsOrientation(body, oriented));
    ASSERT_EQ(oriented->GetMeshes().size(), 1U);
    EXPECT_EQ(oriented->GetMeshes().front()->GetValidPointCount(), 8);
    EXPECT_NEAR(Volume(ArraysOf(*oriented)), 8, 1e-9);
  }
}

TEST_F(MeshMeasures, AShellThatTouchesAnotherIsNoCavity) {
  // The boxes hold 2 x 4 x 4 = 32 and 1, and meet in the plane x = 0. Taken for a cavity, the
  // small one would give 31 instead of 33.
  VKMCldBody* body = MakeMeshBody(factory, BoxMesh({-2, -2, -2}, {0, 2, 2}));
  AddMesh(body, BoxMesh({0, 0, 0}, {1, 1, 1}));
  VKMCldBody* oriented = nullptr;
  ASSERT_TRUE(Services::OutwardsOrientation(body, oriented));
  EXPECT_NEAR(Volume(ArraysOf(*oriented)), 33, 1e-9);
}

/// The shells nest across the meshes of the body, and whatever their winding, numbering or pose.
TEST_F(MeshMeasures, ShellsOfSeveralMeshesNestInEveryCopy) {
  // The shells hold 216, 5 x 4 x 4 = 80 and 1, so the solid holds 216 - 80 + 1 = 137.
  const IndexedMesh outer = BoxMesh({0, 0, 0}, {6, 6, 6});
  const IndexedMesh cavity = BoxMesh({1, 1, 1}, {6, 5, 5}, 2);  // against the outer wall
  const IndexedMesh island = BoxMesh({2, 2, 2}, {3, 3, 3});
  const struct {
    const char* name;
    IndexedMesh first, second;
  } cases[] = {
      {"one mesh", Joined(Joined(outer, TurnedOver(island)), cavity), {}},
      {"island apart", Joined(TurnedOver(outer), cavity), TurnedOver(island)},
      {"outer apart", island, Joined(outer, cavity)},
  };
  for (const auto& c : cases) {
    for (const MeshVariant& variant : InvarianceTable(Moved(c.first, kSkewMotion))) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << variant.name);
      VKMCldBody* body = MakeMeshBody(factory, variant.mesh);
      if (!c.second.triangles.empty()) {
        // The second mesh must follow the motion of the variant, or its shells would no longer
        // nest with those of the first.
        AddMesh(body, Moved(Moved(c.second, kSkewMotion), variant.motion));
      }
      VKMCldBody* oriented = nullptr;
      ASSERT_TRUE(Services::OutwardsOrientation(body, oriented));
      EXPECT_EQ(oriented->GetMeshes().size(), 3U);
      // Measured in the oriented order, as a copy of mixed winding keeps it so.
      Services::ComputeBodyAreaVolume(oriented, area, volume, count, closedCount, true);
      const double scale = std::pow(variant.scale, 3);
      EXPECT_NEAR(volume, -(216 - 80 + 1) * scale, 1e-9 * 216 * scale);
    }
  }
}

/// A shell met after one that it holds takes that one's place, and the held one follows it.
TEST_F(MeshMeasures, ShellsComeInTheOrderOfTheirNesting) {
  VKMCldBody* body = MakeMeshBody(factory, Cube(1, 1.5));  // inside the last
  AddMesh(body, Cube(2, 20));
  AddMesh(body, Cube(4, 2));
  VKMCldBody* oriented = nullptr;
  ASSERT_TRUE(Services::OutwardsOrientation(body, oriented));
  // The cubes are told apart by area: 96 for side 4, 24 for side 2 and 6 for side 1. The small one
  // spans 1 to 2 within the large one's 0 to 4, so it comes right after it and the separate cube
  // comes last.
  std::vector<long> areas;
  for (const VKMCldPolygon* mesh : oriented->GetMeshes()) {
    areas.push_back(std::lround(Area(ArraysOf(*mesh))));
  }
  EXPECT_EQ(areas, (std::vector<long>{96, 6, 24}));
}

TEST_F(MeshMeasures, OneMeshIsTurnedOutwardsOnlyWhenClosed) {
  VKMCldPolygon* mesh = MakeMesh(factory, TurnedOver(Cube(2)));
  mesh->SetActiveAt(1, false);
  // With true the hidden corner leaves the shell open and it is refused; with false the shell
  // counts as closed. The second round of the loop shows that a mesh already outward is accepted
  // and not turned back.
  EXPECT_FALSE(Services::OutwardsOrientation(mesh, true));
  for (int call = 0; call < 2; ++call) {
    EXPECT_TRUE(Services::OutwardsOrientation(mesh, false));
    EXPECT_NEAR(Volume(ArraysOf(*mesh)), 8, 1e-9);
  }
  EXPECT_FALSE(Services::OutwardsOrientation(MakeMesh(factory, GridMesh(2, 2)), false));
}

TEST_F(MeshMeasures, AMeshIsCheckedAgainstItsSolid) {
  VKMBody* block = MakeBrepBlock(factory, VKMMathPlane(), 1, 2, 3);
  VKMCldPolygon* mesh = MakeMesh(factory, BoxMesh({0, 0, 0}, {1, 2, 3}));
  const CapturedOutput output;
  EXPECT_TRUE(Services::CheckOrientation(block, mesh, count));
  EXPECT_NE(output.Text().find("PourcentOK = 100        NbCompute = 150\n"), std::string::npos);
  mesh->ReverseAllTriangles();
  EXPECT_FALSE(Services::CheckOrientation(block, mesh, count));
  // A reversed mesh fails with all 150 samples computed, while the one-sided Moebius strip fails
  // with none.
  EXPECT_EQ(count, 150);
  EXPECT_FALSE(Services::CheckOrientation(block, MakeMesh(factory, MoebiusMesh(5, 1)), count));
  EXPECT_EQ(count, 0);
}

TEST_F(MeshMeasures, BarycentricWeightsSnapNearAnEdge) {
  const double a[] = {0, 0, 0}, b[] = {1, 0, 0}, c[] = {0, 1, 0};
  // For this triangle the weights of b and c are x and y, and a takes what is left of 1; z plays
  // no part. In the first case -0.0005 snaps to 0 and a gets 0.5. In the second -0.002 is too far
  // out to snap. In the third it is the rest, 1 - 1.0005, that snaps, and the other two stay as
  // they are. A NaN point gives (1, 0, 0) and is not inside.
  const struct {
    VKMMathPoint point, weights;
    bool isInside;
  } cases[] = {
      {{-0.0005, 0.5, 7}, {0.5, 0, 0.5}, true},
      {{-0.002, 0.5, 0}, {0.502, -0.002, 0.5}, false},
      {{0.5, 0.5005, 0}, {0, 0.5, 0.5005}, true},
      {{NAN, 0, 0}, {1, 0, 0}, false},
  };
  double weights[3];
  for (const auto& [point, expected, isInside] : cases) {
    EXPECT_EQ(Services::GetBarycentricCoordinates(point.ToArray().data(), a, b, c, weights),
              isInside);
    EXPECT_TRUE(Near(VKMMathPoint(weights), expected));
  }
  // A triangle with two equal corners and a segment of no length are both refused.
  EXPECT_FALSE(Services::GetBarycentricCoordinates(c, a, b, b, weights));
  EXPECT_FALSE(Services::GetBarycentricCoordinates(c, b, b, weights));
  EXPECT_EQ(VKMMathPoint(weights), VKMMathPoint(1, 0, 0));
}

TEST_F(MeshMeasures, CorrectedPointsLieOnTheSphere) {
  // At this polar angle the three corners are 20 degrees apart.
  const double sine = std::sin(10 * VKMDegreeToRadian) / std::sin(VKMPI / 3);
  // Corners 120 degrees apart about the axis are 2 x sine x sin 60° from each other on a unit
  // sphere. Setting this equal to 2 x sin 10°, the chord of 20 degrees, gives the sine above.
  float corner[3][3], normal[3][3], out[3];
  for (int i = 0; i < 3; ++i) {
    const VKMMathVector radial =
        VKMMathVector(sine, 0, std::sqrt(1 - sine * sine)).Rotated({0, 0, 1}, i * VKM2PI / 3);
    (kSkewMotion * radial).CopyTo(normal[i]);
    (kSkewMotion * VKMMathPoint(10 * radial)).CopyTo(corner[i]);
  }
  for (int i = 0; i <= 12; ++i) {
    for (int j = 0; i + j <= 12; ++j) {
      Services::CorrectionPointOnPolygon(corner[0], corner[1], corner[2], normal[0], normal[1],
                                         normal[2], i / 12.0, j / 12.0, out);
      // The plane of the corners passes about 9.8 from the centre, so an uncorrected point in the
      // middle would miss by 0.2, far more than the allowance.
      EXPECT_NEAR(VKMMathPoint(out).DistanceTo(kSkewMotion * VKMMathPoint()), 10, 0.005);
      // At the three corners one weight is 1 and the others are 0, and the result must be the
      // corner itself, to the bit. The third corner has the weight left over, so it answers to i =
      // j = 0.
      if (i % 12 == 0 && j % 12 == 0) {
        EXPECT_EQ(VKMMathPoint(out), VKMMathPoint(corner[i ? 0 : j ? 1 : 2]));
      }
    }
  }
  Services::CorrectionPointOnPolygon(MakeMesh(factory, IcosphereMesh(10, 2)), 9, 0.3, 0.3, out);
  EXPECT_NEAR(VKMMathVector(out).Norm(), 10, 0.02);
}

TEST_F(MeshMeasures, TheNormalOfASphereIsRadialFromAnyDistance) {
  VKMCldPolygon* sphere = MakeMesh(factory, IcosphereMesh(10));
  Random random;
  VKMMathVector normal;
  for (int i = 0; i < 100; ++i) {
    const VKMMathVector radial = random.Direction();
    // The points lie on both sides of the surface at radius 10, and the normal must point outwards
    // from either side.
    ASSERT_EQ(Services::MeshNormal(sphere, VKMMathPoint(random.Uniform(9, 12) * radial), normal),
              0);
    EXPECT_LT(normal.AngleTo(radial), 2);
    EXPECT_NEAR(normal.Norm(), 1, 1e-12);
  }
  EXPECT_EQ(Services::MeshNormal(sphere, {1e4, 0, 0}, normal), 0);
  EXPECT_EQ(Services::MeshNormal(sphere, {NAN, 0, 0}, normal), 2);
}

TEST_F(MeshMeasures, FindsTheTrianglesThatTouchADisc) {
  VKMCldPolygon* grid = MakeMesh(factory, GridMesh(12, 12));
  double center[] = {5.3, 6.15, 0};
  const int seed = grid->GetNearestLocation(VKMMathPoint(center))->triangle;
  for (const double radius : {0.0, 0.2, 1.0, 3.4}) {
    std::vector<int> touching;
    for (const int triangle : grid->GetValidTriangles()) {
      const auto [a, b, c] = grid->GetCornerPoints(triangle);
      const double square = NearestPoint({a, b, c}, VKMMathPoint(center)).squareDistance;
      // The tiny addition lets radius 0 still find the triangle under the centre when rounding
      // leaves a distance just above zero.
      if (square <= Square(radius) + 1e-20) touching.push_back(triangle);
    }
    VKMRawCollint found;
    count = Services::FindTriangles(grid, seed, center, radius, found, {0, 0, -1}, false);
    found.QuickSort();
    EXPECT_EQ(found.AsVector(), touching);
    EXPECT_EQ(count, found.Size());
  }
  float above[] = {5.3f, 6.15f, 4};
  VKMRawCollint out;
  // The whole grid has 12 x 12 x 2 = 288 triangles.
  EXPECT_EQ(Services::GetNeighbours(grid, above, seed, 0.9, false, out), 288);
  EXPECT_EQ(Services::GetNeighbours(grid, above, seed, 0.9, true, out), 1);
  EXPECT_EQ(Services::GetNeighbours(grid, above, 1, 0.9, true, out), -1);
}

TEST_F(MeshMeasures, HiddenPointsLeaveTheMapsAndHandles) {
  VKMCldBody* body = MakeMeshBody(factory, GridMesh(2, 2));
  VKMCldPolygon* grid = Services::GetFirstPolygon(body);
  VKMCldPolygon* active = nullptr;
  // With no point hidden there is nothing to map and no part to extract: the extraction succeeds
  // but gives null.
  EXPECT_EQ(Services::GetTrianglesMap(grid, count), nullptr);
  EXPECT_EQ(Services::ExtractActivePolygon(grid, active), S_OK);
  EXPECT_EQ(active, nullptr);
  // A removed vertex is no inactive point: the rest, all active, still gives no part.
  VKMCldPolygon* const holed = MakeMesh(factory, GridMesh(2, 2));
  ASSERT_TRUE(holed->RemovePointAt(1));
  EXPECT_EQ(Services::ExtractActivePolygon(holed, active), S_OK);
  EXPECT_EQ(active, nullptr);

  // Point 5 is the middle of the nine and touches six of the eight triangles. The two left have an
  // area of 0.5 each, hence the count of 2 and the total area of 1.
  grid->SetActiveAt(5, false);
  const std::unique_ptr<int[]> map(Services::GetTrianglesMap(grid, count));
  ASSERT_EQ(count, 2);
  const std::unique_ptr<VKMCldMeshEnrichment::T_Mesh> handle(Services::CreateBasicMesh(grid));
  EXPECT_TRUE(handle->IsTriangleUsable(map[1]));
  EXPECT_FALSE(handle->IsTriangleUsable(grid->GetTrianglesAround(5)[0]));
  Services::ExtractActivePolygon(grid, active);
  EXPECT_EQ(Area(ArraysOf(*active)), 1);

  VKMCldMeshEnrichment::T_Cloud* cloud = Services::CreateBasicCloud(body);
  VKMMathPoint fifth;
  cloud->GetPoint(5, fifth);
  // The cloud counts from 0 and the mesh from 1, so index 5 is point 6 and index 9 is past the
  // last of nine points.
  EXPECT_EQ(fifth, grid->GetPointAt(6));
  EXPECT_FALSE(cloud->IsValid(9));
  Services::Remove(cloud);
}

TEST_F(MeshMeasures, TheActivePartAndItsBordersFaceAsTheWholeReadsIt) {
  // A tilted 7 x 4 sheet, read by its larger part; the three left columns are wound the other way
  // in one case, so that its left part, kept active, holds the other winding alone.
  const VKMMathVector up = kSkewMotion * VKMMathVector(0, 0, 1);
  for (const int turnedColumns : {0, 3}) {
    SCOPED_TRACE(testing::Message() << turnedColumns << " columns turned over");
    IndexedMesh sheet = GridMesh(7, 4);
    for (auto& corners : sheet.triangles) {
      const VKMMathPoint centre =
          Centroid(sheet.points[corners[0]], sheet.points[corners[1]], sheet.points[corners[2]]);
      // Swapping two corners turns a triangle over. With 0 columns no centre qualifies; with 3 the
      // turned side has 24 triangles against 32, so the larger part still faces up.
      if (centre.x < turnedColumns) std::swap(corners[1], corners[2]);
    }
    VKMCldPolygon* const mesh = MakeMesh(factory, Moved(sheet, kSkewMotion));
    ASSERT_GT(Dot(mesh->GetTriangleNormal(1), up), 0);
    for (const int position : mesh->GetPositions()) {
      // Positions count from 1 and the array from 0. The column is read from the flat sheet, as
      // the skewed one no longer has its columns along x.
      mesh->SetActiveAt(position, sheet.points[position - 1].x <= 3);
    }

    VKMCldPolygon* part = nullptr;
    ASSERT_EQ(Services::ExtractActivePolygon(mesh, part), S_OK);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->GetValidTriangleCount(), 24);
    for (const int triangle : part->GetValidTriangles()) {
      EXPECT_GT(Dot(part->GetTriangleNormal(triangle), up), 0) << "triangle " << triangle;
    }

    // The border of the active part turns as that of an upward sheet, clockwise seen from above.
    const VKMCldSetOfScans* const borders = VKMCldScanServices::GetFreeEdges(mesh, 0);
    ASSERT_NE(borders, nullptr);
    const std::vector<VKMMathPoint> loop = PolylinesOf(*borders->GetScans().at(0)).at(0);
    // The cross products of a fan from the first point add up to twice the enclosed area, wherever
    // the loop starts. The active part is 3 x 4, so a clockwise loop gives -24 along the upward
    // normal.
    VKMMathVector twiceArea;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
      twiceArea += Cross(loop[i] - loop[0], loop[i + 1] - loop[0]);
    }
    EXPECT_NEAR(Dot(twiceArea, up), -2 * 3 * 4, 1e-9);
  }
}

}  // namespace
}  // namespace vkm::test
