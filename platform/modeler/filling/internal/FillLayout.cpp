/*
 * Places the constraints of a filling in the parameter plane of a start surface, and keeps them
 * there as the surface changes. Laying out samples the loop first, turns it counter-clockwise and
 * tries to lock it on the border of the limits; points and inner curves follow, and the domain is
 * drawn around the result. After each new surface, correction slides the samples to their feet and
 * joins the corners of the loop again. Distances in the parameter plane are turned into lengths
 * with the mean speeds of the surface.
 */
#include "platform/modeler/filling/internal/FillLayout.h"

#include <algorithm>

#include "platform/geometry/VKMKnotVector.h"
#include "platform/geometry/measure/CurveLength.h"
#include "platform/geometry/measure/SurfaceDistance.h"
#include "platform/geometry/plain/AnalyticSurface.h"
#include "platform/modeler/splines/core/KnotPlacement.h"

namespace vkm {
namespace {

constexpr int kOutlineSteps = 32;

/// A curve has this many samples for each span that it crosses, and for each of its own arcs.
constexpr int kSamplesPerSpan = 10;
constexpr int kSamplesPerArc = 2;
// Even a short straight curve gets this many steps, which later trace fitting relies on for its
// count of arcs.
constexpr int kLeastSteps = 24;
constexpr int kMostSteps = 1000;

/// The domain of a trimmed face reaches this share of its size beyond the constraints.
constexpr double kDomainMargin = 0.05;

/// Limits this much wider than the points are those of an unbounded surface.
constexpr double kUnboundedRatio = 100;

/// The share of a sample's tolerance to which its foot is found.
constexpr double kFootShare = 0.02;

/// A correction that stretches the longest step of a track by this much has made it jump.
constexpr double kJumpRatio = 2;

double LongestStep(const std::vector<FillSample>& samples) {
  double longest = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    const VKMSurParam &a = samples[i - 1].at, &b = samples[i].at;
    longest = std::max(longest, std::hypot(b[0] - a[0], b[1] - a[1]));
  }
  return longest;
}

/// The parameters of the point of a polyline of anchors that is nearest to `point`.
VKMSurParam AlongAnchors(const std::vector<GuideCurve::Anchor>& anchors,
                         const VKMMathPoint& point) {
  // This stays the answer if all the anchors coincide.
  VKMSurParam best = anchors.front().at;
  double least = VKMdoubleMax;
  for (size_t i = 1; i < anchors.size(); ++i) {
    const auto &from = anchors[i - 1], &to = anchors[i];
    const VKMMathVector chord = to.point - from.point;
    // Anchors at the same point have no direction, and would divide by zero below.
    if (chord.IsZero()) continue;
    const double share = std::clamp(Dot(point - from.point, chord) / chord.SquareNorm(), 0.0, 1.0);
    const double distance = point.SquareDistanceTo(from.point + share * chord);
    if (distance >= least) continue;
    least = distance;
    // Parameters are taken to run evenly along the chord: a quarter of the way from (0, 0) to (4,
    // 2) gives (1, 0.5).
    best = {std::lerp(from.at[0], to.at[0], share), std::lerp(from.at[1], to.at[1], share)};
  }
  return best;
}

/// Twice the signed area of the loop in the parameter plane.
double DoubleArea(const std::vector<FillTrack>& loop) {
  // Measuring from a point of the loop keeps the products small when the loop lies far from the
  // origin. Only steps inside tracks are summed, so the corners must be shared first. The unit
  // square, counter-clockwise, gives 0 + 1 + 1 + 0 = 2.
  const VKMSurParam origin = loop.front().samples.front().at;
  double sum = 0;
  for (const FillTrack& track : loop) {
    for (size_t i = 1; i < track.samples.size(); ++i) {
      const VKMSurParam &a = track.samples[i - 1].at, &b = track.samples[i].at;
      sum += (a[0] - origin[0]) * (b[1] - origin[1]) - (a[1] - origin[1]) * (b[0] - origin[0]);
    }
  }
  return sum;
}

// Gives the end of each track and the start of the next the same parameters and locks, one
// direction at a time. A locked value wins over a free one. If a track on v = 0 ends at (0.98, 0)
// and the next, on u = 1, starts at (1, 0.03), the corner becomes (1, 0), locked in both
// directions. A single track is joined to itself.
void ShareCorners(std::vector<FillTrack>& loop) {
  for (size_t i = 0; i < loop.size(); ++i) {
    FillSample& exit = loop[i].samples.back();
    FillSample& entry = loop[(i + 1) % loop.size()].samples.front();
    for (const int direction : {0, 1}) {
      // A copy, since the lines below write to both samples.
      const FillSample leader = entry.isLocked[direction] ? entry : exit;
      entry.at[direction] = exit.at[direction] = leader.at[direction];
      entry.isLocked[direction] = exit.isLocked[direction] = leader.isLocked[direction];
    }
  }
}

void Include(std::optional<VKMSurLimits>& box, const std::vector<FillSample>& samples) {
  for (const FillSample& sample : samples) {
    // Starting from the first sample keeps out any point that is not among the samples. Without
    // samples the box stays as it was.
    if (!box) box = VKMSurLimits(sample.at, sample.at);
    for (const int direction : {0, 1}) {
      VKMCrvLimits& range = (*box)[direction];
      range = {std::min(range.GetLow(), sample.at[direction]),
               std::max(range.GetHigh(), sample.at[direction])};
    }
  }
}

// Carries the state of one layout, from the loop to the domain. The last foot and the region of
// the loop steer later projections, so the order of the steps matters. It serves for one build,
// which moves the layout out.
class LayoutBuilder {
public:
  LayoutBuilder(const ParametricSurface& start, const VKMSurLimits& limits, double step)
      : _start(start), _limits(limits), _distance(start, limits), _step(step) {}

