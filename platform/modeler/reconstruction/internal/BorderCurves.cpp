#include "platform/modeler/reconstruction/internal/BorderCurves.h"

#include <algorithm>

#include "platform/base/VKMError.h"
#include "platform/math/VKMMathCircle.h"
#include "platform/modeler/splines/core/KnotPlacement.h"
#include "platform/modeler/splines/core/PoleSystem.h"

namespace vkm {
namespace {

using Points = std::vector<VKMMathPoint>;

constexpr int kDegree = 3;
/// Surfaces that meet at less than this are tangent.
constexpr double kLeastCrossing = 8 * VKMDegreeToRadian;
/// A polyline that turns by more than this is no sampling of a smooth curve.
constexpr double kCornerTurn = 35 * VKMDegreeToRadian;

/// The length up to each point.
std::vector<double> LengthsAlong(const Points& points) {
  std::vector<double> lengths{0};
  for (std::size_t i = 1; i < points.size(); ++i) {
    lengths.push_back(lengths.back() + points[i - 1].DistanceTo(points[i]));
  }
  return lengths;
}

std::optional<BorderArc> AsLine(const Points& points, double tolerance) {
  const VKMMathVector chord = points.back() - points.front();
  const auto isOnIt = [&](const VKMMathPoint& point) {
    return (point - points.front()).Across(chord).Norm() <= tolerance;
  };
  if (chord.IsZero() || !std::ranges::all_of(points, isOnIt)) return std::nullopt;
  return BorderArc{LinearCurve(points.front(), chord.Normalized()), {0, chord.Norm()}};
}

/// The circle passes exactly through both ends.
std::optional<BorderArc> AsCircle(const Points& points, double tolerance) {
  constexpr std::size_t kFewestPoints = 5;
  if (points.size() < kFewestPoints) return std::nullopt;
  const bool isClosed = points.front() == points.back();
  const std::size_t last = points.size() - 1;
  const VKMMathVector toMiddle = points[last / (isClosed ? 3 : 2)] - points.front();
  const VKMMathVector toEnd = points[isClosed ? 2 * last / 3 : last] - points.front();
  const VKMMathVector normal = Cross(toMiddle, toEnd);
  if (toMiddle.IsParallel(toEnd)) return std::nullopt;

  const VKMMathVector toCenter =
      Cross(toMiddle.SquareNorm() * toEnd - toEnd.SquareNorm() * toMiddle, normal) /
      (2 * normal.SquareNorm());
  const VKMMathPoint center = points.front() + toCenter;
  const VKMMathVector toQuarter = Cross(toCenter, normal.Normalized());
  const VKMMathCircle circle(center, -toCenter, toQuarter, toCenter.Norm());
  const auto isOnIt = [&](const VKMMathPoint& p) { return circle.DistanceTo(p) <= tolerance; };
  if (!std::ranges::all_of(points, isOnIt)) return std::nullopt;
  return BorderArc{ConicCurve(center, -toCenter, toQuarter),
                   {0, isClosed ? VKM2PI : circle.Project(points.back())}};
}

std::optional<BorderArc> AsLineOrCircle(const Points& points, double tolerance) {
  const std::optional<BorderArc> line = AsLine(points, tolerance);
  return line ? line : AsCircle(points, tolerance);
}

struct SplineFit {
  NurbsCurveData curve;
  double deviation;
};

/// A cubic through the first and the last point and near the others, with a knot at about every
/// `stride`-th of the rising `params`.
SplineFit FitSpline(const Points& points, const std::vector<double>& params, int stride) {
  constexpr double kFairing = 1e-6;
  const int last = std::ssize(points) - 1;
  const int arcs = std::max(1, last / stride);
  std::vector<double> knots;
  for (int i = 0; i <= arcs; ++i) knots.push_back(params[std::int64_t{i} * last / arcs]);
  const SplineBasis basis(ClampedKnots(kDegree, knots, kDegree - 1));

  PoleSystem system(basis);
  for (int i = 0; i <= last; ++i) system.Add(basis.Form(params[i]), points[i] - points.front());
  for (int arc = 0; arc < arcs; ++arc) {
    system.AddArcFairing(basis, arc, 2, kFairing * std::pow(knots[arc + 1] - knots[arc], 3));
  }
  system.Impose(basis.Form(params.front()), {});
  system.Impose(basis.Form(params.back()), points.back() - points.front());
  std::optional<Points> poles = system.Solve();
  if (!poles) VKMError::Throw(VKMError("No curve fits the border of a patch"));
  for (VKMMathPoint& pole : *poles) pole += points.front().AsVector();

  SplineFit fit{{basis.GetKnotVector(), std::move(*poles)}, 0};
  for (int i = 0; i <= last; ++i) {
    fit.deviation = std::max(fit.deviation, points[i].DistanceTo(fit.curve.EvalPoint(params[i])));
  }
  return fit;
}

class BorderTracer {
public:
  BorderTracer(BorderChain chain, double resolution)
      : _chain(std::move(chain)), _points(_chain.points), _resolution(resolution) {}

