#include "VKMPolyMesh_FillBridge.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/geometry/VKMKnotVector.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/modeler/building/VKMTopWire.h"
#include "platform/modeler/tessellation/VKMBodyTessellator.h"
#include "platform/poly/VKMPolyGeoUtil.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/Topology.h"

namespace {

/// A rail is tessellated within this share of its chord, which no turn of the meshes changes.
constexpr double kSagsPerChord = 100.0;
constexpr int kCubic = 3;

using Polyline = std::vector<VKMMathPoint>;

struct Abutment {
  VKMMathPoint point;
  VKMMathVector normal;
  int vertex = 0;      ///< In the bridge.
  int meshVertex = 0;  ///< In the mesh that it comes from.
};
using Edge = std::array<Abutment, 2>;

std::optional<Edge> ReadEdge(const VKMIPolyMesh* mesh, const VKMRawCollint& vertices,
                             int firstNumber) {
  if (!mesh || vertices.Size() != 2) return std::nullopt;
  Edge edge;
  for (int end = 0; end < 2; ++end) {
    auto& [point, normal, number, meshVertex] = edge[end];
    if (FAILED(mesh->GetVertexPosition(vertices[end + 1], point))) return std::nullopt;
    VKMPolyGeoUtil(*mesh).GetVertexNormal(vertices[end + 1], normal);  // zero leaves it straight
    if (!point.IsFinite() || !normal.IsFinite()) return std::nullopt;
    number = firstNumber + end;
    meshVertex = vertices[end + 1];
  }
  return edge;
}

/// Whether the one triangle of a border edge runs from the edge's first end to its second; nothing
/// for an edge of no triangle or of several.
std::optional<bool> RunsForward(const VKMIPolyMesh& mesh, const Edge& edge) {
  const std::vector<int> triangles = mesh.GetBarTriangles(edge[0].meshVertex, edge[1].meshVertex);
  if (triangles.size() != 1) return std::nullopt;
  const vkm::TriangleCorners corners = mesh.Store().OrientedCorners(triangles[0]);
  return corners[vkm::NextCorner(vkm::CornerOf(corners, edge[0].meshVertex))] == edge[1].meshVertex;
}

/// Turns the first edge so that the strip is wound like its mesh, and the second so that the strip
/// does not twist. The strip runs along its first edge from the second end to the first, and along
/// its second edge from the first end to the second.
///
/// On a border the mesh's own winding tells, and so it does for a second edge of the same mesh.
/// Elsewhere the shape decides, which can mislead where the surface curves strongly.
void Orient(Edge& first, Edge& second, const VKMIPolyMesh& firstMesh,
            const VKMIPolyMesh& secondMesh) {
  const auto sideOf = [&](const Edge& edge) {
    return Cross(second[0].point - first[0].point, edge[1].point - edge[0].point);
  };
  const std::optional<bool> firstForward = RunsForward(firstMesh, first);
  if (firstForward ? !*firstForward : Dot(sideOf(first), first[0].normal) < 0) {
    std::swap(first[0], first[1]);
  }
  const std::optional<bool> secondForward =
      &firstMesh == &secondMesh ? RunsForward(secondMesh, second) : std::nullopt;
  if (secondForward ? *secondForward : Dot(sideOf(second), sideOf(first)) < 0) {
    std::swap(second[0], second[1]);
  }
}

std::array<VKMMathPoint, 4> PNToBezierCubic(const Abutment& start, const Abutment& end,
                                            double ratio) {
  const VKMMathVector chord = end.point - start.point;
  const double handle = chord.Norm() * std::clamp(ratio, 0.0, 1.0);
  const auto handleAt = [&](const Abutment& at) {
    // Of a chord along the normal only rounding noise is left, which has no direction.
    const VKMMathVector tangent = chord.Across(at.normal);
    const bool isNoise = tangent.Norm() <= vkm::kNumericalEpsilon * chord.Norm();
    return isNoise ? VKMMathVector() : handle * tangent.Normalized();
  };
  return {start.point, start.point + handleAt(start), end.point - handleAt(end), end.point};
}

/// Empty unless the body has a single edge.
Polyline Discretization(const VKMBody& wire, double sag) {
  VKMListPtrVKMCell edges;
  wire.GetAllCells(edges, 1);
  if (edges.Size() != 1) return {};
  VKMBodyTessellator tessellator(&wire, sag, VKMPIBY4);
  tessellator.Run();
  const vkm::EdgePolyline* polyline = tessellator.GetEdge(static_cast<const VKMEdge*>(edges[1]));
  return polyline ? polyline->points : Polyline();
}

/// What it makes stays in the factory.
Polyline PNToCubicPolyline(VKMGeoFactory& factory, const Abutment& start, const Abutment& end,
                           double ratio) {
  if (start.point == end.point) return {};
  try {
    const VKMKnotVector knots(kCubic, false, 1, {0.0, 1.0});
    VKMNurbsCurve* curve = factory.CreateNurbsCurve(knots, PNToBezierCubic(start, end, ratio));
    if (!curve) return {};
    const std::unique_ptr<VKMTopWire> wire(
        VKMPGMCreateWireOperator(&factory, curve, curve->GetLimits()));
    const double sag = start.point.DistanceTo(end.point) / kSagsPerChord;
    return wire && wire->Run() == 0 ? Discretization(*wire->GetResult(), sag) : Polyline();
  } catch (const VKMError&) {
    return {};
  }
}

/// Adds the inner points, and answers the vertex numbers of all points.
std::vector<int> AddRail(VKMIPolyMesh& bridge, const Polyline& points, int start, int end) {
  std::vector<int> rail{start};
  for (std::size_t i = 1; i + 1 < points.size(); ++i) rail.push_back(bridge.AddVertex(points[i]));
  rail.push_back(end);
  return rail;
}

/// Steps along both rails in turn; the longer one ends in a fan. The triangles run along the
/// first rail backwards, or forwards when turned over.
void AddStrip(VKMIPolyMesh& bridge, const std::vector<int>& first, const std::vector<int>& second,
              bool turnOver) {
  const auto add = [&](int a, int b, int c) {
    if (turnOver) std::swap(b, c);
    bridge.AddTriangle(a, b, c);
  };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i + 1 < first.size() || j + 1 < second.size()) {
    if (i + 1 < first.size()) {
      add(second[j], first[i], first[i + 1]);
      ++i;
    }
    if (j + 1 < second.size()) {
      add(second[j], first[i], second[j + 1]);
      ++j;
    }
  }
}

}  // namespace

