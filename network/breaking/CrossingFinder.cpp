#include "network/breaking/CrossingFinder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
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

/// Within a stretch, places nearer than the nearest by up to this many G0 tolerances are as near as
/// it: the polylines on which contacts are found stray that much from the curves, so their search
/// cannot rank them. Two such places that the edges part between leave no one of them nearer but by
/// how the drawing strays.
constexpr double kAsNearInTolerances = kChordalErrorInTolerances;

/// Edges that lie this close over a stretch, in G0 tolerances, lie on each other there; over more
/// than `kCoincidentRunInTolerances` they have no nearest place either. Within d over a run of
/// length L, they bend from each other by a radius of at least L^2 / (8 d), about 29,000 here; at
/// that radius the places within `kAsNearInTolerances` of the nearest span 2 sqrt(2 * 0.05 * R),
/// about 107, more than the run itself.
constexpr double kCoincidentInTolerances = 0.01;
constexpr double kCoincidentRunInTolerances = 48;

/// A stretch that holds an end of an edge and is longer than this many G0 tolerances is more than
/// the meeting of that end with the other edge: an end that stays within the touch tolerance of the
/// other over a length L meets it at an angle of at most asin(1 / L), about 7 degrees here, and the
/// edges run along each other from there rather than make a T.
constexpr double kEndRunInTolerances = 8;

/// Steps, in G0 tolerances along an edge, at which a stretch is followed and its ends are sought.
constexpr double kStretchStepInTolerances = 0.25;
constexpr int kBisections = 32;

/// A stretch of an edge that stays within a reach of another, in lengths along the edge from its
/// low limit; on a closed edge `low` may be negative or `high` beyond the length, round the seam.
struct Stretch {
  double low = 0, high = 0;
  bool isLowAnEnd = false, isHighAnEnd = false;
  double Length() const { return high - low; }
};

/// Follows an edge from one of its points along the places that lie within `reach` of another.
class StretchWalker {
public:
  StretchWalker(const SampledEdge& edge, const SampledEdge& other, double reach, double step,
                bool isClosed)
      : _edge(edge),
        _other(other),
        _reach(reach),
        _step(step),
        _isClosed(isClosed),
        _length(edge.Lengths().Total()) {}

  double ParameterAt(double along) const {
    if (_isClosed && _length > 0) along -= _length * std::floor(along / _length);
    return _edge.Lengths().ParameterAt(_edge.Limits().GetLow(), std::clamp(along, 0.0, _length));
  }
  double AlongAt(double parameter) const {
    return _edge.Lengths().Between(_edge.Limits().GetLow(), parameter);
  }
  VKMMathPoint PointAt(double along) const { return _edge.Curve().EvalPoint(ParameterAt(along)); }
  double Length() const { return _length; }
  /// Whether the seam of a closed edge lies inside a stretch of it, away from the stretch's ends.
  bool HoldsTheSeam(const Stretch& stretch) const {
    if (!_isClosed) return false;
    return std::ranges::any_of(std::array{0.0, _length}, [&](double seam) {
      return seam > stretch.low && seam < stretch.high;
    });
  }
  /// Whether a parameter lies away from the seam of a closed edge by more than the end share.
  bool IsAwayFromTheSeam(double parameter) const {
    return !_isClosed || std::abs(Wrapped(AlongAt(parameter))) > kEndShare * _length;
  }
  /// A difference of lengths along the edge, round the shorter way on a closed edge.
  double Wrapped(double difference) const {
    if (!_isClosed || !(_length > 0)) return difference;
    return difference - _length * std::round(difference / _length);
  }
  /// Whether a parameter lies away from the ends, as an end that makes a node there must.
  bool IsInside(double parameter) const {
    const VKMCrvLimits limits = _edge.Limits();
    return _isClosed || (parameter > limits.At(kEndShare) && parameter < limits.At(1 - kEndShare));
  }
  CurveFoot FootAt(double along) const { return _other.Whole().To(PointAt(along)); }
  double DistanceAt(double along) const { return FootAt(along).distance; }

