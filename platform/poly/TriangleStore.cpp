// The triangles of the store and their edits.

#include "platform/poly/TriangleStore.h"

#include <algorithm>
#include <utility>

#include "platform/math/LargeArrays.h"
#include "platform/poly/internal/TriangleStoreCaches.h"

namespace vkm {

TriangleStore::TriangleStore(VertexSource& vertices)
    : _vertices(vertices), _corners(1), _caches(std::make_unique<Caches>(*this)) {}

TriangleStore::~TriangleStore() = default;

int TriangleStore::ActiveTriangleCount() const {
  int count = 0;
  for (int triangle = 1; triangle <= MaxTriangleNumber(); ++triangle) count += IsActive(triangle);
  return count;
}

bool TriangleStore::IsActive(int triangle) const {
  const auto isActive = [&](int vertex) { return _vertices.IsVertexActive(vertex); };
  return IsValid(triangle) && std::ranges::all_of(_corners[triangle], isActive);
}

bool TriangleStore::IsInScope(int triangle, Scope scope) const {
  return scope == Scope::Active ? IsActive(triangle) : IsValid(triangle);
}

std::vector<int> TriangleStore::Triangles(Scope scope) const {
  std::vector<int> triangles;
  triangles.reserve(_validCount);
  for (int triangle = 1; triangle <= MaxTriangleNumber(); ++triangle) {
    if (IsInScope(triangle, scope)) triangles.push_back(triangle);
  }
  return triangles;
}

std::array<VKMMathPoint, 3> TriangleStore::CornerPositions(int triangle) const {
  const auto [a, b, c] = Corners(triangle);
  return {_vertices.VertexPosition(a), _vertices.VertexPosition(b), _vertices.VertexPosition(c)};
}

void TriangleStore::Reserve(int count) {
  // Growing at least geometrically keeps a long series of small appends linear.
  const std::size_t wanted = static_cast<std::size_t>(std::max(count, 0)) + 1;
  if (wanted > _corners.capacity())
    ReserveWithSpare(_corners, std::max(wanted, 2 * _corners.size()));
}

bool TriangleStore::AreValidVertices(const TriangleCorners& corners) const {
  return std::ranges::all_of(corners, [&](int vertex) { return _vertices.IsVertexValid(vertex); });
}

// Every local edit ends here, with zeros for a removal.
void TriangleStore::Write(int triangle, const TriangleCorners& corners) {
  std::optional<Adjacency>& adjacency = _caches->adjacency;
  Caches::OrientationEdit orientationEdit = _caches->PrepareOrientationEdit(triangle);
  if (IsValid(triangle)) {
    if (adjacency) adjacency->Remove(triangle);
    --_validCount;
  }
  _corners[triangle] = corners;
  if (IsValid(triangle)) {
    if (adjacency) adjacency->Insert(triangle);
    ++_validCount;
  }
  _caches->FinishOrientationEdit(triangle, std::move(orientationEdit));
  UpdateTree(triangle);
}

int TriangleStore::AddTriangle(const TriangleCorners& corners) {
  if (!AreValidVertices(corners)) return 0;
  _corners.emplace_back();
  Write(MaxTriangleNumber(), corners);
  return MaxTriangleNumber();
}

bool TriangleStore::SetTriangle(int triangle, const TriangleCorners& corners) {
  if (!IsValid(triangle) || !AreValidVertices(corners)) return false;
  Write(triangle, corners);
  return true;
}

bool TriangleStore::ReverseTriangle(int triangle) {
  return SetTriangle(triangle, Reversed(Corners(triangle)));
}

void TriangleStore::ReverseAll() {
  // Reversing the stored order alone would leave a closed piece of mixed winding read outwards
  // all the same: each triangle is written the other way from how it is read instead.
  if (_caches->GetOrientation().HasPieces()) {
    for (int triangle = 1; triangle <= MaxTriangleNumber(); ++triangle) {
      if (IsValid(triangle)) _corners[triangle] = Reversed(OrientedCorners(triangle));
    }
  } else {
    for (TriangleCorners& corners : _corners) corners = Reversed(corners);
  }
  _caches->orientation.reset();
  _caches->adjacency.reset();
  _caches->tree.reset();
}

bool TriangleStore::RemoveTriangle(int triangle) {
  if (!IsValid(triangle)) return false;
  Write(triangle, {});
  return true;
}

void TriangleStore::RemoveTrianglesAround(int vertex) {
  for (const int triangle : TrianglesAround(vertex)) RemoveTriangle(triangle);
}

bool TriangleStore::RemoveVertex(int vertex) {
  if (!_vertices.IsVertexValid(vertex)) return false;
  RemoveTrianglesAround(vertex);
  _vertices.EraseVertex(vertex);
  return true;
}

bool TriangleStore::FlipEdge(int vertexA, int vertexB) {
  const std::vector<int> triangles = TrianglesOfEdge(vertexA, vertexB);
  if (triangles.size() != 2) return false;
  const TriangleCorners first = _corners[triangles[0]];
  const TriangleCorners second = _corners[triangles[1]];
  const int firstApex = OppositeVertex(first, vertexA, vertexB);
  const int secondApex = OppositeVertex(second, vertexA, vertexB);
  if (firstApex == secondApex || !TrianglesOfEdge(firstApex, secondApex).empty()) return false;

  // Both triangles keep their winding and the quad keeps its outer edges, so the pieces and the
  // flags stay; only the new pairings need a look.
  // The clusters of the quad and of its outer neighbours no longer touch as they did.
  const auto [low, high] = std::minmax(vertexA, vertexB);
  const bool wasFrozen = std::exchange(_caches->isOrientationFrozen, true);
  for (const int triangle : triangles) _caches->MarkClustersAround(triangle);
  Write(triangles[0], WithVertexReplaced(first, high, secondApex));
  Write(triangles[1], WithVertexReplaced(second, low, firstApex));
  for (const int triangle : triangles) _caches->MarkClustersAround(triangle);
  _caches->isOrientationFrozen = wasFrozen;
  if (!wasFrozen && _caches->orientation) {
    if (_caches->orientation->isConsistent) {
      _caches->CheckOrientationAround(triangles);
    } else {
      _caches->orientation.reset();
    }
  }
  // The quad keeps its pieces and its free sides, but its triangles change shape.
  if (_caches->AreMeasuresKept()) {
    for (const int triangle : triangles) _caches->Remeasure(triangle);
  }
  return true;
}

void TriangleStore::Clear() {
  _caches = std::make_unique<Caches>(*this);
  _corners = std::vector<TriangleCorners>(1);
  _validCount = 0;
}

std::vector<int> TriangleStore::Compact(std::span<const int> newVertexNumbers) {
  const auto renumbered = [&](int vertex) {
    if (newVertexNumbers.empty()) return vertex;
    return vertex < std::ssize(newVertexNumbers) ? newVertexNumbers[vertex] : 0;
  };
  std::vector<int> newNumbers(_corners.size());
  int kept = 0;
  for (int triangle = 1; triangle <= MaxTriangleNumber(); ++triangle) {
    if (!IsValid(triangle)) continue;
    TriangleCorners corners = _corners[triangle];
    std::ranges::transform(corners, corners.begin(), renumbered);
    if (std::ranges::min(corners) < 1) continue;
    newNumbers[triangle] = ++kept;
    _corners[kept] = corners;
  }
  _caches = std::make_unique<Caches>(*this);
  _corners.resize(kept + 1);
  _validCount = kept;
  return newNumbers;
}

}  // namespace vkm