VKMIPolyMesh* VKMPolyMesh_FillBridge::CreateBridge(VKMIPolyMesh* firstMesh,
                                                   const VKMRawCollint& firstEdge,
                                                   VKMIPolyMesh* secondMesh,
                                                   const VKMRawCollint& secondEdge, double /*step*/,
                                                   float tangentRatio, VKMHWBScaleCategory scale) {
  std::optional<Edge> from = ReadEdge(firstMesh, firstEdge, 1);
  std::optional<Edge> to = ReadEdge(secondMesh, secondEdge, 3);
  if (!from || !to || std::isnan(tangentRatio)) return nullptr;
  if (firstMesh == secondMesh && std::ranges::is_permutation(firstEdge, secondEdge)) return nullptr;

  VKMRef<VKMIPolyMesh> bridge = vkm::MakePolyMesh();
  for (const Edge& edge : {*from, *to}) {
    for (const Abutment& end : edge) bridge->AddVertex(end.point);
  }
  const int givenFirst = (*from)[0].meshVertex;
  Orient(*from, *to, *firstMesh, *secondMesh);

  const std::unique_ptr<VKMGeoFactory, decltype(&VKMCloseHWBContainer)> factory(
      VKMCreateHWBContainer(scale), VKMCloseHWBContainer);
  std::array<std::vector<int>, 2> rails;
  for (int side = 0; side < 2; ++side) {
    const Abutment& start = (*from)[side];
    const Abutment& end = (*to)[side];
    const Polyline points = PNToCubicPolyline(*factory, start, end, tangentRatio);
    if (points.size() < 2) return nullptr;
    rails[side] = AddRail(*bridge, points, start.vertex, end.vertex);
  }
  // The diagonals follow the order in which the first edge is given, not the winding, so that a
  // mesh wound the other way gets the same triangles, turned over.
  const bool isSwapped = (*from)[0].meshVertex != givenFirst;
  AddStrip(*bridge, rails[isSwapped ? 1 : 0], rails[isSwapped ? 0 : 1], isSwapped);
  return bridge.Detach();
}
