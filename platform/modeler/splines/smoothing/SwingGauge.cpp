#include "platform/modeler/splines/smoothing/SwingGauge.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Simplex.h"
#include "platform/modeler/splines/core/KnotPlacement.h"

namespace vkm {
namespace {

/// Within this many tolerances lies noise: it makes no chord and no swing.
constexpr double kNoiseTolerances = 2;

/// The swing per unit of chord for each radian of turning: half as much again as a circle's.
constexpr double kSwingPerRadian = 1.5 / 8;

/// The turn towards a neighbour counts in full unless the chord is this many times longer.
constexpr double kUnevenRatio = 3;

/// A new knot keeps this share of its intended spacing from all others.
constexpr double kClearance = 0.3;

/// The turning over a chord that a constraint at one of its ends asks for.
double ImposedTurn(const PointConstraint* constraint, const VKMMathVector& chord) {
  if (!constraint) return 0;
  const double curvature = constraint->curvature ? std::abs(constraint->curvature->value) : 0;
  return 2 * constraint->tangent.GetAngleTo(chord) + std::min(VKMPI, curvature * chord.Norm());
}

double TurnTowards(const VKMMathVector& neighbour, const VKMMathVector& chord) {
  const double reach = kUnevenRatio * neighbour.Norm(), length = chord.Norm();
  return chord.GetAngleTo(neighbour) * (reach < length ? reach / length : 1);
}

}  // namespace

SwingGauge::SwingGauge(const SmoothingData& data, double share) : _data(data), _stops{0} {
  // Two points leave no freedom: their derivatives are imposed whole.
  if (data.distinctCount == 2) return;
  const auto& points = data.points;
  const double noise = kNoiseTolerances * data.tolerance;
  std::vector<const PointConstraint*> constraints(points.size());
  for (const auto& site : data.sites) constraints[site.point] = &site.constraint;
  for (int i = 1; i < std::ssize(points); ++i)
    if (data.parameters[i] > data.parameters[_stops.back()] &&
        (constraints[i] || points[i].DistanceTo(points[_stops.back()]) > noise))
      _stops.push_back(i);

  const int count = static_cast<int>(_stops.size()) - 1;
  const auto chordAt = [&](int i) {
    return i >= 0 && i < count ? points[_stops[i + 1]] - points[_stops[i]] : VKMMathVector();
  };
  for (int i = 0; i < count; ++i) {
    const VKMMathVector chord = chordAt(i);
    const double turn =
        std::max({TurnTowards(chordAt(i - 1), chord), TurnTowards(chordAt(i + 1), chord),
                  ImposedTurn(constraints[_stops[i]], chord),
                  ImposedTurn(constraints[_stops[i + 1]], chord)});
    _allowedSwings.push_back(noise + (share + kSwingPerRadian * turn) * chord.Norm());
  }
}

std::vector<SwingGauge::Swing> SwingGauge::FindSwings(const PointFit& fit) const {
  const SplineBasis basis(ClampedKnots(_data.degree, fit.knots, _data.continuity));
  PoleForm form;
  const auto pointAt = [&](double t) {
    basis.Form(t, 0, form);
    return VKMMathPoint(Apply(form, fit.poles));
  };

  std::vector<Swing> swings;
  for (int chord = 0; chord < std::ssize(_allowedSwings); ++chord) {
    const double from = fit.parameters[_stops[chord]], to = fit.parameters[_stops[chord + 1]];
    // The chord of the curve itself, so that missing the points does not count as a swing.
    const Simplex segment(pointAt(from), pointAt(to));
    double widest = 0;
    for (const double fraction : {0.2, 0.5, 0.8})
      widest = std::max(widest, SquareDistance(segment, pointAt(std::lerp(from, to, fraction))));
    const double excess = std::sqrt(widest) - _allowedSwings[chord];
    if (excess > 0) swings.push_back({chord, excess});
  }
  std::ranges::stable_sort(swings, std::greater(), &Swing::excess);
  return swings;
}

std::vector<double> SwingGauge::CalmingKnots(const PointFit& fit, std::span<const Swing> swings,
                                             int reach, int maxArcs) const {
  std::set<double> knots(fit.knots.begin(), fit.knots.end());
  for (const Swing& swing : swings) {
    const int last = std::min<int>(swing.chord + 1 + reach, _stops.size() - 1);
    for (int stop = std::max(swing.chord - reach, 0); stop <= last; ++stop)
      GradeAbout(stop, static_cast<size_t>(maxArcs) + 1, knots);
  }
  return {knots.begin(), knots.end()};
}

void SwingGauge::GradeAbout(int stop, size_t maxKnots, std::set<double>& knots) const {
  const auto offer = [&](double knot, double spacing) {
    const auto next = knots.lower_bound(knot - kClearance * spacing);
    if (knots.size() < maxKnots && next != knots.end() && *next > knot + kClearance * spacing)
      knots.insert(knot);
  };
  const double at = _data.parameters[_stops[stop]];
  std::vector<double> gaps;  // signed
  for (const int neighbour : {stop - 1, stop + 1})
    if (neighbour >= 0 && neighbour < std::ssize(_stops))
      gaps.push_back(_data.parameters[_stops[neighbour]] - at);
  const double shortest = std::max(std::min(std::abs(gaps.front()), std::abs(gaps.back())),
                                   NarrowestArc(_data.GetRange()));

  // Multiple knots bring several poles each, so their arcs may grow faster.
  const double growth = _data.degree - _data.continuity > 1 ? 4 : 2;
  offer(at, shortest);
  for (const double gap : gaps) {
    const double half = std::max(std::abs(gap), shortest) / 2;
    offer(at + gap / 2, half);
    for (double offset = shortest; offset < half; offset *= growth)
      offer(at + std::copysign(offset, gap), offset);
  }
}

}  // namespace vkm
