/*
 * Measures arc length along wires and evaluates points and tangents at the ends of edges. For a
 * wire, the edge lengths are first summed into a table of abscissas, one per vertex. Origin and
 * target are then both placed on that scale, by identity or by projection, and the difference is
 * adjusted for open or closed wires. The ends of an edge share one evaluation, which differs by
 * side only in where and how the tangent is taken.
 */
#include "platform/modeler/measure/EdgeMeasures.h"

#include <cmath>

#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/measure/CurveDistance.h"
#include "platform/math/VKMTolerance.h"
#include "platform/topology/Topology.h"

namespace {

/// The length along the wire up to each of its vertices.
std::vector<double> VertexAbscissas(const VKMWire& wire) {
  // A wire of n edges gives n + 1 entries, so the last one is the total length: edges of length 2,
  // 3 and 5 give 0, 2, 5, 10.
  std::vector<double> abscissas{0};
  for (const auto& use : wire.GetEdges())
    abscissas.push_back(abscissas.back() + use.cell->CalcLength());
  return abscissas;
}

double AbscissaOf(const VKMVertex& vertex, const VKMWire& wire,
                  const std::vector<double>& abscissas) {
  // Vertices match by address, which gives the table value without rounding. If a closed wire has
  // the same vertex at both ends, rank 0 matches first and the answer is 0, not the total.
  for (int rank = 0; rank <= wire.GetNbEdges(); ++rank) {
    if (wire.GetVertex(rank) == &vertex) return abscissas[rank];
  }
  double least = VKMMathInfinite, abscissa = 0;
  int rank = 0;
  for (const auto& [edge, orientation] : wire.GetEdges()) {
    const VKMCurve& curve = *edge->GetCurve();
    // The parameter where the wire enters the edge. Measuring from here to the foot is what makes
    // the sum with `abscissas[rank]` right on an edge that runs against the wire.
    const double entry = edge->GetParam(orientation);
    const auto foot = vkm::CurveDistance(curve, edge->GetLimits()).To(vertex.GetPosition(), entry);
    // Strict, so of equally near edges the first along the wire counts.
    if (foot.distance < least) {
      least = foot.distance;
      abscissa = abscissas[rank] +
                 vkm::CurveLength(curve, edge->GetLimits()).Between(entry, foot.parameter);
    }
    ++rank;
  }
  return abscissa;
}

VKMTopMathEvalToolKit::End EvalSide(const VKMEdge& edge, short side) {
  constexpr double kShortChord = 1e-5;  // as a part of the edge
  const double param = edge.GetParam(side);
  const VKMCrvLimits limits = edge.GetLimits();
  const bool isLow = param == limits.GetLow();

  // At a corner, the edge's own arc is the one that counts.
  const VKMMathPoint point = edge.EvalPoint(param);
  VKMMathVector tangent = edge.EvalFirstDeriv(isLow ? param : vkm::JustBelow(limits));
  // The speed times the span is the length the edge would have at that speed. Where this is
  // negligible the derivative gives no direction, and a chord over 1e-5 of the span replaces it.
  // Both chords point towards rising parameters, as the derivative does, so the orientation below
  // applies to either.
  if (tangent.Norm() * limits.GetSpan() <
      vkm::kAngularEpsilon * edge.GetTolerance().GetResolution()) {
    tangent = isLow ? edge.EvalPoint(limits.At(kShortChord)) - point
                    : point - edge.EvalPoint(limits.At(1 - kShortChord));
  }
  return {point, edge.GetOrientation() * tangent.Normalized()};
}

}  // namespace

VKMIPGMMassProperties1D* VKMDynCreateMassProperties1DOnEdge(const VKMTopData*,
                                                            const VKMEdge* edge) {
  if (!edge || !edge->GetCurve()) return nullptr;
  return new VKMIPGMMassProperties1D(*edge->GetCurve(), edge->GetLimits());
}

int VKMLengthFromBodyOnWire::Run() {
  _length = 0;
  if (_wire->GetNbEdges() == 0) VKMError::Throw(VKMError("The wire has no edge"));
  const std::vector<double> abscissas = VertexAbscissas(*_wire);
  const double total = abscissas.back();
  const double ahead =
      AbscissaOf(*_target, *_wire, abscissas) - AbscissaOf(*_origin, *_wire, abscissas);
  if (!_wire->IsClosed()) {
    // An open wire has only one way between two points, so swapping origin and target changes
    // nothing.
    _length = std::abs(ahead);
    return 0;
  }
  // A point that only rounding puts behind the origin is at the origin, not a whole round on.
  const double onward = ahead < 0 ? ahead + total : ahead;
  // With a total of 10, an origin at 8 and a target at 3, `ahead` is -5 and the way on through the
  // start is 5. If `ahead` is -1e-15, `onward` comes out at about 10 and is answered as 0.
  _length = onward < total * (1 - vkm::kNumericalEpsilon) ? onward : 0;
  return 0;
}

VKMTopMathEvalToolKit::End VKMTopMathEvalToolKit::EvalStart(const VKMEdge& edge) const {
  return EvalSide(edge, VKMEdge::kStart);
}

VKMTopMathEvalToolKit::End VKMTopMathEvalToolKit::EvalEnd(const VKMEdge& edge) const {
  return EvalSide(edge, VKMEdge::kEnd);
}
