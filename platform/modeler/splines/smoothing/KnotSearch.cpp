#include "platform/modeler/splines/smoothing/KnotSearch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#include "platform/modeler/splines/core/KnotPlacement.h"
#include "platform/modeler/splines/smoothing/SwingGauge.h"

namespace vkm {
namespace {

constexpr int kPassesPerFit = 3;
constexpr int kMaxConstraintRounds = 6;
constexpr int kMaxRounds = 120;
constexpr int kBalancingRounds = 8;
constexpr int kTighteningPasses = 30;
constexpr int kCorrectingPasses = 8;
constexpr int kCalmingRounds = 8;

/// Swings off a chord, per unit of its length: one that the constraints must not cause, and one
/// that a finished curve should not show.
constexpr double kWildSwing = 0.3;
constexpr double kUnfairSwing = 0.02;

/// A round splits the arcs whose error is at least this share of the largest: the lesser errors
/// are often only its echo.
constexpr double kSplitShare = 0.4;

/// No split lies nearer than this share of its arc to either end.
constexpr double kSplitMargin = 0.3;

/// A fit that misses the tolerance replaces another only when it errs this much less.
constexpr double kRealGain = 0.98;

/// When the points scatter more than the tolerance, this share of the scatter sets the fairing.
constexpr double kScatterShare = 0.3;

/// Up to this many tolerances, a miss may be made good at some cost in fairness.
constexpr double kNearMiss = 3;
constexpr double kTightenedSlack = 0.1;

/// One parameter for each condition on a pole, rising strictly. A derivative counts as a further
/// place just beside its point.
std::vector<double> ConditionPlaces(const SmoothingData& data) {
  constexpr double kShareOfGap = 0.2;
  const VKMCrvLimits range = data.GetRange();
  const auto parameterOf = [&](size_t site) { return data.parameters[data.sites[site].point]; };
  std::vector<double> places;
  for (size_t i = 0; i < data.sites.size(); ++i) {
    const PointConstraint& constraint = data.sites[i].constraint;
    const int highestOrder = constraint.curvature ? 2 : constraint.tangent.IsZero() ? 0 : 1;
    const double at = parameterOf(i);
    double neighbour = i + 1 < data.sites.size() ? parameterOf(i + 1) : range.GetHigh();
    if (neighbour == at) neighbour = i > 0 ? parameterOf(i - 1) : range.GetLow();
    for (int order = 0; order <= highestOrder; ++order)
      places.push_back(std::lerp(at, neighbour, kShareOfGap * order));
  }
  std::ranges::sort(places);
  return places;
}

/// The fewest knots that leave a pole for each condition, after Schoenberg and Whitney.
std::vector<double> KnotsForConditions(const SmoothingData& data) {
  const std::vector<double> places = ConditionPlaces(data);
  const int lacking = static_cast<int>(places.size()) - data.degree - 1;
  const int multiplicity = data.degree - data.continuity;
  std::vector<double> knots{data.GetRange().GetLow()};
  for (int first = 1; first <= lacking; first += multiplicity) {
    const int twiceRank = first + std::min(lacking, first + multiplicity - 1) + data.degree - 1;
    knots.push_back(std::midpoint(places[twiceRank / 2], places[(twiceRank + 1) / 2]));
  }
  knots.push_back(data.GetRange().GetHigh());
  knots.erase(std::unique(knots.begin(), knots.end()), knots.end());
  return knots;
}

/// Conditions that lie far closer together than the knots are nearly dependent. This puts knots
/// between them: the higher the `round`, from 0, the more of them and the wider the gaps served.
std::vector<double> WithCrowdedSitesParted(const SmoothingData& data, std::vector<double> knots,
                                           int round) {
  constexpr double kFirstCrowdedShare = 1.0 / 256;
  constexpr double kGrowth = 4;
  const VKMCrvLimits range = data.GetRange();
  const double crowded = kFirstCrowdedShare * std::pow(kGrowth, round) * range.GetSpan();
  for (size_t i = 1; i < data.sites.size(); ++i) {
    const VKMCrvLimits gap(data.parameters[data.sites[i - 1].point],
                           data.parameters[data.sites[i].point]);
    if (gap.GetSpan() > crowded) continue;
    for (const double knot : EvenKnots(gap, 1 << round)) knots.push_back(knot);
  }
  std::ranges::sort(knots);
  const double rounding = NarrowestArc(range) / (1 << kMaxConstraintRounds);
  const auto repeats =
      std::ranges::unique(knots, [&](double a, double b) { return b - a < rounding; });
  knots.erase(repeats.begin(), repeats.end());
  knots.back() = range.GetHigh();
  return knots;
}

/// Where an arc errs, and by how much.
struct ArcError {
  double largest = 0;
  double weight = 0;
  double weightedPlace = 0;
};

std::vector<ArcError> DeviationsByArc(const PointFit& fit) {
  std::vector<ArcError> errors(fit.GetArcCount());
  for (size_t i = 0; i < fit.parameters.size(); ++i) {
    ArcError& error = errors[fit.ArcAt(fit.parameters[i])];
    error.largest = std::max(error.largest, fit.deviations[i]);
    error.weight += Square(fit.deviations[i]);
    error.weightedPlace += Square(fit.deviations[i]) * fit.parameters[i];
  }
  // A swing between two points weighs where it lies, between their parameters.
  for (size_t i = 0; i < fit.gapDeviations.size(); ++i) {
    const double deviation = fit.gapDeviations[i];
    if (deviation <= fit.deviations[i] && deviation <= fit.deviations[i + 1]) continue;
    const double middle = std::midpoint(fit.parameters[i], fit.parameters[i + 1]);
    ArcError& error = errors[fit.ArcAt(middle)];
    error.largest = std::max(error.largest, deviation);
    error.weight += Square(deviation);
    error.weightedPlace += Square(deviation) * middle;
  }
  return errors;
}

class KnotSearch {
public:
  KnotSearch(const SmoothingData& data, int maxArcs) : _data(data), _maxArcs(maxArcs) {}

