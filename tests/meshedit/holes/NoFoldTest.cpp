#include <gtest/gtest.h>

#include <map>

#include "VKMPolyMesh_FillHole.h"
#include "platform/meshops/borders/VKMPolyGetHolesOper.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Error = VKMPolyMesh_FillHole::Error;
constexpr double kLimit = VKMPolyMesh_FillHole::kFoldLimitDegrees;

struct Filled {
  IndexedMesh merged;
  /// The largest angle between the normals of neighbours at an edge of a patch triangle.
  double worstFold = 0;
  std::map<int, int> refused;  // code -> loops
  int filled = 0;
};

/// The mesh with a patch merged by vertex numbers, wound like the mesh at the loop's first edge.
void Merge(IndexedMesh& mesh, const VKMRawCollint& loop, const VKMIPolyMesh& patch) {
  const auto runsAlong = [](const IndexedMesh& arrays, int from, int to) {
    for (const auto& corners : arrays.triangles) {
      for (int corner = 0; corner < 3; ++corner) {
        if (corners[corner] == from && corners[(corner + 1) % 3] == to) return true;
      }
    }
    return false;
  };
  IndexedMesh arrays = ArraysOf(patch);
  if (runsAlong(mesh, loop[1] - 1, loop[2] - 1) == runsAlong(arrays, 0, 1)) {
    arrays = TurnedOver(arrays);
  }
  std::vector<int> inMesh;
  for (const int vertex : loop) inMesh.push_back(vertex - 1);
  for (std::size_t point = loop.Size(); point < arrays.points.size(); ++point) {
    inMesh.push_back(static_cast<int>(mesh.points.size()));
    mesh.points.push_back(arrays.points[point]);
  }
  for (const auto& [a, b, c] : arrays.triangles) {
    mesh.triangles.push_back({inMesh[a], inMesh[b], inMesh[c]});
  }
}

/// The largest angle between the normals of two triangles on one edge, where one of them is at or
/// after `first`; measured on a consistently wound mesh.
double WorstFoldFrom(const IndexedMesh& mesh, std::size_t first) {
  std::map<std::pair<int, int>, std::vector<std::pair<std::size_t, VKMMathVector>>> sides;
  for (std::size_t triangle = 0; triangle < mesh.triangles.size(); ++triangle) {
    const auto& [a, b, c] = mesh.triangles[triangle];
    const VKMMathVector normal =
        Cross(mesh.points[b] - mesh.points[a], mesh.points[c] - mesh.points[a]);
    for (const auto& [from, to] : {std::pair(a, b), std::pair(b, c), std::pair(c, a)}) {
      // Neighbours that agree run along their edge in opposite directions.
      sides[{std::min(from, to), std::max(from, to)}].emplace_back(triangle,
                                                                   from < to ? normal : -normal);
    }
  }
  double worst = 0;
  for (const auto& [edge, around] : sides) {
    if (around.size() != 2 || std::max(around[0].first, around[1].first) < first) continue;
    const double length = around[0].second.Norm() * around[1].second.Norm();
    const double cosine = length > 0 ? -Dot(around[0].second, around[1].second) / length : -1;
    worst = std::max(worst, std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / VKMPI);
  }
  return worst;
}

/// Fills every loop that the finder gives, and merges the patches.
Filled FillAll(const IndexedMesh& arrays, bool curving = true) {
  const auto mesh = MakePolyMesh(arrays);
  VKMPolyGetHolesOper finder(*mesh);
  EXPECT_EQ(finder.Run(), S_OK);
  Filled result;
  result.merged = arrays;
  for (int hole = 1; hole <= finder.GetNbHoles(); ++hole) {
    const VKMRawCollint loop = finder.GetHole(hole);
    VKMPolyMesh_FillHole filler(mesh);
    filler.SetNonPNT(curving ? 0 : 1);
    if (FAILED(filler.FillHole(loop))) {
      ++result.refused[filler.GetError()];
      continue;
    }
    VKMIPolyMesh* patch = nullptr;
    filler.GetMesh2D_Refine(patch);
    const std::size_t first = result.merged.triangles.size();
    Merge(result.merged, loop, *patch);
    result.worstFold = std::max(result.worstFold, WorstFoldFrom(result.merged, first));
    ++result.filled;
  }
  return result;
}

/// An open tube of flat elliptic section, `width` by `thickness`, along z.
IndexedMesh Blade(double width, double thickness, int segments) {
  IndexedMesh blade = TubeMesh(1, 40, segments, 8);
  for (VKMMathPoint& point : blade.points) {
    point.x *= width / 2;
    point.y *= thickness / 2;
  }
  return blade;
}

/// An open tube whose top rim goes up and down in `points` teeth of height `height`.
IndexedMesh Crown(double radius, double height, int points) {
  IndexedMesh crown = TubeMesh(radius, 10, points, 4);
  for (VKMMathPoint& point : crown.points) {
    if (point.z < 10 - 1e-9) continue;
    const int tooth = static_cast<int>(std::lround(std::atan2(point.y, point.x) / VKM2PI * points));
    point.z += (tooth % 2 == 0 ? 1 : -1) * height / 2;
  }
  return Without(crown, [](const VKMMathPoint& p) { return p.z < 1e-9; });
}