  // Gives nothing for a loop without area, for no constraints at all, or for a domain without
  // extent. The guides of the loop may come back reversed, in the same order as the tracks.
  std::optional<FillLayout> Build(FillConstraints& constraints) {
    if (!constraints.loop.empty() && !PlaceLoop(constraints.loop)) return std::nullopt;
    _layout.isBorder = !_layout.loop.empty() && LockOnBorder();

    std::optional<VKMSurLimits> box;
    for (const FillTrack& track : _layout.loop) Include(box, track.samples);
    // From here on, projections are wrapped into the region of the loop instead of following the
    // previous foot. This must wait until the loop is placed.
    _period = box.value_or(_limits);
    _layout.points = constraints.points;
    for (FillSample& sample : _layout.points) sample.at = Project(sample.point);
    for (const GuideCurve& guide : constraints.innerCurves)
      _layout.innerTracks.push_back(TrackOf(guide));

    Include(box, _layout.points);
    for (const FillTrack& track : _layout.innerTracks) Include(box, track.samples);
    if (!box) return std::nullopt;
    _layout.domain = DomainAbout(*box);
    if (!HasExtent(_layout.domain[0]) || !HasExtent(_layout.domain[1])) return std::nullopt;
    return std::move(_layout);
  }

private:
  VKMSurParam Project(const VKMMathPoint& point) {
    const AnalyticSurface* analytic = _start.GetAnalyticSurface();
    // On a plane the foot has a closed form and may lie outside the limits. A border layout must
    // stay within them, and takes the general way.
    if (analytic && analytic->GetKind() == AnalyticSurface::Kind::Plane && !_layout.isBorder)
      return analytic->Project(point, {});
    if (const auto foot = _distance.Nearest(point, _last)) {
      // While the loop is sampled, each foot stays next to the one before, so a track can cross
      // the seam of a periodic surface: with a period of 360, a foot at 1 after one at 359 becomes
      // 361. Points and inner curves have no such neighbour to follow.
      const bool followsLoop = !_period && _last;
      _last = followsLoop ? _start.WrapNear(foot->parameter, *_last)
                          : _start.WrapInto(foot->parameter, _period.value_or(_limits));
    }
    // Without a foot, the previous one is repeated, or the low corner of the limits serves.
    return _last.value_or(_limits.GetLow());
  }