  std::optional<PointFit> Run() {
    auto first = FitConstraints();
    if (!first) return std::nullopt;
    _best = Tamed(std::move(*first));
    BalanceKnots(Refine(_best));
    Tighten();
    const double reached = std::max(_data.tolerance, _best.largestDeviation);
    const auto isAsClose = [&](const PointFit& fit) { return fit.largestDeviation <= reached; };
    _best = Calmed(std::move(_best), SwingGauge(_data, kUnfairSwing), _maxArcs, isAsClose);
    return Tamed(std::move(_best));
  }

private:
  bool Meets(const PointFit& fit) const { return fit.largestDeviation <= _data.tolerance; }
  double SlackAfter(const PointFit& fit) const {
    return std::max(_data.tolerance, kScatterShare * fit.rootMeanSquare);
  }

  void Offer(const PointFit& fit) {
    // The mean takes part, so that one point out of reach does not hide all progress elsewhere.
    const auto error = [](const PointFit& f) { return f.largestDeviation + f.rootMeanSquare; };
    if (Meets(fit) || error(fit) < kRealGain * error(_best)) _best = fit;
  }

  /// Always starts from the first parameters: corrections against a coarse curve would spoil them.
  std::optional<PointFit> FitOn(std::vector<double> knots, double slack) const {
    const PointFitter fitter(_data, std::move(knots), slack);
    auto fit = fitter.Fit(_data.parameters);
    if (_data.hasImposedParameters) return fit;
    for (int pass = 1; pass < kPassesPerFit && fit && !Meets(*fit); ++pass)
      fit = fitter.Fit(std::move(fit->parameters));
    return fit;
  }

  std::optional<PointFit> FitConstraints() const {
    std::vector<double> knots = KnotsForConditions(_data);
    for (int round = 0; round < kMaxConstraintRounds; ++round) {
      if (auto fit = FitOn(knots, _data.tolerance)) return fit;
      knots = WithCrowdedSitesParted(_data, std::move(knots), round);
    }
    return std::nullopt;
  }

  /// The fit with its worst arcs split; empty when none can be.
  std::optional<PointFit> Split(const PointFit& fit) const {
    const std::vector<ArcError> errors = DeviationsByArc(fit);
    const double narrowest = NarrowestArc(_data.GetRange());
    std::vector<int> arcs;
    for (int arc = 0; arc < fit.GetArcCount(); ++arc)
      if (errors[arc].largest > _data.tolerance && fit.knots[arc + 1] - fit.knots[arc] > narrowest)
        arcs.push_back(arc);
    const int spare = _maxArcs - fit.GetArcCount();
    if (arcs.empty() || spare <= 0) return std::nullopt;

    // Half of the spare arcs stay in hand for errors that show only later.
    std::ranges::stable_sort(arcs, std::greater(), [&](int arc) { return errors[arc].largest; });
    arcs.resize(std::min<size_t>(arcs.size(), spare - spare / 2));
    std::vector<double> knots = fit.knots;
    for (const int arc : arcs) {
      if (errors[arc].largest < kSplitShare * errors[arcs.front()].largest) break;
      const VKMCrvLimits whole(fit.knots[arc], fit.knots[arc + 1]);
      const VKMCrvLimits middle(whole.At(kSplitMargin), whole.At(1 - kSplitMargin));
      knots.push_back(middle.Clamp(errors[arc].weightedPlace / errors[arc].weight));
    }
    std::ranges::sort(knots);
    return FitOn(std::move(knots), SlackAfter(fit));
  }

