#pragma once

#include <optional>

#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/measure/CurveEnds.h"
#include "platform/topology/VKMEdge.h"

namespace vkm::adjust {

/// What a deformation gives one end of a curve. A derivative that is absent is left to it.
struct EndTarget {
  VKMMathPoint point;
  std::optional<VKMMathVector> tangent = {};
  std::optional<VKMMathVector> second = {};
};

inline bool HasCurve(const VKMEdge* edge) { return edge && edge->GetFirstCurve(); }

/// The edge has a curve.
inline CurveJet EndOf(const VKMEdge& edge, int side) {
  return EvalEnd(*edge.GetFirstCurve(), edge.GetLimits(), side);
}

/// The target that leaves an end's point and tangent as they are.
inline EndTarget KeptEnd(const VKMEdge& edge, int side) {
  const CurveJet end = EndOf(edge, side);
  return {end.point, end.first};
}

}  // namespace vkm::adjust
