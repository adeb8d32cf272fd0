#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/math/BoxTree.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/math/VKMMathBox.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMTolerance.h"
#include "platform/meshops/cgal/IsotropicRemeshing.h"
#include "platform/meshops/remeshing/RemeshingFaults.h"
#include "platform/meshops/remeshing/VKMPGMSmgMesh2TriQuad.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Coordinates = std::vector<std::array<double, 3>>;
using Triangles = std::vector<std::array<int, 3>>;

/// Flat points of the xy plane, after `kSkewMotion`.
Coordinates Skewed(const std::vector<VKMMathPoint2D>& flat) {
  Coordinates points;
  for (const VKMMathPoint2D& point : flat) {
    const VKMMathPoint moved = kSkewMotion * VKMMathPoint(point[0], point[1], 0);
    points.push_back({moved[0], moved[1], moved[2]});
  }
  return points;
}

VKMMathPoint At(const Coordinates& points, int index) {
  return {points[index][0], points[index][1], points[index][2]};
}

double SmallestCorner(const RemeshedSurface& surface) {
  double smallest = 180;
  for (const auto& triangle : surface.triangles) {
    for (int corner = 0; corner < 3; ++corner) {
      const VKMMathPoint apex = At(surface.points, triangle[corner]);
      smallest =
          std::min(smallest, (At(surface.points, triangle[(corner + 1) % 3]) - apex)
                                 .AngleTo(At(surface.points, triangle[(corner + 2) % 3]) - apex));
    }
  }
  return smallest;
}

/// The area of a flat surface whose triangles all face along the plane's normal; NaN otherwise.
double AreaFacingUp(const RemeshedSurface& surface) {
  const VKMMathVector up = kSkewMotion * VKMMathVector(0, 0, 1);
  double area = 0;
  for (const auto& [a, b, c] : surface.triangles) {
    const VKMMathVector cross =
        TriangleCross(At(surface.points, a), At(surface.points, b), At(surface.points, c));
    if (!(Dot(cross, up) > 0)) return NAN;
    area += cross.Norm() / 2;
  }
  return area;
}

// Two free points close together make two slivers that no flip mends: only merging them does.
TEST(SliverCleanup, MergesTwoPointsThatAreTooClose) {
  std::vector<VKMMathPoint2D> flat;
  for (int corner = 0; corner < 6; ++corner) {
    flat.emplace_back(std::cos(corner * VKMPI / 3), std::sin(corner * VKMPI / 3));
  }
  flat.emplace_back(0.01, 0);   // 6, beside the ring's corners 4 to 1
  flat.emplace_back(-0.01, 0);  // 7, beside 1 to 4
  const Triangles triangles{{6, 4, 5}, {6, 5, 0}, {6, 0, 1}, {6, 1, 7},
                            {6, 7, 4}, {7, 1, 2}, {7, 2, 3}, {7, 3, 4}};
  const Coordinates points = Skewed(flat);
  const auto mended = MendSlivers(points, triangles, {});
  ASSERT_TRUE(mended);
  EXPECT_EQ(mended->triangles.size(), 6U);
  EXPECT_GT(SmallestCorner(*mended), 55);
  EXPECT_NEAR(AreaFacingUp(*mended), 3 * std::sqrt(3.0) / 2, 1e-12);
}

