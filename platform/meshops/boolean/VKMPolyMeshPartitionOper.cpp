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

/// The cells that the boxes of one mesh's triangles occupy, for a mesh whose points are all finite.
/// Two boxes that meet or touch share a cell, since a cell index is a rounding-down of one
/// coordinate and grows with it; a triangle whose box lies in empty cells alone therefore meets no
/// triangle of that mesh, and its query is saved.
class OccupiedCells {
public:
  static std::optional<OccupiedCells> Of(const vkm::TriangleStore& store) {
    const std::vector<int> triangles = store.Triangles();
    VKMMathPoint low(VKMdoubleMax, VKMdoubleMax, VKMdoubleMax);
    VKMMathPoint high(-VKMdoubleMax, -VKMdoubleMax, -VKMdoubleMax);
    for (const int triangle : triangles) {
      for (const VKMMathPoint& corner : store.CornerPositions(triangle)) {
        if (!corner.IsFinite()) return std::nullopt;
        for (int axis = 0; axis < 3; ++axis) {
          low[axis] = std::min(low[axis], corner[axis]);
          high[axis] = std::max(high[axis], corner[axis]);
        }
      }
    }
    // A span that overflows leaves no cell size to choose.
    if (triangles.empty() || !(high - low).IsFinite()) return std::nullopt;
    OccupiedCells cells(low, high, static_cast<double>(triangles.size()));
    long marks = 0;
    const long maxMarks = kMaxMarksPerCell * static_cast<long>(cells._occupied.size());
    for (const int triangle : triangles) {
      const auto [first, last] = cells.Range(store.CornerPositions(triangle));
      marks += (last[0] - first[0] + 1) * (last[1] - first[1] + 1) * (last[2] - first[2] + 1);
      if (marks > maxMarks) return std::nullopt;
      cells.ForEach(first, last, [&](long cell) {
        cells._occupied[cell] = true;
        return false;
      });
    }
    return cells;
  }

  /// False only when the box of the triangle, which must be finite, lies in empty cells alone.
  bool MayMeet(const Corners& corners) const {
    auto [first, last] = Range(corners);
    for (int axis = 0; axis < 3; ++axis) {
      // Outside the grid lies nothing of the mesh.
      if (last[axis] < 0 || first[axis] >= _counts[axis]) return false;
      first[axis] = std::max(first[axis], 0L);
      last[axis] = std::min(last[axis], _counts[axis] - 1);
    }
    return ForEach(first, last, [&](long cell) { return _occupied[cell]; });
  }

private:
  using Index = std::array<long, 3>;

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

  std::pair<Index, Index> Range(const Corners& corners) const {
    Index first{}, last{};
    for (int axis = 0; axis < 3; ++axis) {
      const double a = corners[0][axis], b = corners[1][axis], c = corners[2][axis];
      first[axis] = Cell(std::min(std::min(a, b), c), axis);
      last[axis] = Cell(std::max(std::max(a, b), c), axis);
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

}  // namespace

/// A tree of the triangles of `asked` whose boxes lie in cells that `asking` occupies, when
/// both meshes are finite: the tree of the whole mesh costs more than all the queries.
std::optional<vkm::BoxTree> NearTree(const vkm::TriangleStore& asked,
                                     const OccupiedCells& askingCells) {
  std::vector<VKMMathPoint> points;
  std::vector<vkm::BoxTree::Element> elements;
  for (const int triangle : asked.Triangles()) {
    const Corners corners = asked.CornerPositions(triangle);
    if (!askingCells.MayMeet(corners)) continue;
    const int first = static_cast<int>(points.size());
    points.insert(points.end(), corners.begin(), corners.end());
    elements.push_back({triangle, {first, first + 1, first + 2}});
  }
  return vkm::BoxTree(std::move(points), elements);
}

std::vector<std::array<int, 2>> VKMPolyMeshPartitionOper::FindPairs(
    const VKMIPolyMesh& first, const VKMIPolyMesh& second) const {
  // The smaller mesh has the larger triangles, as a rule, and only a query sees their true shape.
  const bool firstAsks = first.GetNbTriangles() < second.GetNbTriangles();
  const vkm::TriangleStore& asking = (firstAsks ? first : second).Store();
  const vkm::TriangleStore& asked = (firstAsks ? second : first).Store();
  // Most triangles of two large meshes lie far from the other's surface.
  const std::optional<OccupiedCells> askedCells = OccupiedCells::Of(asked);
  const std::optional<OccupiedCells> askingCells =
      askedCells ? OccupiedCells::Of(asking) : std::nullopt;
  const std::optional<vkm::BoxTree> nearTree =
      askingCells ? NearTree(asked, *askingCells) : std::nullopt;
  const vkm::BoxTree& tree = nearTree ? *nearTree : asked.Tree();

  std::vector<std::array<int, 2>> pairs;
  for (const int triangle : asking.Triangles()) {
    const Corners corners = asking.CornerPositions(triangle);
    if (askingCells && !askedCells->MayMeet(corners)) continue;
    const auto [a, b, c] = corners;
    for (const int other : tree.NearSimplex({a, b, c})) {
      pairs.push_back(firstAsks ? std::array{triangle, other} : std::array{other, triangle});
    }
  }
  std::ranges::sort(pairs);
  return pairs;
}
