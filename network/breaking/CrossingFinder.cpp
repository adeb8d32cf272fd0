#include "network/breaking/CrossingFinder.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "VKMCldEdgeFaceServices.h"
#include "platform/geometry/VKMCurve.h"

namespace vkm::breaking {
namespace {

constexpr double kEndReachInChordalErrors = 3;

/// Points at which a stretch of an edge between two contacts is compared with the other edge.
constexpr int kStretchSamples = 16;

/// An end that falls within this share of an edge's parameters from its ends makes a node there.
constexpr double kEndShare = 0.01;

/// Two contacts of a pair whose edges part between them by less than this many G0 tolerances bound
/// a sliver whose very existence hinges on where the drawing strays within the touch reach.
constexpr double kSliverInTolerances = 2;

/// The segment of one edge that takes part in a crossing, and whether its start and its end are
/// near the other edge's piece too.
struct CrossingSegment {
  int segment;
  std::array<bool, 2> isNear;
};

struct CrossingRecord {
  std::array<CrossingSegment, 2> on;
  CurvePairFoot foot;
  bool crosses = true;
};

/// Whether the boxes meet when each is enlarged by the tolerance.
bool BoxIntersection(const VKMMathBox& first, const VKMMathBox& second, double tolerance) {
  return first.IsIntersecting(second, 2 * tolerance);
}

CrossingSegment ExtremitiesInTolIntersect(const SampledEdge& edge, int segment,
                                          const CurveDistance& otherPiece, double tolerance) {
  const auto isNear = [&](int point) {
    return otherPiece.To(edge.Points()[point].position).distance <= tolerance;
  };
  return {segment, {isNear(segment), isNear(segment + 1)}};
}

/// Removes one record from each of the segments that lie `steps` beyond the near ends of the record
/// at `kept`, if it is near at its facing end too. Answers whether the contact goes on past one of
/// them. Only farther records are echoes, so that a record once kept stays, and the echoes of both
/// edges are found before any is removed, so that neither edge is searched first.
bool RemoveEchoes(std::vector<CrossingRecord>& records, std::size_t kept, int steps) {
  const CrossingRecord& source = records[kept];
  bool goesOn = false;
  std::vector<std::ptrdiff_t> echoes;
  for (const int edge : {0, 1}) {
    for (const int end : {0, 1}) {
      if (!source.on[edge].isNear[end]) continue;
      const int segment = source.on[edge].segment + (end == 0 ? -steps : steps);
      const auto echo = std::find_if(records.begin() + static_cast<std::ptrdiff_t>(kept) + 1,
                                     records.end(), [&](const auto& record) {
                                       return record.on[edge].segment == segment &&
                                              record.on[edge].isNear[1 - end];
                                     });
      if (echo == records.end()) continue;
      goesOn = goesOn || echo->on[edge].isNear[end];
      echoes.push_back(echo - records.begin());
    }
  }
  std::ranges::sort(echoes, std::greater{});
  const auto repeated = std::ranges::unique(echoes);
  echoes.erase(repeated.begin(), repeated.end());
  for (const std::ptrdiff_t echo : echoes) records.erase(records.begin() + echo);
  return goesOn;
}

void RemoveDuplicates(std::vector<CrossingRecord>& records) {
  std::ranges::stable_sort(records, {}, [](const auto& record) { return record.foot.distance; });
  for (std::size_t cursor = 0; cursor + 1 < records.size(); ++cursor) {
    int steps = 1;
    while (RemoveEchoes(records, cursor, steps)) ++steps;
  }
}

}  // namespace

bool IntersectionDansLe2D(const VKMCldEdgeFaceServices& services, const VKMMathPoint& start1,
                          const VKMMathPoint& end1, const VKMMathPoint& start2,
                          const VKMMathPoint& end2, double tolerance, double& distance,
                          double& fraction1, double& fraction2) {
  distance = -1;
  return services.IntersectionDansLe2D(start1, end1, start2, end2, tolerance, fraction1, fraction2);
}

bool CrossingFinder::Crossing(const SampledEdge& first, int onFirst, const SampledEdge& second,
                              int onSecond) const {
  double distance = 0, fraction = 0, otherFraction = 0;
  return IntersectionDansLe2D(
      _services, first.Points()[onFirst].position, first.Points()[onFirst + 1].position,
      second.Points()[onSecond].position, second.Points()[onSecond + 1].position, PairTolerance(),
      distance, fraction, otherFraction);
}

std::optional<CrossingFinder::Meeting> CrossingFinder::SegmentsMeet(const SampledEdge& first,
                                                                    int onFirst,
                                                                    const SampledEdge& second,
                                                                    int onSecond) const {
  if (!BoxIntersection(first.SegmentBox(onFirst), second.SegmentBox(onSecond), PairTolerance())) {
    return std::nullopt;
  }
  const bool cross = Crossing(first, onFirst, second, onSecond);
  const CurvePairFoot foot = first.Piece(onFirst).To(second.Piece(onSecond));
  if (foot.distance < (cross ? _toleranceG0 : _touchTolerance)) return Meeting{foot, cross};
  return std::nullopt;
}

std::optional<std::vector<CurvePairFoot>> CrossingFinder::IntersectionEdgeEdge(
    const SampledEdge& first, const SampledEdge& second) const {
  if (&first.Curve() == &second.Curve()) return std::vector<CurvePairFoot>{};
  if (!BoxIntersection(first.Box(), second.Box(), _toleranceG0)) {
    return std::vector<CurvePairFoot>{};
  }

  std::vector<CrossingRecord> records;
  for (int s = 0; s < first.SegmentCount(); ++s) {
    if (!BoxIntersection(first.SegmentBox(s), second.Box(), PairTolerance())) continue;
    for (int t = 0; t < second.SegmentCount(); ++t) {
      const auto meeting = SegmentsMeet(first, s, second, t);
      if (!meeting) continue;
      records.push_back({{ExtremitiesInTolIntersect(first, s, second.Piece(t), _toleranceG0),
                          ExtremitiesInTolIntersect(second, t, first.Piece(s), _toleranceG0)},
                         meeting->foot,
                         meeting->crosses});
    }
  }
  RemoveDuplicates(records);

  // A touch is a place where the edges come together and part again on both sides. Where one of
  // them stays near the other up to its end, it runs along it, as a stroke drawn again beside
  // another does: that end meets the other edge, and the end test finds it. Edges that touch along
  // a stretch, as a circle does beside a line, come within the touch tolerance on several
  // segments: a contact joined to a nearer one by stretches of both edges that stay within G0 of
  // each other is that same contact. Contacts whose stretches part, but by less than twice that,
  // can be told neither as one nor as two: the edges leave the touch reach and come back into it
  // where the drawing strays, and each way gives other loops. Both stretches are measured, so that
  // the answer does not hang on which edge comes first.
  const double sliverReach = kSliverInTolerances * _toleranceG0;
  std::vector<CurvePairFoot> crossings;
  for (const CrossingRecord& record : records) {
    if (!record.crosses && (RunsOnToAnEnd(first, record.on[0].segment, second) ||
                            RunsOnToAnEnd(second, record.on[1].segment, first))) {
      continue;
    }
    double parting = std::numeric_limits<double>::infinity();
    for (const CurvePairFoot& nearer : crossings) {
      const double onFirst =
          Parting(first, nearer.firstParameter, record.foot.firstParameter, second, sliverReach);
      if (onFirst > sliverReach) continue;
      parting = std::min(
          parting, std::max(onFirst, Parting(second, nearer.secondParameter,
                                             record.foot.secondParameter, first, sliverReach)));
    }
    if (parting <= _toleranceG0) continue;
    if (parting <= sliverReach) return std::nullopt;
    crossings.push_back(record.foot);
  }
  return crossings;
}

double CrossingFinder::Parting(const SampledEdge& edge, double from, double to,
                               const SampledEdge& other, double reach) const {
  const VKMCrvLimits limits = edge.Limits();
  const double low = std::min(from, to), high = std::max(from, to);
  const auto farthest = [&](double start, double end, double sofar) {
    for (int k = 0; k <= kStretchSamples && sofar <= reach; ++k) {
      const VKMMathPoint point =
          edge.Curve().EvalPoint(start + (end - start) * k / kStretchSamples);
      sofar = std::max(sofar, other.Whole().To(point).distance);
    }
    return sofar;
  };
  const double direct = farthest(low, high, 0);
  if (!IsClosed(edge)) return direct;
  // Along a closed edge the stretch may run the other way round, over its ends.
  return std::min(direct, farthest(limits.GetLow(), low, farthest(high, limits.GetHigh(), 0)));
}

bool CrossingFinder::RunsOnToAnEnd(const SampledEdge& edge, int segment,
                                   const SampledEdge& other) const {
  const std::vector<DiscretPoint>& points = edge.Points();
  const auto isNear = [&](const DiscretPoint& point) {
    return other.Whole().To(point.position).distance <= _toleranceG0;
  };
  const auto before = points.begin() + segment + 1;
  if (!IsClosed(edge)) {
    return std::all_of(points.begin(), before, isNear) || std::all_of(before, points.end(), isNear);
  }
  // A closed edge has no end: its start is a place like any other.
  return std::ranges::all_of(points, isNear);
}

std::vector<CurvePairFoot> CrossingFinder::SelfCrossings(const SampledEdge& edge) const {
  const std::vector<DiscretPoint>& points = edge.Points();
  std::vector<double> along(points.size(), 0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    along[i] = along[i - 1] + points[i - 1].position.DistanceTo(points[i].position);
  }
  const double total = along.back();
  const bool isClosed = IsClosed(edge);
  const double leastGap = 2 * PairTolerance();

  std::vector<CrossingRecord> records;
  for (int s = 0; s < edge.SegmentCount(); ++s) {
    for (int t = s + 2; t < edge.SegmentCount(); ++t) {
      double gap = along[t] - along[s + 1];
      if (isClosed) gap = std::min(gap, total - along[t + 1] + along[s]);
      if (gap <= leastGap) continue;
      if (!BoxIntersection(edge.SegmentBox(s), edge.SegmentBox(t), PairTolerance())) continue;
      if (!Crossing(edge, s, edge, t)) continue;
      const CurvePairFoot foot = edge.Piece(s).To(edge.Piece(t));
      if (foot.distance >= _toleranceG0) continue;
      records.push_back({{ExtremitiesInTolIntersect(edge, s, edge.Piece(t), _toleranceG0),
                          ExtremitiesInTolIntersect(edge, t, edge.Piece(s), _toleranceG0)},
                         foot});
    }
  }
  RemoveDuplicates(records);

  std::vector<CurvePairFoot> crossings;
  for (const CrossingRecord& record : records) crossings.push_back(record.foot);
  return crossings;
}

std::vector<CurvePairFoot> CrossingFinder::ExtremitiesTest(const SampledEdge& stem,
                                                           const SampledEdge& bar) const {
  if (!BoxIntersection(stem.Box(), bar.Box(), PairTolerance())) return {};
  const double tolerance = _toleranceG0 + std::min({kEndReachInChordalErrors * _chordalError,
                                                    stem.Length(), bar.Length()});
  const VKMCrvLimits limits = bar.Limits();
  std::vector<CurvePairFoot> touches;
  for (const DiscretPoint& end : {stem.Points().front(), stem.Points().back()}) {
    if (!bar.Box().IsContaining(end.position, tolerance)) continue;
    const CurveFoot foot = bar.Whole().To(end.position);
    const bool isInside =
        foot.parameter > limits.At(kEndShare) && foot.parameter < limits.At(1 - kEndShare);
    if (isInside && foot.distance <= tolerance) {
      touches.push_back({end.parameter, foot.parameter, foot.distance});
    }
  }
  return touches;
}

}  // namespace vkm::breaking
