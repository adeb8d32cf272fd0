/*
 * Finds the nearest point of a curve to a point, and the nearest pair of points of two curves.
 * Both queries walk a box hierarchy over the curve's pieces with a bound that shrinks as better
 * answers turn up, so distant pieces are skipped. The ends are tried before the interior, and
 * later candidates must win by more than the rounding error, which gives a minimum at an end its
 * exact limit. The query between curves uses the point query to place the ends of each curve on
 * the other.
 */
#include "platform/geometry/measure/CurveDistance.h"

#include "platform/geometry/internal/CurvePartition.h"
#include "platform/geometry/internal/Minimize.h"
#include "platform/geometry/internal/Require.h"

namespace vkm {
namespace {

double GapBetween(const VKMMathBox& a, const VKMMathBox& b) {
  // On each axis at most one difference is positive: for 0..1 and 3..5 they are -5 and 2, so the
  // gap is 2. Axes that overlap give negative values, which must become 0 before the norm.
  const VKMMathVector apart = ComponentMax(a.GetLow() - b.GetHigh(), b.GetLow() - a.GetHigh());
  return ComponentMax(apart, VKMMathVector()).Norm();
}

/// The parameter of the piece that corresponds to the nearest point of its chord.
double ParameterOnChord(const CurvePiece& piece, const VKMMathPoint& point) {
  const VKMMathVector chord = piece.end.point - piece.start.point;
  // A piece whose ends coincide has no chord to project on, and the division below would fail.
  if (chord.SquareNorm() == 0) return piece.range.GetLow();
  return piece.range.At(
      std::clamp(Dot(point - piece.start.point, chord) / chord.SquareNorm(), 0.0, 1.0));
}

/// Pieces that run along each other can come near more than once, so the search starts at each
/// end of either.
Minimum NearestPair(const ParametricCurve& first, const CurvePiece& a,
                    const ParametricCurve& second, const CurvePiece& b) {
  const auto objective = [&](const VKMSurParam& at) {
    const CurveJet onA = first.Eval(a.Inside(at[0]));
    const CurveJet onB = second.Eval(b.Inside(at[1]));
    // The gap runs from the second curve to the first, so the second curve's derivatives enter
    // negated. The mixed derivative is zero because each point depends on one parameter only.
    return HalfSquareDistance({onA.point, onA.first, -onB.first, onA.second, {}, -onB.second},
                              onB.point);
  };
  const VKMSurParam starts[] = {{a.range.GetLow(), ParameterOnChord(b, a.start.point)},
                                {a.range.GetHigh(), ParameterOnChord(b, a.end.point)},
                                {ParameterOnChord(a, b.start.point), b.range.GetLow()},
                                {ParameterOnChord(a, b.end.point), b.range.GetHigh()}};
  const VKMSurLimits box(a.range, b.range);
  Minimum best = Minimize(objective, box, box.At(0.5, 0.5));
  for (const VKMSurParam& start : starts)
    if (const Minimum found = Minimize(objective, box, start); found.value < best.value)
      best = found;
  return best;
}

}  // namespace

// Copies of a CurveDistance share one partition, which is constant after this.
CurveDistance::CurveDistance(const ParametricCurve& curve, const VKMCrvLimits& limits)
    : _partition(std::make_shared<CurvePartition>(curve, limits)) {}

CurveFoot CurveDistance::To(const VKMMathPoint& point, std::optional<double> start) const {
  // Testing the squared norm also rejects finite coordinates whose square overflows, such as
  // 1e200.
  Require(std::isfinite(point.AsVector().SquareNorm()), "A point is not finite.");
  const CurvePartition& partition = *_partition;
  const std::vector<CurvePiece>& pieces = partition.Pieces();
  const VKMCrvLimits& limits = partition.Limits();
  const double rounding = partition.Rounding() + RoundingAt(point);
  const auto footAt = [&](double t, const VKMMathPoint& at) {
    return CurveFoot{t, at, at.DistanceTo(point)};
  };

  CurveFoot end = footAt(limits.GetLow(), pieces.front().start.point);
  CurveFoot otherEnd = footAt(limits.GetHigh(), pieces.back().end.point);
  // The end nearer to `start` is preferred, and the other replaces it only when closer by more
  // than rounding. On a closed curve over 0..1, a start of 0.9 therefore yields 1 and not 0.
  if (start && *start > limits.At(0.5)) std::swap(end, otherEnd);
  if (otherEnd.distance < end.distance - rounding) end = otherEnd;

  CurveFoot best = end;
  double bound = end.distance;
  // The start only tightens the bound and is no candidate itself. The rounding is added so that
  // the piece holding the true minimum is not pruned.
  if (start && limits.Contains(*start))
    bound = std::min(bound, partition.Curve().EvalPoint(*start).DistanceTo(point) + rounding);
  const auto consider = [&](const CurveFoot& foot) {
    // An end wins ties, so that a minimum there has exactly its limit.
    if (foot.distance >= best.distance || foot.distance >= end.distance - rounding) return;
    best = foot;
    // The bound may already be lower than this foot because of `start`, so it must not be raised.
    bound = std::min(bound, foot.distance);
  };
  // Half the derivative of the squared distance: negative while the curve approaches the point,
  // positive while it recedes. Zeros may also be maxima, which then lose in `consider`.
  const auto recession = [&](const CurveJet& jet) {
    const VKMMathVector gap = jet.point - point;
    return Slope{Dot(gap, jet.first), jet.first.SquareNorm() + Dot(gap, jet.second)};
  };

  partition.Boxes().Search(
      [&](const VKMMathBox& box) { return box.DistanceTo(point); }, bound,
      [&](int index) {
        const CurvePiece& piece = pieces[index];
        // The recession multiplies the gap by the tangent, so an error in the gap is scaled by the
        // tangent's length.
        const double noise = rounding * std::max(piece.start.first.Norm(), piece.end.first.Norm());
        partition.FindZeros(piece, recession, noise,
                            [&](double t) { consider(footAt(t, partition.Curve().EvalPoint(t))); });
        // The minimum may be a corner. A joint just beside a smooth one must not displace it.
        if (index > 0 && recession(pieces[index - 1].end).value <= noise &&
            recession(piece.start).value >= -noise)
          consider(footAt(piece.range.GetLow(), piece.start.point));
      });
  return best;
}

CurvePairFoot CurveDistance::To(const CurveDistance& other) const {
  const CurvePartition& first = *_partition;
  const CurvePartition& second = *other._partition;
  const double rounding = first.Rounding() + second.Rounding();

  // Two ends win ties against one end, and that against none: so a minimum at an end has exactly
  // its limit.
  CurvePairFoot best{0, 0, VKMdoubleMax};
  double bound = VKMdoubleMax;
  const auto consider = [&](double s, double t) {
    const double distance = first.Curve().EvalPoint(s).DistanceTo(second.Curve().EvalPoint(t));
    if (distance >= bound) return;
    best = {s, t, distance};
    // Subtracting the rounding makes the earlier pair win near ties, so the order of the calls
    // below sets the priority. Once the curves touch, the bound is negative and the search visits
    // no more pieces.
    bound = distance - rounding;
  };
  const double firstEnds[] = {first.Limits().GetLow(), first.Limits().GetHigh()};
  const double secondEnds[] = {second.Limits().GetLow(), second.Limits().GetHigh()};
  for (const double s : firstEnds)
    for (const double t : secondEnds) consider(s, t);
  for (const double s : firstEnds) consider(s, other.To(first.Curve().EvalPoint(s)).parameter);
  // Here the roles are swapped: this curve's foot gives the first parameter.
  for (const double t : secondEnds) consider(To(second.Curve().EvalPoint(t)).parameter, t);

  for (const CurvePiece& piece : first.Pieces())
    second.Boxes().Search([&](const VKMMathBox& box) { return GapBetween(piece.box, box); }, bound,
                          [&](int index) {
                            // The value found is half the squared distance, 4.5 for a distance of
                            // 3, so `consider` measures the pair afresh from its parameters.
                            const Minimum found = NearestPair(first.Curve(), piece, second.Curve(),
                                                              second.Pieces()[index]);
                            consider(found.at[0], found.at[1]);
                          });
  return best;
}

}  // namespace vkm
