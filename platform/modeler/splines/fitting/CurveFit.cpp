/*
 * Approximates parametric curves by splines, choosing the knots by trial. Each trial builds knots,
 * fits every curve on them by least squares and samples the distance on each arc; those errors
 * decide where the next trial splits or moves its knots. The best knots leave the search without
 * their fit, so FitCurve fits once more and measures the result. Rational curves can also be
 * refitted through their numerator and denominator.
 */
#include "platform/modeler/splines/fitting/CurveFit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/geometry/VKMCurve.h"
#include "platform/geometry/internal/Require.h"
#include "platform/modeler/splines/core/KnotPlacement.h"
#include "platform/modeler/splines/core/Peaks.h"
#include "platform/modeler/splines/fitting/Projector.h"

namespace vkm {
namespace {

constexpr int kInnerContinuity = 2;
constexpr int kUsualDegree = 5;
constexpr int kHighestChosenDegree = 15;
constexpr int kMaxChosenArcs = 4096;
constexpr int kMaxSplittingRounds = 40;
constexpr int kBalancingRounds = 4;

/// An arc whose error is below this share of the largest waits: it may be only an echo.
constexpr double kSplitShare = 0.1;

/// A split moves to a break of the source that is within this share of the arc from its middle.
constexpr double kBreakAttraction = 0.3;

// Returns one value for each arc of the fit, in order. Arcs are cut again at the breaks of the
// source, so that no sampled piece straddles one. A fit of degree 1 is sampled as densely as one
// of degree 5.
std::vector<double> DeviationsByArc(const ParametricCurve& source, const NurbsCurveData& fit) {
  const auto distance = [&](double t) { return source.EvalPoint(t).DistanceTo(fit.EvalPoint(t)); };
  const int steps = StepsPerArc(std::max(kUsualDegree, fit.GetKnotVector().GetDegree()));
  std::vector<double> deviations;
  for (const VKMCrvLimits& arc : SplitAt(fit.GetRange(), fit.GetBreaks(fit.GetRange()))) {
    double largest = 0;
    for (const VKMCrvLimits& piece : SplitAt(arc, source.GetBreaks(arc)))
      largest = std::max(largest, LargestValue(distance, piece, steps));
    deviations.push_back(largest);
  }
  return deviations;
}

class KnotChoice {
public:
  KnotChoice(std::span<const ParametricCurve* const> curves, const VKMCrvLimits& range,
             const FitRequest& request)
      : _curves(curves), _range(range), _request(request) {
    // Corners are looked up only when both degree and arc count are free, and only on the first
    // curve. Otherwise the list stays empty and no knot is raised to C0.
    if (request.degree <= 0 && request.arcCount <= 0) _corners = curves.front()->GetCorners(range);
  }

  VKMKnotVector Run() const {
    const int degree = std::min(_request.degree, VKMKnotVector::kMaxDegree);
    if (_request.arcCount <= 0) return SplitUntilMet(degree > 0 ? degree : kUsualDegree).knots;
    return (degree > 0 ? PlaceGivenArcs(degree) : RaiseUntilMet()).knots;
  }

private:
  // Entry i of `arcErrors` belongs to the arc between knots i and i + 1, and is the worst over all
  // curves. Splitting and balancing rely on this match.
  struct Trial {
    VKMKnotVector knots;
    std::vector<double> arcErrors;
    double error = 0;
  };

  bool Meets(const Trial& trial) const { return trial.error <= _request.tolerance; }

  // On a tie the earlier trial stays, which favours the lower degree or the fewer arcs.
  static void KeepBetter(Trial& best, const Trial& other) {
    if (other.error < best.error) best = other;
  }

  Trial Try(int degree, const std::vector<double>& bounds) const {
    Trial trial{ClampedKnots(degree, bounds, kInnerContinuity),
                std::vector<double>(bounds.size() - 1)};
    // Ranks count from 1, so this visits the inner knots only and the ends keep multiplicity
    // degree + 1. The search compares exactly: a corner must be carried from round to round as the
    // same double to remain C0.
    for (int rank = 2; rank < std::ssize(bounds); ++rank)
      if (std::ranges::binary_search(_corners, bounds[rank - 1]))
        trial.knots.SetKnotMultiplicity(rank, degree);
    for (const ParametricCurve* curve : _curves) {
      const auto deviations = DeviationsByArc(*curve, FitOnKnots(*curve, trial.knots));
      for (size_t arc = 0; arc < deviations.size(); ++arc)
        trial.arcErrors[arc] = std::max(trial.arcErrors[arc], deviations[arc]);
    }
    trial.error = std::ranges::max(trial.arcErrors);
    return trial;
  }

