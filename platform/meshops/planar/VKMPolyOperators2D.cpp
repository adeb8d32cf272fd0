/*
 * Carries a polygon's live vertices and bars into a triangulation that counts points from 0, and
 * writes the answer back in vertex numbers that count from 1. The overlay replaces the bars by
 * their pieces and turns crossings into vertices; the triangulation then fills the faces. When the
 * overlay changed nothing, it leaves its triangulation in the polygon, and the next triangulation
 * takes it if the input still matches.
 */
#include "platform/meshops/planar/VKMPolyOperators2D.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/meshops/cgal/Delaunay2D.h"

namespace vkm {

/// The constrained triangulation of a polygon, with what it was built from.
struct PolygonTriangulation {
  std::vector<std::array<double, 2>> points;
  std::vector<DelaunayConstraint> constraints;
  DelaunayTriangulation delaunay;
  // Turns a point back into its vertex: with vertices 1 and 3 live and 2 removed it holds {1, 3},
  // so point 1 is vertex 3.
  std::vector<int> vertexOfPoint;
  std::vector<VKMPolyBar2D> bars;  ///< In step with the chains.
};

}  // namespace vkm

namespace {

using vkm::PolygonTriangulation;

/// The points and constraints of the polygon's live vertices and bars, untriangulated.
PolygonTriangulation Gather(const VKMPolyPolygon2D& polygon) {
  PolygonTriangulation result;
  std::vector<int> pointOfVertex(polygon.GetMaxVertexIndex() + 1);
  for (int vertex = 1; vertex <= polygon.GetMaxVertexIndex(); ++vertex) {
    if (!polygon.HasVertex(vertex)) continue;
    pointOfVertex[vertex] = static_cast<int>(result.points.size());
    result.points.push_back(polygon.GetVertexPosition(vertex).ToArray());
    result.vertexOfPoint.push_back(vertex);
  }
  // Bars on a removed vertex are left out here; their lookup in pointOfVertex would otherwise give
  // point 0.
  result.bars = polygon.GetBars();
  for (const VKMPolyBar2D& bar : result.bars) {
    result.constraints.push_back({pointOfVertex[bar.from], pointOfVertex[bar.to], bar.bounds});
  }
  return result;
}

bool Triangulate(PolygonTriangulation& gathered) {
  auto delaunay = vkm::TriangulateDelaunay(gathered.points, gathered.constraints);
  if (!delaunay) return false;
  gathered.delaunay = std::move(*delaunay);
  return true;
}

// Order counts too: the same bars listed differently do not match, and are triangulated afresh.
bool HaveSameInput(const PolygonTriangulation& first, const PolygonTriangulation& second) {
  const auto sameConstraint = [](const vkm::DelaunayConstraint& a,
                                 const vkm::DelaunayConstraint& b) {
    return a.from == b.from && a.to == b.to && a.bounds == b.bounds;
  };
  return first.points == second.points && first.vertexOfPoint == second.vertexOfPoint &&
         std::ranges::equal(first.constraints, second.constraints, sameConstraint);
}

bool AreSameBars(const std::vector<VKMPolyBar2D>& first, const std::vector<VKMPolyBar2D>& second) {
  return std::ranges::equal(first, second, [](const VKMPolyBar2D& a, const VKMPolyBar2D& b) {
    return a.from == b.from && a.to == b.to && a.bounds == b.bounds;
  });
}

/// The bars, split at the vertices that they meet.
std::vector<VKMPolyBar2D> SplitBars(const PolygonTriangulation& triangulation) {
  const std::vector<int>& vertexOf = triangulation.vertexOfPoint;
  std::vector<VKMPolyBar2D> pieces;
  for (std::size_t bar = 0; bar < triangulation.bars.size(); ++bar) {
    const std::vector<int>& chain = triangulation.delaunay.chains[bar];
    // A chain of n points gives n - 1 pieces, each with the flag of its bar. A bar from 1 to 2
    // that meets 3 becomes 1-3 and 3-2.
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
  // A new position reads as 0, which no vertex has. The number of a removed vertex fails the same
  // test, so its position can be taken again under a new number.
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
  _polygon._overlaid.reset();
  auto triangulation = std::make_shared<PolygonTriangulation>(Gather(_polygon));
  if (!Triangulate(*triangulation)) return E_FAIL;
  // The chains name crossings by the indices after the given points, so vertexOfPoint must grow in
  // this order before SplitBars reads it.
  for (const auto& crossing : triangulation->delaunay.crossings) {
    const int vertex = _polygon.AppendVertex(VKMMathPoint2D(crossing));
    _vertexAt[crossing] = vertex;
    triangulation->vertexOfPoint.push_back(vertex);
  }
  _polygon._bars = SplitBars(*triangulation);
  // Bars that are their own pieces, with no crossing, give the triangulation's input again.
  if (triangulation->delaunay.crossings.empty() &&
      AreSameBars(_polygon._bars, triangulation->bars)) {
    _polygon._overlaid = std::move(triangulation);
  }
  return S_OK;
}

HRESULT VKMPolyTriangulateOper2D::Run(VKMPolyPolygon2D& polygon) const {
  auto gathered = std::make_shared<PolygonTriangulation>(Gather(polygon));
  std::shared_ptr<const PolygonTriangulation> triangulation;
  // Vertices or bars may have changed since the overlay, so its triangulation serves only if the
  // input is equal.
  if (polygon._overlaid && HaveSameInput(*polygon._overlaid, *gathered)) {
    triangulation = polygon._overlaid;
  } else if (Triangulate(*gathered)) {
    triangulation = std::move(gathered);
  }
  polygon._overlaid.reset();
  // Tested before anything is written to the bars or faces, so that a failure keeps the former
  // ones.
  if (!triangulation || !triangulation->delaunay.crossings.empty()) return E_FAIL;
  const auto& delaunay = triangulation->delaunay;
  const auto& vertexOf = triangulation->vertexOfPoint;
  polygon._bars = SplitBars(*triangulation);
  polygon._faces.clear();
  for (std::size_t face = 0; face < delaunay.triangles.size(); ++face) {
    const auto [a, b, c] = delaunay.triangles[face];
    polygon._faces.push_back({{vertexOf[a], vertexOf[b], vertexOf[c]}, !delaunay.inside[face]});
  }
  return S_OK;
}
