#include "platform/modeler/filling/VKMIPGMTopologicalFill.h"

#include <algorithm>

#include "platform/geometry/internal/GaussRule.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/filling/internal/Displacement.h"
#include "platform/modeler/filling/internal/FillFace.h"
#include "platform/modeler/splines/core/KnotPlacement.h"
#include "platform/modeler/splines/fitting/CurveFit.h"
#include "platform/modeler/splines/fitting/Projector.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"

namespace vkm {
namespace {

/// In resolutions: the widest corner gap, the least deviation reported, and the aim of the sides.
constexpr double kWidestGap = 5;
constexpr double kLeastDeviation = 0.5;
constexpr double kSideTolerance = 0.25;

constexpr int kDegree = 5;

/// The poles of the patch grow with the square of its arcs.
constexpr int kMostArcs = 128;

/// The arcs of the displacement that makes sides tangent, whose cost grows with their fourth power.
/// They are a power of two, so that their knots are mostly those of the sides.
constexpr int kTurningArcs = 16;

/// The weight of tangency along a whole side, against a bending of weight 1.
constexpr double kTangencyWeight = 1e6;

constexpr VKMCrvLimits kUnitRange(0, 1);

/// The corners of the parameter square, counter-clockwise; side i starts at corner i.
constexpr VKMSurParam kCorners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

/// A side of the patch by its share of length, in the direction of the patch's parameter, so that
/// opposite sides correspond whatever their own parameters. It only gives points.
///
/// The length is tabulated once, and read between the nodes as a cubic in the parameter: that is
/// smooth, and costs one evaluation of the curve for each point, where solving for the exact length
/// costs dozens. Only the correspondence of the sides depends on it, never their points.
class PatchSide final : public ParametricCurve {
public:
  PatchSide(const GuideCurve& guide, bool runsBackwards)
      : _guide(guide), _runsBackwards(runsBackwards) {
    const VKMCrvLimits range = guide.GetRange();
    std::vector<double> bounds = guide.curve.GetBreaks(range);
    bounds.insert(bounds.begin(), range.GetLow());
    bounds.push_back(range.GetHigh());
    const int steps = std::max(kStepsPerArc, kLeastSteps / static_cast<int>(bounds.size() - 1));
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
      const VKMCrvLimits arc(bounds[i], bounds[i + 1]);
      for (int k = i == 0 ? 0 : 1; k <= steps; ++k)
        _parameters.push_back(arc.At(double(k) / steps));
    }
    _lengths.push_back(0);
    for (size_t j = 0; j < _parameters.size(); ++j) {
      _speeds.push_back(guide.curve.EvalFirstDeriv(_parameters[j]).Norm());
      if (j == 0) continue;
      const VKMCrvLimits piece(_parameters[j - 1], _parameters[j]);
      double length = 0;
      for (const auto& [fraction, weight] : kGaussRule)
        length += weight * guide.curve.EvalFirstDeriv(piece.At(fraction)).Norm();
      _lengths.push_back(_lengths.back() + length * piece.GetSpan());
    }
    _total = _lengths.back();
  }

  bool IsTangent() const { return !_guide.normals.empty(); }
  VKMMathVector NormalAt(double share) const { return _guide.NormalAt(ParameterAt(share)); }

  VKMMathPoint EvalPoint(double share) const override { return _guide.Target(ParameterAt(share)); }
  CurveJet Eval(double share) const override { return {EvalPoint(share), {}, {}}; }
  std::vector<double> GetBreaks(const VKMCrvLimits& within) const override {
    return SharesOf(_guide.curve.GetBreaks(_guide.GetRange()), within);
  }
  std::vector<double> GetCorners(const VKMCrvLimits& within) const override {
    return SharesOf(_guide.curve.GetCorners(_guide.GetRange()), within);
  }

private:
  static constexpr int kStepsPerArc = 8;
  static constexpr int kLeastSteps = 256;

  double Directed(double share) const { return _runsBackwards ? 1 - share : share; }

