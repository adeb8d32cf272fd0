// The operations of VKMBvqAlgoServices that clean and judge wires.

#include <memory>

#include "VKMBvqAlgoServices.h"
#include "platform/base/VKMError.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/building/VKMTopAssemble.h"
#include "platform/modeler/wires/VKMFrFWireContinuityChecker.h"
#include "platform/modeler/wires/VKMTopCleanCrvOperator.h"
#include "platform/topology/Topology.h"

namespace {

// The angle is kept in degrees here and converted to radians where the checker is created.
constexpr double kTangencyDegrees = 0.5;
constexpr double kCurvatureJump = 0.05;

/// Null when the operator raises.
VKMBody* ResultOf(vkm::BodyOperator& bodyOperator) {
  try {
    bodyOperator.Run();
  } catch (const VKMError&) {
    return nullptr;
  }
  return bodyOperator.GetResult();
}

// A body with several domains gives an empty list, so edges that do not assemble into one wire
// make CleanWire return nothing.
VKMListPtrVKMEdge EdgesOfSingleWire(VKMBody* body) {
  return body && body->GetNbDomains() == 1 ? VKMBvqAlgoServices::GetEdgeListFromBody(body)
                                           : VKMListPtrVKMEdge();
}

/// Removes a body and its domains, and leaves their cells.
void RemoveWithDomains(vkm::ScopedGeometries& scratch, VKMBody& body) {
  for (VKMDomain* domain : body.GetDomains()) scratch.Add(domain, VKMRemoval::Alone);
  scratch.Add(&body, VKMRemoval::Alone);
}

}  // namespace

VKMListPtrVKMEdge VKMBvqAlgoServices::CleanWire(VKMGeoFactory* factory, VKMTopData* data,
                                                const VKMListPtrVKMEdge& edges, double angle,
                                                double distance) {
  // The negated comparisons refuse NaN as well as negative values.
  if (!factory || !data || edges.Size() < 2 || !(angle >= 0) || !(distance >= 0)) return {};

  // Declared first so that it is destroyed last: the bodies registered in the loop must outlive
  // the assembly that works on them.
  vkm::ScopedGeometries scratch(factory);
  VKMListPtrVKMBody bodies;
  for (VKMEdge* edge : edges) {
    if (VKMBody* body = CreateEdgeFromBody(factory, edge)) {
      RemoveWithDomains(scratch, *body);
      bodies.Append(body);
    }
  }
  const auto assembly =
      VKMRef<VKMTopAssemble>::Adopt(VKMPGMCreateNewTopAssemble(factory, data, bodies));
  vkm::ScopedGeometry assembled(factory, assembly ? ResultOf(*assembly) : nullptr);
  const VKMListPtrVKMEdge joined = EdgesOfSingleWire(assembled.Get());
  if (joined.IsEmpty()) return {};
  if (joined.Size() == 1) {
    // The edges already joined into one, so there is nothing left to clean and the assembled body
    // is the result. On the path below, the body is scratch and the edges come from the cleaning
    // operator's own body.
    assembled.Keep();
    return joined;
  }

  const auto cleaning = VKMRef<VKMTopCleanCrvOperator>::Adopt(
      VKMHWBCreateTopCleanCrvOperator(factory, data, assembled.Get()));
  cleaning->SetDistanceTolerance(distance);
  cleaning->SetAngularTolerance(angle);
  return EdgesOfSingleWire(ResultOf(*cleaning));
}

HRESULT VKMBvqAlgoServices::CheckWireContinuity(VKMGeoFactory* factory, VKMTopData* data,
                                                VKMWire* wire, std::vector<int>& statuses,
                                                std::vector<VKMMathPoint>& points,
                                                unsigned char& isClosed,
                                                std::vector<VKMVertex*>& vertices) {
  // The outputs are reset before the arguments are checked, so a failure does not leave results
  // from an earlier wire.
  statuses.clear();
  points.clear();
  vertices.clear();
  isClosed = false;
  if (!factory || !wire || !data || !data->GetSoftwareConfiguration()) return E_FAIL;

  isClosed = wire->IsClosed();
  const std::unique_ptr<VKMFrFWireContinuityChecker> checker(VKMCreateFrFWireContinuityChecker(
      data->GetSoftwareConfiguration(), factory, wire,
      {factory->GetResolution(), kTangencyDegrees * VKMDegreeToRadian, kCurvatureJump}));
  const int edgeCount = wire->GetNbEdges();
  // A wire of 3 edges has vertex ranks 0 to 3, hence the inclusive bound.
  for (int rank = 0; rank <= edgeCount; ++rank) {
    VKMVertex* vertex = wire->GetVertex(rank);
    if (!vertex) continue;
    // Every vertex found is listed, but statuses and points are filled only for those with a point
    // that can be judged. The vertex list can therefore be longer, and its ranks need not match
    // theirs.
    vertices.push_back(vertex);
    if (!vertex->GetPoint()) continue;
    try {
      const auto status = checker->ComputeStatus(vertex);
      // With a single edge there is no neighbour to be continuous with, so the computed status is
      // replaced. The check still runs first, so a vertex that raises is left out here too.
      statuses.push_back(edgeCount == 1 ? VKMFrFWireContinuityChecker::kNotJoined : status);
      points.push_back(vertex->GetPosition());
    } catch (const VKMError&) {
      // One vertex that cannot be judged says nothing about the others.
    }
  }
  return S_OK;
}
