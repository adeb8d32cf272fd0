// The services of `VKMCldGeoServices` that relate a point to B-rep topology.

#include <algorithm>

#include "VKMCldGeoServices.h"
#include "VKMCldTopPortage.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/measure/EdgeMeasures.h"
#include "platform/modeler/measure/VKMDistanceMinBodyBody.h"
#include "platform/modeler/measure/VKMIPGMMassProperties1D.h"
#include "platform/topology/Topology.h"

namespace {

/// Empty without a factory, and for a point that is not finite.
vkm::ScopedGeometry<VKMBody> ScratchPointBody(const VKMMathPoint& point, VKMGeoFactory* factory) {
  // `GetBodyFromMathPoint` leaves this null on failure, and its result needs no check here because
  // callers test the returned scope instead.
  VKMBody* body = nullptr;
  VKMCldGeoServices::GetBodyFromMathPoint(point, factory, body);
  return {factory, body};
}

// Sums over the edge uses of the wire. An edge whose operator cannot be created adds nothing to
// the sum.
double LengthOf(const VKMWire& wire) {
  double length = 0.0;
  for (const auto& use : wire.GetEdges()) {
    const auto measure = VKMRef<VKMIPGMMassProperties1D>::Adopt(
        VKMDynCreateMassProperties1DOnEdge(nullptr, use.cell));
    if (measure) length += measure->GetLength();
  }
  return length;
}

}  // namespace

// `CreateTopPoint` lets platform errors through, so they are caught here; failure of either kind
// ends as a null `body` and false.
bool VKMCldGeoServices::GetBodyFromMathPoint(const VKMMathPoint& point, VKMGeoFactory* factory,
                                             VKMBody*& body) {
  try {
    body = VKMCldTopPortage::CreateTopPoint(factory, nullptr, point.ToArray().data());
  } catch (const VKMError&) {
    body = nullptr;
  }
  return body != nullptr;
}

// Succeeds only if the point lies within the factory's resolution of the body. The cell of the
// body nearest to the point then selects the first domain that reaches it. `domain` is null
// whenever the result is false.
bool VKMCldGeoServices::GetDomainOnWireFromMathPoint(VKMBody*& body, VKMMathPoint& point,
                                                     VKMDomain*& domain) {
  domain = nullptr;
  // A null body gives a null factory, which leaves the scratch body empty, so the one test below
  // also covers the dereferences of `body` and `factory`.
  VKMGeoFactory* const factory = body ? body->GetFactory() : nullptr;
  const auto pointBody = ScratchPointBody(point, factory);
  if (!pointBody) return false;

  VKMCell* nearest = nullptr;
  try {
    VKMDistanceMinBodyBody distance(*factory, nullptr, *body, *pointBody);
    if (distance.Run() != 0 || distance.GetDistance() > factory->GetResolution()) return false;
    VKMCell* vertex = nullptr;
    distance.GetCells(nearest, vertex);
  } catch (const VKMError&) {
    return false;
  }
  for (VKMDomain* candidate : body->GetDomains()) {
    if (!candidate->Reaches(nearest)) continue;
    domain = candidate;
    return true;
  }
  return false;
}

// Divides the length along the wire from the start vertex to the point by the length of the whole
// wire. On failure `ratio` is 0, which is also a valid result at the start, so callers must look
// at the return value.
bool VKMCldGeoServices::GetRatioFromMathPoint(VKMMathPoint& point, VKMWire*& wire,
                                              VKMVertex*& origin, double& ratio) {
  ratio = 0.0;
  VKMGeoFactory* const factory = wire ? wire->GetFactory() : nullptr;
  const auto pointBody = ScratchPointBody(point, factory);
  if (!pointBody) return false;
  // Without an `origin` the measure starts at the wire's first vertex; the caller's pointer is not
  // changed.
  const VKMVertex* const start = origin ? origin : wire->GetVertex(0);
  if (!start) return false;

  try {
    const VKMVertex& end = *pointBody->GetAllVertices().front();
    VKMLengthFromBodyOnWire stretch(*factory, nullptr, *start, end, *wire);
    stretch.Run();
    const double total = LengthOf(*wire);
    // Written as a negation so that a NaN total is refused along with zero, before the division.
    if (!(total > 0)) return false;
    // A stretch of 2.5 on a wire of length 10 gives 0.25. The clamp absorbs rounding that would
    // put the quotient just above 1.
    ratio = std::clamp(stretch.GetLength() / total, 0.0, 1.0);
    return true;
  } catch (const VKMError&) {
    return false;
  }
}
