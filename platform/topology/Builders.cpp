/*
 * Assembles topology from the bottom up: points are gathered in a vertex, vertices bound the ends
 * of an edge, and edges or faces fill a wire, shell or lump that becomes a domain of a body. New
 * objects come from the factory passed in, from that of an input curve, edge or vertex, or from
 * the body. The functions that return a body create an empty one and leave the filling to their
 * `Add` counterparts.
 */
#include "platform/topology/Builders.h"

#include "platform/geometry/VKMLine.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/Topology.h"

namespace vkm {
namespace {

// The shell is not yet a domain of the body: `AddShell` adds it as one, while `AddLump` puts it in
// a volume.
VKMShell* BuildShell(const VKMBody& body, const std::vector<Oriented<VKMFace>>& faces) {
  VKMShell* shell = body.CreateShell();
  for (const auto& [face, sense] : faces) shell->AddFace(face, sense);
  return shell;
}

VKMEdgeCurve* EdgeCurveOf(VKMCurve& curve) {
  auto* edgeCurve = dynamic_cast<VKMEdgeCurve*>(&curve);
  return edgeCurve ? edgeCurve : curve.GetFactory()->CreateSimCurve(&curve);
}

}  // namespace

VKMVertex* BuildVertex(VKMGeoFactory& factory, VKMPoint* point) {
  VKMVertex* vertex = factory.Adopt(new VKMVertex);
  vertex->SetPoint(factory.CreateMacroPoint());
  // The vertex takes over the gathered points one by one, so that it keeps a macro point of its
  // own.
  if (const auto* macroPoint = dynamic_cast<VKMMacroPoint*>(point)) {
    for (VKMPoint* gathered : macroPoint->GetPoints()) vertex->GetPoint()->Append(gathered);
  } else {
    vertex->GetPoint()->Append(point);
  }
  return vertex;
}

VKMVertex* BuildVertex(VKMGeoFactory& factory, const VKMMathPoint& position) {
  return BuildVertex(factory, factory.CreateCartesianPoint(position));
}

void BindVertex(VKMEdge& edge, short side, VKMVertex& vertex, double param) {
  VKMGeoFactory& factory = *edge.GetFactory();
  VKMPointOnEdgeCurve* point = edge.GetPointOnCurve(side);
  // The point already on this side serves again only if it lies on the edge's present curve at
  // exactly this parameter.
  if (!point || point->GetEdgeCurve() != edge.GetCurve() || point->GetParam() != param) {
    point = factory.CreatePointOnEdgeCurve(edge.GetCurve(), param);
  }
  if (!vertex.GetPoint()) vertex.SetPoint(factory.CreateMacroPoint());
  vertex.GetPoint()->Append(point);
  edge.AddBoundingVertex(&vertex, side, point);
}

VKMEdge* BuildEdge(VKMCurve& curve, const VKMCrvLimits& limits, VKMVertex* start, VKMVertex* end) {
  VKMGeoFactory& factory = *curve.GetFactory();
  VKMEdge* edge = factory.Adopt(new VKMEdge);
  // Must come before the vertices, as `BindVertex` reads the edge's curve to place their points.
  edge->SetCurve(EdgeCurveOf(curve));
  BindVertex(*edge, VKMEdge::kStart, *(start ? start : BuildVertex(factory)), limits.GetLow());
  BindVertex(*edge, VKMEdge::kEnd, *(end ? end : BuildVertex(factory)), limits.GetHigh());
  return edge;
}

VKMEdge* BuildStraightEdge(VKMVertex& start, VKMVertex& end) {
  VKMLine* line = start.GetFactory()->CreateLine(start.GetPosition(), end.GetPosition());
  return BuildEdge(*line, line->GetLimits(), &start, &end);
}

std::array<VKMEdge*, 4> BuildQuarterEdges(VKMCurve& closedCurve) {
  constexpr int kCount = 4;
  // Converted once here, so that the four calls of `BuildEdge` share one edge curve instead of
  // each making its own.
  VKMEdgeCurve& curve = *EdgeCurveOf(closedCurve);
  const VKMCrvLimits& limits = curve.GetLimits();
  std::array<VKMEdge*, kCount> edges{};
  for (int i = 0; i < kCount; ++i) {
    // The first edge makes two vertices, the next two one each, and the last none, as it closes on
    // the first's start: four in all. Over limits 0 to 8 that start vertex gains points at both 0
    // and 8.
    edges[i] = BuildEdge(curve, {limits.At(double(i) / kCount), limits.At(double(i + 1) / kCount)},
                         i > 0 ? edges[i - 1]->GetEndVertex() : nullptr,
                         i == kCount - 1 ? edges[0]->GetStartVertex() : nullptr);
  }
  return edges;
}

void AddVertexDomain(VKMBody& body, VKMVertex& vertex) {
  VKMVertexDomain* domain = body.CreateVertexDomain();
  domain->AddCell(&vertex);
  body.AddDomain(domain);
}

void AddWire(VKMBody& body, const std::vector<OrientedEdge>& edges) {
  VKMWire* wire = body.CreateWire();
  for (const auto& [edge, orientation] : edges) wire->AddEdge(edge, orientation);
  body.AddDomain(wire);
}

void AddShell(VKMBody& body, const std::vector<Oriented<VKMFace>>& faces) {
  body.AddDomain(BuildShell(body, faces));
}

void AddLump(VKMBody& body, const std::vector<Oriented<VKMFace>>& faces) {
  VKMVolume* volume = body.CreateVolume();
  volume->AddShell(BuildShell(body, faces));
  VKMLump* lump = body.CreateLump();
  lump->AddVolume(volume);
  // Only the lump becomes a domain; the shell is reached through its volume.
  body.AddDomain(lump);
}

VKMBody* BuildVertexBody(VKMGeoFactory& factory, VKMVertex& vertex) {
  VKMBody* body = factory.CreateBody();
  AddVertexDomain(*body, vertex);
  return body;
}

VKMBody* BuildWireBody(VKMGeoFactory& factory, const std::vector<OrientedEdge>& edges) {
  VKMBody* body = factory.CreateBody();
  AddWire(*body, edges);
  return body;
}

VKMBody* BuildShellBody(VKMGeoFactory& factory, const std::vector<Oriented<VKMFace>>& faces) {
  VKMBody* body = factory.CreateBody();
  AddShell(*body, faces);
  return body;
}

VKMBody* BuildSolidBody(VKMGeoFactory& factory, const std::vector<Oriented<VKMFace>>& faces) {
  VKMBody* body = factory.CreateBody();
  AddLump(*body, faces);
  return body;
}

}  // namespace vkm
