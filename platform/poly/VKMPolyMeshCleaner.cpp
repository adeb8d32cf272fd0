#include "platform/poly/VKMPolyMeshCleaner.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "platform/math/DisjointSets.h"
#include "platform/math/PointGrid.h"
#include "platform/math/Predicates.h"

namespace vkm {
namespace {

/// The same for all copies of a triangle, however they are wound.
TriangleCorners VertexSet(TriangleCorners corners) {
  std::ranges::sort(corners);
  return corners;
}

void DropRepeatsAndCopies(TriangleStore& store) {
  std::vector<std::pair<TriangleCorners, int>> sorted;
  for (const int triangle : store.Triangles()) {
    sorted.emplace_back(VertexSet(store.Corners(triangle)), triangle);
  }
  std::ranges::sort(sorted);
  TriangleCorners previous{};
  for (const auto& [vertices, triangle] : sorted) {
    if (RepeatsVertex(vertices) || vertices == previous) store.RemoveTriangle(triangle);
    previous = vertices;
  }
}

/// An exchange of a few triangles for others, made only if it keeps manifold edges manifold.
class Rewrite {
public:
  explicit Rewrite(TriangleStore& store) : _store(store) {}

  /// Each triangle is taken out once.
  void TakeOut(int triangle) { _takenOut.push_back(triangle); }
  /// A triangle that repeats a vertex is left out.
  void PutIn(const TriangleCorners& corners) {
    if (!RepeatsVertex(corners)) _putIn.push_back(corners);
  }

  bool Apply() {
    CancelFolds();
    if (OverloadsAnEdge()) return false;
    for (std::size_t index = 0; index < std::max(_takenOut.size(), _putIn.size()); ++index) {
      if (index >= _putIn.size()) {
        _store.RemoveTriangle(_takenOut[index]);
      } else if (index >= _takenOut.size()) {
        _store.AddTriangle(_putIn[index]);
      } else {
        _store.SetTriangle(_takenOut[index], _putIn[index]);
      }
    }
    return true;
  }

private:
  /// A new triangle that lands on one that stays folds the surface back on itself: both go.
  void CancelFolds() {
    std::erase_if(_putIn, [&](const TriangleCorners& corners) {
      for (const int other : _store.TrianglesOfEdge(corners[0], corners[1])) {
        if (CornerOf(_store.Corners(other), corners[2]) < 0) continue;
        if (std::ranges::count(_takenOut, other) > 0) continue;
        TakeOut(other);
        return true;
      }
      return false;
    });
  }

  bool OverloadsAnEdge() const {
    std::map<std::pair<int, int>, int> gains;
    const auto count = [&](const TriangleCorners& corners, int gain) {
      for (int side = 0; side < 3; ++side) {
        gains[std::minmax(corners[side], corners[NextCorner(side)])] += gain;
      }
    };
    for (const TriangleCorners& corners : _putIn) count(corners, 1);
    for (const int triangle : _takenOut) count(_store.Corners(triangle), -1);
    return std::ranges::any_of(gains, [&](const auto& entry) {
      const auto& [edge, gain] = entry;
      return gain > 0 && gain + std::ssize(_store.TrianglesOfEdge(edge.first, edge.second)) > 2;
    });
  }