  /// The cubic of node j with the lengths and speeds at its ends, at `fraction` of its span.
  struct Piece {
    double length, slope;
  };
  Piece PieceAt(size_t j, double fraction) const {
    const double span = _parameters[j + 1] - _parameters[j];
    const double a = _lengths[j], b = _lengths[j + 1];
    const double da = _speeds[j] * span, db = _speeds[j + 1] * span;
    const double f = fraction, g = 1 - fraction;
    const double length =
        a * g * g * (1 + 2 * f) + b * f * f * (1 + 2 * g) + da * f * g * g - db * f * f * g;
    const double slope = 6 * f * g * (b - a) + da * g * (1 - 3 * f) + db * f * (3 * f - 2);
    return {length, slope};
  }

  double LengthAt(double t) const {
    if (t <= _parameters.front()) return 0;
    if (t >= _parameters.back()) return _total;
    const size_t j = std::ranges::upper_bound(_parameters, t) - _parameters.begin() - 1;
    return PieceAt(j, (t - _parameters[j]) / (_parameters[j + 1] - _parameters[j])).length;
  }

  double ParameterAt(double share) const {
    const double target = std::clamp(Directed(share), 0.0, 1.0) * _total;
    if (target <= 0) return _parameters.front();
    if (target >= _total) return _parameters.back();
    const size_t j = std::min<size_t>(
        std::ranges::upper_bound(_lengths, target) - _lengths.begin() - 1, _lengths.size() - 2);
    const double chord = _lengths[j + 1] - _lengths[j];
    if (!(chord > 0)) return _parameters[j];
    double low = 0, high = 1, fraction = (target - _lengths[j]) / chord;
    for (int iteration = 0; iteration < kNewtonSteps; ++iteration) {
      const Piece piece = PieceAt(j, fraction);
      (piece.length < target ? low : high) = fraction;
      double next = piece.slope > 0 ? fraction - (piece.length - target) / piece.slope : -1;
      if (!(next > low && next < high)) next = 0.5 * (low + high);
      const bool settled = std::abs(next - fraction) <= kSettled;
      fraction = next;
      if (settled) break;
    }
    return std::lerp(_parameters[j], _parameters[j + 1], fraction);
  }

  std::vector<double> SharesOf(const std::vector<double>& parameters,
                               const VKMCrvLimits& within) const {
    std::vector<double> shares;
    for (const double t : parameters) {
      const double share = Directed(LengthAt(t) / _total);
      if (share > within.GetLow() && share < within.GetHigh()) shares.push_back(share);
    }
    std::ranges::sort(shares);
    return shares;
  }

  static constexpr int kNewtonSteps = 60;
  static constexpr double kSettled = 1e-15;

