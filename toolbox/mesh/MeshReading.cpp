#include "toolbox/mesh/MeshReading.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/cloud/VKMCldPolygon.h"
#include "platform/poly/TriangleStore.h"

namespace vkm {
namespace {

/// Whether no two triangles of the store run along a side in the same direction. Then no
/// neighbours clash, every piece has one winding, and the store reads each triangle as stored. A
/// pass over the corners that pairs no side: a fraction of the cost of the reading itself where
/// the store has not derived it yet. Triangles that repeat a vertex lie on no edge and count for
/// nothing; an edge of three or more triangles may fail the test without a clash.
bool RunsEachSideOnce(const TriangleStore& store, int vertexCount) {
  const auto forEachSide = [&store](auto visit) {
    for (int triangle = 1; triangle <= store.MaxTriangleNumber(); ++triangle) {
      const TriangleCorners corners = store.Corners(triangle);
      if (corners[0] == 0 || RepeatsVertex(corners)) continue;
      for (int corner = 0; corner < 3; ++corner) {
        visit(corners[corner], corners[NextCorner(corner)]);
      }
    }
  };
  // The sides are listed by their lower end, each under twice its upper end, plus one where it
  // runs upwards; the lists are filled from their ends, which leaves `listEnd[v]` at the start of
  // the list of v.
  std::vector<int> listEnd(static_cast<std::size_t>(vertexCount) + 2);
  forEachSide([&](int from, int to) { ++listEnd[std::min(from, to)]; });
  for (int vertex = 1; vertex < std::ssize(listEnd); ++vertex) {
    listEnd[vertex] += listEnd[vertex - 1];
  }
  std::vector<std::uint32_t> listed(listEnd.back());
  forEachSide([&](int from, int to) {
    const auto upper = static_cast<std::uint32_t>(std::max(from, to));
    listed[--listEnd[std::min(from, to)]] = 2 * upper + (from < to ? 1 : 0);
  });
  std::vector<int> lastListedAt(2 * static_cast<std::size_t>(vertexCount) + 2);
  for (int vertex = 1; vertex <= vertexCount; ++vertex) {
    for (int index = listEnd[vertex]; index < listEnd[vertex + 1]; ++index) {
      int& lastLower = lastListedAt[listed[index]];
      if (lastLower == vertex) return false;
      lastLower = vertex;
    }
  }
  return true;
}

}  // namespace

MeshReading::MeshReading(const VKMCldPolygon& mesh)
    : _store(mesh.GetTriangleStore()),
      _isReadAsStored(!_store.IsOrientationKnown() &&
                      RunsEachSideOnce(_store, mesh.GetPointCount())) {}

TriangleCorners MeshReading::OrientedCorners(int triangle) const {
  return _isReadAsStored ? _store.Corners(triangle) : _store.OrientedCorners(triangle);
}

}  // namespace vkm
