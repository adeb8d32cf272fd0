/*
 * Cuts two meshes triangle by triangle: the partition names the pairs that may meet, each is
 * intersected, and each resulting segment is given a sense and stored on shared point numbers. A
 * map and a set that live through the loop let neighbouring triangles agree on common points and
 * segments.
 */
#include "platform/meshops/boolean/VKMPolyBooleanSegmentsOper.h"

#include <map>
#include <unordered_set>

#include "platform/meshops/internal/EdgeChains.h"
#include "platform/meshops/internal/TriangleContact.h"

namespace {

/// The normal of a triangle as its mesh is oriented, so that a mesh of mixed winding gives its
/// segments one sense along each line.
VKMMathVector OrientedNormal(const vkm::TriangleStore& store, const vkm::MeshTriangle& triangle) {
  return store.OrientationFlag(triangle.number) ? triangle.Normal() : -triangle.Normal();
}

}  // namespace

HRESULT VKMPolyBooleanSegmentsOper::Run() {
  // Dropped before the checks, so that a failed run does not leave the segments of an earlier one.
  _result.reset();
  if (!vkm::HasFiniteTriangles(_first.Store()) || !vkm::HasFiniteTriangles(_second.Store())) {
    return E_INVALIDARG;
  }

  VKMPolyBooleanSegments1 result;
  std::map<std::array<vkm::MeshEdge, 2>, int> numberOfPoint;
  const auto numberOf = [&](const vkm::ContactPoint& point) {
    const auto [entry, isNew] =
        numberOfPoint.try_emplace(point.elements, result._points.Size() + 1);
    if (isNew) result._points.Append(point.position);
    return entry->second;
  };
  std::unordered_set<std::uint64_t> known;
  for (const auto& pair : _partition.FindPairs(_first, _second)) {
    const vkm::MeshTriangle first(_first.Store(), pair[0]);
    const vkm::MeshTriangle second(_second.Store(), pair[1]);
    if (!first.HasArea() || !second.HasArea()) continue;
    vkm::TriangleContact contact = Intersect(first, second);
    // A lone contact point has no length, and it must not take a point number either.
    if (contact.count < 2) continue;

    auto& [from, to] = contact.points;
    // With normals (0,0,1) on the first mesh and (1,0,0) on the second, their cross product is
    // (0,-1,0), so the segment must run towards falling y.
    if (TripleProduct(to.position - from.position, OrientedNormal(_second.Store(), second),
                      OrientedNormal(_first.Store(), first)) < 0) {
      std::swap(from, to);
    }
    const vkm::MeshEdge segment{numberOf(from), numberOf(to)};
    // The key ignores direction, so a segment found again from the triangle across an edge is
    // dropped even when reversed.
    if (known.insert(vkm::UndirectedKey(segment[0], segment[1])).second) {
      result._segments.push_back(segment);
    }
  }
  _result = std::move(result);
  return S_OK;
}