  // Samples a guide at equal steps of arc length, so that its samples weigh evenly however its
  // parameter runs.
  FillTrack TrackOf(const GuideCurve& guide) {
    const VKMCrvLimits range = guide.GetRange();
    const CurveLength length(guide.curve, range);
    const double total = length.Total();
    // A curve of length 100 with 3 arcs, at a step of 4, gets 25 + 6 = 31 steps, hence 32 samples.
    const double wanted =
        total / _step + kSamplesPerArc * guide.curve.GetKnotVector().GetNumberOfArcs();
    const int steps = static_cast<int>(std::clamp<double>(wanted, kLeastSteps, kMostSteps));

    FillTrack track{{}, guide.isImposed};
    for (int i = 0; i <= steps; ++i) {
      // The last parameter is taken from the range itself, since inverting the length could miss
      // the end slightly.
      const double t =
          i == steps ? range.GetHigh() : length.ParameterAt(range.GetLow(), total * i / steps);
      FillSample sample{guide.Target(t), guide.tolerance, guide.NormalAt(t), guide.angleTolerance};
      sample.t = t;
      sample.at =
          guide.anchors.empty() ? Project(sample.point) : AlongAnchors(guide.anchors, sample.point);
      track.samples.push_back(sample);
    }
    return track;
  }

  void SampleLoop(const std::vector<GuideCurve>& guides) {
    _layout.loop.clear();
    for (const GuideCurve& guide : guides) _layout.loop.push_back(TrackOf(guide));
    ShareCorners(_layout.loop);
  }

  // Makes the loop counter-clockwise and answers whether it encloses a real area. The guides must
  // not be empty.
  bool PlaceLoop(std::vector<GuideCurve>& guides) {
    SampleLoop(guides);
    if (DoubleArea(_layout.loop) < 0) {
      // The list and each guide are both reversed; either alone would break the chain. The tracks
      // are then sampled afresh.
      std::ranges::reverse(guides);
      for (GuideCurve& guide : guides) guide.Reverse();
      SampleLoop(guides);
    }
    std::optional<VKMSurLimits> box;
    for (const FillTrack& track : _layout.loop) Include(box, track.samples);
    const auto speeds = MeanSpeeds(_start, *box);
    const double size = std::max(speeds[0] * (*box)[0].GetSpan(), speeds[1] * (*box)[1].GetSpan());
    // Both sides are lengths squared, so the test does not depend on how the surface is
    // parameterised. A loop that runs out and back along one line has no area and is refused.
    return DoubleArea(_layout.loop) * speeds[0] * speeds[1] > kAngularEpsilon * Square(size);
  }

  /// Locks a track on the side of the limits along which it runs, if there is one.
  bool LockOnSide(FillTrack& track) const {
    for (const int direction : {0, 1}) {
      for (const double side : {_limits[direction].GetLow(), _limits[direction].GetHigh()}) {
        // The parameter has to be near the side as well as the point. On a closed surface two
        // opposite sides hold the same points, and only the parameter tells them apart.
        const auto liesOnSide = [&](const FillSample& sample) {
          VKMSurParam at = sample.at;
          at[direction] = side;
          const double aside = std::abs(sample.at[direction] - side);
          return aside <= kDomainMargin * _limits[direction].GetSpan() &&
                 _start.EvalPoint(at).DistanceTo(sample.point) <=
                     kCornerGapTolerances * sample.tolerance;
        };
        if (!std::ranges::all_of(track.samples, liesOnSide)) continue;
        // Only this direction is locked; the samples can still slide along the side. Nothing is
        // changed before all samples have passed.
        for (FillSample& sample : track.samples) {
          sample.at[direction] = side;
          sample.isLocked[direction] = true;
        }
        return true;
      }
    }
    return false;
  }

  bool LockOnBorder() {
    constexpr double kWholeShare = 0.99;
    // Locks are tried on a copy, so that a loop which does not fit the border keeps its free
    // samples.
    std::vector<FillTrack> locked = _layout.loop;
    for (FillTrack& track : locked)
      if (!LockOnSide(track)) return false;
    ShareCorners(locked);
    // Tracks can each lie on a side and still leave part of the rectangle out. With limits of 2 by
    // 3 the loop must enclose at least 5.94 of 6.
    if (DoubleArea(locked) / 2 < kWholeShare * _limits[0].GetSpan() * _limits[1].GetSpan())
      return false;
    _layout.loop = std::move(locked);
    return true;
  }