  /// The stretch about the point at `parameter`, which lies within the reach. None where the whole
  /// of a closed edge lies within it. Unless `isExact`, its ends are the last steps within reach.
  std::optional<Stretch> About(double parameter, bool isExact) const {
    const double start = AlongAt(parameter);
    Stretch stretch;
    for (const int sense : {-1, 1}) {
      const auto end = Walk(start, sense, isExact);
      if (!end) return std::nullopt;
      (sense < 0 ? stretch.low : stretch.high) = end->first;
      (sense < 0 ? stretch.isLowAnEnd : stretch.isHighAnEnd) = end->second;
    }
    return stretch;
  }

  /// Where, going from the `end` of a stretch into it, the edge first comes within `nearness` of
  /// the other: the steps start from the end, so that the place does not hang on the edge's sense.
  double Inward(double end, int sense, double inner, double nearness) const {
    double outside = end;
    for (double along = end + sense * _step; sense * (inner - along) > 0; along += sense * _step) {
      if (DistanceAt(along) <= nearness) return Bisected(along, outside, nearness);
      outside = along;
    }
    return DistanceAt(inner) <= nearness ? Bisected(inner, outside, nearness) : end;
  }

  /// Whether no one place of the stretch is the nearest: two places as near as the nearest lie
  /// apart along it with the edges parting between them, or the edges lie on each other over a long
  /// run. The places are taken at steps from the low end of the stretch.
  bool HasNoNearestPlace(const Stretch& stretch, double nearest, double toleranceG0) const {
    std::vector<std::pair<double, double>> samples;
    for (double along = stretch.low; along <= stretch.high; along += _step) {
      samples.emplace_back(along, DistanceAt(along));
      nearest = std::min(nearest, samples.back().second);
    }
    const auto spread = [&](double within, double apart, bool mustPart) {
      std::optional<double> first, last;
      bool hasParted = false;
      for (const auto& [along, distance] : samples) {
        if (distance > nearest + within) {
          hasParted = hasParted || first.has_value();
          continue;
        }
        if (mustPart && hasParted && along - *first > apart) return true;
        if (!first) first = along;
        last = along;
      }
      return !mustPart && first && *last - *first > apart;
    };
    return spread(kAsNearInTolerances * toleranceG0, toleranceG0, true) ||
           spread(kCoincidentInTolerances * toleranceG0, kCoincidentRunInTolerances * toleranceG0,
                  false);
  }

private:
  /// The end of the stretch in one sense, and whether it is an end of the edge.
  std::optional<std::pair<double, bool>> Walk(double start, int sense, bool isExact) const {
    const auto boundary = [&](double inside, double outside) {
      return isExact ? Bisected(inside, outside, _reach) : inside;
    };
    double inside = start;
    for (double walked = _step;; walked += _step) {
      double along = start + sense * walked;
      if (_isClosed) {
        if (walked >= _length) return std::nullopt;
      } else if (along <= 0 || along >= _length) {
        along = sense < 0 ? 0 : _length;
        if (DistanceAt(along) <= _reach) return std::pair(along, true);
        return std::pair(boundary(inside, along), false);
      }
      if (DistanceAt(along) > _reach) return std::pair(boundary(inside, along), false);
      inside = along;
    }
  }

  /// The place between one within `nearness` and one beyond it where the distance is `nearness`.
  double Bisected(double inside, double outside, double nearness) const {
    for (int k = 0; k < kBisections; ++k) {
      const double middle = (inside + outside) / 2;
      (DistanceAt(middle) <= nearness ? inside : outside) = middle;
    }
    return inside;
  }

  const SampledEdge& _edge;
  const SampledEdge& _other;
  double _reach;
  double _step;
  bool _isClosed;
  double _length;
};

