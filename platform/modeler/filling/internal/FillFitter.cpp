#include "platform/modeler/filling/internal/FillFitter.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/modeler/filling/internal/Displacement.h"
#include "platform/modeler/splines/fitting/Projector.h"

namespace vkm {
namespace {

using Spans = std::array<int, 2>;

/// The totals of spans that are tried below the limit.
constexpr int kSpanLadder[] = {1, 4, 9, 16, 36, 64, 144, 256, 576};

/// A fit is repeated with corrected parameters while its worst excess falls to this share.
constexpr double kPassGain = 0.8;
constexpr int kMaxPasses = 6;

/// Each step of tension multiplies the bending term by this.
constexpr double kTensionFactor = 4;
constexpr int kLeastTension = 2;

/// Curves outweigh points of the same tolerance: a neighbouring face depends on them.
constexpr double kCurveEmphasis = 4;

/// Corners weigh as if they had this share of the resolution as tolerance, and may miss by the
/// second share.
constexpr double kCornerWeightShare = 0.01;
constexpr double kCornerShare = 0.5;

/// At the limit of spans, what still misses gains weight by this factor, a few times.
constexpr double kTighteningFactor = 10;
constexpr int kTighteningRounds = 3;

/// A fit swings when it moves the face by more than this many times the errors that it cures. It
/// is then stiffened, a few times.
constexpr double kSwingRatio = 8;
constexpr double kStiffeningFactor = 8;
constexpr int kStiffeningRounds = 4;

/// The samples of a curve aim a little below its tolerances, which hold between them too.
constexpr double kSampledShare = 0.9;

/// The largest errors, each in units of its tolerance.
struct Excess {
  double curves = 0;
  double angles = 0;
  double points = 0;
  double pointMeanSquare = 0;
  double distance = 0;  ///< The largest of any kind, as a length.
  double tilt = 0;      ///< The same in radians.

  double Worst() const { return std::max({curves, angles, points}); }
};

struct Weights {
  double curves = kCurveEmphasis;
  double angles = 1;
  double bending = 1;
};

struct Attempt {
  FillFit fit;
  Excess excess;
};

class Fitter {
public:
  Fitter(const ParametricSurface& start, const FillLayout& layout, const FillSettings& settings,
         double resolution)
      : _start(start),
        _layout(layout),
        _settings(settings),
        _resolution(resolution),
        _speeds(MeanSpeeds(start, layout.domain)),
        _nodes(layout.InnerNodes()) {}

  std::optional<FillFit> Run() {
    if (!(_speeds[0] > 0 && _speeds[1] > 0)) return std::nullopt;
    std::optional<NurbsSurfaceData> base;
    std::optional<Attempt> last;
    Weights weights;
    for (const Spans& spans : SpanSchedule()) {
      base = FitSurfaceOnKnots(_start, KnotsOf(0, spans[0]), KnotsOf(1, spans[1]));
      _baseNormals.assign(_nodes.size(), std::nullopt);
      weights.bending = BendingOn(spans);
      last = Fit(*base, _layout, weights);
      // Whether `last` swings, once asked: nothing that it depends on changes in between.
      std::optional<bool> swings;
      const auto doesSwing = [&] {
        if (!swings) swings = Swings(*last, *base);
        return *swings;
      };
      for (int round = 0; round < kStiffeningRounds && last && doesSwing(); ++round) {
        weights.bending *= kStiffeningFactor;
        last = Fit(*base, _layout, weights);
        swings.reset();
      }
      if (last && _best && doesSwing()) last.reset();
      if (last && Offer(*last)) return std::move(last->fit);
    }
    for (int round = 0; round < kTighteningRounds && last; ++round) {
      Tighten(weights, last->excess);
      last = Fit(*base, last->fit.layout, weights);
      if (last && Swings(*last, *base)) break;
      if (last && Offer(*last)) return std::move(last->fit);
    }
    if (!_best) return std::nullopt;
    return std::move(_best->fit);
  }

private:
  double Extent(int direction) const {
    return _speeds[direction] * _layout.domain[direction].GetSpan();
  }

  VKMKnotVector KnotsOf(int direction, int spans) const {
    return {_settings.degrees[direction], false, spans, _layout.domain[direction]};
  }

  /// About `total` spans, as square as the limits allow.
  Spans SpansOf(int total) const {
    if (const auto& limits = _settings.spans) {
      const double share = std::sqrt(static_cast<double>(total) / _settings.totalSpans);
      const auto along = [&](int limit) { return std::max<int>(1, std::lround(share * limit)); };
      return {along((*limits)[0]), along((*limits)[1])};
    }
    const int shorter = Extent(1) < Extent(0) ? 1 : 0;
    const double ideal = std::sqrt(total * Extent(shorter) / Extent(1 - shorter));
    Spans spans;
    spans[shorter] = std::clamp<int>(std::lround(ideal), 1, static_cast<int>(std::sqrt(total)));
    spans[1 - shorter] = total / spans[shorter];
    return spans;
  }