// A free point pushed past the ring around it turns triangles over, folded onto their neighbours:
// the cleanup undoes the folds, and of the ways to do so takes one that leaves no needle. The
// rings alone have tilings whose smallest corner is over 30 degrees.
TEST(SliverCleanup, UndoesTrianglesTurnedOverTheirNeighboursWithoutNeedles) {
  const struct {
    const char* name;
    std::vector<VKMMathPoint2D> ring;
    VKMMathPoint2D centre;
  } cases[] = {
      {"regular ring",
       {{1, 0}, {0.5, 0.866}, {-0.5, 0.866}, {-1, 0}, {-0.5, -0.866}, {0.5, -0.866}},
       {1.2, 0.05}},
      {"uneven ring",
       {{1.107, 0.041},
        {0.402, 0.692},
        {-0.537, 0.933},
        {-1.086, -0.040},
        {-0.479, -0.798},
        {0.626, -0.991}},
       {0.799, 0.848}},
      {"uneven ring, far point",
       {{1.000, 0.017},
        {0.486, 0.777},
        {-0.395, 0.706},
        {-1.171, 0.027},
        {-0.409, -0.713},
        {0.585, -0.917}},
       {-1.105, -1.362}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<VKMMathPoint2D> flat = c.ring;
    flat.push_back(c.centre);
    const Triangles triangles{{6, 0, 1}, {6, 1, 2}, {6, 2, 3}, {6, 3, 4}, {6, 4, 5}, {6, 5, 0}};
    double area = 0;
    for (int corner = 2; corner < 6; ++corner) {
      const VKMMathVector2D u = flat[corner - 1] - flat[0];
      const VKMMathVector2D v = flat[corner] - flat[0];
      area += (u[0] * v[1] - u[1] * v[0]) / 2;
    }
    const auto mended = MendSlivers(Skewed(flat), triangles, {});
    ASSERT_TRUE(mended);
    EXPECT_NEAR(AreaFacingUp(*mended), area, 1e-12);
    EXPECT_GT(SmallestCorner(*mended), 25);
  }
}

// A free point just above the middle of a border edge, where moving it to either end would turn
// a triangle over: it lands on the border, which keeps its line and gains that vertex.
TEST(SliverCleanup, SnapsAFlatTriangleOntoTheBorderUnderIt) {
  const Coordinates points = Skewed({{0, 0}, {2, 0}, {1, 0.02}, {0, 1}, {1, 0.3}, {2, 1}});
  const Triangles triangles{{0, 1, 2}, {0, 2, 3}, {2, 4, 3}, {2, 1, 5}, {2, 5, 4}};
  const auto mended = MendSlivers(points, triangles, {});
  ASSERT_TRUE(mended);
  EXPECT_EQ(mended->triangles.size(), 4U);
  EXPECT_GE(SmallestCorner(*mended), 5);
  EXPECT_NEAR(AreaFacingUp(*mended), 2 - 0.7, 1e-12);  // the strip less its notch at the top
  const VKMMathPoint foot = kSkewMotion * VKMMathPoint(1, 0, 0);
  EXPECT_TRUE(std::ranges::any_of(mended->points, [&](const std::array<double, 3>& point) {
    return foot.DistanceTo({point[0], point[1], point[2]}) < 1e-12;
  }));
}

struct Remeshed {
  HRESULT status;
  IndexedMesh mesh;
};

Remeshed Remesh(const IndexedMesh& mesh, int density, double sharpDegrees = 20) {
  const auto input = MakePolyMesh(mesh);
  const auto remesher = VKMPGMSmgCreateMesh2TriQuad(nullptr, VKMTolerance(), input);
  remesher->SetDensity(density);
  remesher->SetAngle(sharpDegrees);
  const HRESULT status = remesher->Run();
  if (status < 0) return {status, {}};
  return {status, ArraysOf(*remesher->GetResult())};
}

/// The faults of a copy's remeshing against the original, wound as the copy is placed. A copy of
/// mixed winding is remeshed one way or the other, as a whole; near the rim of a thin part
/// triangles of both sides lie close, so a result wound inwards is compared turned over.
RemeshingFaults FaultsOnCopy(const IndexedMesh& result, const IndexedMesh& original,
                             const MeshVariant& variant, int density) {
  IndexedMesh wound = original;
  for (VKMMathPoint& point : wound.points) point = variant.motion * point;
  const double edge = DiagonalAlongPrincipalAxes(variant.mesh.points) / density;
  const RemeshingFaults outwards = FindRemeshingFaults(result, wound, edge);
  const RemeshingFaults inwards = FindRemeshingFaults(TurnedOver(result), wound, edge);
  return inwards.facingAgainst < outwards.facingAgainst ? inwards : outwards;
}

/// A sheet 3 long and 2 wide bent back on itself round a rim of radius 0.05, through 4 rows of
/// 45 degrees each, in 40 columns: panel z = 0 in the first 18, rim in the next 4, panel z = 0.1
/// back over it in the last 18. The sheet turns by 180 degrees with no edge bending past 120.
/// The walls of a hollow ball, tilted and off the origin: the outer sphere facing out, the inner
/// one turned into the cavity.
std::array<IndexedMesh, 2> HollowBallWalls(double outerRadius, double innerRadius,
                                           int subdivisions) {
  const VKMMathTransformation offOrigin =
      kSkewMotion * VKMMathTransformation(VKMMathVector(7, -4, 3));
  return {Moved(IcosphereMesh(outerRadius, subdivisions), offOrigin),
          Moved(TurnedOver(IcosphereMesh(innerRadius, subdivisions)), offOrigin)};
}

IndexedMesh Hairpin() {
  constexpr double radius = 0.05;
  return ParametricMesh(40, 4, [&](double u, double v) {
    if (u <= 0.45) return VKMMathPoint(3 * u / 0.45, 2 * v, 0);
    if (u < 0.55) {
      const double angle = VKMPI * (u - 0.45) / 0.1;
      return VKMMathPoint(3 + radius * std::sin(angle), 2 * v, radius * (1 - std::cos(angle)));
    }
    return VKMMathPoint(3 * (1 - u) / 0.45, 2 * v, 2 * radius);
  });
}

// The check behind the remesher's status, on a tilted sheet whose faults are known: a triangle
// turned over folds on its three sides and faces against the sheet, one squashed flat has no
// area, and a crease folds where the input lacks it, on a flat, a gently curved or a noisy input.
// Where the input itself turns past 120 degrees within half the reach, as round the rim of a sheet
// bent back on itself more tightly than an edge, the two panels may meet there at a fold; beside
// the other panel of that sheet or of a wedge, away from the rim, and between walls that face each
// other farther apart than the reach, a fold still counts.
TEST(RemeshingFaults, CountsWhatTheResultHasAndTheInputLacks) {
  const IndexedMesh sheet = Moved(GridMesh(6, 6, 0.5), kSkewMotion);
  // Bent by 130 degrees along the line x = 1.5: its edges there fold.
  const auto crease = [](IndexedMesh mesh) {
    for (VKMMathPoint& point : mesh.points) {
      if (point.x > 1.5)
        point = {1.5 + (point.x - 1.5) * std::cos(130 * VKMPI / 180), point.y,
                 (point.x - 1.5) * std::sin(130 * VKMPI / 180)};
    }
    return mesh;
  };
  IndexedMesh creased = crease(GridMesh(6, 6, 0.5));
  // Both curved across the crease by 33 degrees in all.
  const auto curved = [](IndexedMesh mesh) {
    for (VKMMathPoint& point : mesh.points) point.z += 0.1 * (point.y - 1.5) * (point.y - 1.5);
    return Moved(mesh, kSkewMotion);
  };
  const IndexedMesh curvedSheet = curved(GridMesh(6, 6, 0.5));
  const IndexedMesh curvedCrease = curved(creased);
  creased = Moved(creased, kSkewMotion);
  const IndexedMesh hairpin = Moved(Hairpin(), kSkewMotion);
  // The hairpin's two panels meeting at the tip of its rim, where their 4 edges bend by 178
  // degrees.
  const IndexedMesh knife = Moved(ParametricMesh(10, 4,
                                                 [](double u, double v) {
                                                   // Out to the tip at u = 0.5, and back.
                                                   const double out = 1 - std::abs(1 - 2 * u);
                                                   const double z =
                                                       u <= 0.5 ? 0.05 * out : 0.1 - 0.05 * out;
                                                   return VKMMathPoint(3.05 * out, 2 * v, z);
                                                 }),
                                  kSkewMotion);
  // A groove 0.35 deep along x = 1.5 in the hairpin's first panel, away from the other: its 4
  // edges at the bottom bend by 129 degrees, its sides by 64.5 degrees from the panel.
  IndexedMesh grooved = Hairpin();
  for (int row = 0; row <= 4; ++row) grooved.points[row * 41 + 9].z = -0.35;
  grooved = Moved(grooved, kSkewMotion);
  // A thin wedge of two triangles, its sheets 0.09 apart under the crease and joined only at a
  // knife edge 18.5 away, each triangle reaching from that edge past the crease.
  const IndexedMesh wedge =
      Moved(IndexedMesh{{{-1, 1.5, 0}, {20, -30, 0}, {20, 30, 0}, {-1, 1.5, -0.1}},
                        {{0, 1, 2}, {3, 2, 1}}},
            kSkewMotion);
  // The sheet as scanned: points a fifth of its cells apart, each up to 0.03 off the plane, the
  // normals of their triangles up to 25 degrees off the plane's.
  const IndexedMesh noisy =
      Moved(HeightFieldMesh(30, 30, 3, 3,
                            [](double x, double y) {
                              return 0.03 * std::sin(97 * x + 13 * y) * std::cos(31 * x - 89 * y);
                            }),
            kSkewMotion);
  // A channel 0.6 wide, its floor between y = -0.05 and 0.55, its walls rising 1 and leaning out
  // by 11 degrees: they face each other, their normals 157 degrees apart, 0.3 from the line
  // y = 0.25 along its floor, and no edge bends past 120 degrees.
  const IndexedMesh channel = Moved(ParametricMesh(6, 3,
                                                   [](double u, double v) {
                                                     const double x = 3 * u;
                                                     if (v < 1.0 / 3) {
                                                       const double z = 1 - 3 * v;
                                                       return VKMMathPoint(x, -0.05 - 0.2 * z, z);
                                                     }
                                                     if (v <= 2.0 / 3) {
                                                       return VKMMathPoint(x, 1.8 * v - 0.65, 0);
                                                     }
                                                     const double z = 3 * v - 2;
                                                     return VKMMathPoint(x, 0.55 + 0.2 * z, z);
                                                   }),
                                    kSkewMotion);
  // A strip of the sheet along that line, creased across the channel's floor.
  IndexedMesh strip = GridMesh(6, 1, 0.5);
  for (VKMMathPoint& point : strip.points) point.y = point.y == 0 ? 0.05 : 0.45;
  strip = Moved(crease(strip), kSkewMotion);
  IndexedMesh turned = sheet;
  std::swap(turned.triangles[20][0], turned.triangles[20][1]);
  // A point of its own, on the middle of a side, makes one triangle flat and leaves the rest.
  IndexedMesh squashed = sheet;
  const auto [a, b, unused] = squashed.triangles[20];
  squashed.points.push_back(squashed.points[a] + (squashed.points[b] - squashed.points[a]) / 2);
  squashed.triangles[20][2] = static_cast<int>(squashed.points.size()) - 1;
  const struct {
    const char* name;
    IndexedMesh result;
    const IndexedMesh& input;
    RemeshingFaults faults;
  } cases[] = {
      {"same sheet", sheet, sheet, {}},
      {"one triangle turned over", turned, sheet, {3, 1, 0}},
      {"one corner squashed onto a side", squashed, sheet, {0, 0, 1}},
      {"crease of the input", creased, creased, {}},
      // The crease's 6 edges, and the 36 triangles beyond it, turned by 130 degrees.
      {"crease that the input lacks", creased, sheet, {6, 36, 0}},
      {"crease that a gently curved input lacks", curvedCrease, curvedSheet, {6, 36, 0}},
      {"rim rounded more tightly than an edge", knife, hairpin, {}},
      {"groove beside the other panel of a thin sheet", grooved, hairpin, {4, 0, 0}},
      // Beyond the crease the sheet faces against the wedge's upper sheet but faces the lower one,
      // which lies within twice that distance: near the far side of a part so thin, that is all.
      {"crease beside the far sheet of a wedge", creased, wedge, {6, 0, 0}},
      {"crease that a noisy scan lacks", creased, noisy, {6, 36, 0}},
      // Beyond the crease the strip faces against the floor and both walls.
      {"crease across the floor of a channel wider than the reach", strip, channel, {1, 6, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RemeshingFaults faults = FindRemeshingFaults(c.result, c.input, 0.5);
    EXPECT_EQ(faults.newFolds, c.faults.newFolds);
    EXPECT_EQ(faults.facingAgainst, c.faults.facingAgainst);
    EXPECT_EQ(faults.flat, c.faults.flat);
  }
}

// What a result's pieces are, enclose and cover, against a hollow ball tilted and off the origin:
// its wall as given or rounded more coarsely, on points of the input, is sound; turned inside out,
// lost or torn, it is not. A strip without area that parts a sheet may go, and only such a strip.
// A slit tube may lose what chords cut off, but not most of its area.
TEST(RemeshingFaults, SeesAPieceTurnedInsideOutLostOrTorn) {
  const auto [outer, inner] = HollowBallWalls(3, 2.5, 3);
  const IndexedMesh hollow = Joined(outer, inner);
  // The ball's volume is 26.0, its area 191 and its longest side 0.45, which bounds a change of
  // volume by 50: turned inside out or lost, the cavity changes it by 2 x 63.7 or 63.7.
  const auto [coarserOuter, coarserInner] = HollowBallWalls(3, 2.5, 2);
  const IndexedMesh coarser = Joined(coarserOuter, coarserInner);
  // A sheet whose middle row of cells is squashed flat: the strip joins two borders, and the
  // sheet without it is two.
  IndexedMesh squashed = GridMesh(6, 6, 0.5);
  for (VKMMathPoint& point : squashed.points) point.y = point.y == 2 ? 1.5 : point.y;
  const IndexedMesh parted =
      Without(squashed, [](const VKMMathPoint& centroid) { return centroid.y == 1.5; });
  const IndexedMesh sheet = Moved(GridMesh(6, 6, 0.5), kSkewMotion);
  const IndexedMesh cut = Moved(
      Without(GridMesh(6, 6, 0.5),
              [](const VKMMathPoint& centroid) { return centroid.y > 1.5 && centroid.y < 2; }),
      kSkewMotion);
  squashed = Moved(squashed, kSkewMotion);
  // A tube slit along its length, and on its points the same rounded by three chords, keeping
  // 83 % of its area, or flattened into one strip across it, keeping 32 %: both keep its shape.
  const auto tubeOf = [](int columns, double turn) {
    return Moved(ParametricMesh(columns, 8,
                                [&](double u, double v) {
                                  const double angle = turn * u;
                                  return VKMMathPoint(0.6 * std::cos(angle), 0.6 * std::sin(angle),
                                                      8 * v);
                                }),
                 kSkewMotion);
  };
  const IndexedMesh tube = tubeOf(24, 2 * VKMPI);
  const struct {
    const char* name;
    IndexedMesh result;
    const IndexedMesh& input;
    int changedShape;
    int wrongVolume;
    int lostArea;
  } cases[] = {
      {"same ball", hollow, hollow, 0, 0, 0},
      {"rounded more coarsely", coarser, hollow, 0, 0, 0},
      {"cavity's wall turned inside out", Joined(outer, TurnedOver(inner)), hollow, 0, 1, 0},
      {"cavity's wall lost", outer, hollow, 1, 1, 0},
      {"strip without area gone", Moved(parted, kSkewMotion), squashed, 0, 0, 0},
      {"strip with area gone", cut, sheet, 1, 0, 0},
      {"a triangle of the wall lost",
       Without(hollow,
               [&](const VKMMathPoint& centroid) {
                 return centroid.DistanceTo(inner.points[0]) < 0.2;
               }),
       hollow, 1, 0, 0},
      {"slit tube rounded by three chords", tubeOf(3, 2 * VKMPI), tube, 0, 0, 0},
      {"slit tube flattened into a strip", tubeOf(1, VKMPI), tube, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RemeshingFaults faults = FindRemeshingFaults(c.result, c.input, 0.5);
    EXPECT_EQ(faults.changedShape, c.changedShape);
    EXPECT_EQ(faults.wrongVolume, c.wrongVolume);
    EXPECT_EQ(faults.lostArea, c.lostArea);
  }
}

// A hollow ball whose wall is a sixtieth of an edge thick, in every copy: each piece of the result
// lies on its own sphere, wound as it is, and the solid keeps its volume. Taking points back onto
// the nearest wall, or telling a piece's winding by the nearest triangles, would mix the spheres.
TEST(Remesher, KeepsEachWallOfAThinHollowBallOnItsOwnSphere) {
  const auto [outer, inner] = HollowBallWalls(3, 2.995, 4);
  const IndexedMesh hollow = Joined(outer, inner);
  const double volume = Volume(hollow);
  const auto treeOf = [](const IndexedMesh& sphere) {
    std::vector<BoxTree::Element> elements;
    for (const auto& triangle : sphere.triangles)
      elements.push_back({static_cast<int>(elements.size()), triangle});
    return BoxTree(sphere.points, elements);
  };
  const BoxTree outerTree = treeOf(outer);
  const BoxTree innerTree = treeOf(inner);
  for (const MeshVariant& variant : InvarianceTable(hollow)) {
    SCOPED_TRACE(variant.name);
    const Remeshed remeshed = Remesh(variant.mesh, 25);
    EXPECT_EQ(remeshed.status, S_OK);
    const IndexedMesh back = Moved(remeshed.mesh, *variant.motion.Inverse());
    EXPECT_NEAR(Volume(back), volume, 0.02 * volume);
    const VKMRef<VKMIPolyMesh> mesh = MakePolyMesh(back);
    const std::vector<std::vector<int>> pieces = mesh->Store().ConnectedPieces();
    ASSERT_EQ(pieces.size(), 2u);
    for (const std::vector<int>& piece : pieces) {
      std::vector<std::array<int, 3>> triangles;
      for (const int number : piece) triangles.push_back(back.triangles[number - 1]);
      const IndexedMesh part = OnUsedPoints(back.points, std::move(triangles));
      const BoxTree& sphere = Volume(part) > 0 ? outerTree : innerTree;
      double farthest = 0;
      for (const VKMMathPoint& point : part.points) {
        farthest = std::max(farthest, sphere.Nearest(point)->squareDistance);
      }
      EXPECT_LT(std::sqrt(farthest), 1e-9);
    }
  }
}

// A slab a twenty-fourth of an edge thick, in every copy, far from the origin too: a triangle
// across its rim lies twice as far from its own side as from the other, exactly, and is found to
// face its own side whatever the rounding of the pose.
TEST(Remesher, SaysTheSameOfAThinSlabInEveryPose) {
  const IndexedMesh slab = Moved(BoxMesh({0, 0, 0}, {10, 6, 0.02}, 8), kSkewMotion);
  for (const MeshVariant& variant : InvarianceTable(slab)) {
    SCOPED_TRACE(variant.name);
    const Remeshed remeshed = Remesh(variant.mesh, 25);
    EXPECT_EQ(remeshed.status, S_OK);
    EXPECT_EQ(FaultsOnCopy(remeshed.mesh, slab, variant, 25).Count(), 0);
  }
}

// A closed blade thinner than an edge, in every copy that describes it: the remeshing turns no
// triangle against the surface, and bends no edge by more than 120 degrees where the input does
// not turn so within an edge, whether it keeps the rim's sharp lines or folds across them; and it
// says so.
TEST(Remesher, AddsNoFoldAndTurnsNoTriangleOnAThinBlade) {
  IndexedMesh blade = SphereMesh(1, 64, 32);
  for (VKMMathPoint& point : blade.points) {
    point = {20 * point.x, 6 * point.y, 0.3 * point.z + point.y * point.y * point.x / 10};
  }
  blade = Moved(blade, kSkewMotion);
  for (const int density : {20, 100}) {
    SCOPED_TRACE(density);
    for (const MeshVariant& variant : InvarianceTable(blade)) {
      SCOPED_TRACE(variant.name);
      const auto [status, result] = Remesh(variant.mesh, density);
      ASSERT_GE(status, 0);
      EXPECT_EQ(FreeEdgeCount(result) + NonManifoldEdgeCount(result), 0);
      EXPECT_TRUE(IsConsistentlyWound(result));
      const RemeshingFaults faults = FaultsOnCopy(result, blade, variant, density);
      EXPECT_EQ(faults.newFolds, 0);
      EXPECT_EQ(faults.facingAgainst + faults.flat, 0);
      EXPECT_EQ(status, S_OK);
    }
  }
}

// A closed blade 0.8 thick at edges of 1.04: its rim turns through several sharp lines a few
// hundredths apart, which no triangle of that size can join without a corner under 5 degrees. The
// remeshing keeps one line of them, so that in every copy no corner is under 5 degrees, and the
// rim's folds stand for the input's own turn there.
TEST(Remesher, LeavesNoSliverBetweenTheCloseLinesOfAThinRim) {
  IndexedMesh blade = SphereMesh(1, 128, 64);
  for (VKMMathPoint& point : blade.points) {
    point = {50 * point.x, 15 * point.y, 0.4 * point.z + 3 * point.y * point.y * point.x};
  }
  blade = Moved(blade, kSkewMotion);
  for (const MeshVariant& variant : InvarianceTable(blade)) {
    SCOPED_TRACE(variant.name);
    const auto [status, result] = Remesh(variant.mesh, 100);
    ASSERT_GE(status, 0);
    int narrowCorners = 0;
    for (const auto& triangle : result.triangles) {
      for (int corner = 0; corner < 3; ++corner) {
        const VKMMathPoint& apex = result.points[triangle[corner]];
        narrowCorners += (result.points[triangle[(corner + 1) % 3]] - apex)
                             .AngleTo(result.points[triangle[(corner + 2) % 3]] - apex) < 5;
      }
    }
    EXPECT_EQ(narrowCorners, 0);
    EXPECT_EQ(FaultsOnCopy(result, blade, variant, 100).Count(), 0);
    EXPECT_EQ(status, S_OK);
  }
}

// A thin tube slit along its length, as a hole of a CAD part is cut into patches whose seams repeat
// their points: the slit's two borders run along one line. Where the round is a few edges the
// remeshing leaves no fault; where it is under three, edges cross the tube and faults may be left;
// under two, a strip across it would keep a third of its area, and it is remeshed finer instead.
// Either way success says that there are none.
TEST(Remesher, MendsATubeSlitAlongItsLength) {
  const IndexedMesh tube = Moved(ParametricMesh(24, 8,
                                                [&](double u, double v) {
                                                  const double angle = 2 * VKMPI * u;
                                                  return VKMMathPoint(0.6 * std::cos(angle),
                                                                      0.6 * std::sin(angle), 8 * v);
                                                }),
                                 kSkewMotion);
  // The box's diagonal is 8.18 and the round 3.77.
  const struct {
    const char* name;
    int density;
    bool isMended;
  } cases[] = {{"round of 1.8 edges", 4, true},
               {"round of 2.8 edges", 6, false},
               {"round of 3.7 edges", 8, false},
               {"round of 5 edges", 11, true},
               {"round of 7 edges", 16, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const MeshVariant& variant : InvarianceTable(tube)) {
      SCOPED_TRACE(variant.name);
      const auto [status, result] = Remesh(variant.mesh, c.density);
      ASSERT_GE(status, 0);
      EXPECT_EQ(NonManifoldEdgeCount(result), 0);
      const RemeshingFaults faults = FaultsOnCopy(result, tube, variant, c.density);
      EXPECT_EQ(status == S_OK, faults.Count() == 0);
      // However few edges round, the tube is neither torn nor closed, and keeps its area but for
      // what chords cut off: a round of three chords keeps 83 % of it.
      EXPECT_EQ(faults.changedShape, 0);
      EXPECT_NEAR(Area(result) / (variant.scale * variant.scale), Area(tube), 0.17 * Area(tube));
      if (c.isMended) {
        EXPECT_EQ(faults.Count(), 0);
      }
    }
  }
}

// A strip narrower than an edge between two straight borders: the remeshing keeps its borders and
// its area, and turns nothing over.
TEST(Remesher, KeepsAStripNarrowerThanAnEdge) {
  const IndexedMesh strip = Moved(GridMesh(100, 1, 0.2), kSkewMotion);
  for (const double width : {0.2, 0.05}) {
    SCOPED_TRACE(width);
    IndexedMesh narrow = strip;
    for (VKMMathPoint& point : narrow.points) {
      const VKMMathPoint flat = *kSkewMotion.Inverse() * point;
      point = kSkewMotion * VKMMathPoint(flat.x, flat.y * width / 0.2, 0);
    }
    for (const MeshVariant& variant : InvarianceTable(narrow)) {
      SCOPED_TRACE(variant.name);
      const auto [status, result] = Remesh(variant.mesh, 50);
      ASSERT_GE(status, 0);
      const RemeshingFaults faults = FaultsOnCopy(result, narrow, variant, 50);
      EXPECT_EQ(faults.Count(), 0);
      EXPECT_EQ(status, S_OK);
      double area = 0;
      for (const auto& [a, b, d] : result.triangles) {
        area += TriangleArea(result.points[a], result.points[b], result.points[d]);
      }
      EXPECT_NEAR(area, 20 * width * variant.scale * variant.scale,
                  1e-9 * variant.scale * variant.scale);
    }
  }
}

// Two panels that meet along a bent line at which their normals part by 118 degrees, just under a
// fold: kept as a sharp line, whose chords cut across its bend, or crossed by triangles where it
// is not sharp, the crease folds nowhere.
TEST(Remesher, FoldsNowhereOnACreaseJustUnderAFold) {
  const double turn = 118 * VKMPI / 180;
  // The crease runs along y = x^2 / 4; the panels leave it square to it, one in the plane z = 0.
  const IndexedMesh creased =
      Moved(ParametricMesh(24, 12,
                           [&](double u, double v) {
                             const double x = 6 * u - 3;
                             const VKMMathVector along = VKMMathVector(1, x / 2, 0).Normalized();
                             const VKMMathVector across(-along.y, along.x, 0);
                             const VKMMathVector up(0, 0, 1);
                             const VKMMathPoint on(x, x * x / 4, 0);
                             const double w = 3 * (v - 0.5);
                             if (w <= 0) return on + across * w;
                             return on + (across * std::cos(turn) + up * std::sin(turn)) * w;
                           }),
            kSkewMotion);
  for (const double sharpDegrees : {20.0, 150.0}) {
    SCOPED_TRACE(sharpDegrees);
    for (const MeshVariant& variant : InvarianceTable(creased)) {
      SCOPED_TRACE(variant.name);
      const auto [status, result] = Remesh(variant.mesh, 15, sharpDegrees);
      ASSERT_GE(status, 0);
      const RemeshingFaults faults = FaultsOnCopy(result, creased, variant, 15);
      EXPECT_EQ(faults.Count(), 0);
      EXPECT_EQ(status, S_OK);
    }
  }
}

// A density sizes the edges by the part, not by its pose: a long box-like slab, turned about
// a skew axis, gets edges of the same mean length in every copy. Sized by the box along the
// world's axes, the slab turned by 1 radian would get edges a quarter longer. The length sought
// is the same in every pose, but the splits and collapses that reach it follow rounding, which
// moves the mean by under 1 % over some 7,500 triangles. The slab keeps its sharp edges: without
// them the remeshing rounds them off, by a few percent of its area and a little differently in
// each pose.
TEST(Remesher, TakesItsEdgesFromThePartWhateverItsPose) {
  const IndexedMesh slab = BoxMesh({0, 0, 0}, {40, 9, 3}, 8);
  const auto meanEdge = [](const IndexedMesh& mesh) {
    double sum = 0;
    for (const auto& [a, b, c] : mesh.triangles) {
      sum += mesh.points[a].DistanceTo(mesh.points[b]) + mesh.points[b].DistanceTo(mesh.points[c]) +
             mesh.points[c].DistanceTo(mesh.points[a]);
    }
    return sum / (3.0 * static_cast<double>(mesh.triangles.size()));
  };
  double asGiven = 0;
  for (const MeshVariant& variant : InvarianceTable(slab)) {
    SCOPED_TRACE(variant.name);
    const auto input = MakePolyMesh(variant.mesh);
    const auto remesher = VKMPGMSmgCreateMesh2TriQuad(nullptr, VKMTolerance(), input);
    remesher->SetDensity(70);
    remesher->SetAngle(20);
    ASSERT_GE(remesher->Run(), 0);
    const double edge = meanEdge(ArraysOf(*remesher->GetResult())) / variant.scale;
    if (asGiven == 0) asGiven = edge;
    EXPECT_NEAR(edge, asGiven, 0.02 * asGiven);
  }
}

// Where two spreads or all three are equal, the eigen-solver's axes in their plane follow
// rounding; the box of least area there, or of least volume, does not. A square plate's box is
// the plate, a cube's the cube, and a regular hexagon's least rectangle is 2 by sqrt(3) times its
// circumradius, whichever way the part is turned, and the edge length follows. The remeshing's
// splits and collapses still follow rounding, which moves the count by up to 5 % (the cube at a
// thousandth of its size); a size that followed the pose would move it by up to half.
TEST(Remesher, SizesAPartWithEqualSpreadsAlikeInEveryPose) {
  const struct {
    const char* name;
    IndexedMesh mesh;
    double diagonal;
  } cases[] = {
      {"square plate", BoxMesh({0, 0, 0}, {1, 1, 0.2}, 4), std::sqrt(2.04)},
      {"cube", BoxMesh({0, 0, 0}, {1, 1, 1}, 3), std::sqrt(3.0)},
      {"hexagonal prism", CylinderMesh(1, 3, 6, 2), std::sqrt(4 + 3 + 9.0)},
  };
  for (const auto& c : cases) {
    for (const auto& [pose, motion] :
         {std::pair("as built", VKMMathTransformation()), std::pair("skewed", kSkewMotion)}) {
      std::optional<std::size_t> asGiven;
      for (const MeshVariant& variant : InvarianceTable(Moved(c.mesh, motion))) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << pose << ", " << variant.name);
        EXPECT_NEAR(DiagonalAlongPrincipalAxes(variant.mesh.points) / variant.scale, c.diagonal,
                    1e-9 * c.diagonal);
        const auto input = MakePolyMesh(variant.mesh);
        const auto remesher = VKMPGMSmgCreateMesh2TriQuad(nullptr, VKMTolerance(), input);
        remesher->SetDensity(30);
        remesher->SetAngle(20);
        ASSERT_GE(remesher->Run(), 0);
        const std::size_t count = ArraysOf(*remesher->GetResult()).triangles.size();
        if (!asGiven) asGiven = count;
        EXPECT_NEAR(static_cast<double>(count), static_cast<double>(*asGiven), 0.06 * *asGiven);
      }
    }
  }
}

// Two holes of a flat sheet that touch at one point, as holes of a scan do: the sheet there is no
// manifold, yet it is remeshed whole, with its pinch kept as one point.
TEST(Remesher, RemeshesASheetWhoseHolesTouchAtOnePoint) {
  const auto isInHole = [](const VKMMathPoint& centroid) {
    const auto isIn = [&](double x, double y) {
      return std::abs(centroid.x - x) < 0.05 && std::abs(centroid.y - y) < 0.05;
    };
    return isIn(0.45, 0.45) || isIn(0.55, 0.55);
  };
  const IndexedMesh sheet = Moved(Without(GridMesh(10, 10, 0.1), isInHole), kSkewMotion);
  const VKMMathPoint pinch = kSkewMotion * VKMMathPoint(0.5, 0.5, 0);
  const VKMMathVector up = kSkewMotion * VKMMathVector(0, 0, 1);
  for (const MeshVariant& variant : InvarianceTable(sheet)) {
    SCOPED_TRACE(variant.name);
    const auto input = MakePolyMesh(variant.mesh);
    const auto remesher = VKMPGMSmgCreateMesh2TriQuad(nullptr, VKMTolerance(), input);
    remesher->SetDensity(40);
    ASSERT_GE(remesher->Run(), 0);
    const IndexedMesh result = Moved(ArraysOf(*remesher->GetResult()), *variant.motion.Inverse());
    // A copy of mixed winding is remeshed one way or the other, as a whole.
    double area = 0;
    int facingUp = 0;
    for (const auto& [a, b, c] : result.triangles) {
      const VKMMathVector cross =
          TriangleCross(result.points[a], result.points[b], result.points[c]);
      facingUp += Dot(cross, up) > 0;
      area += cross.Norm() / 2;
    }
    EXPECT_EQ(std::min<int>(facingUp, std::ssize(result.triangles) - facingUp), 0);
    EXPECT_NEAR(area, 0.98, 1e-8);
    EXPECT_EQ(std::ranges::count_if(
                  result.points,
                  [&](const VKMMathPoint& point) { return point.DistanceTo(pinch) < 1e-9; }),
              1);
    EXPECT_EQ(NonManifoldEdgeCount(result), 0);
  }
}

// A border keeps its corners at the default sharp angle, which holds no line between triangles:
// the square's four corners, cut a quarter of a grid step along each side, would lose 1/800 of its
// area, at any scale. The sheet's holes touch at one point, whose corners stay too.
TEST(Remesher, KeepsTheCornersOfBordersAtEveryScale) {
  const auto isInHole = [](const VKMMathPoint& centroid) {
    const auto isIn = [&](double x, double y) {
      return std::abs(centroid.x - x) < 0.05 && std::abs(centroid.y - y) < 0.05;
    };
    return isIn(0.45, 0.45) || isIn(0.55, 0.55);
  };
  const struct {
    const char* name;
    IndexedMesh mesh;
    double area;
  } cases[] = {
      {"square", GridMesh(10, 10, 0.1), 1.0},
      {"pinched holes", Without(GridMesh(10, 10, 0.1), isInHole), 0.98},
  };
  for (const auto& c : cases) {
    for (const auto& [pose, motion] :
         {std::pair("as built", VKMMathTransformation()), std::pair("skewed", kSkewMotion)}) {
      for (const double scale : {1.0, 1e-3, 1e-6, 1e3}) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << pose << ", at scale " << scale);
        IndexedMesh scaled = c.mesh;
        for (VKMMathPoint& point : scaled.points)
          point = VKMMathPoint(scale * point.x, scale * point.y, 0);
        const auto input = MakePolyMesh(Moved(scaled, motion));
        const auto remesher = VKMPGMSmgCreateMesh2TriQuad(nullptr, VKMTolerance(), input);
        remesher->SetDensity(40);
        EXPECT_EQ(remesher->Run(), S_OK);
        const IndexedMesh result = ArraysOf(*remesher->GetResult());
        double area = 0;
        for (const auto& [a, b, d] : result.triangles) {
          area += TriangleArea(result.points[a], result.points[b], result.points[d]);
        }
        EXPECT_NEAR(area / (scale * scale), c.area, 1e-9);
      }
    }
  }
}