  /// Spans beyond the constraints would be wasted.
  VKMSurLimits DomainAbout(const VKMSurLimits& box) const {
    if (_layout.isBorder) return _limits;
    VKMSurLimits domain;
    for (const int direction : {0, 1}) {
      const VKMCrvLimits &used = box[direction], &given = _limits[direction];
      // Without a loop, the given limits are kept unless they are far wider than the constraints.
      // For constraints from 1 to 3, limits from 0 to 150 are kept, while 0 to 300 shrinks to 0.9
      // to 3.1. Constraints without extent, such as a single point, also take the given limits.
      const bool isWhole = _layout.loop.empty() &&
                           (given.GetSpan() < kUnboundedRatio * used.GetSpan() || !HasExtent(used));
      domain[direction] = isWhole
                              ? VKMCrvLimits(std::min(given.GetLow(), used.GetLow()),
                                             std::max(given.GetHigh(), used.GetHigh()))
                              : VKMCrvLimits(used.At(-kDomainMargin), used.At(1 + kDomainMargin));
    }
    return domain;
  }

  // Held by reference: the surface must outlive the builder.
  const ParametricSurface& _start;
  VKMSurLimits _limits;
  SurfaceDistance _distance;
  double _step;
  // The latest foot found by projection, empty before the first. Anchored guides neither use nor
  // change it.
  std::optional<VKMSurParam> _last;
  std::optional<VKMSurLimits> _period;  // where the loop lies, once it is placed
  FillLayout _layout;
};

}  // namespace

// Moves each sample to its foot on `surface`, inside the domain. It is meant to run again after
// each fit, and judges anew each time whether a track is detached.
void FillLayout::Correct(const ParametricSurface& surface) {
  const auto correct = [&](std::vector<FillSample>& samples) {
    for (FillSample& sample : samples)
      SlideToFoot(surface, domain, kFootShare * sample.tolerance, sample);
  };
  correct(points);
  for (FillTrack& track : loop) {
    std::vector<FillSample> moved = track.samples;
    correct(moved);
    // A longest step that grows from 0.05 to 0.12 marks a jump to another part of the surface. The
    // track then keeps its earlier parameters. Border tracks are exempt, being held by their
    // locks.
    track.isDetached = !isBorder && LongestStep(moved) > kJumpRatio * LongestStep(track.samples);
    if (!track.isDetached) track.samples = std::move(moved);
  }
  for (FillTrack& track : innerTracks) correct(track.samples);
  // The two samples at a corner have slid separately, and have to be joined again.
  ShareCorners(loop);
}

// Gives the centres of a grid of cells over the domain that lie inside the loop, by counting
// crossings along each row. Without a loop it gives all 576.
std::vector<VKMSurParam> FillLayout::InnerNodes() const {
  constexpr int kCells = 24;
  std::vector<VKMSurParam> nodes;
  for (int row = 0; row < kCells; ++row) {
    const double v = domain[1].At((row + 0.5) / kCells);
    std::vector<double> crossings;
    for (const FillTrack& track : loop) {
      for (size_t i = 1; i < track.samples.size(); ++i) {
        const VKMSurParam &a = track.samples[i - 1].at, &b = track.samples[i].at;
        // The uneven comparison counts a sample exactly on the row once, not twice, and skips
        // steps along the row, which would divide by zero.
        if ((a[1] < v) != (b[1] < v))
          crossings.push_back(std::lerp(a[0], b[0], (v - a[1]) / (b[1] - a[1])));
      }
    }
    for (int column = 0; column < kCells; ++column) {
      const double u = domain[0].At((column + 0.5) / kCells);
      // With crossings at 0.2 and 0.7, a node at 0.5 has passed one and is inside; one at 0.8 has
      // passed two and is outside.
      const auto passed = std::ranges::count_if(crossings, [&](double at) { return at < u; });
      if (loop.empty() || passed % 2 == 1) nodes.emplace_back(u, v);
    }
  }
  return nodes;
}

std::vector<VKMMathPoint> OutlineOf(const FillConstraints& constraints) {
  std::vector<VKMMathPoint> outline;
  for (const FillSample& sample : constraints.points) outline.push_back(sample.point);
  for (const auto* guides : {&constraints.loop, &constraints.innerCurves})
    for (const GuideCurve& guide : *guides)
      for (const double t : EvenKnots(guide.GetRange(), kOutlineSteps))
        outline.push_back(guide.Target(t));
  return outline;
}