  std::vector<Spans> SpanSchedule() const {
    std::vector<Spans> schedule;
    for (const int total : kSpanLadder)
      if (total < _settings.totalSpans) schedule.push_back(SpansOf(total));
    schedule.push_back(SpansOf(_settings.totalSpans));
    schedule.erase(std::unique(schedule.begin(), schedule.end()), schedule.end());
    return schedule;
  }

  /// The size over the loosest tolerance keeps the bias that bending causes a fixed share of the
  /// tolerance. Finer spans are there for finer detail, and bend more easily.
  double BendingOn(const Spans& spans) const {
    double loosest = 0;
    for (const FillSample& sample : _layout.points) loosest = std::max(loosest, sample.tolerance);
    for (const auto* tracks : {&_layout.loop, &_layout.innerTracks})
      for (const FillTrack& track : *tracks)
        loosest = std::max(loosest, track.samples[0].tolerance);
    return std::pow(kTensionFactor, _settings.tension - kLeastTension) *
           std::sqrt(Extent(0) * Extent(1)) / loosest / (spans[0] * spans[1]);
  }

  /// Position comes before tangency, since a gap is worse than a crease.
  static void Tighten(Weights& weights, const Excess& excess) {
    if (excess.curves > 1)
      weights.curves *= kTighteningFactor;
    else if (excess.angles > 1)
      weights.angles *= kTighteningFactor;
    if (excess.points > 1) weights.bending /= kTighteningFactor;
  }

  /// A point beside a face whose border is fixed would only drag the border along.
  static bool LiesBeside(const FillLayout& layout, const FillSample& sample) {
    const auto isAtLimit = [&](int direction) {
      const VKMCrvLimits& range = layout.domain[direction];
      return sample.at[direction] <= range.GetLow() || sample.at[direction] >= range.GetHigh();
    };
    return layout.isBorder && (isAtLimit(0) || isAtLimit(1));
  }

  std::optional<NurbsSurfaceData> Solve(const NurbsSurfaceData& base, const FillLayout& layout,
                                        const Weights& weights) const {
    Displacement displacement(base, _speeds, weights.bending);
    const auto add = [&](const FillSample& sample, double positionWeight, double angleWeight) {
      displacement.PullTo(sample.at, sample.point, positionWeight / Square(sample.tolerance));
      if (sample.normal.IsZero()) return;
      for (const int direction : {0, 1})
        displacement.TurnAcross(sample.at, direction, sample.normal, _speeds[direction],
                                angleWeight / Square(sample.angleTolerance));
    };
    for (const FillSample& sample : layout.points)
      if (!LiesBeside(layout, sample)) add(sample, 1, 1);
    for (const FillTrack& track : layout.innerTracks)
      for (const FillSample& sample : track.samples) add(sample, 1, 1);
    for (const FillTrack& track : layout.loop) {
      if (!track.isImposed) continue;
      for (const FillSample& sample : track.samples) add(sample, weights.curves, weights.angles);
      for (const FillSample* corner : {&track.samples.front(), &track.samples.back()}) {
        const double tolerance = kCornerWeightShare * std::min(_resolution, corner->tolerance);
        displacement.PullTo(corner->at, corner->point, 1 / Square(tolerance));
      }
    }
    return displacement.Solve();
  }

  Excess Measure(const FillFit& fit) const {
    Excess excess;
    const auto distance = [&](const FillSample& sample) {
      const double length = fit.surface.EvalPoint(sample.at).DistanceTo(sample.point);
      excess.distance = std::max(excess.distance, length);
      return length;
    };
    const auto tilt = [&](const FillSample& sample) {
      if (sample.normal.IsZero()) return 0.0;
      const double angle = AngleBetweenLines(sample.normal, fit.surface.EvalNormal(sample.at));
      excess.tilt = std::max(excess.tilt, angle);
      return angle / sample.angleTolerance;
    };
    int count = 0;
    const auto addInner = [&](const FillSample& sample) {
      const double error = std::max(distance(sample) / sample.tolerance, tilt(sample));
      excess.points = std::max(excess.points, error);
      excess.pointMeanSquare += (Square(error) - excess.pointMeanSquare) / ++count;
    };
    for (const FillSample& sample : fit.layout.points)
      if (!LiesBeside(fit.layout, sample)) addInner(sample);
    for (const FillTrack& track : fit.layout.innerTracks)
      std::ranges::for_each(track.samples, addInner);
    for (const FillTrack& track : fit.layout.loop) {
      if (!track.isImposed) continue;
      for (const FillSample& sample : track.samples) {
        excess.curves =
            std::max(excess.curves, distance(sample) / sample.tolerance / kSampledShare);
        excess.angles = std::max(excess.angles, tilt(sample) / kSampledShare);
      }
      for (const FillSample* corner : {&track.samples.front(), &track.samples.back()})
        excess.curves = std::max(excess.curves, distance(*corner) / (kCornerShare * _resolution));
    }
    return excess;
  }

