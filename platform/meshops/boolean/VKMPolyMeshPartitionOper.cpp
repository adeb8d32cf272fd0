#include "platform/meshops/boolean/VKMPolyMeshPartitionOper.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/math/BoxTree.h"

namespace {

/// About this many cells for each triangle of the mesh that fills the grid.
constexpr double kCellsPerTriangle = 1.0;
constexpr long kMaxCells = 1L << 22;
/// Filling stops, and every triangle is asked, when the boxes would mark this many cells each.
constexpr long kMaxMarksPerCell = 8;

using Corners = std::array<VKMMathPoint, 3>;
using Index = std::array<long, 3>;
using VertexCells = std::vector<std::array<int, 3>>;

/// The triangles of a mesh with their corners, and the positions of the vertices that they use,
/// read once: the grids and the queries below go over them several times.
struct MeshCorners {
  explicit MeshCorners(const vkm::TriangleStore& store) : triangles(store.Triangles()) {
    const vkm::VertexSource& vertices = store.Vertices();
    std::vector<bool> isUsed(vertices.MaxVertexNumber() + 1);
    corners.reserve(triangles.size());
    for (const int triangle : triangles) {
      const vkm::TriangleCorners& triangleCorners = corners.emplace_back(store.Corners(triangle));
      for (const int vertex : triangleCorners) {
        if (vertex >= std::ssize(isUsed)) isUsed.resize(vertex + 1);
        isUsed[vertex] = true;
      }
    }
    positions.resize(isUsed.size());
    for (int vertex = 1; vertex < std::ssize(isUsed); ++vertex) {
      if (!isUsed[vertex]) continue;
      used.push_back(vertex);
      positions[vertex] = vertices.VertexPosition(vertex);
    }
  }

  Corners CornerPositions(std::size_t rank) const {
    const auto [a, b, c] = corners[rank];
    return {positions[a], positions[b], positions[c]};
  }

  std::vector<int> triangles;
  std::vector<vkm::TriangleCorners> corners;  // at the rank of the triangle
  std::vector<int> used;                      // in rising order
  std::vector<VKMMathPoint> positions;        // at the vertex number; only used ones are read
};

/// The cells that the boxes of one mesh's triangles occupy, for a mesh whose points are all finite.
/// Two boxes that meet or touch share a cell, since a cell index is a rounding-down of one
/// coordinate and grows with it; a triangle whose box lies in empty cells alone therefore meets no
/// triangle of that mesh, and its query is saved. Because the index grows with the coordinate, the
/// cells of a box are those between the lowest and highest cells of its corners, so each vertex is
/// placed once.
class OccupiedCells {
public:
  static std::optional<OccupiedCells> Of(const MeshCorners& mesh) {
    VKMMathPoint low(VKMdoubleMax, VKMdoubleMax, VKMdoubleMax);
    VKMMathPoint high(-VKMdoubleMax, -VKMdoubleMax, -VKMdoubleMax);
    for (const int vertex : mesh.used) {
      const VKMMathPoint& corner = mesh.positions[vertex];
      if (!corner.IsFinite()) return std::nullopt;
      for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::min(low[axis], corner[axis]);
        high[axis] = std::max(high[axis], corner[axis]);
      }
    }
    // A span that overflows leaves no cell size to choose.
    if (mesh.triangles.empty() || !(high - low).IsFinite()) return std::nullopt;
    OccupiedCells cells(low, high, static_cast<double>(mesh.triangles.size()));
    const VertexCells vertexCells = cells.CellsOf(mesh);
    long marks = 0;
    const long maxMarks = kMaxMarksPerCell * static_cast<long>(cells._occupied.size());
    for (const vkm::TriangleCorners& corners : mesh.corners) {
      const auto [first, last] = Range(vertexCells, corners);
      marks += (last[0] - first[0] + 1) * (last[1] - first[1] + 1) * (last[2] - first[2] + 1);
      if (marks > maxMarks) return std::nullopt;
      cells.ForEach(first, last, [&](long cell) {
        cells._occupied[cell] = true;
        return false;
      });
    }
    return cells;
  }

  /// The cell of each used vertex of a mesh, which must be finite, at its vertex number.
  VertexCells CellsOf(const MeshCorners& mesh) const {
    VertexCells cells(mesh.positions.size());
    for (const int vertex : mesh.used) {
      for (int axis = 0; axis < 3; ++axis) {
        cells[vertex][axis] = static_cast<int>(Cell(mesh.positions[vertex][axis], axis));
      }
    }
    return cells;
  }