  BorderPath Trace() {
    DropRepeatedPoints();
    if (_points.size() < 2) return {};
    _step = LengthsAlong(_points).back() / (_points.size() - 1);
    _crosses = SurfacesCross();
    if (!_chain.ends) StartRing();
    const auto [start, end] =
        _chain.ends.value_or(std::array{Snap(_points.front()), Snap(_points.front())});

    BorderPath path;
    const int last = std::ssize(_points) - 1;
    for (int first = 0, next = 1; next <= last; ++next) {
      if (next < last && !IsCorner(next)) continue;
      const Points section(_points.begin() + first, _points.begin() + next + 1);
      const VKMMathPoint from = first == 0 ? start : Snap(section.front());
      const VKMMathPoint to = next == last ? end : Snap(section.back());
      Append(path, FitSection(section, from, to), from == to);
      first = next;
    }
    return path;
  }

private:
  VKMMathPoint Snap(const VKMMathPoint& point) const {
    // Surfaces that are nearly tangent may cross far from the chain, in the midst of a patch.
    constexpr double kStepsToCrossing = 2;
    constexpr double kStepsAlongJoin = 0.25;
    // More than the sag of a facet, and less than the width of a patch that a short chain bounds.
    constexpr double kPartOfLength = 0.1;
    const double steps = std::min(_crosses ? kStepsToCrossing : kStepsAlongJoin,
                                  kPartOfLength * (_points.size() - 1));
    return Snapped(point, _chain.supports, steps * _step);
  }

  void DropRepeatedPoints() {
    constexpr double kRepeated = 1e-3;
    const VKMMathPoint end = _points.back();
    const auto repeats = std::ranges::unique(_points, [&](const auto& a, const auto& b) {
      return a.DistanceTo(b) <= kRepeated * _resolution;
    });
    _points.erase(repeats.begin(), repeats.end());
    _points.back() = end;
  }

  bool SurfacesCross() const {
    return _chain.supports.size() == 2 && std::ranges::none_of(_points, [&](const auto& point) {
             return _chain.supports[0]->FootOf(point).normal.IsParallel(
                 _chain.supports[1]->FootOf(point).normal, kLeastCrossing);
           });
  }

  /// The angle between the chords to the points `span` before and after one.
  double TurnAt(int index, int span) const {
    const int last = std::ssize(_points) - 1;
    const auto at = [&](int i) {
      return _points[_chain.ends ? std::clamp(i, 0, last) : (i % last + last) % last];
    };
    return (at(index) - at(index - span)).GetAngleTo(at(index + span) - at(index));
  }

  /// A join between tangent patches zigzags along the mesh edges, so there a corner must also show
  /// from afar. Surfaces that cross have no corner but the apex of a cone.
  bool IsCorner(int index) const {
    constexpr int kFarSpan = 3;
    const auto hasApexThere = [&](const Support* support) {
      return support->ApexNear(Snap(_points[index]), _resolution).has_value();
    };
    if (TurnAt(index, 1) <= kCornerTurn) return false;
    if (_crosses) return std::ranges::any_of(_chain.supports, hasApexThere);
    return _chain.supports.size() < 2 || TurnAt(index, kFarSpan) > 2 * kCornerTurn;
  }

