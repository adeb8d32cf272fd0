#include "platform/meshops/section/VKMPolyPlanarSectionOper.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/math/BoxTree.h"
#include "platform/meshops/cgal/ExactPlanes.h"
#include "platform/meshops/internal/EdgeChains.h"

namespace {

/// Bounds the rounding of a height, relative to the sum of the sizes of its terms.
constexpr double kHeightRounding = 4 * std::numeric_limits<double>::epsilon();

int SideOfPlane(const VKMMathPlane& plane, const VKMMathPoint& point) {
  const VKMMathVector offset = point - plane.GetOrigin();
  const VKMMathVector& normal = plane.GetNormal();
  const double height = Dot(offset, normal);
  const double size =
      std::abs(offset.x * normal.x) + std::abs(offset.y * normal.y) + std::abs(offset.z * normal.z);
  if (std::abs(height) > kHeightRounding * size) return height > 0 ? 1 : -1;
  if (size == 0) return 0;
  return vkm::ExactPlaneSide(point.ToArray(), plane.GetOrigin().ToArray(), normal.ToArray());
}

/// The segments of a section, on points that are known by their mesh vertex or edge.
class SectionGraph {
public:
  SectionGraph(const vkm::TriangleStore& store, const VKMMathPlane& plane,
               const std::vector<bool>* inwards)
      : _plane(plane) {
    const std::vector<int> near = store.Tree().NearPlane(plane.GetOrigin(), plane.GetNormal());
    _pointOfElement.reserve(near.size());
    // The segments run as the triangles are read: in the store's reading of the winding, which
    // agrees across a piece of mixed winding, turned where that reading faces into the matter.
    for (const int triangle : near) {
      vkm::TriangleCorners corners = store.Corners(triangle);
      std::array<VKMMathPoint, 3> positions = store.CornerPositions(triangle);
      const bool isInwards =
          inwards && static_cast<std::size_t>(triangle) < inwards->size() && (*inwards)[triangle];
      if (store.OrientationFlag(triangle) == isInwards) {
        corners = vkm::Reversed(corners);
        std::swap(positions[1], positions[2]);
      }
      Cut(corners, positions);
    }
  }

  std::vector<VKMMathPoint> points;
  std::vector<vkm::MeshEdge> segments;

private:
  void Cut(const vkm::TriangleCorners& corners, const std::array<VKMMathPoint, 3>& positions) {
    std::array<int, 3> sides{};
    for (int corner = 0; corner < 3; ++corner)
      sides[corner] = SideOfPlane(_plane, positions[corner]);
    if (vkm::RepeatsVertex(corners) || (sides[0] == sides[1] && sides[1] == sides[2])) return;

    // The segment runs from where the triangle's outline sinks to where it rises.
    vkm::MeshEdge segment{};
    int endCount = 0;
    const auto addEnd = [&](int from, int to, bool sinks) {
      const auto [entry, isNew] = _pointOfElement.try_emplace(
          vkm::UndirectedKey(corners[from], corners[to]), static_cast<int>(points.size()));
      if (isNew) points.push_back(Crossing(positions[from], positions[to]));
      segment[endCount++] = entry->second;
      if (endCount == 2 && sinks) std::swap(segment[0], segment[1]);
    };
    for (int corner = 0; corner < 3; ++corner) {
      const int next = vkm::NextCorner(corner);
      if (sides[corner] == 0)
        addEnd(corner, corner, sides[vkm::PreviousCorner(corner)] > sides[next]);
      if (sides[corner] * sides[next] < 0) addEnd(corner, next, sides[corner] > 0);
    }
    if (endCount == 2) segments.push_back(segment);
  }

  /// The same point for both directions, and so on both banks of an unwelded seam.
  VKMMathPoint Crossing(VKMMathPoint from, VKMMathPoint to) const {
    if (to < from) std::swap(from, to);
    const double before = _plane.DistanceTo(from);
    const double across = before + _plane.DistanceTo(to);
    return across > 0 ? Lerp(from, to, before / across) : from;
  }

  const VKMMathPlane& _plane;
  std::unordered_map<std::uint64_t, int> _pointOfElement;
};

}  // namespace

HRESULT VKMPolyPlanarSectionOper::Run(
    const VKMIPolyMesh& mesh, int /*flag*/, const VKMMathPlane& plane,
    std::unique_ptr<VKMPolyPolygon2D>& polygon,
    std::unique_ptr<VKMPolyPolygonVertex3DPositionLayer>& positions,
    const std::vector<bool>* inwards) const {
  polygon = std::make_unique<VKMPolyPolygon2D>();
  positions = std::make_unique<VKMPolyPolygonVertex3DPositionLayer>();
  if (!plane.GetOrigin().IsFinite()) return E_INVALIDARG;

  const SectionGraph graph(mesh.Store(), plane, inwards);
  std::vector<int> vertexOfPoint(graph.points.size());
  for (std::vector<int>& chain : vkm::ChainEdges(graph.segments)) {
    const int last = chain.back();
    const auto coincide = [&](int a, int b) { return graph.points[a] == graph.points[b]; };
    chain.erase(std::unique(chain.begin(), chain.end(), coincide), chain.end());
    if (chain.size() < 2) continue;
    chain.back() = last;

    VKMPolyWire2D wire;
    for (const int point : chain) {
      if (vertexOfPoint[point] == 0) {
        vertexOfPoint[point] = polygon->AppendVertex(plane.Project(graph.points[point]));
        positions->Append(graph.points[point]);
      }
      wire.vertices.push_back(vertexOfPoint[point]);
    }
    polygon->AddWire(std::move(wire));
  }
  return S_OK;
}