std::optional<FillLayout> LayOut(FillConstraints& constraints, const ParametricSurface& start,
                                 const VKMSurLimits& limits, int spansAcross) {
  const std::vector<VKMMathPoint> outline = OutlineOf(constraints);
  if (outline.empty()) return std::nullopt;
  // The reach is measured from the point farthest from the centre, not from the first one, which
  // the order of the boundary chooses: the samples then do not depend on where the loop starts.
  VKMMathVector sum;
  for (const VKMMathPoint& point : outline) sum += point.AsVector();
  const VKMMathPoint centre(sum / static_cast<double>(outline.size()));
  const VKMMathPoint& far = *std::ranges::max_element(
      outline, {}, [&](const VKMMathPoint& point) { return point.SquareDistanceTo(centre); });
  double reach = 0;
  for (const VKMMathPoint& point : outline) reach = std::max(reach, point.DistanceTo(far));
  // An infinite reach would leave no usable step.
  if (!std::isfinite(reach)) return std::nullopt;
  // With a reach of 80 and 8 spans across, the step is 80 / (10 * 8) = 1.
  return LayoutBuilder(start, limits, reach / (kSamplesPerSpan * spansAcross)).Build(constraints);
}

// Improves the parameters of a sample by damped Gauss-Newton steps towards the nearest point of
// the surface. It searches locally, so the start decides which foot is found. Locked parameters
// stay put, and if the trials run out the last accepted position remains.
void SlideToFoot(const ParametricSurface& surface, const VKMSurLimits& domain, double accuracy,
                 FillSample& sample) {
  constexpr int kMaxTrials = 30;
  if (sample.isLocked[0] && sample.isLocked[1]) return;
  SurfaceJet jet = surface.Eval(sample.at);
  double damping = 1;
  for (int trial = 0; trial < kMaxTrials; ++trial) {
    // A Gauss-Newton step, in which a locked parameter has the equation "step = 0".
    const VKMMathVector gap = sample.point - jet.point;
    const VKMMathVector du = sample.isLocked[0] ? VKMMathVector() : jet.du;
    const VKMMathVector dv = sample.isLocked[1] ? VKMMathVector() : jet.dv;
    // A locked or vanishing tangent is zero, and the 1 on the diagonal makes its step zero while
    // the other parameter still moves.
    const double uu = du.IsZero() ? 1 : du.SquareNorm(), vv = dv.IsZero() ? 1 : dv.SquareNorm();
    const double uv = Dot(du, dv), determinant = uu * vv - uv * uv;
    // Nearly parallel tangents give no reliable step, so the sample stays where it is.
    if (!(determinant > kNumericalEpsilon * uu * vv)) return;
    const double scale = damping / determinant;
    // The two equations solved directly. For du = (2, 0, 0), dv = (0, 4, 0) and a gap of (1, 2,
    // 0), the determinant is 64 and both steps are 0.5.
    const VKMSurParam next =
        domain.Clamp({sample.at[0] + scale * (vv * Dot(gap, du) - uv * Dot(gap, dv)),
                      sample.at[1] + scale * (uu * Dot(gap, dv) - uv * Dot(gap, du))});
    // Measured after clamping, so a sample pressed against the edge of the domain counts as
    // settled.
    const VKMMathVector move = (next[0] - sample.at[0]) * du + (next[1] - sample.at[1]) * dv;
    if (move.Norm() <= accuracy) {
      sample.at = next;
      return;
    }
    const SurfaceJet there = surface.Eval(next);
    if (there.point.SquareDistanceTo(sample.point) <= gap.SquareNorm()) {
      sample.at = next;
      jet = there;
    } else {
      // The step overshot and is retried at half the length. The damping is kept for later trials
      // too.
      damping /= 2;
    }
  }
}

// Averages the lengths of the two derivatives at the centres of 16 cells, which avoids the edges,
// where a side may have collapsed to a point.
std::array<double, 2> MeanSpeeds(const ParametricSurface& surface, const VKMSurLimits& domain) {
  constexpr int kCells = 4;
  std::array<double, 2> speeds{};
  for (int i = 0; i < kCells; ++i) {
    for (int j = 0; j < kCells; ++j) {
      const SurfaceJet jet = surface.Eval(domain.At((i + 0.5) / kCells, (j + 0.5) / kCells));
      speeds[0] += jet.du.Norm() / Square(kCells);
      speeds[1] += jet.dv.Norm() / Square(kCells);
    }
  }
  return speeds;
}

}  // namespace vkm
