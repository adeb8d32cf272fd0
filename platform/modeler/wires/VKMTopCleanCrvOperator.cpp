/*
 * Rebuilds the wires of a body with their smooth runs of edges merged. `Build` cuts each wire into
 * runs at its corners and copies a run of one edge as it is. The edges of a longer run become
 * splines in the wire's direction, whose ends are moved together, whose speeds are matched and
 * whose poles and knots are then strung into one curve. Each of these steps relies on the piece
 * ends that the step before it has left.
 */
#include "platform/modeler/wires/VKMTopCleanCrvOperator.h"

#include <algorithm>

#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/measure/CurveLength.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/building/internal/EdgeCopies.h"
#include "platform/modeler/splines/fitting/CurveFit.h"
#include "platform/modeler/wires/internal/EdgePassage.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMWire.h"

namespace {

using vkm::NurbsCurveData;
using vkm::OrientedEdge;
using EdgeRun = std::vector<OrientedEdge>;

/// The share of the tolerance for fitting a piece; the rest is for its tangents and the gaps.
constexpr double kFittingShare = 0.1;
/// The lowest degree in which one end of an arc moves without turning either tangent.
constexpr int kCubic = 3;
/// Speeds further apart than this mean that one curve stands still at the joint.
constexpr double kMaxSpeedRatio = 1e3;

/// The edge's shape in the wire's direction, with its exact end tangents.
NurbsCurveData PieceOf(const OrientedEdge& use, double tolerance) {
  const vkm::CurveFit fit =
      vkm::ToNurbs(*use.cell->GetFirstCurve(), use.cell->GetLimits(), {kFittingShare * tolerance});
  // The fit aims at a tenth of the tolerance, but a result that misses this aim is still accepted
  // up to the whole tolerance.
  vkm::Require(fit.deviation <= tolerance, "An edge cannot be converted within the tolerance.");
  const NurbsCurveData piece = SenseOnCurve(use) > 0 ? fit.curve : fit.curve.Reversed();
  std::vector<VKMMathPoint> poles = piece.GetPoles();
  // An exact conversion has the right tangents already. With three poles or fewer, the two ends
  // have no separate neighbour poles to adjust.
  if (fit.deviation == 0 || poles.size() <= kCubic) return piece;

  const auto align = [&](const VKMMathPoint& end, VKMMathPoint& next, short side) {
    // A spline leaves its end towards the neighbour pole, so placing that pole along the edge's
    // own tangent restores the direction that fitting may have turned.
    next = end + (next - end).Along(PassageAt(use, side).tangent);
  };
  align(poles.front(), poles[1], VKMEdge::kStart);
  align(poles.back(), poles[poles.size() - 2], VKMEdge::kEnd);
  return {piece.GetKnotVector(), std::move(poles), piece.GetWeights()};
}

/// Moves the first two and the last two poles, so that both tangents keep their direction.
NurbsCurveData WithEnds(const NurbsCurveData& piece, const VKMMathPoint& start,
                        const VKMMathPoint& end) {
  const VKMMathVector startShift = start - piece.GetPoles().front();
  const VKMMathVector endShift = end - piece.GetPoles().back();
  if (startShift.IsZero() && endShift.IsZero()) return piece;

  // Degree 3 guarantees four poles, so each end has a neighbour of its own. A line with two poles
  // would otherwise have its far end moved as the neighbour of the near one.
  const NurbsCurveData raised =
      piece.WithDegree(std::max(kCubic, piece.GetKnotVector().GetDegree()));
  std::vector<VKMMathPoint> poles = raised.GetPoles();
  poles.front() = start;
  // The neighbour moves by the same shift as the end, so their difference, and with it the end
  // derivative, is unchanged.
  poles[1] += startShift;
  poles[poles.size() - 2] += endShift;
  poles.back() = end;
  return {raised.GetKnotVector(), std::move(poles), raised.GetWeights()};
}

void CloseGaps(std::vector<NurbsCurveData>& pieces, bool isCyclic) {
  const std::size_t count = pieces.size();
  // A cyclic run has one joint more, from the last piece back to the first.
  for (std::size_t i = 0; i < (isCyclic ? count : count - 1); ++i) {
    NurbsCurveData& before = pieces[i];
    NurbsCurveData& after = pieces[(i + 1) % count];
    const VKMMathPoint middle = Midpoint(before.GetPoles().back(), after.GetPoles().front());
    // Both pieces get the identical middle point, which `Concatenated` needs because it keeps only
    // one of the two poles. A gap of 0.002 moves each end by 0.001.
    before = WithEnds(before, before.GetPoles().front(), middle);
    after = WithEnds(after, middle, after.GetPoles().back());
  }
}

/// Puts the pieces on successive ranges from 0, with equal speeds at each joint.
void MatchSpeeds(std::vector<NurbsCurveData>& pieces) {
  double start = 0;
  double arrivingSpeed = 1;
  for (NurbsCurveData& piece : pieces) {
    const VKMCrvLimits range = piece.GetRange();
    const double length = vkm::CurveLength(piece, range).Total();
    // Stretching the range divides the speed. A piece over a span of 2 that starts at speed 3,
    // after an arrival at 1.5, gets the span 2 * 3 / 1.5 = 4 and so starts at 1.5.
    double span = range.GetSpan() * piece.EvalFirstDeriv(range.GetLow()).Norm() / arrivingSpeed;
    // A zero speed gives a span that is zero, infinite or not a number, and the negated test
    // catches them all. The length as span makes the average speed 1.
    if (!(span > length / kMaxSpeedRatio && span < length * kMaxSpeedRatio)) span = length;
    piece = piece.Reparametrized({start, start + span});
    start = piece.GetRange().GetHigh();
    arrivingSpeed = piece.EvalFirstDeriv(start).Norm();
  }
}

/// The pieces follow each other in space and in parameter.
NurbsCurveData Concatenated(const std::vector<NurbsCurveData>& pieces) {
  int degree = 1;
  for (const NurbsCurveData& piece : pieces)
    degree = std::max(degree, piece.GetKnotVector().GetDegree());

  std::vector<double> knots{pieces.front().GetRange().GetLow()};
  std::vector<int> multiplicities{degree + 1};
  std::vector<VKMMathPoint> poles{pieces.front().GetPoles().front()};
  std::vector<double> weights{1.0};
  for (const NurbsCurveData& piece : pieces) {
    const NurbsCurveData raised = piece.WithDegree(degree);
    const auto appendTail = [](auto& all, const auto& part) {
      all.insert(all.end(), part.begin() + 1, part.end());
    };
    appendTail(knots, raised.GetKnotVector().GetKnots());
    appendTail(multiplicities, raised.GetKnotVector().GetMultiplicities());
    // Multiplicity equal to the degree lets the pieces share one pole at the joint. Two cubics of
    // four poles each give the multiplicities 4, 3, 4 and seven poles.
    multiplicities.back() = degree;
    appendTail(poles, raised.GetPoles());

    // Two pieces share the pole at their joint, so their weights are scaled to agree there.
    const double jointWeight = weights.back();
    const std::vector<double>& own = raised.GetWeights();
    // A common factor on all weights leaves a curve unchanged. After a joint weight of 0.5, a
    // piece with the weights 2, 1, 4 adds 0.25 and 1.
    for (std::size_t i = 1; i < own.size(); ++i) weights.push_back(jointWeight * own[i] / own[0]);
    // This fills in only for a piece without weights, as a rational one has already added one
    // weight per new pole.
    weights.resize(poles.size(), jointWeight);
  }
  multiplicities.back() = degree + 1;
  return {{degree, false, std::move(knots), std::move(multiplicities)},
          std::move(poles),
          std::move(weights)};
}

NurbsCurveData Merged(const EdgeRun& run, bool isCyclic, double tolerance) {
  std::vector<NurbsCurveData> pieces;
  for (const OrientedEdge& use : run) pieces.push_back(PieceOf(use, tolerance));
  // Gaps close before speeds are matched, because moving poles can change the lengths that
  // `MatchSpeeds` measures.
  CloseGaps(pieces, isCyclic);
  MatchSpeeds(pieces);
  return Concatenated(pieces);
}

struct WireRuns {
  std::vector<EdgeRun> runs;
  bool isCyclic = false;  ///< The one run is closed, and has no corner at all.
};

WireRuns SplitAtCorners(const VKMWire& wire, double degrees) {
  const auto isSmooth = [&](const OrientedEdge& before, const OrientedEdge& after) {
    const VKMMathVector arriving = PassageAt(before, VKMEdge::kEnd).tangent;
    const VKMMathVector leaving = PassageAt(after, VKMEdge::kStart).tangent;
    // An edge end without a tangent direction counts as a corner, so nothing is merged across it.
    return !arriving.IsZero() && !leaving.IsZero() && arriving.AngleTo(leaving) <= degrees;
  };
  std::vector<EdgeRun> runs;
  for (const OrientedEdge& use : wire.GetEdges()) {
    if (runs.empty() || !isSmooth(runs.back().back(), use)) runs.emplace_back();
    runs.back().push_back(use);
  }
  if (!wire.IsClosed() || !isSmooth(runs.back().back(), runs.front().front())) return {runs};
  if (runs.size() == 1) return {runs, true};

  // The wire may start in the middle of a smooth run. With four edges and the only corner after
  // the second, the runs {1, 2} and {3, 4} become {3, 4, 1, 2}, which starts and ends at the
  // corner and is not cyclic.
  runs.front().insert(runs.front().begin(), runs.back().begin(), runs.back().end());
  runs.pop_back();
  return {runs};
}

}  // namespace

