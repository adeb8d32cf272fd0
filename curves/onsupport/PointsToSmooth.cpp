#include "curves/onsupport/PointsToSmooth.h"

#include <algorithm>
#include <cmath>

#include "toolbox/curves/SurfaceBound.h"

namespace vkm::onsupport {
namespace {

/// A point of the drifted polyline between two of the user's points.
struct S_LocalTessPoint {
  VKMMathPoint onDriftedCurve;
  VKMMathVector direction;
  bool isKept = false;
  VKMMathPoint point;
  VKMMathVector normal;
};

using Span = std::vector<S_LocalTessPoint>;

/// In tolerances, how far apart the points that fill a gap between two samples lie.
constexpr double kFillSpacing = 5;

/// Where the straight run to an end of a span leaves the support.
struct TakeOff {
  int rank = 0;  ///< Counted from that end, from 0; where the search stopped.
  bool isFound = false;
};

Span ProjectSpan(const Binding& binding, const EdgePolyline& drifted, const UserPoint& start,
                 const UserPoint& end, double tolerance3D) {
  const VKMMathVector startView = StartView(start, end);
  const std::vector<double>& parameters = drifted.params;
  const double reach = kSightReach * tolerance3D;
  // The samples are seen from the side from which the user sees the ends: an eye on the other side
  // sees what is hidden from the user, as the back of a hill past its crest. Only when the ends
  // tell nothing, or each wants its own side, is either side asked.
  const int sense = SenseOfSpan(binding, start, end, tolerance3D);

  Span span;
  for (auto k = std::ranges::upper_bound(parameters, start.parameter) - parameters.begin();
       k < std::ssize(parameters) && parameters[k] < end.parameter; ++k) {
    const double ratio = (parameters[k] - start.parameter) / (end.parameter - start.parameter);
    S_LocalTessPoint& sample = span.emplace_back();
    sample.onDriftedCurve = sample.point = drifted.points[k];
    sample.direction = Lerp(startView, end.viewDirection, ratio);
    const auto hit =
        sense == 0
            ? binding.FirstInSight(sample.onDriftedCurve, sample.direction, tolerance3D, reach)
            : binding.FirstInSight(sample.onDriftedCurve, sense * sample.direction, tolerance3D,
                                   reach, true);
    if (hit) {
      sample.isKept = true;
      sample.point = hit->point;
      sample.normal = hit->normal;
    }
  }
  return span;
}

/// The first sample whose tangent plane has swept over the user's point. A gap ends the search.
template <class Iterator>
TakeOff FindTakeOff(const UserPoint& from, Iterator first, Iterator last) {
  if (from.isOnSupport) return {};
  std::optional<double> previousHeight;
  int rank = 0;
  for (; first != last; ++first, ++rank) {
    if (!first->isKept) {
      if (previousHeight) break;
      continue;
    }
    const double height = Dot(first->point - from.userPoint, first->normal);
    if (height == 0 || (previousHeight && height * *previousHeight <= 0)) return {rank, true};
    previousHeight = height;
  }
  return {rank, false};
}

/// Moves the samples before the take-off, along their views, level with the straight run from the
/// user's point to it. A sample that does not move is dropped.
template <class Iterator>
void LevelWithRun(const UserPoint& from, Iterator first, const TakeOff& takeOff) {
  if (!takeOff.isFound) return;
  const VKMMathVector run = first[takeOff.rank].point - from.userPoint;
  std::for_each(first, first + takeOff.rank, [&](S_LocalTessPoint& sample) {
    sample.normal = sample.direction.Across(run).Normalized();
    const double slope = Dot(sample.normal, sample.direction);
    const double shift =
        slope != 0 ? Dot(sample.onDriftedCurve - from.userPoint, sample.normal) / slope : 0;
    sample.point = sample.onDriftedCurve - shift * sample.direction;
    sample.isKept = shift != 0;
  });
}

/// Joins the ends that lie off the support to it. Where one cannot be, the whole span keeps the
/// drifted curve.
void AddTakeOffs(Span& span, const UserPoint& start, const UserPoint& end) {
  TakeOff atStart = FindTakeOff(start, span.begin(), span.end());
  TakeOff atEnd = FindTakeOff(end, span.rbegin(), span.rend());
  const bool doOverlap = atStart.rank + atEnd.rank >= std::ssize(span) - 1;
  if (doOverlap) atStart.isFound = atEnd.isFound = false;

  if ((start.isOnSupport || atStart.isFound) && (end.isOnSupport || atEnd.isFound)) {
    LevelWithRun(start, span.begin(), atStart);
    LevelWithRun(end, span.rbegin(), atEnd);
    return;
  }
  for (S_LocalTessPoint& sample : span) {
    sample.point = sample.onDriftedCurve;
    sample.isKept = true;
  }
}

/// Points of the support along the chord between two consecutive points of the set that lie
/// farther apart than the samples of the drifted curve do, where the whole chord keeps near the
/// support. Seen edge-on, a wall shows as a line: the samples, projected along views that run down
/// it, land on the floors above and below it and none on the wall, which the smoothing would then
/// cut across. None where a point of the chord lies away from the support, as over a hole.
std::vector<VKMMathPoint> FillGap(const Binding& binding, const VKMMathPoint& from,
                                  const VKMMathPoint& to, double tolerance3D) {
  const double gap = from.DistanceTo(to);
  if (!(gap > kSampleSpacing * tolerance3D)) return {};
  const int count = static_cast<int>(std::ceil(gap / (kFillSpacing * tolerance3D)));
  const double most = kMostWireDeviation * tolerance3D;
  std::vector<VKMMathPoint> points;
  for (int k = 1; k < count; ++k) {
    const VKMMathPoint onChord = Lerp(from, to, static_cast<double>(k) / count);
    const auto nearest = binding.Nearest(onChord);
    if (!nearest || nearest->DistanceTo(onChord) > most) return {};
    points.push_back(*nearest);
  }
  return points;
}

/// The sides from which an eye outside the support sees the user's point: 1 looking along `view`,
/// 2 looking the other way, both or neither. Where both do, the one that sees it nearer by more
/// than a wire may stray is taken alone: from behind a plate thinner than the depth allowed, the
/// face under the point shows, and the point lies on the other.
int SidesInSight(const Binding& binding, const UserPoint& point, const VKMMathVector& view,
                 double tolerance3D) {
  if (!point.isOnSupport) return 0;
  const double reach = kSightReach * tolerance3D;
  std::optional<double> depths[2];
  for (int k = 0; k < 2; ++k) {
    const VKMMathVector along = k == 0 ? view : -view;
    const auto seen = binding.FirstInSight(point.supportPoint, along, tolerance3D, reach, true);
    if (!seen) continue;
    const double depth = Dot(point.supportPoint - seen->point, along.Normalized());
    if (depth <= kInSightDepth * tolerance3D) depths[k] = depth;
  }
  if (!depths[0] || !depths[1]) return (depths[0] ? 1 : 0) | (depths[1] ? 2 : 0);
  const double apart = kMostWireDeviation * tolerance3D;
  if (*depths[0] + apart < *depths[1]) return 1;
  if (*depths[1] + apart < *depths[0]) return 2;
  return 3;
}

}  // namespace

int SenseOfSpan(const Binding& binding, const UserPoint& start, const UserPoint& end,
                double tolerance3D, bool* areBothInSight) {
  const int atStart = SidesInSight(binding, start, StartView(start, end), tolerance3D);
  const int atEnd = SidesInSight(binding, end, end.viewDirection, tolerance3D);
  const int common = atStart == 0 ? atEnd : atEnd == 0 ? atStart : atStart & atEnd;
  if (areBothInSight) *areBothInSight = (atStart & atEnd) != 0;
  return (common & 1) ? 1 : (common & 2) ? -1 : 0;
}

std::optional<VKMMathSetOfPointsND> SetOfPointsToSmooth(const Binding& binding,
                                                        const EdgePolyline& drifted,
                                                        std::vector<UserPoint>& points,
                                                        double tolerance3D) {
  const double resolution = binding.GetFactory().GetResolution();
  VKMMathSetOfPointsND set(3, static_cast<int>(points.size() + drifted.points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) {
      Span span = ProjectSpan(binding, drifted, points[i - 1], points[i], tolerance3D);
      const bool isOnSupport = points[i - 1].isOnSupport && points[i].isOnSupport;
      if (isOnSupport && !span.empty() && std::ranges::none_of(span, &S_LocalTessPoint::isKept))
        return std::nullopt;
      AddTakeOffs(span, points[i - 1], points[i]);
      VKMMathPoint previous = points[i - 1].supportPoint;
      const auto fillUpTo = [&](const VKMMathPoint& point) {
        if (!isOnSupport) return;
        for (const VKMMathPoint& fill : FillGap(binding, previous, point, tolerance3D))
          set.AddNewPoint(fill, resolution);
        previous = point;
      };
      for (const S_LocalTessPoint& sample : span) {
        if (!sample.isKept) continue;
        fillUpTo(sample.point);
        set.AddNewPoint(sample.point, resolution);
      }
      fillUpTo(points[i].supportPoint);
    }
    set.AddNewPoint(points[i].supportPoint, resolution);
    points[i].smoothingIndex = set.GetNumberOfPoints();
  }
  return set;
}

}  // namespace vkm::onsupport
