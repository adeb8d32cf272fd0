/*
 * Lays the boundary of a hole flat, so that it can be worked on in two dimensions. ExtractionFR
 * first copies the triangles round the loop into a small mesh that numbers the loop's vertices
 * from 1. ParamFirstRing then takes that support and tries a free flattening, a projection on the
 * mean plane and an unrolled cylinder. Each result goes through IsSimple, and the first contour
 * that does not cross itself is returned with the method that made it.
 */
#include "meshedit/holes/BoundaryFlattening.h"

#include "VKMCldQuadricOper.h"
#include "meshedit/holes/VKMPolyMesh_FillHoleBoundary.h"
#include "platform/base/VKMMap.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/math/VKMTolerance.h"
#include "platform/meshops/flattening/VKMParamOperator.h"
#include "platform/poly/VKMPolyGeoUtil.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace vkm::holes {
namespace {

using Points = std::span<const VKMMathPoint>;
using Contour = std::vector<VKMMathPoint2D>;

constexpr double kCrossingTolerance = 1e-4;
/// A turn round the cylinder unrolls to about its length, whatever its radius.
constexpr double kUnrolledTurn = 6.28;

bool IsSimple(const Contour& contour) {
  std::vector<double> coordinates;
  for (const VKMMathPoint2D& point : contour) {
    // A point that is not finite rejects the contour before any crossing is looked for.
    if (!point.IsFinite()) return false;
    coordinates.insert(coordinates.end(), {point.x, point.y});
  }
  const VKMPolyMesh_FillHoleBoundary polygon(static_cast<int>(contour.size()), coordinates.data(),
                                             2, kCrossingTolerance);
  VKMRawColldouble firstRatios, secondRatios;
  VKMRawCollint firstSegments, secondSegments, kinds;
  return polygon.FindSelfIntersections(0, 1, firstRatios, secondRatios, firstSegments,
                                       secondSegments, kinds) == 0;
}

// Projects the boundary on the plane through the mean of its points, facing along the sum of the
// support's normals there. Entry `index` of the boundary is vertex `index + 1` of the support.
Contour OnMeanPlane(const VKMIPolyMesh& support, Points boundary) {
  VKMMathVector normalSum;
  VKMMathVector pointSum;
  for (int index = 0; index < std::ssize(boundary); ++index) {
    VKMMathVector normal;
    VKMPolyGeoUtil(support).GetVertexNormal(index + 1, normal);
    normalSum += normal;
    pointSum += boundary[index].AsVector();
  }
  const VKMMathPlane plane(VKMMathPoint(pointSum / static_cast<double>(boundary.size())),
                           normalSum);
  Contour contour;
  for (const VKMMathPoint& point : boundary) contour.push_back(plane.Project(point));
  return contour;
}

struct CylinderAxis {
  VKMMathPoint start;
  VKMMathVector direction;
  double length = 0.0;
};

std::optional<CylinderAxis> BestCylinder(Points points) {
  // The first point becomes the origin, so if it were not finite it would spoil every difference
  // taken from it.
  if (points.empty() || !points.front().IsFinite()) return std::nullopt;
  // The fitter takes floats: measured from a point of the boundary, they keep its spacing.
  const VKMMathPoint origin = points.front();
  std::vector<float> xyz(3 * points.size());
  for (std::size_t index = 0; index < points.size(); ++index) {
    // Near 1,000,000 a float moves in steps of 0.0625, so finer detail would be lost if the
    // positions were passed as they are.
    VKMMathPoint(points[index] - origin).CopyTo(&xyz[3 * index]);
  }
  VKMCldQuadricOper fitter(static_cast<int>(points.size()), xyz.data());
  CylinderAxis axis;
  double radius = 0.0;
  if (!fitter.BestCylinder() ||
      !fitter.GetCylinder(axis.start, axis.direction, axis.length, radius)) {
    return std::nullopt;
  }
  // Moves the axis from the fitter's local origin back to the mesh's coordinates.
  axis.start += origin.AsVector();
  axis.direction.Normalize();
  return axis;
}

std::optional<Contour> OnUnrolledCylinder(Points boundary) {
  const std::optional<CylinderAxis> axis = BestCylinder(boundary);
  // An axis of almost no length would squeeze both coordinates to nearly zero, since both are
  // scaled by it.
  if (!axis || Square(axis->length) <= VKMGetDefaultTolerance().GetSquareSmallestLength()) {
    return std::nullopt;
  }
  // The line spans exactly the cylinder's length, so a ratio of 0 to 1 runs from one end to the
  // other.
  const VKMMathLine line(axis->start, axis->start + axis->length * axis->direction);
  const VKMMathVector seam = VKMMathPlane(axis->start, axis->direction).GetFirstDirection();
  Contour contour;
  for (const VKMMathPoint& point : boundary) {
    const double ratio = line.Project(point);
    const double angle = seam.GetAngleTo(line.EvalPoint(ratio) - point, axis->direction);
    // With a length of 10, a point halfway along the axis and at an angle of 3.14 lands at (5, 5).
    contour.emplace_back(ratio * axis->length, angle * axis->length / kUnrolledTurn);
  }
  return contour;
}

}  // namespace