  /// A ring starts at a corner, or else at its farthest point in a fixed direction: the rings of a
  /// turned part then start on one meridian, and the seams between them are straight.
  void StartRing() {
    constexpr VKMMathVector kOblique(0.271, 0.433, 0.859);
    const auto rank = [&](int i) {
      return std::pair(IsCorner(i), Dot(_points[i].AsVector(), kOblique));
    };
    int best = 0;
    for (int i = 1; i + 1 < std::ssize(_points); ++i) {
      if (rank(i) > rank(best)) best = i;
    }
    _points.pop_back();
    std::ranges::rotate(_points, _points.begin() + best);
    _points.push_back(_points.front());
  }

  /// Spreads over the points the small moves that bring their ends to the given ones.
  static void Stretch(Points& points, const std::vector<double>& params, const VKMMathPoint& from,
                      const VKMMathPoint& to) {
    const VKMMathVector atStart = from - points.front();
    const VKMMathVector atEnd = to - points.back();
    for (std::size_t i = 0; i < points.size(); ++i) {
      points[i] += atStart + (atEnd - atStart) * (params[i] / params.back());
    }
    points.front() = from;
    points.back() = to;
  }

  /// A smooth curve that keeps as near to the points as they deserve: those of a free border are
  /// the border, whereas those between two patches are only the nearest that the mesh has.
  NurbsCurveData GuideOf(const Points& points, const std::vector<double>& lengths) const {
    constexpr int kFirstStride = 4;
    constexpr double kBorderSteps = 0.05;
    constexpr double kJoinSteps = 0.75;
    // A short chain that was smoothed as much as a long one would take a small patch away.
    constexpr double kPartOfLength = 0.02;
    const double tolerance =
        std::min((_chain.supports.size() < 2 ? kBorderSteps : kJoinSteps) * _step,
                 kPartOfLength * lengths.back());
    for (int stride = kFirstStride;; stride /= 2) {
      const SplineFit fit = FitSpline(points, lengths, stride);
      if (fit.deviation <= tolerance || stride == 1) return fit.curve;
    }
  }

  BorderArc FitSection(Points points, const VKMMathPoint& from, const VKMMathPoint& to) const {
    const std::vector<double> lengths = LengthsAlong(points);
    if (!_crosses) {
      for (VKMMathPoint& point : points) point = Snap(point);
    }
    Stretch(points, lengths, from, to);
    // The points alone cannot tell an arc from its chord, but a crossing of two surfaces can.
    const auto exact = _crosses ? std::nullopt : AsLineOrCircle(points, _resolution);
    return exact ? *exact : FitOnSurfaces(GuideOf(points, lengths), from, to);
  }

  BorderArc FitOnSurfaces(const NurbsCurveData& guide, const VKMMathPoint& from,
                          const VKMMathPoint& to) const {
    constexpr int kSamplesPerArc = 4;
    constexpr int kFewestArcs = 4;
    constexpr int kRefinements = 3;
    int arcs = std::max(kFewestArcs, guide.GetKnotVector().GetNumberOfArcs());
    for (int pass = 0;; ++pass, arcs *= 2) {
      const std::vector<double> params = EvenKnots(guide.GetRange(), kSamplesPerArc * arcs);
      Points samples;
      for (const double param : params) samples.push_back(Snap(guide.EvalPoint(param)));
      Stretch(samples, params, from, to);
      if (const auto exact = AsLineOrCircle(samples, _resolution / 2)) return *exact;
      const SplineFit fit = FitSpline(samples, params, kSamplesPerArc);
      if (fit.deviation <= _resolution / 2 || pass == kRefinements) {
        return {fit.curve, guide.GetRange()};
      }
    }
  }

  static void Append(BorderPath& path, const BorderArc& arc, bool isClosed) {
    constexpr int kArcsOfRing = 4;
    const std::vector<double> bounds = EvenKnots(arc.limits, isClosed ? kArcsOfRing : 1);
    for (std::size_t i = 1; i < bounds.size(); ++i) {
      path.push_back({arc.curve, {bounds[i - 1], bounds[i]}});
    }
  }

  BorderChain _chain;
  Points& _points;
  double _resolution;
  double _step = 0;  // the mean length of the chain's edges
  bool _crosses = false;
};

}  // namespace

BorderPath Reversed(BorderPath path) {
  std::ranges::reverse(path);
  for (BorderArc& arc : path) arc.isReversed = !arc.isReversed;
  return path;
}

BorderPath TraceBorder(BorderChain chain, double resolution) {
  return BorderTracer(std::move(chain), resolution).Trace();
}

}  // namespace vkm