/// A copy on the very points of the original, only numbered, ordered or wound otherwise.
bool IsOnTheSamePlaces(const MeshVariant& variant, const IndexedMesh& original) {
  return variant.scale == 1 && std::ranges::all_of(original.points, [&](const VKMMathPoint& point) {
           return OnVariant(variant, point) == point;
         });
}

// Closed parts, tilted and off the origin, in every copy: whatever the stored winding, the first
// face or the order of faces, corners and points, the result faces out of the matter, a cavity's
// wall into the cavity, and encloses the part's volume. On the same points the answer is the same
// to the last triangle; in another pose it differs by rounding alone.
TEST(Remesher, FacesOutOfTheMatterAndIgnoresTheStoredOrderOnAClosedPart) {
  const VKMMathTransformation offOrigin =
      kSkewMotion * VKMMathTransformation(VKMMathVector(7, -4, 3));
  const IndexedMesh torus = Moved(TorusMesh(3, 1, 32, 16), offOrigin);
  const IndexedMesh hollow =
      Moved(Joined(SphereMesh(3, 32, 16), TurnedOver(SphereMesh(1.5, 24, 12))), offOrigin);
  const struct {
    const char* name;
    const IndexedMesh& mesh;
  } cases[] = {{"torus", torus}, {"ball with a cavity", hollow}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double volume = Volume(c.mesh);
    ASSERT_GT(volume, 0);
    std::optional<Remeshed> asGiven;
    for (const MeshVariant& variant : InvarianceTable(c.mesh)) {
      SCOPED_TRACE(variant.name);
      const Remeshed remeshed = Remesh(variant.mesh, 25);
      ASSERT_GE(remeshed.status, 0);
      const double scaledVolume = Volume(Moved(remeshed.mesh, *variant.motion.Inverse()));
      EXPECT_NEAR(scaledVolume, volume, 0.02 * volume);
      if (!asGiven) asGiven = remeshed;
      EXPECT_EQ(remeshed.status, asGiven->status);
      const double givenVolume = Volume(asGiven->mesh);
      if (IsOnTheSamePlaces(variant, c.mesh)) {
        EXPECT_EQ(remeshed.mesh.triangles.size(), asGiven->mesh.triangles.size());
        EXPECT_NEAR(scaledVolume, givenVolume, 1e-12 * givenVolume);
      } else {
        EXPECT_NEAR(scaledVolume, givenVolume, 1e-3 * givenVolume);
      }
    }
  }
}