/// The cuts at both ends of the stretch that two edges share, or none when that stretch is too
/// short for them to run along each other. Where one edge ends inside the stretch, the other is cut
/// at the foot of that end, unless it ends there too. Where both go on, they part: each is followed
/// back from where it leaves the touch reach of the other to where it comes within `nearness` of
/// it, and cut there. Each edge's cut hangs on that edge and the other's curve alone, so that
/// neither edge's sense nor the order of the two decides it; at a parting at up to a right angle
/// the two cuts lie within 1.5 `nearness` of each other.
std::optional<std::vector<CurvePairFoot>> SharedStretchCuts(const StretchWalker& onFirst,
                                                            const Stretch& alongFirst,
                                                            const StretchWalker& onSecond,
                                                            const Stretch& alongSecond,
                                                            double nearness, double leastLength) {
  const double middle = (alongFirst.low + alongFirst.high) / 2;
  const auto onFirstAlong = [&](double parameter) {
    return middle + onFirst.Wrapped(onFirst.AlongAt(parameter) - middle);
  };
  const double secondMiddle = (alongSecond.low + alongSecond.high) / 2;
  const auto onSecondAlong = [&](double parameter) {
    return secondMiddle + onSecond.Wrapped(onSecond.AlongAt(parameter) - secondMiddle);
  };
  // The ends of each stretch as seen on the other edge.
  const double secondLowSeen = onFirstAlong(onSecond.FootAt(alongSecond.low).parameter);
  const double secondHighSeen = onFirstAlong(onSecond.FootAt(alongSecond.high).parameter);
  const double firstLowSeen = onSecondAlong(onFirst.FootAt(alongFirst.low).parameter);
  const double firstHighSeen = onSecondAlong(onFirst.FootAt(alongFirst.high).parameter);
  const double sharedOnFirst = std::min(alongFirst.high, std::max(secondLowSeen, secondHighSeen)) -
                               std::max(alongFirst.low, std::min(secondLowSeen, secondHighSeen));
  const double sharedOnSecond = std::min(alongSecond.high, std::max(firstLowSeen, firstHighSeen)) -
                                std::max(alongSecond.low, std::min(firstLowSeen, firstHighSeen));
  if (sharedOnFirst <= leastLength || sharedOnSecond <= leastLength) return std::nullopt;

  const bool isSameSense = secondLowSeen <= secondHighSeen;
  std::vector<CurvePairFoot> cuts;
  for (const bool isLow : {true, false}) {
    // This end of the stretch on the first edge, and the end of the second's that lies there.
    const bool isSecondLow = isLow == isSameSense;
    const double firstEnd = isLow ? alongFirst.low : alongFirst.high;
    const double secondEnd = isSecondLow ? alongSecond.low : alongSecond.high;
    const bool isFirstAnEnd = isLow ? alongFirst.isLowAnEnd : alongFirst.isHighAnEnd;
    const bool isSecondAnEnd = isSecondLow ? alongSecond.isLowAnEnd : alongSecond.isHighAnEnd;
    if (isFirstAnEnd && isSecondAnEnd) continue;
    if (isFirstAnEnd) {
      const CurveFoot foot = onFirst.FootAt(firstEnd);
      if (onSecond.IsInside(foot.parameter)) {
        cuts.push_back({onFirst.ParameterAt(firstEnd), foot.parameter, foot.distance});
      }
      continue;
    }
    if (isSecondAnEnd) {
      const CurveFoot foot = onSecond.FootAt(secondEnd);
      if (onFirst.IsInside(foot.parameter)) {
        cuts.push_back({foot.parameter, onSecond.ParameterAt(secondEnd), foot.distance});
      }
      continue;
    }
    const double onFirstPart = onFirst.Inward(firstEnd, isLow ? 1 : -1,
                                              isLow ? alongFirst.high : alongFirst.low, nearness);
    const double onSecondPart =
        onSecond.Inward(secondEnd, isSecondLow ? 1 : -1,
                        isSecondLow ? alongSecond.high : alongSecond.low, nearness);
    cuts.push_back({onFirst.ParameterAt(onFirstPart), onSecond.ParameterAt(onSecondPart),
                    onFirst.PointAt(onFirstPart).DistanceTo(onSecond.PointAt(onSecondPart))});
  }
  return cuts;
}

