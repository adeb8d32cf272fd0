#pragma once

// The usual sequences of low-level calls. All results live in the factory of the inputs.

#include <array>
#include <vector>

#include "platform/geometry/VKMSurLimits.h"
#include "platform/topology/VKMEdge.h"

class VKMPoint;
class VKMSurface;

namespace vkm {

/// A vertex on a new macro point. Without a point it lies where the first edge bound to it ends.
VKM_EXPORT VKMVertex* BuildVertex(VKMGeoFactory& factory, VKMPoint* point = nullptr);
VKM_EXPORT VKMVertex* BuildVertex(VKMGeoFactory& factory, const VKMMathPoint& position);

/// Bounds one side of an edge by a vertex at a parameter. The vertex gains the point there.
VKM_EXPORT void BindVertex(VKMEdge& edge, short side, VKMVertex& vertex, double param);

/// An edge that runs with the curve between the limits. An edge curve serves as it is; any other
/// curve gets a new one. Vertices that are not given are made.
VKM_EXPORT VKMEdge* BuildEdge(VKMCurve& curve, const VKMCrvLimits& limits,
                              VKMVertex* start = nullptr, VKMVertex* end = nullptr);

/// The vertices lie apart.
VKM_EXPORT VKMEdge* BuildStraightEdge(VKMVertex& start, VKMVertex& end);

/// A closed curve as four edges over equal parts of its limits, joined by four vertices. This is
/// how a full circle bounds a face.
VKM_EXPORT std::array<VKMEdge*, 4> BuildQuarterEdges(VKMCurve& closedCurve);

/// An edge of a loop to be built.
struct LoopEdge {
  VKMEdge* edge = nullptr;
  short orientation = kForward;
  VKMPCurve* curve = nullptr;  ///< On the face's surface, in the edge's parameter. Optional.
};

/// A face from a surface and loops of edges: the outer loop first, each in connected order with
/// the face on its left in the parameter plane. A seam edge comes twice; a pole has no edge.
///
/// A p-curve that is neither given nor gathered is projected. All are moved by whole periods as
/// needed and recorded. The surface is unchanged: see `FitSurfaceLimits`. Raises a `VKMError` when
/// an edge is missing or strays more than 100 resolutions, or when a loop runs round a closed
/// surface without a seam.
VKM_EXPORT VKMFace* BuildFace(VKMSurface& surface, const std::vector<std::vector<LoopEdge>>& loops);

/// Sets the current limits of a face's surface to the face's parameter box.
VKM_EXPORT void FitSurfaceLimits(const VKMFace& face);

/// The face over a box of parameters; null when the box has no extent on the surface.
///
/// Its loop starts at the low corner and has one edge for each side, four for a closed side and
/// none for a pole. Opposite sides that coincide are one seam. Each edge's first curve is its
/// p-curve, whose parameter is u or v.
VKM_EXPORT VKMFace* BuildPatchFace(VKMSurface& surface, const VKMSurLimits& limits);

/// Bodies of one domain, which holds the very cells given. The solid is a lump of one volume, whose
/// shell holds the faces with the senses that turn their normals outwards.
VKM_EXPORT VKMBody* BuildVertexBody(VKMGeoFactory& factory, VKMVertex& vertex);
VKM_EXPORT VKMBody* BuildWireBody(VKMGeoFactory& factory, const std::vector<OrientedEdge>& edges);
VKM_EXPORT VKMBody* BuildShellBody(VKMGeoFactory& factory,
                                   const std::vector<Oriented<VKMFace>>& faces);
VKM_EXPORT VKMBody* BuildSolidBody(VKMGeoFactory& factory,
                                   const std::vector<Oriented<VKMFace>>& faces);

/// The same domains, added to a body.
VKM_EXPORT void AddVertexDomain(VKMBody& body, VKMVertex& vertex);
VKM_EXPORT void AddWire(VKMBody& body, const std::vector<OrientedEdge>& edges);
VKM_EXPORT void AddShell(VKMBody& body, const std::vector<Oriented<VKMFace>>& faces);
VKM_EXPORT void AddLump(VKMBody& body, const std::vector<Oriented<VKMFace>>& faces);

}  // namespace vkm