VKMBody* VKMTopCleanCrvOperator::Build() {
  VKMGeoFactory& factory = *GetFactory();
  const double tolerance = _distance > 0 ? _distance : factory.GetResolution();

  vkm::EdgeCopies copies(factory);
  std::vector<const VKMWire*> wires;
  for (const VKMDomain* domain : _body->GetDomains()) {
    const auto* wire = dynamic_cast<const VKMWire*>(domain);
    if (!wire || wire->GetNbEdges() == 0) continue;
    wires.push_back(wire);
    // The end vertices of all closed wires are identified in this first pass, before any copy is
    // requested.
    if (wire->IsClosed()) copies.Identify(wire->GetVertex(wire->GetNbEdges()), wire->GetVertex(0));
  }

  std::vector<EdgeRun> cleanWires;
  for (const VKMWire* wire : wires) {
    const auto [runs, isCyclic] = SplitAtCorners(*wire, _degrees);
    EdgeRun& edges = cleanWires.emplace_back();
    for (const EdgeRun& run : runs) {
      // This also takes a closed wire of one smooth edge, for which `isCyclic` then plays no part.
      if (run.size() == 1) {
        edges.push_back({copies.CopyOf(*run.front().cell), run.front().orientation});
        continue;
      }
      VKMNurbsCurve& curve = *factory.CreateNurbsCurve(Merged(run, isCyclic, tolerance));
      // The merged curve already runs with the wire, so the edge goes from the entry of the first
      // edge to the exit of the last.
      edges.push_back({vkm::BuildEdge(curve, curve.GetLimits(), copies.CopyOf(EntryOf(run.front())),
                                      copies.CopyOf(ExitOf(run.back())))});
    }
  }
  if (cleanWires.empty()) return nullptr;

  VKMBody* result = factory.CreateBody();
  for (const EdgeRun& edges : cleanWires) vkm::AddWire(*result, edges);
  return result;
}