  /// False only when the box of the triangle lies in empty cells alone. `vertexCells` are the
  /// cells of its mesh's vertices in this grid.
  bool MayMeet(const VertexCells& vertexCells, const vkm::TriangleCorners& corners) const {
    auto [first, last] = Range(vertexCells, corners);
    for (int axis = 0; axis < 3; ++axis) {
      // Outside the grid lies nothing of the mesh.
      if (last[axis] < 0 || first[axis] >= _counts[axis]) return false;
      first[axis] = std::max(first[axis], 0L);
      last[axis] = std::min(last[axis], _counts[axis] - 1);
    }
    return ForEach(first, last, [&](long cell) { return _occupied[cell]; });
  }

private:
  OccupiedCells(const VKMMathPoint& low, const VKMMathPoint& high, double triangleCount)
      : _low(low) {
    const VKMMathVector extent = high - low;
    const double volume =
        std::max(extent.x, 1e-300) * std::max(extent.y, 1e-300) * std::max(extent.z, 1e-300);
    const double cells = std::min(kCellsPerTriangle * triangleCount, double(kMaxCells));
    _size = std::max(
        {std::cbrt(volume / cells), extent.x / 256, extent.y / 256, extent.z / 256, 1e-300});
    _inverseSize = 1 / _size;
    for (int axis = 0; axis < 3; ++axis) {
      _counts[axis] = static_cast<long>(std::floor(extent[axis] * _inverseSize)) + 1;
    }
    _occupied.assign(_counts[0] * _counts[1] * _counts[2], false);
  }

  long Cell(double coordinate, int axis) const {
    const double index = std::floor((coordinate - _low[axis]) * _inverseSize);
    return static_cast<long>(std::clamp(index, -1.0, double(_counts[axis])));
  }

  static std::pair<Index, Index> Range(const VertexCells& vertexCells,
                                       const vkm::TriangleCorners& corners) {
    const std::array<int, 3>& a = vertexCells[corners[0]];
    const std::array<int, 3>& b = vertexCells[corners[1]];
    const std::array<int, 3>& c = vertexCells[corners[2]];
    Index first{}, last{};
    for (int axis = 0; axis < 3; ++axis) {
      first[axis] = std::min({a[axis], b[axis], c[axis]});
      last[axis] = std::max({a[axis], b[axis], c[axis]});
    }
    return {first, last};
  }

  /// Stops at the first cell for which `visit` answers true, and answers whether there was one.
  template <class Visit>
  bool ForEach(const Index& first, const Index& last, Visit visit) const {
    for (long z = first[2]; z <= last[2]; ++z) {
      for (long y = first[1]; y <= last[1]; ++y) {
        for (long x = first[0]; x <= last[0]; ++x) {
          if (visit((z * _counts[1] + y) * _counts[0] + x)) return true;
        }
      }
    }
    return false;
  }

  VKMMathPoint _low;
  double _size = 1;
  double _inverseSize = 1;  // rounding a product keeps its order, as a quotient's would
  Index _counts{};
  std::vector<bool> _occupied;
};

/// A tree of the triangles of `asked` whose boxes lie in cells that `asking` occupies, when
/// both meshes are finite: the tree of the whole mesh costs more than all the queries.
vkm::BoxTree NearTree(const MeshCorners& asked, const OccupiedCells& askingCells) {
  const VertexCells askedVertexCells = askingCells.CellsOf(asked);
  std::vector<VKMMathPoint> points;
  std::vector<vkm::BoxTree::Element> elements;
  for (std::size_t rank = 0; rank < asked.triangles.size(); ++rank) {
    if (!askingCells.MayMeet(askedVertexCells, asked.corners[rank])) continue;
    const Corners corners = asked.CornerPositions(rank);
    const int first = static_cast<int>(points.size());
    points.insert(points.end(), corners.begin(), corners.end());
    elements.push_back({asked.triangles[rank], {first, first + 1, first + 2}});
  }
  return vkm::BoxTree(std::move(points), elements);
}

}  // namespace

std::vector<std::array<int, 2>> VKMPolyMeshPartitionOper::FindPairs(
    const VKMIPolyMesh& first, const VKMIPolyMesh& second) const {
  // The smaller mesh has the larger triangles, as a rule, and only a query sees their true shape.
  const bool firstAsks = first.GetNbTriangles() < second.GetNbTriangles();
  const MeshCorners asking((firstAsks ? first : second).Store());
  const vkm::TriangleStore& askedStore = (firstAsks ? second : first).Store();
  const MeshCorners asked(askedStore);
  // Most triangles of two large meshes lie far from the other's surface.
  const std::optional<OccupiedCells> askedCells = OccupiedCells::Of(asked);
  const std::optional<OccupiedCells> askingCells =
      askedCells ? OccupiedCells::Of(asking) : std::nullopt;
  const std::optional<vkm::BoxTree> nearTree =
      askingCells ? std::optional(NearTree(asked, *askingCells)) : std::nullopt;
  const vkm::BoxTree& tree = nearTree ? *nearTree : askedStore.Tree();
  const VertexCells askingVertexCells = askingCells ? askedCells->CellsOf(asking) : VertexCells();

  std::vector<std::array<int, 2>> pairs;
  for (std::size_t rank = 0; rank < asking.triangles.size(); ++rank) {
    if (askingCells && !askedCells->MayMeet(askingVertexCells, asking.corners[rank])) continue;
    const int triangle = asking.triangles[rank];
    const auto [a, b, c] = asking.CornerPositions(rank);
    for (const int other : tree.NearSimplex({a, b, c})) {
      pairs.push_back(firstAsks ? std::array{triangle, other} : std::array{other, triangle});
    }
  }
  std::ranges::sort(pairs);
  return pairs;
}
