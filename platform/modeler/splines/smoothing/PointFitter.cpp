/*
 * Fits a spline on fixed knots to points by weighted least squares, then improves the points'
 * parameters by one step. The fairing depends on the knots alone, so it is built once and each fit
 * starts from a copy of it. Conditions that are not linear in the poles are met by solving again:
 * tangents first go in as directions, stalling ones are then held as whole derivatives, and
 * curvatures follow with all the derivatives they rest on held. Constraints go in at the
 * parameters of the data, so the correction leaves those of constrained points alone.
 */
#include "platform/modeler/splines/smoothing/PointFitter.h"

#include <algorithm>
#include <cmath>

namespace vkm {
namespace {

/// Each fairing term prices a change of about one radian within an arc like one point that is off
/// by this share of the slack. The third derivative leads, since it does not flatten the ends.
constexpr struct {
  int order;
  double shareOfSlack;
} kFairingTerms[] = {{2, 0.1}, {3, 0.2}};

/// Bounds on a fairing weight: the lower keeps the matrix definite, the upper keeps the term light
/// on arcs that are as short as the slack.
constexpr double kLightestFairing = 1e-11;
constexpr double kHeaviestFairing = 1e-4;

/// Below this share of the chord speed an imposed tangent would turn into a cusp, or turn round.
constexpr double kLeastSpeedShare = 0.2;

// The full step and its half, quarter and eighth are tried before the parameter is left where it
// was.
constexpr int kMaxStepHalvings = 3;

/// Samples of the curve for each arc between two points, where it is measured against the
/// polyline.
constexpr int kGapSamplesPerArc = 8;

/// A step to the foot that is below this share of the distance would gain nothing.
constexpr double kNegligibleStep = 1e-2;

// Imposes two conditions across `direction` and leaves the part along it free. With a zero target
// the derivative may therefore still point either way along `direction`, or vanish.
void ImposeAcross(PoleSystem& system, const PoleForm& form, const VKMMathVector& direction,
                  const VKMMathVector& target) {
  const VKMMathVector first = direction.AnyPerpendicular();
  for (const VKMMathVector& across : {first, Cross(direction.Normalized(), first)})
    system.ImposeAlong(form, across, Dot(target, across));
}

}  // namespace

// The outer knots are left out of the search, so values at or beyond the ends fall in the first or
// last arc. With knots 0, 1, 2, 3, the value 1 gives arc 1 and 3 gives arc 2.
int PointFit::ArcAt(double t) const {
  const auto inner = knots.begin() + 1;
  return static_cast<int>(std::upper_bound(inner, knots.end() - 1, t) - inner);
}

PointFitter::PointFitter(const SmoothingData& data, std::vector<double> knots, double slack)
    : _data(data),
      _basis(ClampedKnots(data.degree, std::move(knots), data.continuity)),
      _fairing(_basis) {
  AddFairing(slack);
}

// Weights follow from the slack relative to the length of an arc. For slack 0.01 on an arc of
// length 1 they are 1e-6 for order 2 and 4e-6 for order 3; on an arc of length 0.01 both are cut
// to 1e-4.
void PointFitter::AddFairing(double slack) {
  const std::vector<double>& knots = _basis.GetKnotVector().GetKnots();
  const double speed = _data.length / _data.GetRange().GetSpan();
  for (int arc = 0; arc + 1 < std::ssize(knots); ++arc) {
    const double width = knots[arc + 1] - knots[arc];
    // A polyline without length has no speed to divide by; the ratio 1 then leads to the heaviest
    // weight.
    const double relativeSlack = speed > 0 ? slack / (speed * width) : 1;
    for (const auto& term : kFairingTerms) {
      // A derivative beyond the continuity would leave the joints themselves free to break.
      const int order = std::min(term.order, _data.continuity + 1);
      const double weight =
          std::clamp(Square(term.shareOfSlack * relativeSlack), kLightestFairing, kHeaviestFairing);
      // A squared derivative of this order, integrated over the arc, scales with the width to the
      // power 1 - 2 * order. This factor cancels that, so stretching the parameter does not change
      // the fairing.
      _fairing.AddArcFairing(_basis, arc, order, weight * std::pow(width, 2 * order - 1));
    }
  }
}

// Parameters, and weights if there are some, go by index with the points of the data. At the sites
// the parameters must equal those of the data, since the constraints are imposed there.
std::optional<PointFit> PointFitter::Fit(std::vector<double> parameters,
                                         std::span<const double> weights) const {
  PoleSystem system = _fairing;
  PoleForm form;
  for (size_t i = 0; i < parameters.size(); ++i) {
    _basis.Form(parameters[i], 0, form);
    system.Add(form, _data.points[i].AsVector(), weights.empty() ? 1 : weights[i]);
  }
  auto poles = SolveConstrained(system);
  if (!poles) return std::nullopt;

  PointFit fit;
  fit.knots = _basis.GetKnotVector().GetKnots();
  fit.poles = std::move(*poles);
  fit.parameters = std::move(parameters);
  // The poles were solved at the parameters as passed, while the deviations belong to the
  // corrected ones. Passing the corrected ones to another fit brings the two closer together.
  CorrectAndMeasure(fit);
  return fit;
}

// The chords to both neighbours over the parameters they span: lengths 3 and 5 over a width of 2
// give 4. An end point is its own neighbour, so one chord counts there. Coincident points fall
// back on the mean speed.
double PointFitter::ChordSpeedAt(int point) const {
  const int before = std::max(point - 1, 0);
  const int after = std::min<int>(point + 1, _data.points.size() - 1);
  const double width = _data.parameters[after] - _data.parameters[before];
  const double chords = _data.points[before].DistanceTo(_data.points[point]) +
                        _data.points[point].DistanceTo(_data.points[after]);
  return chords > 0 && width > 0 ? chords / width : _data.length / _data.GetRange().GetSpan();
}

PoleForm PointFitter::FormAt(const SmoothingData::Site& site, int order) const {
  return _basis.Form(_data.parameters[site.point], order);
}

// Takes its system by value, so the caller's stays free of these constraints and can be solved
// again with other derivatives. A known derivative replaces the direction, whose conditions it
// already contains.
PoleSystem PointFitter::WithPositionsAndTangents(PoleSystem system,
                                                 const Derivatives& derivatives) const {
  for (size_t i = 0; i < _data.sites.size(); ++i) {
    const auto& site = _data.sites[i];
    if (site.constraint.position)
      system.Impose(FormAt(site, 0), _data.points[site.point].AsVector());
    if (derivatives[i])
      system.Impose(FormAt(site, 1), *derivatives[i]);
    else if (!site.constraint.tangent.IsZero())
      ImposeAcross(system, FormAt(site, 1), site.constraint.tangent, {});
  }
  return system;
}

std::optional<PointFitter::Poles> PointFitter::SolveConstrained(const PoleSystem& system) const {
  Derivatives derivatives;
  bool hasCurvature = false;
  for (const auto& [point, constraint] : _data.sites) {
    hasCurvature |= constraint.curvature.has_value();
    derivatives.emplace_back();
    // With two distinct parameters the speed is set at once: a ratio of 1.5 at chord speed 4
    // imposes a derivative of length 6 along a unit tangent.
    if (_data.distinctCount == 2 && !constraint.tangent.IsZero())
      derivatives.back() = constraint.speedRatio * ChordSpeedAt(point) * constraint.tangent;
  }

  std::optional<Poles> poles;
  // Each repeat holds at least one more site and releases none, so the loop ends after at most one
  // solve more than there are sites.
  do {
    poles = WithPositionsAndTangents(system, derivatives).Solve();
  } while (poles && HoldStallingTangents(*poles, derivatives));
  return poles && hasCurvature ? SolveCurvatures(system, *poles, std::move(derivatives)) : poles;
}

// A tangent imposed as a direction lets the curve stall or run backwards. At chord speed 10, a
// speed along the tangent of 1.5 or of -8 is below the least speed 2, so the derivative is held at
// 2 along the tangent. Returns whether another solve is needed.
bool PointFitter::HoldStallingTangents(const Poles& poles, Derivatives& derivatives) const {
  bool changed = false;
  for (size_t i = 0; i < _data.sites.size(); ++i) {
    const auto& site = _data.sites[i];
    const VKMMathVector& tangent = site.constraint.tangent;
    if (derivatives[i] || tangent.IsZero()) continue;
    const double leastSpeed = kLeastSpeedShare * ChordSpeedAt(site.point);
    if (Dot(Apply(FormAt(site, 1), poles), tangent) >= leastSpeed) continue;
    derivatives[i] = leastSpeed * tangent;
    changed = true;
  }
  return changed;
}

// Curvature is linear in the poles once the first derivative is known, so that is held at the value
// which the fit without curvatures has found.
std::optional<PointFitter::Poles> PointFitter::SolveCurvatures(const PoleSystem& system,
                                                               const Poles& poles,
                                                               Derivatives derivatives) const {
  PoleSystem curved = system;
  for (size_t i = 0; i < _data.sites.size(); ++i) {
    const auto& site = _data.sites[i];
    const auto& curvature = site.constraint.curvature;
    // Sites with only a tangent are held as well, because this last solve is not checked for
    // stalling again.
    if (!curvature && site.constraint.tangent.IsZero()) continue;
    const VKMMathVector first = derivatives[i].value_or(Apply(FormAt(site, 1), poles));
    derivatives[i] = first;
    // Curvature has no meaning where the curve stands still.
    if (!curvature || first.IsZero()) continue;

    VKMMathVector side = curvature->towards;
    // A side along the tangent does not tell where to bend. The bend of the previous fit then
    // decides, and failing that any perpendicular.
    if (side.IsParallel(first)) side = Apply(FormAt(site, 2), poles);
    side = side.IsParallel(first) ? first.AnyPerpendicular() : side.Across(first).Normalized();
    // Across the tangent, the second derivative equals curvature times squared speed: 0.5 at speed
    // 4 gives 8. Its part along the tangent does not affect curvature and stays free.
    ImposeAcross(curved, FormAt(site, 2), first, curvature->value * first.SquareNorm() * side);
  }
  return WithPositionsAndTangents(std::move(curved), derivatives).Solve();
}

void PointFitter::CorrectAndMeasure(PointFit& fit) const {
  const int count = static_cast<int>(_data.points.size());
  // The ends are held too, since they span the range of the curve.
  std::vector<bool> isHeld(count, _data.hasImposedParameters);
  isHeld.front() = isHeld.back() = true;
  for (const auto& site : _data.sites) isHeld[site.point] = true;

  const VKMCrvLimits range = _data.GetRange();
  PoleForm form;
  const auto evaluate = [&](double t, int order) {
    _basis.Form(t, order, form);
    return Apply(form, fit.poles);
  };
  // Returns the distance after the step and changes `t` only if that brings the curve closer.
  const auto stepToFoot = [&](const VKMMathVector& point, double& t) {
    const VKMMathVector gap = point - evaluate(t, 0), velocity = evaluate(t, 1);
    const double advance = Dot(gap, velocity), squareSpeed = velocity.SquareNorm();
    // Compares squares to avoid roots. Zero speed also ends here, before the division below.
    if (Square(advance) <= Square(kNegligibleStep) * gap.SquareNorm() * squareSpeed)
      return gap.Norm();
    double step = advance / squareSpeed;
    for (int halving = 0; halving <= kMaxStepHalvings; ++halving, step /= 2) {
      // Stays on the curve but may pass the parameter of a neighbouring point.
      const double moved = range.Clamp(t + step);
      const VKMMathVector newGap = point - evaluate(moved, 0);
      if (newGap.SquareNorm() < gap.SquareNorm()) {
        t = moved;
        return newGap.Norm();
      }
    }
    return gap.Norm();
  };

  double squares = 0;
  fit.deviations.reserve(count);
  for (int i = 0; i < count; ++i) {
    const VKMMathVector point = _data.points[i].AsVector();
    double& t = fit.parameters[i];
    fit.deviations.push_back(isHeld[i] ? (point - evaluate(t, 0)).Norm() : stepToFoot(point, t));
    squares += Square(fit.deviations.back());
  }
  fit.largestDeviation = std::ranges::max(fit.deviations);
  fit.rootMeanSquare = std::sqrt(squares / count);
  // Comes last, as it reads the corrected parameters and may raise the largest deviation. The root
  // mean square covers the points alone.
  if (_data.holdsToPolyline) MeasureGaps(fit);
}

void PointFitter::MeasureGaps(PointFit& fit) const {
  const int count = static_cast<int>(_data.points.size());
  PoleForm form;
  const auto segmentDistance = [&](const VKMMathPoint& at, int first) {
    const VKMMathPoint &a = _data.points[first], &b = _data.points[first + 1];
    const VKMMathVector chord = b - a;
    const double squareLength = chord.SquareNorm();
    const double share =
        squareLength > 0 ? std::clamp(Dot(at - a, chord) / squareLength, 0.0, 1.0) : 0.0;
    return at.DistanceTo(a + share * chord);
  };
  fit.gapDeviations.assign(std::max(0, count - 1), 0.0);
  for (int i = 0; i + 1 < count; ++i) {
    // Correction may have swapped the two parameters.
    const VKMCrvLimits gap(std::min(fit.parameters[i], fit.parameters[i + 1]),
                           std::max(fit.parameters[i], fit.parameters[i + 1]));
    if (gap.GetSpan() <= 0) continue;
    // Enough samples for each arc that the gap crosses to show a swing of its polynomial.
    const int arcs = fit.ArcAt(gap.GetHigh()) - fit.ArcAt(gap.GetLow()) + 1;
    // A gap from arc 2 into arc 4 crosses three arcs and gets 24 steps, so 23 inner samples. Its
    // ends are left to the deviations of the points.
    const int samples = kGapSamplesPerArc * arcs;
    double& largest = fit.gapDeviations[i];
    for (int k = 1; k < samples; ++k) {
      _basis.Form(gap.At(static_cast<double>(k) / samples), 0, form);
      const VKMMathPoint at(Apply(form, fit.poles));
      double nearest = segmentDistance(at, i);
      // Near a point the curve may already run beside the adjacent segment, which must not count
      // as straying.
      if (i > 0) nearest = std::min(nearest, segmentDistance(at, i - 1));
      if (i + 2 < count) nearest = std::min(nearest, segmentDistance(at, i + 1));
      largest = std::max(largest, nearest);
    }
    fit.largestDeviation = std::max(fit.largestDeviation, largest);
  }
}

}  // namespace vkm