  /// Answers the last fit, which has the most arcs.
  PointFit Refine(PointFit fit) {
    for (int round = 0; round < kMaxRounds && !Meets(fit); ++round) {
      auto finer = Split(fit);
      if (!finer) break;
      fit = std::move(*finer);
      Offer(fit);
    }
    return fit;
  }

  void BalanceKnots(PointFit fit) {
    for (int round = 0; round < kBalancingRounds && !Meets(_best) && fit.GetArcCount() > 1;
         ++round) {
      std::vector<double> errors;
      for (const ArcError& error : DeviationsByArc(fit)) errors.push_back(error.largest);
      auto moved = FitOn(BalancedKnots(fit.knots, errors, _data.degree), SlackAfter(fit));
      if (!moved) return;
      fit = std::move(*moved);
      Offer(fit);
    }
  }

  /// Goes on correcting the parameters. After a near miss it also lightens the fairing and shifts
  /// weight to the worst points, as Lawson's minimax iteration does.
  void Tighten() {
    const bool isNear = _best.largestDeviation <= kNearMiss * _data.tolerance;
    if (Meets(_best) || (!isNear && _data.hasImposedParameters)) return;
    const PointFitter fitter(_data, _best.knots,
                             isNear ? kTightenedSlack * _data.tolerance : SlackAfter(_best));
    std::optional<PointFit> fit = _best;
    std::vector<double> weights(_data.points.size(), 1);
    for (int pass = 0; pass < (isNear ? kTighteningPasses : kCorrectingPasses); ++pass) {
      if (isNear) Reweigh(*fit, weights);
      fit = fitter.Fit(std::move(fit->parameters), weights);
      if (!fit) return;
      Offer(*fit);
      if (Meets(_best)) return;
    }
  }

  static void Reweigh(const PointFit& fit, std::vector<double>& weights) {
    constexpr double kKeptShare = 0.5;
    constexpr double kLeastWeight = 0.01;
    for (size_t i = 0; i < weights.size(); ++i)
      weights[i] *= kKeptShare + fit.deviations[i] / fit.largestDeviation;
    const double mean = std::accumulate(weights.begin(), weights.end(), 0.0) / weights.size();
    for (double& weight : weights) weight = std::max(kLeastWeight, weight / mean);
  }

  /// A curve with few poles may pass its points and swing wide between them. More knots there give
  /// the fairing the freedom to pull it in. Answers the calmest fit that `isAcceptable`.
  template <class Test>
  PointFit Calmed(PointFit fit, const SwingGauge& gauge, int maxArcs,
                  const Test& isAcceptable) const {
    PointFit calmest = fit;
    auto swings = gauge.FindSwings(fit);
    const auto widest = [&] { return swings.empty() ? 0 : swings.front().excess; };
    double leastSwing = widest();
    for (int round = 0; round < kCalmingRounds && !swings.empty(); ++round) {
      std::vector<double> knots = gauge.CalmingKnots(fit, swings, round / 2, maxArcs);
      if (knots == fit.knots) continue;
      auto finer = FitOn(std::move(knots), _data.tolerance);
      if (!finer) break;
      fit = std::move(*finer);
      swings = gauge.FindSwings(fit);
      if (!isAcceptable(fit) || widest() >= kRealGain * leastSwing) continue;
      calmest = fit;
      leastSwing = widest();
    }
    return calmest;
  }

  /// Inner constraints that drive the curve wild are short of poles, whatever their count says, and
  /// so may take arcs beyond the bound.
  PointFit Tamed(PointFit fit) const {
    if (ConditionPlaces(_data).size() <= 2) return fit;
    const bool hasInnerSite = std::ranges::any_of(_data.sites, [&](const auto& site) {
      return site.point > 0 && site.point + 1 < std::ssize(_data.points);
    });
    const bool wasMet = Meets(fit);
    return Calmed(std::move(fit), SwingGauge(_data, kWildSwing), hasInnerSite ? INT_MAX : _maxArcs,
                  [&](const PointFit& calmer) { return !wasMet || Meets(calmer); });
  }

  const SmoothingData& _data;
  int _maxArcs;
  PointFit _best;
};

}  // namespace

std::optional<PointFit> SearchKnots(const SmoothingData& data, int maxArcs) {
  return KnotSearch(data, maxArcs).Run();
}

}  // namespace vkm
