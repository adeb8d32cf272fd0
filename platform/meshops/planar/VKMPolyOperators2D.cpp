#include "platform/meshops/planar/VKMPolyOperators2D.h"

#include <optional>

#include "platform/meshops/cgal/Delaunay2D.h"

namespace {

struct PolygonTriangulation {
  vkm::DelaunayTriangulation delaunay;
  std::vector<int> vertexOfPoint;
  std::vector<VKMPolyBar2D> bars;  ///< In step with the chains.
};

std::optional<PolygonTriangulation> Triangulate(const VKMPolyPolygon2D& polygon) {
  PolygonTriangulation result;
  std::vector<std::array<double, 2>> points;
  std::vector<int> pointOfVertex(polygon.GetMaxVertexIndex() + 1);
  for (int vertex = 1; vertex <= polygon.GetMaxVertexIndex(); ++vertex) {
    if (!polygon.HasVertex(vertex)) continue;
    pointOfVertex[vertex] = static_cast<int>(points.size());
    points.push_back(polygon.GetVertexPosition(vertex).ToArray());
    result.vertexOfPoint.push_back(vertex);
  }
  result.bars = polygon.GetBars();
  std::vector<vkm::DelaunayConstraint> constraints;
  for (const VKMPolyBar2D& bar : result.bars) {
    constraints.push_back({pointOfVertex[bar.from], pointOfVertex[bar.to], bar.bounds});
  }
  auto delaunay = vkm::TriangulateDelaunay(points, constraints);
  if (!delaunay) return std::nullopt;
  result.delaunay = std::move(*delaunay);
  return result;
}

/// The bars, split at the vertices that they meet.
std::vector<VKMPolyBar2D> SplitBars(const PolygonTriangulation& triangulation) {
  const std::vector<int>& vertexOf = triangulation.vertexOfPoint;
  std::vector<VKMPolyBar2D> pieces;
  for (std::size_t bar = 0; bar < triangulation.bars.size(); ++bar) {
    const std::vector<int>& chain = triangulation.delaunay.chains[bar];
    for (std::size_t i = 1; i < chain.size(); ++i) {
      pieces.push_back(
          {vertexOf[chain[i - 1]], vertexOf[chain[i]], triangulation.bars[bar].bounds});
    }
  }
  return pieces;
}

}  // namespace

VKMPolyBooleanOper2D::VKMPolyBooleanOper2D(VKMPolyPolygon2D& polygon) : _polygon(polygon) {
  for (int vertex = 1; vertex <= polygon.GetMaxVertexIndex(); ++vertex) {
    if (polygon.HasVertex(vertex)) _vertexAt[polygon.GetVertexPosition(vertex).ToArray()] = vertex;
  }
}

int VKMPolyBooleanOper2D::CreateVertex(const VKMMathPoint2D& position) {
  if (!position.IsFinite()) return 0;
  int& occupant = _vertexAt[position.ToArray()];
  if (_polygon.HasVertex(occupant)) return 0;
  return occupant = _polygon.AppendVertex(position);
}

HRESULT VKMPolyBooleanOper2D::AddBar(int from, int to, int flag) {
  if (from == to || !_polygon.HasVertex(from) || !_polygon.HasVertex(to)) return E_FAIL;
  _polygon._bars.push_back({from, to, flag != 0});
  return S_OK;
}

HRESULT VKMPolyBooleanOper2D::Run() {
  auto triangulation = Triangulate(_polygon);
  if (!triangulation) return E_FAIL;
  for (const auto& crossing : triangulation->delaunay.crossings) {
    const int vertex = _polygon.AppendVertex(VKMMathPoint2D(crossing));
    _vertexAt[crossing] = vertex;
    triangulation->vertexOfPoint.push_back(vertex);
  }
  _polygon._bars = SplitBars(*triangulation);
  return S_OK;
}

HRESULT VKMPolyTriangulateOper2D::Run(VKMPolyPolygon2D& polygon) const {
  const auto triangulation = Triangulate(polygon);
  if (!triangulation || !triangulation->delaunay.crossings.empty()) return E_FAIL;
  const auto& [delaunay, vertexOf, bars] = *triangulation;
  polygon._bars = SplitBars(*triangulation);
  polygon._faces.clear();
  for (std::size_t face = 0; face < delaunay.triangles.size(); ++face) {
    const auto [a, b, c] = delaunay.triangles[face];
    polygon._faces.push_back({{vertexOf[a], vertexOf[b], vertexOf[c]}, !delaunay.inside[face]});
  }
  return S_OK;
}
