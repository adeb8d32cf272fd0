// Finds meshes, triangles and normals.

#include <algorithm>
#include <vector>

#include "VKMCldMeshCleanerOpr.h"
#include "VKMCldPolygonServices.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "toolbox/SegmentFoot.h"

namespace {

enum NormalStatus { kFound = 0, kNoMesh = 1, kNoLocation = 2 };  // callers read these values
// GetNeighbours returns this for a point off its triangle, which keeps that case apart from the 0
// for a missing mesh or an inactive triangle.
constexpr int kOutsideTriangle = -1;

/// Spreads over the triangles that touch a cylinder and face along its axis.
class CylinderSearch {
public:
  // The axis must have unit length, since Holds reads a cross product with it as a distance.
  // Triangles are numbered from 1, hence one flag more than there are triangles.
  CylinderSearch(const VKMCldPolygon& mesh, const VKMMathPoint& center, const VKMMathVector& axis,
                 double radius)
      : _mesh(mesh),
        _center(center),
        _axis(axis),
        _squareRadius(vkm::Square(radius)),
        _isTreated(mesh.GetTriangleCount() + 1) {}

  // The list of found triangles is also the queue: Examine appends to it while the loop walks it
  // by index, which stays valid when the vector reallocates. Flags are not cleared between calls,
  // so one search serves one seed, and the returned reference lives only as long as the search.
  const std::vector<int>& Spread(int seed, bool testsEdges) {
    _isTreated[seed] = true;
    _found = {seed};
    for (std::size_t next = 0; next < _found.size(); ++next) {
      const std::array<VKMMathPoint, 3> corners = _mesh.GetCornerPoints(_found[next]);
      const std::array<int, 3> neighbours = _mesh.GetNeighbours(_found[next]);
      for (int corner = 0; corner < 3; ++corner) {
        if (!Holds(corners[corner])) continue;
        // Two sides meet at a corner, the one that starts there and the one before it: at corner
        // 0, sides 0 and 2. Triangles further round the vertex are reached in later turns, as each
        // one found tests the same corner again.
        Examine(neighbours[corner]);
        Examine(neighbours[vkm::PreviousCorner(corner)]);
      }
      for (int side = 0; testsEdges && side < 3; ++side) {
        if (HoldsFoot(corners[side], corners[vkm::NextCorner(side)])) Examine(neighbours[side]);
      }
    }
    return _found;
  }

private:
  // Leaves out triangles that face away from the axis or stand almost parallel to it, beyond about
  // 89.4 degrees.
  static constexpr double kLeastCosine = 0.01;
  static constexpr double kEdgeMargin = 0.01;

  bool Holds(const VKMMathPoint& point) const {
    // With a unit axis the cross product is as long as the point's distance from the axis line, so
    // the cylinder has no ends. Comparing squares saves the root.
    return Cross(point - _center, _axis).SquareNorm() <= _squareRadius;
  }

  bool HoldsFoot(const VKMMathPoint& start, const VKMMathPoint& end) const {
    const vkm::SegmentFoot foot = vkm::FootOnSegment(_center, start, end);
    // The margin is a share of the side's length: a foot up to 1% beyond either end still counts.
    return foot.parameter >= -kEdgeMargin && foot.parameter <= 1 + kEdgeMargin && Holds(foot.point);
  }

  void Examine(int triangle) {
    if (_isTreated[triangle]) return;
    // Flagged before the tests, so that a refused triangle is not judged again from another side.
    _isTreated[triangle] = true;
    if (_mesh.IsTriangleActive(triangle) &&
        Dot(_mesh.GetTriangleNormal(triangle), _axis) > kLeastCosine) {
      _found.push_back(triangle);
    }
  }

  const VKMCldPolygon& _mesh;
  VKMMathPoint _center;
  VKMMathVector _axis;
  double _squareRadius;
  std::vector<bool> _isTreated;
  std::vector<int> _found;
};

}  // namespace

