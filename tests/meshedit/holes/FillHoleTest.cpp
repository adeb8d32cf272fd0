/*
 * Closes holes in triangle meshes with patches, and joins two edges with bridging strips. Most
 * tests cut a hole into a known shape, find its border loop, fill it, and weld the patch to the
 * mesh to check area, winding and free edges. The filler takes vertex numbers from 1, keeps its
 * last patch and last error between calls, and puts the loop's points first in the patch, in the
 * order given. Most shapes are moved askew, so that no result leans on the axes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "VKMPolyMesh_FillBridge.h"
#include "VKMPolyMesh_FillHole.h"
#include "meshedit/holes/BoundaryFlattening.h"
#include "platform/meshops/borders/VKMPolyGetHolesOper.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

/// The border loop that passes nearest to a point.
VKMRawCollint LoopNear(const VKMIPolyMesh& mesh, const VKMMathPoint& point) {
  VKMPolyGetHolesOper finder(mesh);
  EXPECT_EQ(finder.Run(), S_OK);
  // Pairs compare by distance first, then by hole number, so of two equally near loops the lower
  // number wins. An open outer border counts as a loop too, which is why callers pass a point
  // close to the one they mean.
  std::pair nearest(VKMMathInfinite, 0);
  for (int hole = 1; hole <= finder.GetNbHoles(); ++hole) {
    for (const int vertex : finder.GetHole(hole)) {
      nearest = std::min(nearest, {mesh.GetVertexPosition(vertex).DistanceTo(point), hole});
    }
  }
  return finder.GetHole(nearest.second);
}

// Stays null when the filler has no patch, as after a failed fill.
VKMIPolyMesh* PatchOf(const VKMPolyMesh_FillHole& filler) {
  VKMIPolyMesh* patch = nullptr;
  filler.GetMesh2D_Refine(patch);
  return patch;
}

// Returns a copy of the patch, so a later fill with the same filler does not change it. A failure
// is recorded and gives an empty mesh, and the calling test goes on.
IndexedMesh Fill(VKMPolyMesh_FillHole& filler, const VKMRawCollint& loop) {
  EXPECT_EQ(filler.FillHole(loop), S_OK) << filler.GetError();
  return PatchOf(filler) ? ArraysOf(*PatchOf(filler)) : IndexedMesh();
}

// Welding makes the patch and the mesh share their rim vertices. Without it each rim edge would
// count as free on both sides, and the winding of the two could not be compared.
IndexedMesh Merged(const VKMIPolyMesh& mesh, const IndexedMesh& patch) {
  return Welded(Joined(ArraysOf(mesh), patch));
}

// The hole is the square from 3 to 13 less its quarter from 8 to 13: 100 - 25 = 75. Its loop has
// 40 edges of length 1. The mesh is declared first because the loop and the filler are built from
// it.
class LShapedHole : public testing::Test {
protected:
  static constexpr double kArea = 75;

  const VKMRef<VKMIPolyMesh> mesh = MakePolyMesh(Moved(Without(GridMesh(16, 16),
                                                               [](const VKMMathPoint& p) {
                                                                 return std::min(p.x, p.y) > 3 &&
                                                                        std::max(p.x, p.y) < 13 &&
                                                                        std::min(p.x, p.y) < 8;
                                                               }),
                                                       kSkewMotion));
  const VKMRawCollint loop = LoopNear(*mesh, kSkewMotion* VKMMathPoint(8, 8, 0));
  VKMPolyMesh_FillHole filler{mesh};
};

TEST_F(LShapedHole, GetsAPlanarPatchWithEvenlySpacedPoints) {
  VKMRawCollint backwards = loop;
  std::ranges::reverse(backwards);
  // The list is reversed and then closed by repeating its first vertex, a form that the filler
  // must accept as the same loop.
  backwards.Append(backwards[1]);
  const struct {
    VKMRawCollint loop;
    double asked, step;
  } cases[] = {{loop, 0, 1}, {backwards, 0.5, 0.5}, {loop, 1.5, 1.5}, {loop, NAN, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    filler.SetPtsInsertionParameters(0, c.asked);
    const IndexedMesh patch = Fill(filler, c.loop);
    const int count = static_cast<int>(patch.points.size());
    // A closed loop may list its first vertex twice, but the patch holds it once, so the count is
    // taken from the plain loop.
    const int interior = count - loop.Size();
    ASSERT_GT(interior, kArea / Square(c.step) / 4);
    // Euler's formula for a disc: with 40 rim points and n inside, there are 40 + 2n - 2
    // triangles. A different count would mean a gap, an overlap or a point left unused.
    EXPECT_EQ(std::ssize(patch.triangles), loop.Size() + 2 * interior - 2);
    EXPECT_NEAR(Area(patch), kArea, 1e-5 * kArea);
    const IndexedMesh merged = Merged(*mesh, patch);
    EXPECT_TRUE(IsConsistentlyWound(merged));
    // Only the outer border of the grid is left, 4 * 16 edges.
    EXPECT_EQ(FreeEdgeCount(merged), 64);
    for (int i = 0; i < loop.Size(); ++i) {
      EXPECT_EQ(patch.points[i], mesh->GetVertexPosition(c.loop[i + 1]));
    }
    const VKMMathVector normal = kSkewMotion * VKMMathVector(0, 0, 1);
    for (int i = loop.Size(); i < count; ++i) {
      EXPECT_NEAR(Dot(patch.points[i] - patch.points[0], normal), 0, 1e-9);
      // The rim points come first in the patch, so this also keeps the interior points away from
      // the rim.
      for (int j = 0; j < i; ++j) {
        ASSERT_GE(patch.points[i].DistanceTo(patch.points[j]), 0.86 * c.step);
      }
    }
  }
}

TEST_F(LShapedHole, RaisesATinyStepToAQuarterOfTheMeanEdge) {
  // Capturing must begin before the fill, which prints the notice as it raises the step.
  const CapturedOutput output;
  filler.SetPtsInsertionParameters(0, 0.1);
  // At a step of 0.25 the patch needs some 1400 points, under the limit of 1875; at 0.1 it would
  // need several thousand.
  EXPECT_LT(Fill(filler, loop).points.size(), kArea / Square(0.2));
  EXPECT_EQ(output.Text(),
            " Longueur moyenne arete = 1.000000 : Step demande 0.100000 bloque a 0.250000 \n ");
}

TEST_F(LShapedHole, HasNoInteriorPointWhenNoneIsWantedOrFits) {
  const struct {
    // Either setting turns insertion off by itself. A step wider than the hole leaves no room for
    // a point, and an infinite one counts as such a step, unlike NaN, which counts as none given.
    int noInsertion, option;
    double step;
  } cases[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 100}, {0, 0, INFINITY}};
  for (const auto& c : cases) {
    // Both settings stay in the filler from one fill to the next, so each case sets them again.
    filler.SetNoPtsInsertion(c.noInsertion);
    filler.SetPtsInsertionParameters(c.option, c.step);
    const IndexedMesh patch = Fill(filler, loop);
    EXPECT_EQ(std::ssize(patch.points), loop.Size());
    EXPECT_NEAR(Area(patch), kArea, 1e-5 * kArea);
  }
}

TEST_F(LShapedHole, RefusesBadLoopsAndKeepsTheLastError) {
  VKMRawCollint twice = loop;
  twice.Append(loop);
  VKMRawCollint crossed = loop;
  // Swapping two distant vertices makes the loop cross itself, which gives the same error as a
  // loop that visits its vertices twice.
  crossed.Swap(3, 22);
  const std::pair<VKMRawCollint, int> cases[] = {{{}, 2000004},
                                                 {{loop[1], loop[2]}, 2000004},
                                                 {{loop[1], loop[2], 9999}, 2000001},
                                                 {twice, 2000002},
                                                 {crossed, 2000002}};
  for (const auto& [badLoop, error] : cases) {
    EXPECT_EQ(filler.FillHole(badLoop), E_FAIL);
    EXPECT_EQ(filler.GetError(), error);
    EXPECT_EQ(PatchOf(filler), nullptr);
  }
  Fill(filler, loop);
  // A success does not reset the error, so the return value, not GetError, tells whether a fill
  // worked.
  EXPECT_EQ(filler.GetError(), 2000002);

  // The copy must keep its patch when the next fill of the original fails and drops its own.
  const VKMPolyMesh_FillHole copy = filler;
  mesh->SetVertexPosition(loop[5], {NAN, 0, 0});
  EXPECT_EQ(filler.FillHole(loop), E_FAIL);
  EXPECT_EQ(filler.GetError(), 2000002);
  EXPECT_NEAR(Area(ArraysOf(*PatchOf(copy))), kArea, 1e-5 * kArea);

  VKMPolyMesh_FillHole withoutMesh(nullptr);
  EXPECT_EQ(withoutMesh.FillHole(loop), E_FAIL);
  EXPECT_EQ(withoutMesh.GetError(), 1000002);
}

TEST(FillHole, ContinuesASphere) {
  // The plane at 20 degrees from the pole; the cap above it is cut away.
  const double rim = 50 * std::cos(20 * VKMDegreeToRadian);
  const auto mesh = MakePolyMesh(
      Moved(Without(IcosphereMesh(50, 5), [&](const auto& p) { return p.z > rim; }), kSkewMotion));
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint();
  const VKMRawCollint loop = LoopNear(*mesh, centre);
  const auto largestGap = [&](const IndexedMesh& patch) {
    double gap = 0;
    for (const auto& point : patch.points)
      gap = std::max(gap, std::abs(point.DistanceTo(centre) - 50));
    return gap;
  };

  VKMPolyMesh_FillHole filler(mesh);
  const IndexedMesh patch = Fill(filler, loop);
  // A flat cap would lie up to 50 - 46.98 = 3.02 inside the sphere, so a gap under 0.6 shows that
  // the patch is curved.
  EXPECT_LT(largestGap(patch), 0.6);
  const IndexedMesh merged = Merged(*mesh, patch);
  EXPECT_EQ(FreeEdgeCount(merged), 0);
  // With no free edge and an Euler number of 2 the result is one closed sphere again.
  EXPECT_EQ(EulerNumber(merged), 2);
  EXPECT_TRUE(IsConsistentlyWound(merged));

  VKMRawColldouble flat, lifted;
  VKMRawCollint vertices;
  filler.GetPnt_RT_ApCor(lifted);
  filler.GetPnt_RT_IdVtx(vertices);
  ASSERT_EQ(vertices.Size(), std::ssize(patch.points) - loop.Size());
  // Lists count from 1 and hold three coordinates a point, so entry 4 starts the second interior
  // point. Its vertex number counts from 1 as well, while the array of patch points counts from 0.
  EXPECT_EQ(VKMMathPoint(&lifted[4]), patch.points[vertices[2] - 1]);

  // Leaves the patch flat, so the gap is the height of the cap, and the points before and after
  // the correction are the same.
  filler.SetNonPNT(1);
  EXPECT_NEAR(largestGap(Fill(filler, loop)), 3, 0.4);
  filler.GetPnt_RT_AvCor(flat);
  filler.GetPnt_RT_ApCor(lifted);
  EXPECT_EQ(flat, lifted);
}

TEST(FillHole, KeepsNoPatchOfEarlierFills) {
  const auto mesh = MakePolyMesh(
      Moved(Without(IcosphereMesh(10, 3), [](const auto& p) { return p.z > 8; }), kSkewMotion));
  const VKMRawCollint loop = LoopNear(*mesh, kSkewMotion * VKMMathPoint());
  VKMPolyMesh_FillHole kept(mesh);
  const long long beforePatch = AllocatedBytes();
  ASSERT_EQ(kept.FillHole(loop), S_OK);
  // The cost of one patch is measured on a filler that stays alive, and then serves as the limit
  // for all the later runs together.
  const long long patchBytes = AllocatedBytes() - beforePatch;

  constexpr int kRuns = 100;
  long long before = 0;
  // The first run may grow shared tables once, as a fill that holds the mesh does.
  for (int run = 0; run <= kRuns; ++run) {
    if (run == 1) before = AllocatedBytes();
    VKMPolyMesh_FillHole filler(mesh);
    filler.FillHole(loop);
    // Filling again with the same filler must release the patch it replaces, just as the filler
    // above must release its own when it is destroyed.
    kept.FillHole(loop);
  }
  EXPECT_LT(AllocatedBytes() - before, patchBytes) << "each run would keep a patch";
}

TEST(FillHole, CapsTheRoundEndOfATubeFlat) {
  // The rim's normals lie in the end's plane, along the diameters that the patch's edges follow.
  const auto mesh = MakePolyMesh(Moved(TubeMesh(5, 10, 12, 4), kSkewMotion));
  const VKMMathVector axis = kSkewMotion * VKMMathVector(0, 0, 1);
  for (const double height : {0.0, 10.0}) {
    SCOPED_TRACE(height);
    const VKMMathPoint centre = kSkewMotion * VKMMathPoint(0, 0, height);
    VKMPolyMesh_FillHole filler(mesh);
    const IndexedMesh patch = Fill(filler, LoopNear(*mesh, centre));
    EXPECT_EQ(filler.GetError(), 0);
    // Twelve triangles of 5 * 5 * sin(30 degrees) / 2 = 6.25 each.
    EXPECT_NEAR(Area(patch), 75, 1e-9);  // the regular 12-gon of radius 5
    for (const VKMMathPoint& point : patch.points) EXPECT_NEAR(Dot(point - centre, axis), 0, 1e-9);
  }
}

TEST(FillHole, FillsAWindowThatGoesThreeQuartersRoundACylinder) {
  const auto mesh = MakePolyMesh(
      Moved(Without(TubeMesh(10, 12, 48, 12),
                    [](const VKMMathPoint& p) {
                      return std::abs(std::atan2(p.y, p.x)) < 0.75 * VKMPI && std::abs(p.z - 6) < 3;
                    }),
            kSkewMotion));
  VKMPolyMesh_FillHole filler(mesh);
  // The point is 3 away from the window's upper and lower sides and 6 from the tube's ends, so the
  // window's loop is found.
  const IndexedMesh patch = Fill(filler, LoopNear(*mesh, kSkewMotion * VKMMathPoint(10, 0, 6)));
  const double area = 0.75 * VKM2PI * 10 * 6;
  EXPECT_NEAR(Area(patch), area, 0.01 * area);
  const IndexedMesh merged = Merged(*mesh, patch);
  // The two open ends of the tube, 48 edges each.
  EXPECT_EQ(FreeEdgeCount(merged), 96);
  EXPECT_TRUE(IsConsistentlyWound(merged));
}

TEST(FillHole, GivesATetrahedronItsFaceBack) {
  const auto mesh = MakePolyMesh(
      Moved({{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}, {{0, 3, 1}, {1, 3, 2}, {2, 3, 0}}},
            kSkewMotion));
  VKMPolyMesh_FillHole filler(mesh);
  // The three vertices around the missing face; the patch must be that single triangle with no
  // point added.
  const IndexedMesh patch = Fill(filler, {1, 2, 3});
  EXPECT_EQ(patch.triangles.size(), 1U);
  EXPECT_EQ(FreeEdgeCount(Merged(*mesh, patch)), 0);
}

TEST(FillHole, FillsANotchUpToTheChordOfItsChain) {
  // The notch is 6 wide and 5 deep, and the chain stops 1 short of its mouth.
  const auto mesh = MakePolyMesh(Moved(GridMesh(12, 10), kSkewMotion));
  const auto vertex = [](int column, int row) { return row * 13 + column + 1; };
  for (int column = 4; column < 9; ++column) {
    for (int row = 0; row < 5; ++row) mesh->RemoveVertex(vertex(column, row));
  }
  // Removing vertices can leave a triangle in a corner of the notch, as all three of its vertices
  // lie on the rim. It goes too, so that the rim is the chain built below.
  for (const int triangle : mesh->GetTriangles()) {
    const auto [a, b, c] = mesh->Store().CornerPositions(triangle);
    const auto offset = Centroid(a, b, c) - kSkewMotion * VKMMathPoint(6, 0, 0);
    if (std::abs(Dot(offset, kSkewMotion * VKMMathVector(1, 0, 0))) < 3 &&
        Dot(offset, kSkewMotion * VKMMathVector(0, 1, 0)) < 5) {
      mesh->RemoveTriangle(triangle);
    }
  }
  // The chain has 15 vertices: up the left side from row 1, along row 5, and down the right side
  // to row 1. It is open, and the filler closes it with a straight chord.
  VKMRawCollint chain;
  for (int row = 1; row < 5; ++row) chain.Append(vertex(3, row));
  for (int column = 3; column < 9; ++column) chain.Append(vertex(column, 5));
  for (int row = 5; row >= 1; --row) chain.Append(vertex(9, row));

  // Where the list starts does not move the chain's ends, which are where it is open.
  for (const auto& [flat, rotation] : {std::pair(0, 0), {0, 0}, {1, 0}, {1, 0}, {0, 5}, {1, 9}}) {
    // The changes add up: each round reverses and turns the list left by the round before, so both
    // directions are tried with several starting places.
    std::ranges::reverse(chain);
    std::rotate(chain.begin(), chain.begin() + rotation, chain.end());
    VKMPolyMesh_FillHole filler(mesh);
    filler.SetNonPNT(static_cast<unsigned char>(flat));
    const IndexedMesh patch = Fill(filler, chain);
    // From the chord at row 1 to row 5 the patch is 6 wide and 4 deep.
    ASSERT_NEAR(Area(patch), 24, 24e-4);
    EXPECT_TRUE(IsConsistentlyWound(Merged(*mesh, patch)));
    for (int i = 1; i <= chain.Size(); ++i) {
      EXPECT_EQ(patch.points[i - 1], mesh->GetVertexPosition(chain[i]));
    }
  }
}

TEST(BoundaryFlattening, FallsBackOnThePlaneAndThenOnTheCylinder) {
  using Method = holes::FlatBoundary::Method;
  for (const auto& [halfAngle, method] :
       {std::pair(0.8, Method::MeanPlane), {2.4, Method::Cylinder}}) {
    // A wavy window on a cylinder, with triangles that do not hang together. Some turn of it keeps
    // clear of the seam of the unrolling.
    int found = 0;
    for (int turn = 0; turn < 8; ++turn) {
      IndexedMesh support;
      for (int i = 0; i < 40; ++i) {
        const double phase = i * VKM2PI / 40;
        const double angle = turn * VKMPIBY4 + halfAngle * std::cos(phase);
        support.points.emplace_back(
            10 * std::cos(angle), 10 * std::sin(angle),
            std::sin(phase) * (3 + std::cos(3 * phase)) + 2 * std::cos(phase));
      }
      support.triangles = {{9, 10, 30}, {11, 28, 29}};
      const auto flat = holes::ParamFirstRing(*MakePolyMesh(support), support.points);
      // A turn that gives no result or uses another method adds nothing; one good turn of the
      // eight is enough.
      found += flat && flat->method == method;
    }
    EXPECT_GT(found, 0) << halfAngle;
  }
}

TEST(BoundaryFlattening, UnrollsAWindowFarFromTheOriginAsAtHome) {
  // A wavy window three quarters round a tilted cylinder, turned clear of the unrolling's seam;
  // only the unrolling lays it flat.
  IndexedMesh support;
  for (int i = 0; i < 40; ++i) {
    const double phase = i * VKM2PI / 40;
    const double angle = 6 * VKMPIBY4 + 2.4 * std::cos(phase);
    support.points.emplace_back(10 * std::cos(angle), 10 * std::sin(angle),
                                std::sin(phase) * (3 + std::cos(3 * phase)) + 2 * std::cos(phase));
  }
  support.triangles = {{9, 10, 30}, {11, 28, 29}};
  support = Moved(support, kSkewMotion);
  const auto unroll = [&](const VKMMathVector& shift) {
    // The mesh and the boundary points are shifted together, as the boundary has to lie on the
    // mesh it is given with.
    const IndexedMesh moved = Moved(support, shift);
    return holes::ParamFirstRing(*MakePolyMesh(moved), moved.points);
  };
  const auto home = unroll(VKMMathVector());
  const auto far = unroll(VKMMathVector(1e6, -7e5, 4e5));
  ASSERT_TRUE(home && far);
  EXPECT_EQ(home->method, holes::FlatBoundary::Method::Cylinder);
  EXPECT_EQ(far->method, home->method);
  ASSERT_EQ(far->points.size(), home->points.size());
  for (std::size_t i = 0; i < home->points.size(); ++i) {
    // The flat points are compared without shifting them back: they must not depend on where the
    // window lies in space.
    EXPECT_TRUE(Near(far->points[i], home->points[i], 1e-6)) << i;
  }
}

/// A ring about a round hole of radius 1, on a surface that rises steeply towards the rim.
VKMRef<VKMIPolyMesh> SteepRing() {
  IndexedMesh ring = AnnulusMesh(1, 3, 32, 4);
  // Along x the slope is 4x, so it reaches 4 at the hole's rim, whose height runs from 0 up to 2
  // and back twice on the way round.
  for (VKMMathPoint& point : ring.points) point.z = 2 * point.x * point.x;
  return MakePolyMesh(Moved(ring, kSkewMotion));
}

TEST(FillHole, FillsHalfOfAHoleInASteepSurface) {
  const auto mesh = SteepRing();
  const VKMRawCollint loop = LoopNear(*mesh, kSkewMotion * VKMMathPoint());
  ASSERT_EQ(loop.Size(), 32);
  for (int start = 1; start <= loop.Size(); ++start) {
    VKMRawCollint half;
    // Takes 17 of the 32 vertices, that is 16 edges. The remainder wraps the numbers from 1: with
    // start 32, the second vertex is 32 % 32 + 1 = 1.
    for (int i = 0; i <= loop.Size() / 2; ++i) half.Append(loop[(start + i - 1) % loop.Size() + 1]);
    VKMPolyMesh_FillHole filler(mesh);
    // With curving off, the winding depends only on how the half loop is laid flat and
    // triangulated.
    filler.SetNonPNT(1);
    const IndexedMesh patch = Fill(filler, half);
    EXPECT_TRUE(IsConsistentlyWound(Merged(*mesh, patch))) << start;
  }
}

TEST(FillHole, FillsAStretchOfASteepHoleGivenEitherWay) {
  const auto mesh = SteepRing();
  const VKMRawCollint loop = LoopNear(*mesh, kSkewMotion * VKMMathPoint());
  constexpr int kLength = 10;
  // From these starts, the bridge from one end of the stretch closes a hole that does not fill,
  // and the bridge from the other end closes one that does.
  for (const int from : {6, 22}) {
    std::optional<double> area;
    for (const bool isReversed : {false, true}) {
      SCOPED_TRACE(std::to_string(from) + (isReversed ? " reversed" : ""));
      VKMRawCollint stretch;
      for (int k = 0; k < kLength; ++k) {
        // The same ten vertices in either order: from 6 they are loop entries 7 to 16, or 16 down
        // to 7 when reversed.
        stretch.Append(loop[(from + (isReversed ? kLength - 1 - k : k)) % loop.Size() + 1]);
      }
      VKMPolyMesh_FillHole filler(mesh);
      const IndexedMesh patch = Fill(filler, stretch);
      ASSERT_FALSE(patch.triangles.empty());
      EXPECT_TRUE(IsConsistentlyWound(Merged(*mesh, patch)));
      // The first direction sets the area that the reversed one must match, so the choice of the
      // end to bridge from may not depend on the order of the list.
      if (!area) area = Area(patch);
      EXPECT_NEAR(Area(patch), *area, 1e-9 * *area);
    }
  }
}

TEST(FillHole, CurvesTheSamePatchFarFromTheOriginAsAtHome) {
  // Small steep holes: their rim points are 0.04 apart, closer than floats are spaced at 1e6. On
  // the uneven one their normals differ, so the curved cap follows each rim point's own normal or
  // none; the round one's rim is a circle, every point as far from its centre as the others, so
  // the patch starts at the same one only if rounding at 1e6 does not part them.
  const auto uneven = [](const VKMMathPoint& p) {
    return 10 * p.x * p.x + 3 * p.y * p.y * p.y + p.x * p.y;
  };
  const auto circular = [](const VKMMathPoint& p) {
    return (p.x * p.x + p.y * p.y - 0.04) * (10 + 20 * p.x + 30 * p.y * p.y);
  };
  // The plus turns each lambda into a plain function pointer, so that both pairs have one type and
  // fit in the same list.
  for (const auto& [name, height] : {std::pair{"uneven", +uneven}, std::pair{"round", +circular}}) {
    SCOPED_TRACE(name);
    IndexedMesh ring = AnnulusMesh(0.2, 0.6, 32, 4);
    for (VKMMathPoint& point : ring.points) point.z = height(point);
    ring = Moved(ring, kSkewMotion);
    const auto fill = [&](const VKMMathVector& shift) {
      const auto mesh = MakePolyMesh(Moved(ring, shift));
      VKMPolyMesh_FillHole filler(mesh);
      const VKMRawCollint loop = LoopNear(*mesh, kSkewMotion * VKMMathPoint() + shift);
      IndexedMesh patch = Fill(filler, loop);
      EXPECT_EQ(filler.GetError(), 0);
      // Takes the shift away again, so both patches can be compared point by point.
      for (VKMMathPoint& point : patch.points) point = point - shift;
      return patch;
    };
    const IndexedMesh home = fill(VKMMathVector());
    const IndexedMesh far = fill(VKMMathVector(1e6, -7e5, 4e5));
    // More points than the 32 of the rim means that there are interior points, whose places depend
    // on the curving.
    ASSERT_GT(home.points.size(), 32u);
    ASSERT_EQ(far.points.size(), home.points.size());
    // Equal triangles, in order and in first corner, show that the triangulation took the same
    // decisions in both places.
    EXPECT_EQ(far.triangles, home.triangles);
    double largest = 0;
    for (std::size_t i = 0; i < home.points.size(); ++i)
      largest = std::max(largest, far.points[i].DistanceTo(home.points[i]));
    EXPECT_LT(largest, 1e-6);
  }
}

// A bridge that cannot be built comes back as an empty reference, which the tests read as false.
VKMRef<VKMIPolyMesh> Bridge(VKMIPolyMesh* first, const VKMRawCollint& from, VKMIPolyMesh* second,
                            const VKMRawCollint& to, float ratio) {
  return VKMRef<VKMIPolyMesh>::Adopt(VKMPolyMesh_FillBridge::CreateBridge(
      first, from, second, to, 0, ratio, VKMHWBScaleCategory::Standard));
}

TEST(FillBridge, JoinsTwoEdgesHoweverTheyAreGiven) {
  const auto left = MakePolyMesh(Moved(GridMesh(1, 1), kSkewMotion));
  const auto right =
      MakePolyMesh(Moved(Moved(GridMesh(1, 1), VKMMathVector(4, 0, 0)), kSkewMotion));
  // Vertices 2 and 4 are the left square's side at x = 1, and 1 and 3 the right one's at x = 4.
  // Listing either side backwards must not twist the strip.
  for (const VKMRawCollint& from : {VKMRawCollint{2, 4}, {4, 2}}) {
    for (const VKMRawCollint& to : {VKMRawCollint{1, 3}, {3, 1}}) {
      // Ratios outside 0 to 1 must still give a usable strip. The squares lie in one plane, so the
      // ratio does not change the area of 3 * 1.
      for (const float ratio : {-1.0F, 0.3F, 1.0F, 7.0F}) {
        const auto bridge = Bridge(left, from, right, to, ratio);
        ASSERT_TRUE(bridge);
        EXPECT_NEAR(Area(ArraysOf(*bridge)), 3, 1e-9);
        EXPECT_TRUE(IsConsistentlyWound(Merged(*left, ArraysOf(*bridge))));
        // The first two vertices of the bridge are the ends of the first edge and the next two
        // those of the second, in the order given.
        for (const int end : {1, 2}) {
          EXPECT_EQ(bridge->GetVertexPosition(end), left->GetVertexPosition(from[end]));
          EXPECT_EQ(bridge->GetVertexPosition(end + 2), right->GetVertexPosition(to[end]));
        }
      }
    }
  }
  // Refused in turn: no mesh, an edge of three vertices, a vertex that is not in the mesh, an edge
  // joined to itself, and a ratio that is not a number.
  EXPECT_FALSE(Bridge(nullptr, {2, 4}, right, {1, 3}, 1));
  EXPECT_FALSE(Bridge(left, {2, 4, 1}, right, {1, 3}, 1));
  EXPECT_FALSE(Bridge(left, {2, 9}, right, {1, 3}, 1));
  EXPECT_FALSE(Bridge(left, {2, 4}, left, {4, 2}, 1));
  EXPECT_FALSE(Bridge(left, {2, 4}, right, {1, 3}, NAN));
}

TEST(FillBridge, FollowsTheCylinderThatItSpans) {
  const auto mesh = MakePolyMesh(Without(TubeMesh(10, 1, 240, 1), [](const VKMMathPoint& p) {
    return std::abs(std::atan2(p.y, p.x)) < VKMPIBY4;
  }));
  VKMRawCollint from, to;
  for (const int vertex : mesh->GetVertices()) {
    const VKMMathPoint point = mesh->GetVertexPosition(vertex);
    // The cut leaves its two sides at 45 degrees either way, where x is 7.071; the next vertices
    // are at 6.88. So each list gets just the two ends of one side.
    if (point.x > 7.07) (point.y < 0 ? from : to).Append(vertex);
  }
  // The gap is 14.14 wide, and 0.39 of it is about 5.5, close to the handle length 10 * 4 / 3 *
  // tan(22.5 degrees) of a curve that follows the arc.
  const auto bridge = Bridge(mesh, from, mesh, to, 0.39F);  // the handles of a quarter circle
  ASSERT_TRUE(bridge);
  EXPECT_GT(bridge->GetNbVertices(), 6);
  for (const auto& point : ArraysOf(*bridge).points)
    EXPECT_NEAR(std::hypot(point.x, point.y), 10, 0.1);
  const IndexedMesh merged = Merged(*mesh, ArraysOf(*bridge));
  EXPECT_TRUE(IsConsistentlyWound(merged));
  // A band closed all the way round has Euler number 0, so the strip must join both sides of the
  // cut.
  EXPECT_EQ(EulerNumber(merged), 0);
}

TEST(FillBridge, GivesOneStripInEveryCopyOfTheMesh) {
  const IndexedMesh upright = Without(TubeMesh(10, 1, 240, 1), [](const VKMMathPoint& p) {
    return std::abs(std::atan2(p.y, p.x)) < VKMPIBY4;
  });
  const IndexedMesh tube = Moved(upright, kSkewMotion);
  VKMRawCollint from, to;
  for (int point = 0; point < std::ssize(tube.points); ++point) {
    // The sides are picked on the upright tube, where x tells them apart; moving it keeps the
    // order of the points, so the numbers hold for the moved tube.
    const VKMMathPoint& p = upright.points[point];
    if (p.x > 7.07) (p.y < 0 ? from : to).Append(point + 1);
  }
  std::optional<std::vector<VKMMathPoint>> reference;
  for (const MeshVariant& variant : InvarianceTable(tube)) {
    // There the rails would be tessellated finer than the resolution.
    if (variant.name == "scaled 1e-3") continue;
    SCOPED_TRACE(variant.name);
    const auto mesh = MakePolyMesh(variant.mesh);
    const auto inCopy = [&](const VKMRawCollint& edge) {
      // A copy may list its points in another order. The map counts from 0 and vertex numbers from
      // 1, hence the shifts by one.
      return VKMRawCollint{variant.pointOf[edge[1] - 1] + 1, variant.pointOf[edge[2] - 1] + 1};
    };
    const auto bridge = Bridge(mesh, inCopy(from), mesh, inCopy(to), 0.39F);
    ASSERT_TRUE(bridge);
    // A rewound copy is not consistently wound itself, so the strip cannot agree with all of it.
    if (!variant.isRewound) {
      EXPECT_TRUE(IsConsistentlyWound(Merged(*mesh, ArraysOf(*bridge))));
    }
    const VKMMathTransformation back = *variant.motion.Inverse();
    std::vector<VKMMathPoint> centres;
    for (const int triangle : bridge->GetTriangles()) {
      const auto [a, b, c] = bridge->Store().CornerPositions(triangle);
      // Centres do not depend on the corner a triangle starts from or on its winding, and moving
      // them back removes the motion and scale of the copy.
      centres.push_back(back * Centroid(a, b, c));
    }
    // The first copy tried is the reference. Later ones must give the same triangles in the same
    // order, not just the same surface.
    if (!reference) reference = centres;
    ASSERT_EQ(centres.size(), reference->size());
    for (std::size_t triangle = 0; triangle < centres.size(); ++triangle) {
      EXPECT_LT(centres[triangle].DistanceTo((*reference)[triangle]), 1e-6) << triangle;
    }
  }
}

TEST(FillBridge, IsWoundLikeTheMeshAcrossAHoleInASteepSurface) {
  const auto mesh = SteepRing();
  const VKMRawCollint loop = LoopNear(*mesh, kSkewMotion * VKMMathPoint());
  const int size = loop.Size();
  const auto edgeAt = [&](int position) {
    // An edge runs from one loop entry to the next and wraps at the end: position 32 gives entries
    // 32 and 1.
    return VKMRawCollint{loop[(position - 1) % size + 1], loop[position % size + 1]};
  };
  for (int first = 1; first <= size; first += 3) {
    // The second edge lies about opposite the first, 10 to 22 entries further on, so the strip
    // spans the hole between rims of differing height and tilt.
    for (int offset = size / 2 - 6; offset <= size / 2 + 6; offset += 2) {
      const auto bridge = Bridge(mesh, edgeAt(first), mesh, edgeAt(first + offset), 0.3F);
      ASSERT_TRUE(bridge);
      EXPECT_TRUE(IsConsistentlyWound(Merged(*mesh, ArraysOf(*bridge))))
          << first << " to " << first + offset;
    }
  }
}

}  // namespace
}  // namespace vkm::test
