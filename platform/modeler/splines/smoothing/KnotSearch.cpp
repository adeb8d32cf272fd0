#include "platform/modeler/splines/smoothing/KnotSearch.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/math/Simplex.h"
#include "platform/modeler/splines/core/KnotPlacement.h"

namespace vkm {
namespace {

constexpr int kPassesPerFit = 3;
constexpr int kMaxConstraintRounds = 6;
constexpr int kMaxRefiningRounds = 120;
constexpr int kBalancingRounds = 8;
constexpr int kTighteningPasses = 30;
constexpr int kCorrectingPasses = 8;
constexpr int kMaxCalmingRounds = 4;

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

/// Points that lie within this many tolerances of each other say nothing about direction.
constexpr double kDirectionTolerances = 10;

/// How far a curve may leave a chord, per unit of its length: a little in any case, and for each
/// radian that the polyline turns there half as much again as a circle does.
constexpr double kSwingOfStraightChord = 0.02;
constexpr double kSwingPerRadian = 1.5 / 8;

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

  void Add(double place, double error) {
    largest = std::max(largest, error);
    weight += Square(error);
    weightedPlace += Square(error) * place;
  }
};

std::vector<ArcError> DeviationsByArc(const PointFit& fit) {
  std::vector<ArcError> errors(fit.GetArcCount());
  for (size_t i = 0; i < fit.parameters.size(); ++i)
    errors[fit.ArcAt(fit.parameters[i])].Add(fit.parameters[i], fit.deviations[i]);
  return errors;
}

/// A stretch between two points, and how far the curve may leave it.
struct Chord {
  int from;
  int to;
  double allowedSwing;
};

std::vector<Chord> ChordsOf(const SmoothingData& data) {
  const auto& points = data.points;
  std::vector<bool> isSteered(points.size());
  for (const auto& [point, constraint] : data.sites)
    isSteered[point] = constraint.curvature || !constraint.tangent.IsZero();

  std::vector<int> kept{0};
  for (int i = 1; i < std::ssize(points); ++i)
    if (isSteered[i] ||
        points[i].DistanceTo(points[kept.back()]) > kDirectionTolerances * data.tolerance)
      kept.push_back(i);

  std::vector<double> turns(kept.size());
  for (size_t i = 1; i + 1 < kept.size(); ++i)
    turns[i] =
        (points[kept[i]] - points[kept[i - 1]]).GetAngleTo(points[kept[i + 1]] - points[kept[i]]);

  std::vector<Chord> chords;
  for (size_t i = 1; i < kept.size(); ++i) {
    const int from = kept[i - 1], to = kept[i];
    if (isSteered[from] || isSteered[to]) continue;
    const double share = kSwingOfStraightChord + kSwingPerRadian * std::max(turns[i - 1], turns[i]);
    chords.push_back({from, to, 2 * data.tolerance + share * points[from].DistanceTo(points[to])});
  }
  return chords;
}

class KnotSearch {
public:
  KnotSearch(const SmoothingData& data, int maxArcs) : _data(data), _maxArcs(maxArcs) {}

  std::optional<PointFit> Run() {
    auto first = FitConstraints();
    if (!first) return std::nullopt;
    _best = *first;
    BalanceKnots(Refine(std::move(*first)));
    Tighten();
    CalmSwings();
    return std::move(_best);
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

  /// The fit with its worst arcs split, of those that err above `threshold`; empty when none can
  /// be.
  std::optional<PointFit> Split(const PointFit& fit, const std::vector<ArcError>& errors,
                                double threshold) const {
    const double narrowest = NarrowestArc(_data.GetRange());
    std::vector<int> arcs;
    for (int arc = 0; arc < fit.GetArcCount(); ++arc)
      if (errors[arc].largest > threshold && fit.knots[arc + 1] - fit.knots[arc] > narrowest)
        arcs.push_back(arc);
    const int spare = _maxArcs - fit.GetArcCount();
    if (arcs.empty() || spare <= 0) return std::nullopt;

    // Half of the spare arcs stay in hand for errors that show only later.
    std::ranges::stable_sort(arcs, std::greater(), [&](int arc) { return errors[arc].largest; });
    arcs.resize(std::min<size_t>(arcs.size(), (spare + 1) / 2));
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
    for (int round = 0; round < kMaxRefiningRounds && !Meets(fit); ++round) {
      auto finer = Split(fit, DeviationsByArc(fit), _data.tolerance);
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

  /// By how much each arc leaves the chords beyond what they allow.
  std::vector<ArcError> SwingsByArc(const PointFit& fit, const std::vector<Chord>& chords) const {
    const SplineBasis basis(ClampedKnots(_data.degree, fit.knots, _data.continuity));
    std::vector<ArcError> swings(fit.GetArcCount());
    PoleForm form;
    for (const Chord& chord : chords) {
      const Simplex segment(_data.points[chord.from], _data.points[chord.to]);
      for (const double fraction : {0.25, 0.5, 0.75}) {
        const double t = std::lerp(fit.parameters[chord.from], fit.parameters[chord.to], fraction);
        basis.Form(t, 0, form);
        const double swing =
            std::sqrt(SquareDistance(segment, VKMMathPoint(Apply(form, fit.poles))));
        if (swing > chord.allowedSwing) swings[fit.ArcAt(t)].Add(t, swing - chord.allowedSwing);
      }
    }
    return swings;
  }

  /// A curve with few poles may pass its points and swing wide between them. More knots there give
  /// the fairing the freedom to pull it in.
  void CalmSwings() {
    if (!Meets(_best)) return;
    const auto widest = [](const std::vector<ArcError>& swings) {
      return std::ranges::max(swings, {}, &ArcError::largest).largest;
    };
    const std::vector<Chord> chords = ChordsOf(_data);
    std::optional<PointFit> fit = _best;
    std::vector<ArcError> swings = SwingsByArc(*fit, chords);
    double bestSwing = widest(swings);
    for (int round = 0; round < kMaxCalmingRounds; ++round) {
      fit = Split(*fit, swings, 0);
      if (!fit) return;
      swings = SwingsByArc(*fit, chords);
      if (Meets(*fit) && widest(swings) < kRealGain * bestSwing) {
        _best = *fit;
        bestSwing = widest(swings);
      }
    }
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
