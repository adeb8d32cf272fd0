/*
 * Grades a joint by comparing the wire's shape where it leaves one edge and enters the next, and
 * stops at the first order that fails.
 */
#include "platform/modeler/wires/VKMFrFWireContinuityChecker.h"

#include "platform/modeler/wires/internal/EdgePassage.h"
#include "platform/topology/VKMWire.h"

namespace {

/// What rounding leaves of the curvature of a straight spline.
constexpr double kStraightCurvature = 1e-9;

}  // namespace

VKMFrFWireContinuityChecker::Status VKMFrFWireContinuityChecker::ComputeStatus(
    const VKMVertex* vertex) const {
  const int count = _wire.GetNbEdges();
  int rank = 0;
  while (rank <= count && _wire.GetVertex(rank) != vertex) ++rank;
  if (!vertex || rank > count) return kNotJoined;

  const auto passage = [&](int edgeRank, short side) {
    vkm::OrientedEdge use;
    use.cell = _wire.GetEdge(edgeRank, &use.orientation);
    return vkm::PassageAt(use, side);
  };
  // With four edges, ranks 0 and 4 both pair edge 4 with edge 1, so the gap below decides whether
  // the wire's ends are joined.
  const vkm::EdgePassage before = passage(rank == 0 ? count : rank, VKMEdge::kEnd);
  const vkm::EdgePassage after = passage(rank % count + 1, VKMEdge::kStart);
  // Negated, so that a distance that is not a number also counts as not joined.
  if (!(before.point.DistanceTo(after.point) <= _tolerances.gap)) return kNotJoined;
  if (before.tangent.IsZero() || after.tangent.IsZero() ||
      before.tangent.GetAngleTo(after.tangent) > _tolerances.angle)
    return kPosition;

  const double larger = std::max(before.curvature.Norm(), after.curvature.Norm());
  const double jump = (after.curvature - before.curvature).Norm();
  // Between straight edges the relative limit is about zero, and the absolute floor lets them
  // pass.
  return jump <= std::max(_tolerances.curvature * larger, kStraightCurvature) ? kCurvature
                                                                              : kTangent;
}