  /// Solves and corrects the parameters in turn, while that pays.
  std::optional<Attempt> Fit(const NurbsSurfaceData& base, const FillLayout& layout,
                             const Weights& weights) const {
    std::optional<Attempt> kept;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
      const FillLayout& from = kept ? kept->fit.layout : layout;
      const auto surface = Solve(base, from, weights);
      if (!surface) break;
      Attempt attempt{{*surface, from}, {}};
      attempt.fit.layout.Correct(*surface);
      attempt.excess = Measure(attempt.fit);
      const double worst = attempt.excess.Worst();
      const double before = kept ? kept->excess.Worst() : VKMdoubleMax;
      if (worst < before) kept = std::move(attempt);
      if (worst <= 1 || worst > kPassGain * before) break;
    }
    return kept;
  }

  /// Whether the face folds over, or strays from the best fit so far out of all proportion.
  /// The base's normals and the best fit's points at the nodes are read once for each of them.
  bool Swings(const Attempt& attempt, const NurbsSurfaceData& base) {
    const NurbsSurfaceData& surface = attempt.fit.surface;
    const double size = std::max(Extent(0), Extent(1));
    for (std::size_t node = 0; node < _nodes.size(); ++node) {
      const VKMSurParam& at = _nodes[node];
      const VKMMathVector normal = surface.EvalNormal(at);
      if (!_baseNormals[node]) _baseNormals[node] = base.EvalNormal(at);
      if (Dot(normal, *_baseNormals[node]) < 0) return true;
      if (!_best) continue;
      if (!_bestPoints[node]) _bestPoints[node] = _best->fit.surface.EvalPoint(at);
      const VKMMathVector move = surface.EvalPoint(at) - *_bestPoints[node];
      if (std::abs(Dot(move, normal)) >
          kSwingRatio * _best->excess.distance + size * _best->excess.tilt)
        return true;
    }
    return false;
  }

  /// Ranks fits that miss a tolerance; lower is better. Points that are missed count by Akaike's
  /// criterion, so that poles which only follow their noise make a fit worse.
  static double Demerit(const Attempt& attempt) {
    constexpr double kNegligibleMeanSquare = 0.02, kMostPoleShare = 1.5;
    const Excess& excess = attempt.excess;
    const double poleShare = static_cast<double>(attempt.fit.surface.GetPoles().size()) /
                             std::max<size_t>(1, attempt.fit.layout.points.size());
    return std::log(Square(std::max(1.0, excess.curves))) + std::log(std::max(1.0, excess.angles)) +
           std::log(std::max(kNegligibleMeanSquare, excess.pointMeanSquare)) +
           (excess.points > 1 ? 2 * std::min(kMostPoleShare, poleShare) : 0);
  }

  /// Answers whether the attempt meets every tolerance, and otherwise keeps it if it is the best.
  bool Offer(const Attempt& attempt) {
    constexpr double kLeastGain = 0.02;
    if (attempt.excess.Worst() <= 1) return true;
    if (!_best || Demerit(attempt) < Demerit(*_best) - kLeastGain) {
      _best = attempt;
      _bestPoints.assign(_nodes.size(), std::nullopt);
    }
    return false;
  }

  const ParametricSurface& _start;
  const FillLayout& _layout;
  FillSettings _settings;
  double _resolution;
  std::array<double, 2> _speeds;
  std::vector<VKMSurParam> _nodes;
  std::optional<Attempt> _best;
  std::vector<std::optional<VKMMathVector>> _baseNormals;  // of the current base, at the nodes
  std::vector<std::optional<VKMMathPoint>> _bestPoints;    // of `_best`, at the nodes
};

}  // namespace

std::optional<FillFit> FitFilling(const ParametricSurface& start, const FillLayout& layout,
                                  const FillSettings& settings, double resolution) {
  return Fitter(start, layout, settings, resolution).Run();
}

}  // namespace vkm
