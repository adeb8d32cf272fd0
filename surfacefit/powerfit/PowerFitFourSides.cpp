// A loop of four edges, filled by a patch on its sides.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "VKMBvqContourCleaner.h"
#include "VKMBvqPowerFit.h"
#include "VKMCldEdgeFaceServices.h"
#include "VKMCldTolerance.h"
#include "platform/base/VKMError.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/filling/VKMIPGMTopologicalFill.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMDomain.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"
#include "platform/topology/VKMLoop.h"
#include "platform/topology/VKMPGMTopologicalBasic.h"
#include "surfacefit/powerfit/GivenOrderChain.h"

namespace {

constexpr int kSides = 4;

/// The contour must close within this many resolutions.
constexpr double kMostGapResolutions = 5;

/// Face edges match boundary edges within this share of the fill's deviation.
constexpr double kMatchShare = 1.1;

struct Ends {
  VKMMathPoint start, end;
};

Ends EndsOf(const VKMEdge& edge) {
  return {edge.EvalPoint(edge.GetStartParam()), edge.EvalPoint(edge.GetEndParam())};
}

/// Relatively, sides this close in length are as long.
constexpr double kSameLength = 1e-9;

double LengthOf(VKMCell* cell) {
  const auto* edge = dynamic_cast<const VKMEdge*>(cell);
  return edge ? edge->CalcLength() : 0.0;
}

bool Matches(const Ends& a, const Ends& b, double tolerance) {
  return (a.start.DistanceTo(b.start) < tolerance && a.end.DistanceTo(b.end) < tolerance) ||
         (a.start.DistanceTo(b.end) < tolerance && a.end.DistanceTo(b.start) < tolerance);
}

}  // namespace

void VKMBvqPowerFit::Fill4Sides(const VKMListPtrVKMCell& edges, const VKMListPtrVKMCell& faces,
                                const VKMRawCollint& continuity, VKMListPtrVKMPCurve& pcurves) {
  pcurves.RemoveAll();
  if (_fourSidedSurface && _factory) _factory->Remove(_fourSidedSurface);
  _fourSidedSurface = nullptr;
  _fourSidedFace = nullptr;
  if (!_fourSidedAllowed || edges.Size() != kSides || !_factory || faces.Size() != kSides ||
      continuity.Size() != kSides)
    return;

  VKMIPGMTopologicalFill* fill = nullptr;
  try {
    VKMRawCollint order;
    double gap = VKMBvqContourCleaner(_factory, edges, 0).GetBonOrdre(edges, 1, order);
    const double resolution = VKMCldTolerance::ResolutionG0(_factory);
    if (gap < resolution) gap = resolution;
    if (gap / kMostGapResolutions > resolution) return;

    // The sides go to the fill round the contour, in the order that the boundary is sampled in, so
    // that the patch faces the side about which that contour turns counter-clockwise.
    if (const auto given = vkm::powerfit::GivenOrderIfNoWorse(edges, gap)) order = given->order;
    std::vector<int> sides;
    for (const int position : order) sides.push_back(std::abs(position));
    if (!std::ranges::is_permutation(sides, std::array{1, 2, 3, 4})) sides = {1, 2, 3, 4};
    // The patch's first direction runs along the first side, and its re-approximation tries the
    // spans of that direction first: the contour starts on its longest side, so that where the
    // loop starts changes nothing. Sides as long to rounding keep the contour's order.
    double longest = 0;
    for (const int i : sides) longest = std::max(longest, LengthOf(edges[i]));
    std::ranges::rotate(sides, std::ranges::find_if(sides, [&](int i) {
                          return LengthOf(edges[i]) >= (1 - kSameLength) * longest;
                        }));
    VKMListPtrVKMEdge sideEdges;
    VKMListPtrVKMFace sideFaces;
    VKMRawCollint sideContinuity;
    for (const int i : sides) {
      sideEdges.Append(dynamic_cast<VKMEdge*>(edges[i]));
      sideFaces.Append(dynamic_cast<VKMFace*>(faces[i]));
      sideContinuity.Append(continuity[i]);
    }
    const VKMCldEdgeFaceServices services(_configuration);
    VKMListPtrVKMEdge madeEdges;
    for (int i = 1; i <= kSides; ++i) {
      if (!sideFaces[i] || sideContinuity[i] >= 1) continue;
      if (VKMEdge* onSurface =
              services.ReApproxEdgeOnSurface(_factory, _resultBody, sideEdges[i])) {
        sideEdges[i] = onSurface;
        sideFaces[i] = nullptr;
        madeEdges.Append(onSurface);
      }
    }

    fill = VKMPGMCreateTopologicalFill(_factory, _topData, sideEdges, sideFaces, _resultBody);
    if (!fill) return;
    for (int i = 1; i <= kSides; ++i)
      if (sideContinuity[i] > 0) fill->SetSideContinuity(i, 1);
    if (fill->Run() > 0) {
      fill->Release();
      return;
    }
    const double deviation = fill->GetDeviation();
    fill->GetMaxAngle();
    VKMBody* body = fill->GetResult();
    fill->Release();
    fill = nullptr;
    for (VKMEdge* made : madeEdges) _factory->Remove(made);

    if (!body || body->GetNbDomains() < 1 || body->GetDomain(1)->GetNbCells() < 1) return;
    auto* face = dynamic_cast<VKMFace*>(body->GetDomain(1)->GetCell(1));
    if (!face) return;
    _fourSidedFace = face;
    _fourSidedSurface = face->GetSurface();
    _fourSidedBody = body;

    VKMLoop* loop = face->GetNbLoops() >= 1 ? face->GetLoop(1) : nullptr;
    if (!loop || loop->GetNbCells() < 1) return;
    const double tolerance = kMatchShare * deviation;
    VKMListPtrVKMPCurve found;
    for (int i = 1; i <= kSides; ++i) {
      const auto* boundary = dynamic_cast<VKMEdge*>(edges[i]);
      if (!boundary || !boundary->GetStartVertex() || !boundary->GetEndVertex()) continue;
      const Ends wanted = EndsOf(*boundary);
      for (int k = 1; k <= loop->GetNbCells(); ++k) {
        const auto* made = dynamic_cast<VKMEdge*>(loop->GetCell(k));
        if (!made || !Matches(EndsOf(*made), wanted, tolerance)) continue;
        short orientation = 0;
        found.Append(
            VKMPGMTopologicalBasic::GetGeometryOn(_configuration, made, face, &orientation));
        break;
      }
    }
    // The list is read by edge position: a partial one would give edges another side's curve.
    if (found.Size() == kSides) pcurves = found;
  } catch (const VKMError&) {
    if (fill) fill->Release();
    pcurves.RemoveAll();
  }
}