VKMRef<VKMIPolyMesh> ExtractionFR(const VKMIPolyMesh& mesh, const VKMRawCollint& loop) {
  VKMRef<VKMIPolyMesh> ring = MakePolyMesh();
  VKMMapOfIntToInt copyOf(3 * loop.Size());
  const auto copy = [&](int vertex) {
    copyOf.Insert(vertex, ring->AddVertex(mesh.GetVertexPosition(vertex)));
  };
  // The loop's vertices are copied before any neighbour, which is what gives them the numbers 1 to
  // n that ParamFirstRing relies on.
  for (const int vertex : loop) {
    if (!mesh.IsVertexValid(vertex)) return nullptr;
    copy(vertex);
  }
  // A triangle can touch several vertices of the loop; the set makes sure that it is added once.
  OrderedSet<int> triangles;
  for (const int vertex : loop) {
    for (const int neighbour : mesh.GetVertexNeighbours(vertex)) {
      // Neighbours that lie on the loop, or that an earlier vertex brought in, already have a
      // copy. Afterwards each corner of the gathered triangles has one.
      if (!copyOf.Contains(neighbour)) copy(neighbour);
    }
    for (const int triangle : mesh.GetVertexTriangles(vertex)) triangles.Insert(triangle);
  }
  for (const int triangle : triangles) {
    // The flattening needs one winding, and the mesh's normals follow this one.
    const auto [a, b, c] = mesh.Store().OrientedCorners(triangle);
    if (ring->AddTriangle(copyOf[a], copyOf[b], copyOf[c]) < 0) return nullptr;
  }
  return ring;
}

namespace {

/// The support without the pieces that touch the rest only at a vertex and hold no edge of the
/// boundary, as the fan of a vertex where another hole touches this one. The map could not hold
/// them in place, and the boundary does not need them.
IndexedMesh WithoutLoosePieces(const VKMIPolyMesh& support, int boundarySize) {
  IndexedMesh arrays = ToIndexedMesh(support.Store());
  const std::vector<std::vector<int>> pieces = support.Store().ConnectedPieces();
  if (pieces.size() < 2) return arrays;
  // One entry more than the highest number, because triangles are numbered from 1.
  std::vector<bool> isKept(support.Store().MaxTriangleNumber() + 1);
  for (const std::vector<int>& piece : pieces) {
    const bool holdsBoundary = std::ranges::any_of(piece, [&](int triangle) {
      const TriangleCorners corners = support.GetTriangleVertices(triangle);
      for (int corner = 0; corner < 3; ++corner) {
        const int from = corners[corner];
        const int to = corners[NextCorner(corner)];
        // Looks for two vertices that follow each other on the closed boundary, in either
        // direction. With a size of 5, 2 to 3 matches, and so does 5 to 1, since 5 % 5 + 1 = 1.
        if (from <= boundarySize && to <= boundarySize &&
            (from % boundarySize + 1 == to || to % boundarySize + 1 == from)) {
          return true;
        }
      }
      return false;
    });
    for (const int triangle : piece) isKept[triangle] = holdsBoundary;
  }
  // Only triangles are dropped. The points all stay, so the boundary keeps its first places in the
  // arrays.
  arrays.triangles.clear();
  for (const int triangle : support.GetTriangles()) {
    if (!isKept[triangle]) continue;
    const TriangleCorners corners = support.GetTriangleVertices(triangle);
    // Mesh numbers start at 1 and array indexes at 0. The shift is enough because the support's
    // numbering has no gaps.
    arrays.triangles.push_back({corners[0] - 1, corners[1] - 1, corners[2] - 1});
  }
  return arrays;
}

}  // namespace

std::optional<FlatBoundary> ParamFirstRing(const VKMIPolyMesh& support, Points boundary) {
  using Method = FlatBoundary::Method;

  VKMParamOperator flattening(WithoutLoosePieces(support, static_cast<int>(boundary.size())));
  // A ring of triangles round a hole can have a second border besides the boundary itself.
  flattening.AcceptInternalBoundarie(true);
  if (flattening.Run() == VKMParamOperator::kDone) {
    Contour free(boundary.size());
    for (int index = 0; index < std::ssize(free); ++index) {
      // The flattening was given arrays, so its vertices count from 0, and the boundary comes
      // first.
      if (!flattening.GetUVforVertex(index, free[index].x, free[index].y)) return std::nullopt;
    }
    // A flattening that succeeds may still fold the boundary over itself; the plane is then tried
    // next.
    if (IsSimple(free)) return FlatBoundary{free, Method::Free};
  }

  const Contour projected = OnMeanPlane(support, boundary);
  if (IsSimple(projected)) return FlatBoundary{projected, Method::MeanPlane};

  const std::optional<Contour> unrolled = OnUnrolledCylinder(boundary);
  if (unrolled && IsSimple(*unrolled)) return FlatBoundary{*unrolled, Method::Cylinder};
  return std::nullopt;
}

}  // namespace vkm::holes