IndexedMesh Noisy(IndexedMesh mesh, double deviation, std::uint64_t seed) {
  Random random(seed);
  for (VKMMathPoint& point : mesh.points) point.z += random.Gaussian(deviation);
  return mesh;
}

bool IsInHole(const VKMMathPoint& p, double x, double y, double rx, double ry) {
  return Square((p.x - x) / rx) + Square((p.y - y) / ry) < 1;
}

TEST(FillHoleFolds, NoPatchFoldsAndEveryFillableHoleIsFilled) {
  const auto saddle = [](double x, double y) { return (Square(x - 10) - Square(y - 8)) / 40; };
  const IndexedMesh sheet = Noisy(GridMesh(24, 18), 0.05, 3);
  const auto holes = [](const VKMMathPoint& p) {
    return IsInHole(p, 6, 6, 3, 2.2) || IsInHole(p, 16, 11, 4, 3.1) || IsInHole(p, 17, 3, 2, 1.5);
  };
  const struct {
    const char* name;
    IndexedMesh mesh;
    int filled;
    std::map<int, int> refused;
  } cases[] = {
      {"thin blade's open ends", Blade(50, 3.2, 120), 2, {}},
      {"crown whose patches fold", Crown(5, 3, 12), 2, {}},
      {"open sheet with holes",
       Without(GridMesh(24, 18, 1.0), holes),
       3,
       {{Error::kOuterBorder, 1}}},
      {"noisy rims", Without(sheet, holes), 3, {{Error::kOuterBorder, 1}}},
      {"saddle",
       Without(HeightFieldMesh(20, 16, 20, 16, saddle),
               [](const VKMMathPoint& p) { return IsInHole(p, 10, 8, 5, 3.5); }),
       1,
       {{Error::kOuterBorder, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool curving : {true, false}) {
      SCOPED_TRACE(curving);
      const Filled result = FillAll(Moved(c.mesh, kSkewMotion), curving);
      EXPECT_EQ(result.filled, c.filled);
      EXPECT_EQ(result.refused, c.refused);
      EXPECT_LE(result.worstFold, kLimit);
      EXPECT_EQ(NonManifoldEdgeCount(result.merged), 0);
      EXPECT_TRUE(IsConsistentlyWound(result.merged));
    }
  }
}

/// The centres of a patch's triangles, on the original's frame.
std::vector<VKMMathPoint> TriangleCentres(const VKMIPolyMesh& patch,
                                          const VKMMathTransformation& back) {
  std::vector<VKMMathPoint> centres;
  for (const int triangle : patch.GetTriangles()) {
    const auto [a, b, c] = patch.Store().CornerPositions(triangle);
    centres.push_back(back * Centroid(a, b, c));
  }
  return centres;
}

/// The loops of a mesh's borders, shortest first.
std::vector<VKMRawCollint> LoopsBySize(const IndexedMesh& mesh) {
  const auto polyMesh = MakePolyMesh(mesh);
  VKMPolyGetHolesOper finder(*polyMesh);
  EXPECT_EQ(finder.Run(), S_OK);
  std::vector<VKMRawCollint> loops;
  for (int hole = 1; hole <= finder.GetNbHoles(); ++hole) loops.push_back(finder.GetHole(hole));
  std::ranges::sort(loops, {}, [](const VKMRawCollint& loop) { return loop.Size(); });
  return loops;
}

/// The border loop of least perimeter.
VKMRawCollint ShortestLoop(const IndexedMesh& mesh) {
  const auto perimeter = [&](const VKMRawCollint& loop) {
    double length = 0;
    for (int rank = 1; rank <= loop.Size(); ++rank) {
      length +=
          mesh.points[loop[rank] - 1].DistanceTo(mesh.points[loop[rank % loop.Size() + 1] - 1]);
    }
    return length;
  };
  return std::ranges::min(LoopsBySize(mesh), {}, perimeter);
}

/// The first `count` vertices of a loop.
VKMRawCollint Stretch(const VKMRawCollint& loop, int count) {
  VKMRawCollint stretch;
  for (int rank = 1; rank <= count; ++rank) stretch.Append(loop[rank]);
  return stretch;
}

IndexedMesh Saddle(bool isNoisy, std::initializer_list<std::array<double, 4>> holes) {
  const auto saddle = [](double x, double y) { return (Square(x - 7) - Square(y - 6)) / 15; };
  IndexedMesh mesh = HeightFieldMesh(14, 12, 14, 12, saddle);
  if (isNoisy) mesh = Noisy(std::move(mesh), 0.03, 9);
  return Without(mesh, [&](const VKMMathPoint& p) {
    return std::ranges::any_of(holes,
                               [&](const auto& h) { return IsInHole(p, h[0], h[1], h[2], h[3]); });
  });
}

TEST(FillHoleFolds, GivesOnePatchWhateverTheLoopStartAndTheMeshCopy) {
  // Regular meshes put the meshing of the plane on ties that rounding alone would break.
  const IndexedMesh noisy = Saddle(true, {{7.3, 6.2, 3.6, 2.4}, {9.5, 7.5, 1.6, 1.9}});
  const IndexedMesh regular = Saddle(false, {{7, 6, 4.5, 3.5}});
  // A round rim in a surface whose slope there changes round it: the distances from the centre
  // cannot choose a start, the slope can.
  IndexedMesh roundRim = AnnulusMesh(0.2, 0.6, 32, 4);
  for (VKMMathPoint& p : roundRim.points) {
    p.z = (p.x * p.x + p.y * p.y - 0.04) * (10 + 20 * p.x + 30 * p.y * p.y);
  }
  roundRim = Moved(roundRim, kSkewMotion);
  const IndexedMesh ring = Without(
      HeightFieldMesh(16, 16, 16, 16,
                      [](double x, double y) { return Square(x - 8) / 6 + Square(y - 8) / 9; }),
      [](const VKMMathPoint& p) { return IsInHole(p, 8, 8, 5, 5); });
  const struct {
    const char* name;
    IndexedMesh mesh;
    VKMRawCollint loop;
    bool isClosed;
    /// A copy on which the shape alone cannot decide.
    const char* skipped;
  } cases[] = {
      {"noisy saddle's hole", noisy, LoopsBySize(noisy).front(), true, ""},
      // Mirror-image starts are told apart by their numbers, which the shuffle changes.
      {"regular saddle's hole", regular, LoopsBySize(regular).front(), true, "points shuffled"},
      {"round rim on uneven slopes", roundRim, ShortestLoop(roundRim), true, ""},
      // The bridge's rails are tessellated no finer than the resolution, which that copy's edges
      // reach.
      {"stretch of a regular hole", ring, Stretch(LoopsBySize(ring).front(), 15), false,
       "scaled 1e-3"},
      {"stretch of a noisy hole", noisy, Stretch(LoopsBySize(noisy).front(), 15), false,
       "scaled 1e-3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.loop.Size(), 12);
    // A chain is open between its ends, so only a closed loop may start anywhere; either may run
    // both ways.
    const std::vector<int> starts = c.isClosed ? std::vector{0, 5, 11} : std::vector{0};
    const std::vector<bool> directions{false, true};
    std::optional<std::vector<VKMMathPoint>> reference;
    for (const MeshVariant& variant : InvarianceTable(c.mesh)) {
      if (variant.name == c.skipped) continue;
      const auto copy = MakePolyMesh(variant.mesh);
      const VKMMathTransformation back = *variant.motion.Inverse();
      for (const int start : starts) {
        for (const bool isReversed : directions) {
          SCOPED_TRACE(variant.name + " from " + std::to_string(start) +
                       (isReversed ? " reversed" : ""));
          const int n = c.loop.Size();
          VKMRawCollint given;
          for (int offset = 0; offset < n; ++offset) {
            const int rank = (start + (isReversed ? -offset : offset) + n) % n;
            given.Append(variant.pointOf[c.loop[rank + 1] - 1] + 1);
          }
          VKMPolyMesh_FillHole filler(copy);
          ASSERT_EQ(filler.FillHole(given), S_OK) << filler.GetError();
          VKMIPolyMesh* patch = nullptr;
          filler.GetMesh2D_Refine(patch);
          for (int rank = 1; rank <= n; ++rank) {
            EXPECT_EQ(patch->GetVertexPosition(rank), copy->GetVertexPosition(given[rank]));
          }
          const std::vector<VKMMathPoint> centres = TriangleCentres(*patch, back);
          if (!reference) {
            reference = centres;
            continue;
          }
          ASSERT_EQ(centres.size(), reference->size());
          double farthest = 0;
          for (const VKMMathPoint& centre : centres) {
            double nearest = VKMMathInfinite;
            for (const VKMMathPoint& other : *reference) {
              nearest = std::min(nearest, centre.DistanceTo(other));
            }
            farthest = std::max(farthest, nearest);
          }
          EXPECT_LT(farthest, 1e-6);
        }
      }
    }
  }
}

TEST(FillHoleFolds, HoldsTheMeshThatItIsGivenByHandle) {
  const IndexedMesh holed = Moved(
      Without(SphereMesh(10, 24, 12), [](const VKMMathPoint& p) { return p.z > 7; }), kSkewMotion);
  VKMRawCollint loop;
  {
    const auto mesh = MakePolyMesh(holed);
    VKMPolyGetHolesOper finder(*mesh);
    ASSERT_EQ(finder.Run(), S_OK);
    loop = finder.GetHole(1);
  }
  // The handle lives only for the constructor's call.
  VKMPolyMesh_FillHole filler(MakePolyMesh(holed));
  ASSERT_EQ(filler.FillHole(loop), S_OK) << filler.GetError();
  VKMIPolyMesh* patch = nullptr;
  filler.GetMesh2D_Refine(patch);
  EXPECT_EQ(patch->GetVertexPosition(1), holed.points[loop[1] - 1]);
}

}  // namespace
}  // namespace vkm::test