  /// The ends of the range, and those inner values that leave every arc a width.
  std::vector<double> BoundsAt(const std::vector<double>& inner) const {
    std::vector<double> bounds{_range.GetLow()};
    // Expects rising values. If the narrowest arc were 0.01 on a range from 0 to 1, then of 0.3,
    // 0.305 and 0.995 only 0.3 would stay: the second is too near it, the third too near the end.
    for (const double at : inner)
      if (std::min(at - bounds.back(), _range.GetHigh() - at) > NarrowestArc(_range))
        bounds.push_back(at);
    bounds.push_back(_range.GetHigh());
    return bounds;
  }

  // Tries even knots, then the breaks of the first curve if they make just the wanted number of
  // arcs, then up to four balancing rounds. Balancing continues from the latest trial even if it
  // got worse, while `best` keeps the smallest error. A single arc has no inner knot to move.
  Trial PlaceGivenArcs(int degree) const {
    Trial trial = Try(degree, EvenKnots(_range, _request.arcCount));
    Trial best = trial;
    if (_request.arcCount == 1) return best;
    const std::vector<double> own = BoundsAt(_curves.front()->GetBreaks(_range));
    if (std::ssize(own) == _request.arcCount + 1) KeepBetter(best, Try(degree, own));
    for (int round = 0; round < kBalancingRounds && !Meets(best); ++round) {
      trial = Try(degree, BalancedKnots(trial.knots.GetKnots(), trial.arcErrors, degree));
      KeepBetter(best, trial);
    }
    return best;
  }

  // Stops at the first degree that meets the tolerance. If none up to 15 does, the one with the
  // smallest error is returned.
  Trial RaiseUntilMet() const {
    Trial best = PlaceGivenArcs(1);
    for (int degree = 2; degree <= kHighestChosenDegree && !Meets(best); ++degree)
      KeepBetter(best, PlaceGivenArcs(degree));
    return best;
  }

  /// Where an arc is split, by rising parameter: its middle, or the break of the source nearest
  /// to it. Breaks as near as rounding tells, as those of a curve broken at even steps, are all
  /// taken, so that rounding does not choose one, nor does the direction of the curve.
  std::vector<double> SplitPlaces(const VKMCrvLimits& arc) const {
    const double middle = arc.At(0.5);
    // On an arc from 0 to 10 the window is 2 to 8. A break at 4 replaces the middle, and breaks at
    // 4 and 6 are equally near, so both are taken and the arc falls into three.
    const auto breaks = _curves.front()->GetBreaks(
        {arc.At(0.5 - kBreakAttraction), arc.At(0.5 + kBreakAttraction)});
    if (breaks.empty()) return {middle};
    const auto aside = [&](double at) { return std::abs(at - middle); };
    const double nearest = aside(std::ranges::min(breaks, {}, aside));
    std::vector<double> places;
    for (const double at : breaks)
      if (aside(at) <= nearest + NarrowestArc(arc)) places.push_back(at);
    return places;
  }

  Trial SplitUntilMet(int degree) const {
    Trial trial = Try(degree, BoundsAt(_corners));
    Trial best = trial;
    for (int round = 0; round < kMaxSplittingRounds && !Meets(best); ++round) {
      const std::vector<double>& old = trial.knots.GetKnots();
      // With tolerance 0.01 and a largest error of 1 the threshold is 0.1, so an arc with error
      // 0.05 waits. It is split in a later round if its error still exceeds the threshold, which
      // falls with the largest error.
      const double threshold = std::max(_request.tolerance, kSplitShare * trial.error);
      std::vector<double> bounds{old.front()};
      for (size_t i = 1; i < old.size(); ++i) {
        if (trial.arcErrors[i - 1] > threshold && old[i] - old[i - 1] > NarrowestArc(_range))
          std::ranges::copy(SplitPlaces({old[i - 1], old[i]}), std::back_inserter(bounds));
        bounds.push_back(old[i]);
      }
      // An unchanged size means that no arc could be split, so another round would repeat the same
      // trial.
      if (bounds.size() == old.size() || bounds.size() > kMaxChosenArcs + _corners.size()) break;
      trial = Try(degree, bounds);
      KeepBetter(best, trial);
    }
    return best;
  }

