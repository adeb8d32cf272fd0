// The arcs of a curve on a mesh: a cubic between each two points, draped on the mesh.

#include <algorithm>
#include <array>
#include <utility>

#include "curves/LineOfSight.h"
#include "curves/WireGauge.h"
#include "curves/onmesh/Curve.h"

namespace vkm::onmesh {
namespace {

/// An inner control point lies the chord over this from its end.
constexpr double kChordPerHandle = 2.5;
constexpr int kCubicIntervals = 20;
/// In tolerances, how far an arc's end is set back along the view to be projected.
constexpr double kEndSetBack = 10;
/// A walk between two hits is at most this many times as long as their distance, plus
/// `kNearEndTolerances` tolerances. Where the draping steps past a silhouette, from one side of a
/// thin part to the other, the way between the two hits may run round the back of the part, at two
/// or three times their distance: that is no stroke on the mesh.
constexpr double kLongestDetour = 2;
/// A bridge is looked at this many times along its length. It leaves the surface unseen where a
/// point of it is both behind the mesh along the view and away from the mesh, each by more than
/// `kBridgeTolerances` tolerances; or, when both picks are in sight along one view, where it is
/// that far behind the mesh along that view and the line of sight to it leaves the mesh by more
/// than a tolerance. So is a walk with such a point.
constexpr int kBridgeChecks = 8;
constexpr double kBridgeTolerances = 20;
/// Points of a walk or a bridge this many tolerances from its ends or nearer are not looked at.
constexpr double kNearEndTolerances = 5;
/// In tolerances, how far apart a wire is looked at for points out of sight.
constexpr double kSightSpacing = 2;
/// A point of a wire that the mesh hides is looked past along this many lines of sight round it.
constexpr int kBesideChecks = 16;
/// Two picks whose views differ by at most this angle, in radians, are seen from one view: a
/// stroke on screen, with views rounded apart or turned a little by a perspective.
constexpr double kOneViewAngle = 5 * VKMPI / 180;

/// Evenly in parameter, without the ends.
Polyline SampleBezier(const std::array<VKMMathPoint, 4>& controls) {
  Polyline samples;
  for (int step = 1; step < kCubicIntervals; ++step) {
    const double parameter = static_cast<double>(step) / kCubicIntervals;
    auto points = controls;
    for (int degree = 3; degree > 0; --degree) {
      for (int i = 0; i < degree; ++i) points[i] = Lerp(points[i], points[i + 1], parameter);
    }
    samples.push_back(points[0]);
  }
  return samples;
}

}  // namespace

void Curve::Run() {
  if (_support.Mesh()) {
    for (int arc = 2; arc <= Count(); ++arc) SampleArc(arc);
  }
  _isReady = true;
}

Polyline Curve::Samples(int first, int last) {
  if (!Has(first) || !Has(last) || first >= last || !_support.Mesh()) return {};
  Polyline points;
  for (int index = first; index <= last; ++index) {
    const Polyline& samples = At(index).samples;
    if (index > first) points.insert(points.end(), samples.begin(), samples.end());
    const auto onMesh = OnMesh(StandIn(index));
    points.push_back(onMesh.value_or(At(StandIn(index)).place.point));
  }
  return points;
}

void Curve::SampleArc(int arc) {
  const auto store = [&](Polyline samples, bool isBridgedUnseen) {
    // The wire of the range was fitted to the former samples.
    if (samples != At(arc).samples || isBridgedUnseen != At(arc).isBridgedUnseen)
      At(RangeEnd(arc)).range = {};
    At(arc).samples = std::move(samples);
    At(arc).isBridgedUnseen = isBridgedUnseen;
  };
  if (settings.samplingMode == Settings::kNoSamples) return store({}, false);
  if (!At(arc).samples.empty()) return;

  const int endIndex = StandIn(arc);
  const auto start = OnMesh(arc - 1);
  const auto end = start ? OnMesh(endIndex) : std::nullopt;
  if (!end || *start == *end) return;
  const VKMMathVector arriving = TangentBefore(endIndex);
  if (IsMissing(arriving)) return;
  const VKMMathVector leaving = TangentAfter(arc - 1);
  if (IsMissing(leaving)) return;

  const double handle = start->DistanceTo(*end) / kChordPerHandle;
  const Polyline cubic =
      SampleBezier({*start, *start + leaving * (At(arc - 1).after.EffectiveRatio() * handle),
                    *end - arriving * (At(endIndex).before.EffectiveRatio() * handle), *end});
  Place from = Locate(arc - 1);
  from.point = *start;
  bool isBridgedUnseen = false;
  Polyline draped = Drape(cubic, from, arc - 1, endIndex, *end, isBridgedUnseen);
  // A stroke from point to point straight through the body or the air is no curve on the mesh.
  if (draped.empty()) isBridgedUnseen = true;
  store(WithoutRepeats(draped, *start, *end), isBridgedUnseen);
}

bool Curve::IsBridgedUnseen(const VKMMathPoint& from, const VKMMathPoint& to,
                            const VKMMathVector& view) const {
  if (!IsView(view)) return false;
  const double reach = kBridgeTolerances * settings.tolerance;
  const VKMMathVector fromAfar = _support.Diagonal() * view.Normalized();
  for (int i = 1; i < kBridgeChecks; ++i) {
    const VKMMathPoint point = from + (static_cast<double>(i) / kBridgeChecks) * (to - from);
    const auto seen = _support.Project(point - fromAfar, view);
    if (!seen || Dot(point - seen->point, view.Normalized()) <= reach) continue;
    const auto nearest = _support.Project(point, VKMMathVector());
    if (!nearest || nearest->point.DistanceTo(point) > reach) return true;
  }
  return false;
}

Curve::ArcSights Curve::SightsOf(const VKMMathPoint& start, int startIndex, int endIndex,
                                 const VKMMathPoint& end) const {
  const double reach = kReachTolerances * settings.tolerance;
  const double depthInView = kBridgeTolerances * settings.tolerance;
  // Each pick keeps the view from which it was made. From outside the mesh's box, the nearest hit
  // is the one that the user sees; the step back is the box's diagonal along the unit view, so a
  // short view steps as far as a long one. When a pick is not in sight along its view, behind a
  // silhouette, the samples are projected along that view from where they are instead.
  const auto sightOf = [&](const VKMMathPoint& pick, VKMMathVector view,
                           const VKMMathVector& otherView) {
    if (!IsView(view)) view = otherView;
    const VKMMathVector unitView = IsView(view) ? view.Normalized() : VKMMathVector();
    Sight sight{view, _support.Diagonal() * unitView, false, unitView};
    const auto seen = _support.Project(pick - sight.fromAfar, view);
    if (!sight.fromAfar.IsZero() && !(seen && seen->point.DistanceTo(pick) <= reach))
      sight.fromAfar = VKMMathVector();
    sight.isPickInView =
        !sight.fromAfar.IsZero() && Dot(pick - seen->point, sight.unitView) <= depthInView;
    return sight;
  };
  const VKMMathVector& startView = _points[startIndex - 1].view;
  const VKMMathVector& endView = _points[endIndex - 1].view;
  ArcSights sights{sightOf(start, startView, endView), sightOf(end, endView, startView)};
  sights.isOneSight = sights.fromStart.view == sights.fromEnd.view &&
                      sights.fromStart.fromAfar == sights.fromEnd.fromAfar;
  // A stroke between two picks in sight from one view is drawn on what that view shows: a point
  // that the mesh hides lies past a silhouette. Picks seen from two views, as round a body, or out
  // of sight leave the test to the mesh.
  sights.isInOneSight = sights.fromStart.isPickInView && sights.fromEnd.isPickInView &&
                        sights.fromStart.view.GetAngleTo(sights.fromEnd.view) <= kOneViewAngle;
  return sights;
}

bool Curve::IsHiddenInSight(const VKMMathPoint& point, const ArcSights& sights,
                            double clearance) const {
  if (!sights.isInOneSight) return false;
  const DistanceToSurface toMesh = [&](const VKMMathPoint& at) { return _support.DistanceTo(at); };
  const double depthInView = kBridgeTolerances * settings.tolerance;
  const auto isHiddenAlong = [&](const Sight& sight) {
    const auto seen = _support.Project(point - sight.fromAfar, sight.view);
    return seen &&
           IsHiddenBehind(point, seen->point, sight.unitView, depthInView, clearance, toMesh);
  };
  // Of two views a little apart, the point is hidden from both.
  return isHiddenAlong(sights.fromEnd) && (sights.isOneSight || isHiddenAlong(sights.fromStart));
}

bool Curve::IsSeenBeside(const VKMMathPoint& point, const ArcSights& sights,
                         const VKMMathVector& across, double reach) const {
  const double depthInView = kBridgeTolerances * settings.tolerance;
  const auto isSeenAlong = [&](const Sight& sight) {
    const VKMMathVector side = across.Across(sight.unitView);
    const VKMMathVector first =
        (side.IsZero() ? sight.unitView.AnyPerpendicular() : side).Normalized();
    const VKMMathVector second = Cross(sight.unitView, first);
    for (int i = 0; i < kBesideChecks; ++i) {
      const double angle = i * VKM2PI / kBesideChecks;
      const VKMMathPoint beside =
          point + reach * (std::cos(angle) * first + std::sin(angle) * second);
      const auto seen = _support.Project(beside - sight.fromAfar, sight.view);
      if (!seen || Dot(beside - seen->point, sight.unitView) <= depthInView) return true;
    }
    return false;
  };
  return isSeenAlong(sights.fromEnd) || (!sights.isOneSight && isSeenAlong(sights.fromStart));
}

bool Curve::IsInSight(const VKMBody& wire, const Polyline& samples, int first, int last) {
  // The arcs whose picks are in one sight, by the ranks of their ends among the samples.
  struct InSight {
    int from = 0;
    int to = 0;
    ArcSights sights;
  };
  std::vector<InSight> arcs;
  int rank = 0;
  for (int arc = first + 1; arc <= last; ++arc) {
    const int end = rank + static_cast<int>(At(arc).samples.size()) + 1;
    if (end >= std::ssize(samples)) break;
    const ArcSights sights = SightsOf(samples[rank], arc - 1, StandIn(arc), samples[end]);
    if (sights.isInOneSight) arcs.push_back({rank, end, sights});
    rank = end;
  }
  if (arcs.empty()) return true;
  const auto points = WirePoints(wire, kSightSpacing * settings.tolerance);
  if (!points) return false;

  // The smoothing may bend the wire between two samples far apart, as where a bridge spans a
  // silhouette, onto what lies behind it: each point is seen as the arc of its nearest sample is.
  // A wire may stray from the mesh within its bound: down a wall seen edge-on its line of sight
  // may leave the wall by as much as the wire does, and by a tolerance more. Down a wall seen
  // nearly edge-on, or just behind a rim that the view grazes, the line through a point meets the
  // mesh deep in front of it and leaves it, but one a tolerance beside it reaches the point's
  // depth: the point is then within a tolerance of what the view shows.
  const double nearEnd = kNearEndTolerances * settings.tolerance;
  for (const VKMMathPoint& point : *points) {
    const auto nearest = std::ranges::min_element(
        samples, {}, [&](const VKMMathPoint& sample) { return sample.SquareDistanceTo(point); });
    const int at = static_cast<int>(nearest - samples.begin());
    const auto arc = std::ranges::find_if(
        arcs, [&](const InSight& inSight) { return inSight.from <= at && at <= inSight.to; });
    if (arc == arcs.end() || point.DistanceTo(samples[arc->from]) <= nearEnd ||
        point.DistanceTo(samples[arc->to]) <= nearEnd)
      continue;
    const auto off = _support.DistanceTo(point);
    if (!off) return false;
    if (IsHiddenInSight(point, arc->sights, settings.tolerance + *off) &&
        !IsSeenBeside(point, arc->sights, samples[arc->to] - samples[arc->from],
                      settings.tolerance))
      return false;
  }
  return true;
}

Polyline Curve::Drape(const Polyline& cubic, Place start, int startIndex, int endIndex,
                      const VKMMathPoint& end, bool& isBridgedUnseen) {
  const double reach = kReachTolerances * settings.tolerance;
  const VKMMathPoint first = start.point;
  const ArcSights sights = SightsOf(first, startIndex, endIndex, end);
  const Sight& fromStart = sights.fromStart;
  const Sight& fromEnd = sights.fromEnd;
  const bool isOneSight = sights.isOneSight;

  const int last = static_cast<int>(cubic.size()) - 1;
  int rank = 0;
  // A sample is seen from both picks: what lies in front of it along one view, the other may see
  // past. Of the two hits it keeps the nearer, and on a tie the one from the nearer pick; a hit far
  // from its sample is seen through a hole or past a silhouette, and the sample is skipped.
  const Sight* seenFrom = &fromEnd;
  const auto nextHit = [&]() -> std::optional<Hit> {
    while (rank <= last) {
      const VKMMathPoint& sample = cubic[rank++];
      const bool isNearStart = sample.DistanceTo(first) < sample.DistanceTo(end);
      std::optional<Hit> best;
      for (const Sight* sight :
           {isNearStart ? &fromStart : &fromEnd, isNearStart ? &fromEnd : &fromStart}) {
        const auto hit = _support.Project(sample - sight->fromAfar, sight->view);
        const double distance = hit ? hit->point.DistanceTo(sample) : VKMMathInfinite;
        if (distance <= reach && (!best || distance < best->point.DistanceTo(sample))) {
          best = hit;
          seenFrom = sight;
        }
        if (isOneSight) break;
      }
      if (best) return best;
    }
    return std::nullopt;
  };

  const double nearEnd = kNearEndTolerances * settings.tolerance;
  const auto isHiddenAway = [&](const VKMMathPoint& point, const VKMMathPoint& from,
                                const VKMMathPoint& to) {
    if (point.DistanceTo(from) <= nearEnd || point.DistanceTo(to) <= nearEnd) return false;
    return IsHiddenInSight(point, sights, settings.tolerance);
  };
  const auto isHiddenBridge = [&](const VKMMathPoint& from, const VKMMathPoint& to) {
    for (int i = 1; i < kBridgeChecks; ++i) {
      const VKMMathPoint point = from + (static_cast<double>(i) / kBridgeChecks) * (to - from);
      if (isHiddenAway(point, from, to)) return true;
    }
    return false;
  };

  Polyline draped;
  // A walk between two near hits that goes a long way round, or out of sight, has turned back at a
  // silhouette: one that may turn back there is tried, and else the two are joined directly. Over a
  // hole such a bridge is in view; one that cuts behind a silhouette, through the inside, is
  // hidden. Between hits seen along two views, the walk goes along their mean and the bridge is
  // looked at along both, so that the way does not follow which of the two comes first.
  const auto walkTo = [&](Place& target, const Sight& from, const Sight& to) {
    if (settings.samplingMode == Settings::kProjectedSamplesOnly) return;
    const double longest = kLongestDetour * start.point.DistanceTo(target.point) + nearEnd;
    const auto isDirect = [&](const Polyline& way) {
      double length = 0;
      VKMMathPoint previous = start.point;
      for (const VKMMathPoint& point : way)
        length += point.DistanceTo(std::exchange(previous, point));
      // A walk that stops short of its target leaves a bridge of its own.
      return length + previous.DistanceTo(target.point) <= longest &&
             std::ranges::none_of(way,
                                  [&](const VKMMathPoint& point) {
                                    return isHiddenAway(point, start.point, target.point);
                                  }) &&
             !isHiddenBridge(previous, target.point);
    };
    WalkSettings walk = WalkAlong(ViewBetween(from.view, to.view));
    Place reached = target;
    Polyline between = Walk(start, reached, walk).points;
    if (!isDirect(between) && walk.staysAhead) {
      walk.staysAhead = false;
      reached = target;
      between = Walk(start, reached, walk).points;
    }
    if (!isDirect(between)) {
      if (IsBridgedUnseen(start.point, target.point, to.view) ||
          (&from != &to && from.view != to.view &&
           IsBridgedUnseen(start.point, target.point, from.view)) ||
          isHiddenBridge(start.point, target.point))
        isBridgedUnseen = true;
      return;
    }
    target = reached;
    draped.insert(draped.end(), between.begin(), between.end());
  };

  bool isEndInReach = false;  // the sample before the last has been reached
  const Sight* startSeenFrom = &fromStart;
  if (!start.IsLocated()) {
    const auto hit = nextHit();
    if (!hit || rank > last) return {};
    start = hit->OnVertexIfAny();
    startSeenFrom = seenFrom;
  }
  // The end point takes the place of the last sample.
  while (rank < last) {
    const auto hit = nextHit();
    if (!hit) return draped;
    if (rank > last) break;
    Place target = hit->InTriangle();
    walkTo(target, *std::exchange(startSeenFrom, seenFrom), *seenFrom);
    draped.push_back(target.point);
    start = target;
    isEndInReach = rank == last;
  }

  const VKMMathVector& view = fromEnd.view;
  // The set-back is a length of the scene, whatever the length of the view.
  Place target{end - (isEndInReach ? kEndSetBack * settings.tolerance * fromEnd.unitView
                                   : fromEnd.fromAfar)};
  auto hit = _support.Project(target.point, view);
  // Seen from afar, an end behind the silhouette lies under another part of the mesh.
  if (hit && hit->point.DistanceTo(end) > reach) hit = _support.Project(end, view);
  if (hit) target = hit->InTriangle();
  walkTo(target, *startSeenFrom, fromEnd);
  if (hit) Move(endIndex, hit->point);
  return draped;
}

Polyline Curve::WithoutRepeats(const Polyline& points, const VKMMathPoint& start,
                               const VKMMathPoint& end) const {
  Polyline kept;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const bool isFirst = kept.empty();
    const bool isLast = i + 1 == points.size();
    if (isFirst && Coincide(points[i], start)) continue;
    if (isLast && Coincide(points[i], end)) continue;
    if (!isFirst && !isLast && Coincide(points[i], points[i + 1])) continue;
    kept.push_back(points[i]);
  }
  return kept;
}

}  // namespace vkm::onmesh