  const GuideCurve& _guide;
  bool _runsBackwards;
  std::vector<double> _parameters, _lengths, _speeds;
  double _total = 0;
};

/// The two sides that run in one direction, the lower first.
using SidePair = std::array<PatchSide, 2>;

VKMKnotVector KnotsFor(const SidePair& sides, bool hasTangency, double tolerance) {
  constexpr double kLeastShareOfArc = 0.1;
  const ParametricCurve* const curves[] = {&sides[0], &sides[1]};
  VKMKnotVector knots = ChooseKnots(curves, kUnitRange, {tolerance, kDegree});
  if (knots.GetNumberOfArcs() > kMostArcs)
    knots = ChooseKnots(curves, kUnitRange, {tolerance, kDegree, kMostArcs});
  if (!hasTangency) return knots;

  std::vector<double> turning = EvenKnots(kUnitRange, kTurningArcs);
  std::erase_if(turning, [&](double value) {
    return std::ranges::any_of(knots.GetKnots(), [&](double knot) {
      return std::abs(knot - value) * kTurningArcs < kLeastShareOfArc;
    });
  });
  return FitOnKnots(sides[0], knots).WithKnots(turning).GetKnotVector();
}

/// Linear blending of B-splines is the same blending of their poles, at the knot averages.
NurbsSurfaceData CoonsPatch(const std::array<SidePair, 2>& sides, const VKMKnotVector& knotsU,
                            const VKMKnotVector& knotsV) {
  const auto bottom = FitOnKnots(sides[0][0], knotsU).GetPoles();
  const auto top = FitOnKnots(sides[0][1], knotsU).GetPoles();
  const auto left = FitOnKnots(sides[1][0], knotsV).GetPoles();
  const auto right = FitOnKnots(sides[1][1], knotsV).GetPoles();
  std::vector<VKMMathPoint> poles;
  for (int i = 0; i < std::ssize(bottom); ++i) {
    const double u = knotsU.ParameterAssociatedToVertexRank(i + 1);
    for (int j = 0; j < std::ssize(left); ++j) {
      const double v = knotsV.ParameterAssociatedToVertexRank(j + 1);
      const VKMMathPoint bilinear =
          Lerp(Lerp(bottom.front(), bottom.back(), u), Lerp(top.front(), top.back(), u), v);
      poles.push_back(Lerp(bottom[i], top[i], v) + (Lerp(left[j], right[j], u) - bilinear));
    }
  }
  return {knotsU, knotsV, std::move(poles)};
}

/// Turns the cross derivatives of the tangent sides into their planes, with the border kept.
std::optional<NurbsSurfaceData> MadeTangent(const NurbsSurfaceData& patch,
                                            const std::array<SidePair, 2>& sides) {
  const std::array<double, 2> speeds = MeanSpeeds(patch, patch.GetRange());
  const VKMKnotVector knots(kDegree, false, kTurningArcs, kUnitRange);
  const NurbsSurfaceData coarse = FitSurfaceOnKnots(patch, knots, knots);
  Displacement displacement(coarse, speeds, 1);
  displacement.HoldBorder();
  for (const int along : {0, 1}) {
    const int across = 1 - along;
    for (const int end : {0, 1}) {
      const PatchSide& side = sides[along][end];
      if (!side.IsTangent()) continue;
      for (const auto& node : GaussNodes(knots.GetKnots(), kDegree + 1)) {
        VKMSurParam at(node.at, node.at);
        at[across] = end;
        displacement.TurnAcross(at, across, side.NormalAt(node.at), speeds[across],
                                kTangencyWeight * node.weight);
      }
    }
  }
  const std::optional<NurbsSurfaceData> turned = displacement.Solve();
  if (!turned) return std::nullopt;

  std::vector<VKMMathPoint> moves = turned->GetPoles();
  for (size_t i = 0; i < moves.size(); ++i) moves[i] -= coarse.GetPoles()[i].AsVector();
  const VKMKnotVector &knotsU = patch.GetKnotVector(0), &knotsV = patch.GetKnotVector(1);
  std::vector<VKMMathPoint> poles =
      FitSurfaceOnKnots(NurbsSurfaceData(knots, knots, moves), knotsU, knotsV).GetPoles();
  for (size_t i = 0; i < poles.size(); ++i) poles[i] += patch.GetPoles()[i].AsVector();
  return NurbsSurfaceData(knotsU, knotsV, std::move(poles));
}

/// Turns the loop of four sides so that it starts on the first edge given and goes on to whichever
/// of its neighbours comes first in the list: the patch's normal then follows the order of the
/// edges, and not the direction of the curve that chaining started from.
void RunThroughSidesInOrder(std::vector<GuideCurve>& loop, const VKMListPtrVKMEdge& edges) {
  const auto positionOf = [&](const VKMEdge* edge) {
    return (std::ranges::find(loop, edge, &GuideCurve::source) - loop.begin()) % std::ssize(loop);
  };
  std::ranges::rotate(loop, loop.begin() + positionOf(edges[1]));
  if (edges.Locate(loop[1].source) < edges.Locate(loop.back().source)) return;
  std::ranges::reverse(loop);
  for (GuideCurve& guide : loop) guide.Reverse();
  std::ranges::rotate(loop, loop.begin() + positionOf(edges[1]));
}

/// Empty when the loop encloses nothing.
std::optional<NurbsSurfaceData> PatchInside(const std::vector<GuideCurve>& loop,
                                            double resolution) {
  const std::array<SidePair, 2> sides{
      SidePair{PatchSide(loop[0], false), PatchSide(loop[2], true)},
      SidePair{PatchSide(loop[3], true), PatchSide(loop[1], false)}};
  const bool hasTangency =
      std::ranges::any_of(loop, [](const GuideCurve& guide) { return !guide.normals.empty(); });
  const double tolerance = kSideTolerance * resolution;
  const NurbsSurfaceData patch = CoonsPatch(sides, KnotsFor(sides[0], hasTangency, tolerance),
                                            KnotsFor(sides[1], hasTangency, tolerance));
  const SurfaceJet middle = patch.Eval({0.5, 0.5});
  if (Cross(middle.du, middle.dv).Norm() <= resolution * (middle.du.Norm() + middle.dv.Norm()))
    return std::nullopt;
  return hasTangency ? MadeTangent(patch, sides) : patch;
}

}  // namespace
}  // namespace vkm