int VKMCldPolygonServices::FindTriangles(VKMCldPolygon* mesh, int seed, double point[3],
                                         double radius, VKMRawCollint& out,
                                         const VKMMathDirectionf& direction,
                                         unsigned char vertexTestOnly) {
  // Written as a negation so that a NaN radius is refused too.
  if (!mesh || !mesh->IsTriangleActive(seed) || !(radius >= 0.0)) return 0;
  VKMMathVector axis = direction.ToDouble().Normalized();
  // Turned to the seed's side, so the sign of the given direction does not matter.
  if (Dot(axis, mesh->GetTriangleNormal(seed)) < 0) axis = -axis;

  CylinderSearch search(*mesh, VKMMathPoint(point), axis, radius);
  const VKMRawCollint found(search.Spread(seed, !vertexTestOnly));
  // Adds to what the caller already holds, while the returned count covers this search alone.
  out.Append(found);
  return found.Size();
}

int VKMCldPolygonServices::GetNeighbours(VKMCldPolygon* mesh, float point[3], int triangle,
                                         double cosLimit, unsigned char onlyThis,
                                         VKMRawCollint& out) {
  // Emptied before the checks, so that a failed call leaves no earlier triangles behind.
  out.RemoveAll();
  if (!mesh || !mesh->IsTriangleActive(triangle)) return 0;
  if (!PointOnTri(mesh, triangle, point)) return kOutsideTriangle;
  if (onlyThis) {
    out.Append(triangle);
  } else {
    VKMCldMeshCleanerOpr::VKMHWBBucketsOfInt connected;
    VKMCldMeshCleanerOpr::GetConnectedTriangles(mesh, triangle, cosLimit, connected, true);
    out = VKMRawCollint(connected.ToVector());
  }
  return out.Size();
}

int VKMCldPolygonServices::MeshNormal(VKMCldPolygon* mesh, const VKMMathPoint& point,
                                      VKMMathVector& normal) {
  // Reset first, so each failure below leaves the default vector rather than the caller's old
  // value.
  normal = {};
  if (!mesh) return kNoMesh;
  const std::optional<vkm::MeshLocation> location = mesh->GetNearestLocation(point);
  if (!location) return kNoLocation;

  // On a vertex or an edge the other weights are 0, so one sum serves all three kinds of location.
  const vkm::TriangleCorners corners = mesh->GetCorners(location->triangle);
  VKMMathVector sum;
  for (int corner = 0; corner < 3; ++corner) {
    const double weight = location->weights[corner];
    // Skipping a zero weight is more than a saving: 0 times a NaN or infinite normal is NaN and
    // would spoil the sum.
    if (weight != 0.0) sum += weight * mesh->GetVertexNormal(corners[corner]);
  }
  // Normals that cancel out give no direction to normalize, and are reported like a missing
  // location.
  if (sum.IsZero() || !sum.IsFinite()) return kNoLocation;
  normal = sum.Normalized();
  return kFound;
}

VKMCldPolygon* VKMCldPolygonServices::GetFirstPolygon(VKMCldBody* body) {
  if (!body) return nullptr;
  const std::vector<VKMCldPolygon*> meshes = body->GetMeshes();
  return meshes.empty() ? nullptr : meshes.front();
}

// Null with a count of 0 means that there is no mesh or that no map is needed, all triangles being
// active. Otherwise the caller owns the array and must release it with delete[]. Entry i, from 0,
// is the number of an active triangle: if only 2 and 5 are active, the map holds these two and the
// count is 2. With none active the array is empty but not null.
int* VKMCldPolygonServices::GetTrianglesMap(VKMCldPolygon* mesh, int& count) {
  count = 0;
  if (!mesh || mesh->GetActiveTriangleCount() == mesh->GetTriangleCount()) return nullptr;
  const std::vector<int> active = mesh->GetActiveTriangles();
  int* const map = new int[active.size()];
  std::ranges::copy(active, map);
  count = static_cast<int>(active.size());
  return map;
}
