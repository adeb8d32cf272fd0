/*
 * Splits a curve at its breaks, then halves each arc until every piece is close to its Hermite
 * cubic or the depth limit is met. The pieces stay in parameter order, and a hierarchy over their
 * boxes lets `Reach` pass over those that cannot matter.
 */
#include "platform/geometry/internal/CurvePartition.h"

#include "platform/geometry/internal/Require.h"

namespace vkm {
namespace {

/// A control polygon this much longer than its chord turns by about half a radian.
constexpr double kLongestPolygon = 1.01;

/// The distance of a piece from its cubic, over its length.
constexpr double kLargestDeviation = 1e-3;

/// The probes see only part of that distance.
constexpr double kDeviationMargin = 4;

/// Only a cusp is cut this often.
constexpr int kMaxDepth = 20;

}  // namespace

CurvePartition::CurvePartition(const ParametricCurve& curve, const VKMCrvLimits& limits)
    : _curve(&curve), _limits(limits) {
  Require(limits.IsFinite(), "The limits of a curve are not finite.");
  for (const VKMCrvLimits& arc : SplitAt(limits, curve.GetBreaks(limits))) {
    // The derivatives come from just below the end, so they belong to this arc and not the next.
    // The point is then taken at the end itself, so that neighbouring arcs meet.
    CurveJet end = curve.Eval(JustBelow(arc));
    end.point = curve.EvalPoint(arc.GetHigh());
    Cut(arc, curve.Eval(arc.GetLow()), end, 0);
  }
  _boxes = SequenceBoxHierarchy(_pieces);
}

void CurvePartition::Cut(const VKMCrvLimits& range, const CurveJet& start, const CurveJet& end,
                         int depth) {
  const auto poles = HermitePoles(start, end, range.GetSpan());
  double length = 0;
  for (int i = 0; i < 3; ++i) length += poles[i].DistanceTo(poles[i + 1]);
  // Without this test a NaN would fail every comparison below and force cutting down to the full
  // depth.
  Require(std::isfinite(length), "A curve is not finite within its limits.");
  double deviation = 0;
  for (const double fraction : kProbeFractions)
    deviation = std::max(
        deviation, _curve->EvalPoint(range.At(fraction)).DistanceTo(BezierPoint(poles, fraction)));

  const double noise = kNoiseInRoundings * RoundingAt(start.point);
  const bool flat = length <= kLongestPolygon * start.point.DistanceTo(end.point) + noise &&
                    deviation <= kLargestDeviation * length + noise;
  if (flat || depth == kMaxDepth) {
    // A cubic stays within the box of its poles; the inflation covers the curve's distance from
    // that cubic.
    _pieces.push_back(
        {range, start, end, VKMMathBox(poles).Inflated(kDeviationMargin * deviation + noise)});
    return;
  }
  const double middle = range.At(0.5);
  const CurveJet atMiddle = _curve->Eval(middle);
  // The low half goes first to keep `_pieces` in order, and both halves share one jet at the
  // middle.
  Cut({range.GetLow(), middle}, start, atMiddle, depth + 1);
  Cut({middle, range.GetHigh()}, atMiddle, end, depth + 1);
}

// The search looks for a minimum, so heights are negated: 3 and 5 become -3 and -5, and the result
// is 5. Within a piece the highest point is at an end or at a turn.
double CurvePartition::Reach(const VKMMathVector& direction) const {
  double lowest = VKMdoubleMax;
  const auto consider = [&](const VKMMathPoint& point) {
    lowest = std::min(lowest, -Dot(point.AsVector(), direction));
  };
  _boxes.Search([&](const VKMMathBox& box) { return -vkm::Reach(box, direction); }, lowest,
                [&](int index) {
                  const CurvePiece& piece = _pieces[index];
                  consider(piece.start.point);
                  consider(piece.end.point);
                  FindTurns(piece, direction, [&](double t) { consider(_curve->EvalPoint(t)); });
                });
  return -lowest;
}

}  // namespace vkm