VKMIPGMTopologicalFill::VKMIPGMTopologicalFill(VKMGeoFactory& factory, VKMTopData* data,
                                               const VKMListPtrVKMEdge& edges,
                                               const VKMListPtrVKMFace& faces)
    : BodyOperator(&factory, data), _edges(edges), _faces(faces) {}

void VKMIPGMTopologicalFill::SetSideContinuity(int side, int continuity) {
  if (side >= 1 && side <= kSideCount) _isTangent[side - 1] = continuity >= 1;
}

VKMBody* VKMIPGMTopologicalFill::Build() {
  _deviation = _maxAngle = -1;
  if (_edges.Size() != kSideCount) return nullptr;
  const double resolution = GetFactory()->GetResolution();
  const double tolerance = vkm::kWidestGap * resolution / vkm::kCornerGapTolerances;
  std::vector<vkm::GuideCurve> guides;
  for (int side = 1; side <= kSideCount; ++side) {
    auto guide = vkm::GuideCurve::FromEdge(_edges[side], tolerance, resolution);
    const VKMFace* support = _isTangent[side - 1] && side <= _faces.Size() ? _faces[side] : nullptr;
    if (!guide || (support && !guide->TakeNormals(*support))) return nullptr;
    guides.push_back(std::move(*guide));
  }
  std::vector<vkm::GuideCurve> loop = vkm::ChainIntoLoop(guides);
  if (loop.size() != kSideCount) return nullptr;
  vkm::RunThroughSidesInOrder(loop, _edges);
  const auto patch = vkm::PatchInside(loop, resolution);
  if (!patch) return nullptr;

  std::vector<vkm::PlainCurve> traces;
  for (int i = 0; i < kSideCount; ++i) {
    traces.emplace_back(vkm::LinearCurve::Through(
        vkm::ToTracePoint(vkm::kCorners[i]), vkm::ToTracePoint(vkm::kCorners[(i + 1) % kSideCount]),
        loop[i].GetRange()));
  }
  const vkm::FilledFace filled = vkm::BuildFilledFace(*GetFactory(), *patch, loop, traces);
  _deviation = std::max(vkm::kLeastDeviation * resolution, filled.error.distance);
  _maxAngle = filled.error.angle * VKMRadianToDegree;
  return vkm::BuildShellBody(*GetFactory(), {{filled.face, vkm::kForward}});
}

VKMIPGMTopologicalFill* VKMPGMCreateTopologicalFill(VKMGeoFactory* factory, VKMTopData* data,
                                                    const VKMListPtrVKMEdge& edges,
                                                    const VKMListPtrVKMFace& faces,
                                                    const VKMBody*) {
  return factory ? new VKMIPGMTopologicalFill(*factory, data, edges, faces) : nullptr;
}
