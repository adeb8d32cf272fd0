#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <map>
#include <utility>

#include "platform/math/BoxTree.h"
#include "platform/math/VKMMathBox.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMTolerance.h"
#include "platform/meshops/cgal/IsotropicRemeshing.h"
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

/// The middles of the edges whose two triangles bend by more than 120 degrees.
std::vector<VKMMathPoint> FoldMiddles(const IndexedMesh& mesh) {
  std::map<std::pair<int, int>, VKMMathVector> firstNormal;
  std::vector<VKMMathPoint> middles;
  for (const auto& [a, b, c] : mesh.triangles) {
    const VKMMathVector normal = TriangleCross(mesh.points[a], mesh.points[b], mesh.points[c]);
    for (const auto& [from, to] : {std::pair(a, b), std::pair(b, c), std::pair(c, a)}) {
      const auto [entry, isNew] = firstNormal.try_emplace(std::minmax(from, to), normal);
      if (!isNew && entry->second.AngleTo(normal) > 120) {
        middles.push_back(mesh.points[from] + (mesh.points[to] - mesh.points[from]) / 2);
      }
    }
  }
  return middles;
}

/// The triangles of `mesh` that face against the nearest triangle of `reference` at their middle,
/// with no triangle facing their way within twice that distance: near the rim of a thin part the
/// nearest triangle may lie on the other side.
int FacingAgainst(const IndexedMesh& mesh, const IndexedMesh& reference) {
  std::vector<BoxTree::Element> elements;
  std::vector<VKMMathVector> normals;
  for (const auto& [a, b, c] : reference.triangles) {
    elements.push_back({static_cast<int>(elements.size()), {a, b, c}});
    normals.push_back(TriangleCross(reference.points[a], reference.points[b], reference.points[c]));
  }
  const BoxTree tree(reference.points, elements);
  int against = 0;
  for (const auto& [a, b, c] : mesh.triangles) {
    const VKMMathPoint& pa = mesh.points[a];
    const VKMMathPoint middle = pa + ((mesh.points[b] - pa) + (mesh.points[c] - pa)) / 3;
    const VKMMathVector normal = TriangleCross(pa, mesh.points[b], mesh.points[c]);
    const double nearest = std::sqrt(tree.Nearest(middle)->squareDistance);
    const auto isFacing = [&](int triangle) { return Dot(normals[triangle], normal) > 0; };
    against += !tree.Nearest(middle, 2 * nearest, isFacing);
  }
  return against;
}

// A closed blade thinner than an edge, in every copy that describes it: the remeshing turns no
// triangle against the surface, and bends no edge by more than 120 degrees farther than two edges
// from such a bend of the input but for a few along the rim, where its triangles are coarser than
// the rounding they span.
TEST(Remesher, AddsFewFoldsAndTurnsNoTriangleOnAThinBlade) {
  IndexedMesh blade = SphereMesh(1, 64, 32);
  for (VKMMathPoint& point : blade.points) {
    point = {20 * point.x, 6 * point.y, 0.3 * point.z + point.y * point.y * point.x / 10};
  }
  blade = Moved(blade, kSkewMotion);
  for (const MeshVariant& variant : InvarianceTable(blade)) {
    SCOPED_TRACE(variant.name);
    const auto input = MakePolyMesh(variant.mesh);
    const auto remesher = VKMPGMSmgCreateMesh2TriQuad(nullptr, VKMTolerance(), input);
    remesher->SetDensity(100);
    remesher->SetAngle(20.0);
    ASSERT_GE(remesher->Run(), 0);
    const IndexedMesh result = ArraysOf(*remesher->GetResult());
    EXPECT_EQ(FreeEdgeCount(result) + NonManifoldEdgeCount(result), 0);
    EXPECT_TRUE(IsConsistentlyWound(result));

    std::vector<VKMMathPoint> inputFolds = FoldMiddles(variant.mesh);
    std::vector<BoxTree::Element> elements;
    for (int fold = 0; fold < std::ssize(inputFolds); ++fold) elements.push_back({fold, {fold}, 1});
    const BoxTree folds(inputFolds, elements);
    const double edge = VKMMathBox(variant.mesh.points).GetDiagonal().Norm() / 100;
    const auto isNew = [&](const VKMMathPoint& middle) { return !folds.Nearest(middle, 2 * edge); };
    EXPECT_LE(std::ranges::count_if(FoldMiddles(result), isNew) * 500,
              std::ssize(result.triangles) * 3 / 2);
    // A copy of mixed winding is remeshed one way or the other, as a whole. Near the rim, triangles
    // of both sides lie close, so a result wound inwards is compared turned over.
    IndexedMesh wound = blade;
    for (VKMMathPoint& point : wound.points) point = variant.motion * point;
    EXPECT_EQ(std::min(FacingAgainst(result, wound), FacingAgainst(TurnedOver(result), wound)), 0);
  }
}

// A coarse remeshing of a blade thinner than its edges leaves folds on the rim that no flip or
// merge undoes: splitting an edge of each undoes them, and every triangle faces the blade.
TEST(Remesher, AddsNoFoldOnACoarseThinBlade) {
  IndexedMesh blade = SphereMesh(1, 64, 32);
  for (VKMMathPoint& point : blade.points) {
    point = {20 * point.x, 6 * point.y, 0.3 * point.z + point.y * point.y * point.x / 10};
  }
  blade = Moved(blade, kSkewMotion);
  const auto input = MakePolyMesh(blade);
  const auto remesher = VKMPGMSmgCreateMesh2TriQuad(nullptr, VKMTolerance(), input);
  remesher->SetDensity(20);
  remesher->SetAngle(20.0);
  ASSERT_GE(remesher->Run(), 0);
  const IndexedMesh result = ArraysOf(*remesher->GetResult());
  EXPECT_EQ(FreeEdgeCount(result) + NonManifoldEdgeCount(result), 0);

  std::vector<VKMMathPoint> inputFolds = FoldMiddles(blade);
  std::vector<BoxTree::Element> elements;
  for (int fold = 0; fold < std::ssize(inputFolds); ++fold) elements.push_back({fold, {fold}, 1});
  const BoxTree folds(inputFolds, elements);
  const double edge = VKMMathBox(blade.points).GetDiagonal().Norm() / 20;
  EXPECT_EQ(std::ranges::count_if(
                FoldMiddles(result),
                [&](const VKMMathPoint& middle) { return !folds.Nearest(middle, edge); }),
            0);
  EXPECT_EQ(std::min(FacingAgainst(result, blade), FacingAgainst(TurnedOver(result), blade)), 0);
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

}  // namespace
}  // namespace vkm::test