// Open sheets, tilted, in every copy: a bumpy one, and two panels that meet at a seam whose
// points repeat, so that each is a piece of its own. The area and the status are those of the
// copy as given, to the last triangle on the same points; each piece of the result faces as its
// lowest triangle does, the one side that a piece without inside has.
TEST(Remesher, IgnoresTheStoredOrderOnAnOpenSheetAndFacesAsItsLowestTriangle) {
  const IndexedMesh bumpy = Moved(
      HeightFieldMesh(24, 16, 6, 4,
                      [](double x, double y) { return 0.4 * std::sin(x) * std::cos(1.3 * y); }),
      kSkewMotion);
  const IndexedMesh seamed = Moved(
      Joined(
          GridMesh(12, 8, 0.5),
          Moved(TurnedOver(GridMesh(8, 8, 0.5)),
                VKMMathTransformation(VKMMath3x3Matrix::FromRows({1, 0, 0}, {0, 0, -1}, {0, 1, 0}),
                                      VKMMathVector(0, 4, 0)))),
      kSkewMotion);
  const struct {
    const char* name;
    const IndexedMesh& mesh;
    bool isFlat;  // in pieces
  } cases[] = {{"bumpy sheet", bumpy, false}, {"two panels at a seam", seamed, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::pair<HRESULT, double>> asGiven;
    for (const MeshVariant& variant : InvarianceTable(c.mesh)) {
      SCOPED_TRACE(variant.name);
      const Remeshed remeshed = Remesh(variant.mesh, 30);
      ASSERT_GE(remeshed.status, 0);
      const IndexedMesh result = Moved(remeshed.mesh, *variant.motion.Inverse());
      const double area = Area(result);
      if (!asGiven) asGiven = {remeshed.status, area};
      EXPECT_EQ(remeshed.status, asGiven->first);
      EXPECT_NEAR(area, asGiven->second,
                  (IsOnTheSamePlaces(variant, c.mesh) ? 1e-12 : 1e-3) * asGiven->second);
      // The copy's lowest triangle of each piece, back in the original's place.
      const IndexedMesh copy = Moved(variant.mesh, *variant.motion.Inverse());
      const VKMRef<VKMIPolyMesh> store = MakePolyMesh(copy);
      for (const std::vector<int>& piece : store->Store().ConnectedPieces()) {
        const auto [first, second, third] = copy.triangles[piece.front() - 1];
        const VKMMathVector facing =
            TriangleCross(copy.points[first], copy.points[second], copy.points[third]).Normalized();
        const VKMMathPoint on = copy.points[first];
        int along = 0;
        int against = 0;
        for (const auto& [p, q, r] : result.triangles) {
          const VKMMathVector normal =
              TriangleCross(result.points[p], result.points[q], result.points[r]).Normalized();
          // The triangles of the result on the plane of a flat piece, or all on a curved one.
          if (c.isFlat && (std::abs(Dot(normal, facing)) < 0.999 ||
                           std::abs(Dot(result.points[p] - on, facing)) > 1e-9)) {
            continue;
          }
          (Dot(normal, facing) > 0 ? along : against) += 1;
        }
        EXPECT_GT(along, 0);
        EXPECT_EQ(against, 0);
      }
    }
  }
}

}  // namespace
}  // namespace vkm::test