/// Takes out of `records` those of the stretches along which the edges run along each other, and
/// answers where each such stretch ends: the cuts where the edges part, and where one of them ends
/// on the other inside the stretch.
std::vector<CurvePairFoot> WhereTheyPart(const StretchWalker& onFirst,
                                         const StretchWalker& onSecond,
                                         std::vector<CrossingRecord>& records, double toleranceG0,
                                         double touchTolerance,
                                         std::vector<SharedStretch>& sharedStretches) {
  const auto isWithin = [](const StretchWalker& walker, const Stretch& stretch, double parameter) {
    const double along = walker.AlongAt(parameter);
    return std::ranges::any_of(std::array{-1, 0, 1}, [&](int turns) {
      const double shifted = along + turns * walker.Length();
      return shifted >= stretch.low && shifted <= stretch.high;
    });
  };

  std::vector<CurvePairFoot> cuts;
  std::vector<std::pair<Stretch, Stretch>> stretches;
  std::vector<std::pair<Stretch, Stretch>> checked;  // on the steps alone
  std::ranges::stable_sort(records, {}, [](const auto& record) { return record.foot.distance; });
  std::vector<bool> isAlong(records.size(), false);
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (isAlong[k]) continue;
    const CurvePairFoot& foot = records[k].foot;
    const auto holdsFoot = [&](const auto& pair) {
      return isWithin(onFirst, pair.first, foot.firstParameter) &&
             isWithin(onSecond, pair.second, foot.secondParameter);
    };
    if (std::ranges::any_of(stretches, holdsFoot)) {
      isAlong[k] = true;
      continue;
    }
    if (std::ranges::any_of(checked, holdsFoot)) continue;
    // Told first on the steps alone, which is all that most contacts need.
    const auto roughFirst = onFirst.About(foot.firstParameter, false);
    const auto roughSecond = onSecond.About(foot.secondParameter, false);
    if (!roughFirst && !roughSecond) {
      // Two closed edges, each wholly within the touch reach of the other: one loop drawn twice,
      // which the edges never part from. Any cut on it would lie where rounding puts it.
      isAlong.assign(records.size(), true);
      break;
    }
    if (!roughFirst || !roughSecond) continue;
    // A stretch that holds an end of either edge and is longer than a T-junction's is run along
    // too: that end makes a node, and so does the place where the edges part.
    const bool holdsAnEnd = roughFirst->isLowAnEnd || roughFirst->isHighAnEnd ||
                            roughSecond->isLowAnEnd || roughSecond->isHighAnEnd;
    const bool isAmbiguous = onFirst.HasNoNearestPlace(*roughFirst, foot.distance, toleranceG0) ||
                             onSecond.HasNoNearestPlace(*roughSecond, foot.distance, toleranceG0);
    checked.emplace_back(*roughFirst, *roughSecond);
    if (!isAmbiguous && !holdsAnEnd) continue;
    const auto alongFirst = onFirst.About(foot.firstParameter, true);
    const auto alongSecond = onSecond.About(foot.secondParameter, true);
    if (!alongFirst || !alongSecond) continue;
    // The ends come within the mean of the nearest the edges come and the touch reach, so that
    // each pair of cuts lies within G0 and makes one node, even for edges drawn side by side.
    // Records are in order of distance: this one is the nearest of its stretch.
    const double nearness = (foot.distance + touchTolerance) / 2;
    const auto shared = SharedStretchCuts(onFirst, *alongFirst, onSecond, *alongSecond, nearness,
                                          (isAmbiguous ? 1 : kEndRunInTolerances) * toleranceG0);
    if (!shared) continue;
    stretches.emplace_back(*alongFirst, *alongSecond);
    sharedStretches.push_back(
        {alongFirst->low, alongFirst->high, alongSecond->low, alongSecond->high});
    for (std::size_t j = k; j < records.size(); ++j) {
      if (isWithin(onFirst, *alongFirst, records[j].foot.firstParameter) &&
          isWithin(onSecond, *alongSecond, records[j].foot.secondParameter)) {
        isAlong[j] = true;
      }
    }
    cuts.insert(cuts.end(), shared->begin(), shared->end());
    // The seam of a closed edge makes a node, as an end does: where it lies inside the stretch, the
    // other edge is cut at its foot, so that both keep the same pieces on either side of it.
    if (onFirst.HoldsTheSeam(*alongFirst)) {
      const CurveFoot seam = onFirst.FootAt(0);
      if (onSecond.IsInside(seam.parameter) && onSecond.IsAwayFromTheSeam(seam.parameter)) {
        cuts.push_back({onFirst.ParameterAt(0), seam.parameter, seam.distance});
      }
    }
    if (onSecond.HoldsTheSeam(*alongSecond)) {
      const CurveFoot seam = onSecond.FootAt(0);
      if (onFirst.IsInside(seam.parameter) && onFirst.IsAwayFromTheSeam(seam.parameter)) {
        cuts.push_back({seam.parameter, onSecond.ParameterAt(0), seam.distance});
      }
    }
  }
  std::vector<CrossingRecord> rest;
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (!isAlong[k]) rest.push_back(records[k]);
  }
  records = std::move(rest);
  return cuts;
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
  std::vector<SharedStretch> stretches;
  std::size_t endCuts = 0;
  return IntersectionEdgeEdge(first, second, stretches, endCuts);
}

