#pragma once

#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/internal/Require.h"
#include "platform/geometry/measure/LocalShape.h"
#include "platform/topology/VKMEdge.h"

namespace vkm {

/// The shape of a wire where it enters or leaves an edge.
struct EdgePassage {
  VKMMathPoint point;
  VKMMathVector tangent;    ///< Unit, in the wire's direction.
  VKMMathVector curvature;  ///< Towards the centre.
};

/// +1 when the wire runs with the edge's curve, else -1.
inline short SenseOnCurve(const OrientedEdge& use) {
  return use.orientation == use.cell->GetOrientation() ? kForward : kReversed;
}

/// `side` is `VKMEdge::kStart` for the entry and `kEnd` for the exit. An edge without a curve
/// raises a `VKMError`.
inline EdgePassage PassageAt(const OrientedEdge& use, short side) {
  const VKMCurve* curve = use.cell->GetCurve();
  Require(curve != nullptr, "The edge has no curve.");
  const VKMCrvLimits limits = use.cell->GetLimits();
  const double at =
      use.cell->GetParam(side == VKMEdge::kStart ? use.orientation : -use.orientation);
  const CurveBending bending = BendingOf(curve->Eval(std::min(at, JustBelow(limits))));
  return {curve->EvalPoint(at), SenseOnCurve(use) * UnitTangent(*curve, limits, at),
          bending.curvature * bending.normal};
}

}  // namespace vkm