  TriangleStore& _store;
  std::vector<int> _takenOut;
  std::vector<TriangleCorners> _putIn;
};

bool HasNoArea(const TriangleStore& store, int triangle) {
  const auto [a, b, c] = store.CornerPositions(triangle);
  return store.IsValid(triangle) && AreCollinear(a, b, c);
}

/// The corners of a triangle without area in their order along its line, which is exactly the
/// lexicographic order of their positions.
TriangleCorners AlongLine(const TriangleStore& store, int triangle) {
  TriangleCorners corners = store.Corners(triangle);
  std::ranges::sort(corners, [&](int a, int b) {
    return store.Vertices().VertexPosition(a) < store.Vertices().VertexPosition(b);
  });
  return corners;
}

bool Collapse(TriangleStore& store, int vertexA, int vertexB) {
  const auto [kept, merged] = std::minmax(vertexA, vertexB);
  const std::vector<int> vanishing = store.TrianglesOfEdge(kept, merged);
  Rewrite rewrite(store);
  // The triangles that live on come first, so that they keep their numbers.
  for (const int triangle : store.TrianglesAround(merged)) {
    if (std::ranges::binary_search(vanishing, triangle)) continue;
    rewrite.TakeOut(triangle);
    rewrite.PutIn(WithVertexReplaced(store.Corners(triangle), merged, kept));
  }
  for (const int triangle : vanishing) rewrite.TakeOut(triangle);
  return rewrite.Apply() && store.RemoveVertex(merged);
}

/// Drops a flat triangle and splits the others on its long edge at its middle corner: a flip where
/// there is one other. It waits while one of them is flat and longer, which rules out cycles.
bool FlipAway(TriangleStore& store, int flat) {
  const auto [start, middle, end] = AlongLine(store, flat);
  Rewrite rewrite(store);
  for (const int triangle : store.TrianglesOfEdge(start, end)) {
    rewrite.TakeOut(triangle);
    if (triangle == flat) continue;
    const TriangleCorners corners = store.Corners(triangle);
    if (HasNoArea(store, triangle) &&
        AlongLine(store, triangle)[1] != OppositeVertex(corners, start, end)) {
      return false;
    }
    rewrite.PutIn(WithVertexReplaced(corners, start, middle));
    rewrite.PutIn(WithVertexReplaced(corners, end, middle));
  }
  return rewrite.Apply();
}

bool RemoveFlatTriangle(TriangleStore& store, int triangle) {
  const TriangleCorners corners = store.Corners(triangle);
  const std::array<VKMMathPoint, 3> points = store.CornerPositions(triangle);
  bool hasShortSide = false;
  for (int side = 0; side < 3; ++side) {
    if (points[side] != points[NextCorner(side)]) continue;
    if (Collapse(store, corners[side], corners[NextCorner(side)])) return true;
    hasShortSide = true;
  }
  return !hasShortSide && FlipAway(store, triangle);
}

/// Works outwards from each change, which may have freed the flat triangles next to it.
void RemoveFlatTriangles(TriangleStore& store) {
  std::vector<int> pending = store.Triangles();
  std::ranges::reverse(pending);
  while (!pending.empty()) {
    const int triangle = pending.back();
    pending.pop_back();
    const TriangleCorners corners = store.Corners(triangle);
    if (!HasNoArea(store, triangle) || !RemoveFlatTriangle(store, triangle)) continue;
    for (const int vertex : corners) {
      const std::vector<int> around = store.TrianglesAround(vertex);
      pending.insert(pending.end(), around.begin(), around.end());
    }
  }
}

/// Sets of vertices, each known by its lowest member.
class VertexSets : public DisjointSets {
public:
  explicit VertexSets(const TriangleStore& store)
      : DisjointSets(store.Vertices().MaxVertexNumber() + 1) {}
};

std::vector<MeshEdge> ClosePairsOnBorders(const TriangleStore& store, double threshold) {
  VertexSets borders(store);
  std::vector<int> vertices;
  for (const MeshBorder& border : store.FreeBorders()) {
    for (const int vertex : border.vertices) {
      borders.Join(border.vertices.front(), vertex);
      vertices.push_back(vertex);
    }
  }

  std::vector<MeshEdge> pairs;
  PointGrid grid(threshold);
  for (const int vertex : vertices) {
    const VKMMathPoint position = store.Vertices().VertexPosition(vertex);
    for (const int index : grid.Within(position, threshold)) {
      if (position.DistanceTo(grid.Point(index)) < threshold &&
          borders.Lowest(vertices[index]) == borders.Lowest(vertex)) {
        pairs.push_back({vertices[index], vertex});
      }
    }
    grid.Add(position);
  }
  return pairs;
}

}  // namespace
}  // namespace vkm

HRESULT VKMPolyMeshCleaner::Run(VKMIPolyMesh& mesh) const {
  vkm::TriangleStore& store = mesh.Store();
  for (const int triangle : store.Triangles()) {
    const auto [a, b, c] = store.CornerPositions(triangle);
    if (!a.IsFinite() || !b.IsFinite() || !c.IsFinite()) return E_INVALIDARG;
  }
  vkm::DropRepeatsAndCopies(store);
  vkm::RemoveFlatTriangles(store);
  const auto hasNoArea = [&](int triangle) { return vkm::HasNoArea(store, triangle); };
  return std::ranges::none_of(store.Triangles(), hasNoArea) ? S_OK : E_FAIL;
}

HRESULT VKMPolyMeshCleaner::RepairButtonHoles(VKMIPolyMesh& mesh, double threshold) const {
  if (!(threshold > 0)) return E_INVALIDARG;
  vkm::TriangleStore& store = mesh.Store();
  vkm::VertexSets welded(store);
  const auto weld = [&](const vkm::MeshEdge& pair) {
    const int first = welded.Lowest(pair[0]);
    const int second = welded.Lowest(pair[1]);
    if (first != second && !vkm::Collapse(store, first, second)) return false;
    welded.Join(first, second);
    return true;
  };

  // One weld may make room for another that was refused.
  std::vector<vkm::MeshEdge> pairs = vkm::ClosePairsOnBorders(store, threshold);
  while (!pairs.empty()) {
    if (std::erase_if(pairs, weld) == 0) return E_FAIL;
  }
  return S_OK;
}