std::optional<std::vector<CurvePairFoot>> CrossingFinder::IntersectionEdgeEdge(
    const SampledEdge& first, const SampledEdge& second, std::vector<SharedStretch>& stretches,
    std::size_t& endCuts) const {
  stretches.clear();
  endCuts = 0;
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
  const double step = kStretchStepInTolerances * _toleranceG0;
  const StretchWalker alongFirst(first, second, _touchTolerance, step, IsClosed(first));
  const StretchWalker alongSecond(second, first, _touchTolerance, step, IsClosed(second));
  std::vector<CurvePairFoot> crossings =
      WhereTheyPart(alongFirst, alongSecond, records, _toleranceG0, _touchTolerance, stretches);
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
  const std::size_t alongCount = crossings.size();
  endCuts = alongCount;
  // A contact left to the end test is a contact all the same: a farther one joined to it within
  // G0, where the edges still cross seen along their common normal, is that end's meeting and no
  // node of its own.
  std::vector<CurvePairFoot> endContacts;
  for (const CrossingRecord& record : records) {
    if (!record.crosses && (RunsOnToAnEnd(first, record.on[0].segment, second) ||
                            RunsOnToAnEnd(second, record.on[1].segment, first))) {
      endContacts.push_back(record.foot);
      continue;
    }
    double parting = std::numeric_limits<double>::infinity();
    const auto partFrom = [&](const CurvePairFoot& nearer) {
      const double onFirst =
          Parting(first, nearer.firstParameter, record.foot.firstParameter, second, sliverReach);
      if (onFirst > sliverReach) return;
      parting = std::min(
          parting, std::max(onFirst, Parting(second, nearer.secondParameter,
                                             record.foot.secondParameter, first, sliverReach)));
    };
    for (const CurvePairFoot& nearer : std::span(crossings).subspan(alongCount)) partFrom(nearer);
    for (const CurvePairFoot& nearer : endContacts) partFrom(nearer);
    if (parting <= _toleranceG0) continue;
    if (parting <= sliverReach) return std::nullopt;
    crossings.push_back(record.foot);
  }
  // The same holds between the ends of stretches that the edges share and any other cut: two
  // stretches that part by less than twice G0 between them may be one stretch or two.
  for (std::size_t shared = 0; shared < alongCount; ++shared) {
    for (std::size_t other = shared + 1; other < crossings.size(); ++other) {
      const CurvePairFoot& a = crossings[shared];
      const CurvePairFoot& b = crossings[other];
      const double onFirst =
          Parting(first, a.firstParameter, b.firstParameter, second, sliverReach);
      if (onFirst > sliverReach) continue;
      const double parting = std::max(
          onFirst, Parting(second, a.secondParameter, b.secondParameter, first, sliverReach));
      if (parting > _toleranceG0 && parting <= sliverReach) return std::nullopt;
    }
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