  std::span<const ParametricCurve* const> _curves;
  VKMCrvLimits _range;
  FitRequest _request;
  std::vector<double> _corners;  // kept as C0 knots
};

/// The fit of numerator and denominator apart; empty when a weight comes out as not positive.
std::optional<NurbsCurveData> FitRational(const NurbsCurveData& curve, const VKMKnotVector& knots) {
  const NurbsCurveData open = curve.GetPeriod() > 0 ? curve.Segment(knots.GetRange()) : curve;
  if (!open.IsRational()) return std::nullopt;
  std::vector<VKMMathPoint> numerator, denominator;
  // Weighted poles and weights are each the poles of a polynomial spline: pole (2, 0, 0) with
  // weight 3 becomes (6, 0, 0) and 3. The weight travels in x, so the same fit serves both, and
  // dividing afterwards restores the pole.
  for (size_t i = 0; i < open.GetPoles().size(); ++i) {
    numerator.emplace_back(open.GetWeights()[i] * open.GetPoles()[i].AsVector());
    denominator.emplace_back(open.GetWeights()[i], 0, 0);
  }
  numerator = FitOnKnots(NurbsCurveData(open.GetKnotVector(), numerator), knots).GetPoles();
  denominator = FitOnKnots(NurbsCurveData(open.GetKnotVector(), denominator), knots).GetPoles();

  std::vector<double> weights;
  for (size_t i = 0; i < numerator.size(); ++i) {
    weights.push_back(denominator[i].x);
    if (weights[i] <= kNumericalEpsilon) return std::nullopt;
    numerator[i] = VKMMathPoint(numerator[i].AsVector() / weights[i]);
  }
  return NurbsCurveData(knots, std::move(numerator), std::move(weights));
}

}  // namespace

NurbsCurveData FitOnKnots(const ParametricCurve& curve, const VKMKnotVector& knots) {
  const Projector projector(knots, curve.GetBreaks(knots.GetRange()));
  std::vector<VKMMathPoint> values;
  for (const double t : projector.GetPlaces()) values.push_back(curve.EvalPoint(t));
  return {knots, projector.Project(values)};
}

NurbsCurveData Reknotted(const NurbsCurveData& curve, const VKMKnotVector& knots) {
  std::vector<int> multiplicities = knots.GetMultiplicities();
  // Periodic or unclamped ends are raised to full multiplicity, because the fit needs knots that
  // are not periodic and fixes its end poles to the end points.
  multiplicities.front() = multiplicities.back() = knots.GetDegree() + 1;
  const VKMKnotVector clamped(knots.GetDegree(), false, knots.GetKnots(),
                              std::move(multiplicities));

  const NurbsCurveData polynomial = FitOnKnots(curve, clamped);
  const auto rational = FitRational(curve, clamped);
  // The rational fit must be strictly nearer to be chosen.
  if (rational && LargestDeviation(curve, *rational) < LargestDeviation(curve, polynomial))
    return *rational;
  return polynomial;
}

VKMKnotVector ChooseKnots(std::span<const ParametricCurve* const> curves, const VKMCrvLimits& range,
                          const FitRequest& request) {
  Require(!curves.empty() && HasExtent(range), "A fit needs a curve and a range.");
  return KnotChoice(curves, range, request).Run();
}

CurveFit FitCurve(const ParametricCurve& curve, const VKMCrvLimits& range,
                  const FitRequest& request) {
  const ParametricCurve* const curves[] = {&curve};
  // The tolerance may remain unmet when the search runs out of rounds, arcs or degrees, so callers
  // must read the returned deviation.
  const NurbsCurveData fit = FitOnKnots(curve, ChooseKnots(curves, range, request));
  return {fit, LargestDeviation(curve, fit)};
}

CurveFit ToNurbs(const VKMCurve& curve, const VKMCrvLimits& range, const FitRequest& request) {
  const auto plain = curve.GetPlainCurve();
  // A fixed degree or arc count skips the exact results, since these bring their own degree and
  // knots.
  if (plain && request.degree <= 0 && request.arcCount <= 0) {
    if (const auto* nurbs = std::get_if<NurbsCurveData>(&*plain)) return {nurbs->Segment(range), 0};
    if (std::holds_alternative<LinearCurve>(*plain))
      return {{VKMKnotVector(1, false, 1, range),
               {curve.EvalPoint(range.GetLow()), curve.EvalPoint(range.GetHigh())}},
              0};
  }
  return FitCurve(curve, range, request);
}

double LargestDeviation(const ParametricCurve& source, const NurbsCurveData& fit) {
  return std::ranges::max(DeviationsByArc(source, fit));
}

}  // namespace vkm
