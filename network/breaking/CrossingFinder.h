#pragma once

#include <optional>
#include <vector>

#include "network/breaking/SampledEdge.h"
#include "platform/base/VKMExport.h"

namespace vkm::breaking {

/// The services' test of whether two segments cross seen along their common normal, with its
/// fractions in `fraction1` and `fraction2`. `distance` is always set to -1: the test measures
/// none.
VKM_EXPORT bool IntersectionDansLe2D(const VKMCldEdgeFaceServices& services,
                                     const VKMMathPoint& start1, const VKMMathPoint& end1,
                                     const VKMMathPoint& start2, const VKMMathPoint& end2,
                                     double tolerance, double& distance, double& fraction1,
                                     double& fraction2);

/// A stretch along which two edges run along each other, within the touch tolerance, in lengths
/// along each edge from its low limit. On a closed edge a range may start below 0 or end beyond the
/// edge's length: it runs round the seam.
struct SharedStretch {
  double firstLow = 0, firstHigh = 0;
  double secondLow = 0, secondHigh = 0;
};

/// Finds where two edges cross, and where the end of one touches the inside of the other.
class CrossingFinder {
public:
  /// Edges that cross meet within `toleranceG0`; edges that touch without crossing, such as a
  /// circle beside a line, within `touchTolerance`. The polylines stray up to `chordalError` from
  /// their curves.
  CrossingFinder(const VKMCldEdgeFaceServices& services, double toleranceG0, double touchTolerance,
                 double chordalError)
      : _services(services),
        _toleranceG0(toleranceG0),
        _touchTolerance(touchTolerance),
        _chordalError(chordalError) {}

  /// The nearest points at each crossing, nearest first. Edges on one curve have none. A crossing
  /// at a point of both polylines may come twice. None when two contacts are joined by stretches
  /// of both edges that part from each other by more than G0 but at most twice G0: whether they
  /// make one node or two, and so the loops between them, would hang on how the drawing strays.
  /// Edges that run along each other, over a stretch within the touch tolerance that has no one
  /// nearest place or that holds an end of one of them, give instead the ends of that stretch:
  /// where each parts from the other, or where one ends on the other, so that both keep the stretch
  /// between as a piece. The answer is the same whichever edge comes first and whichever way each
  /// runs. The limits, in G0 tolerances, and so alike at every scale and place:
  /// - a stretch has no one nearest place when two of its places lie within 0.05 of the nearest
  ///   distance and more than 1 apart, with the edges parting by more than that between them: 0.05
  ///   is how far the polylines on which contacts are found stray from the curves, so the search
  ///   cannot rank such places;
  /// - nor when the edges lie within 0.01 of each other over more than 48: bent from each other so
  ///   little (a radius beyond about 29,000), the places within 0.05 of the nearest span about 107,
  ///   more than the run;
  /// - a stretch that holds an end is run along when it is longer than 8: an end that comes within
  ///   the touch tolerance over that length meets the other edge at under about 7 degrees, where
  ///   the two run along each other rather than make a T.
  /// A stretch whose nearest place stands out, as where a circle touches a line or edges cross at a
  /// shallow angle, keeps its one cut at the nearest points.
  /// Two closed edges that each lie wholly within the touch tolerance of the other, one loop drawn
  /// twice, have no cut: they never part, and any one place would be chosen by rounding.
  /// The start of a closed edge makes a node as an end does: inside a shared stretch, the other
  /// edge is cut at its foot too.
  std::optional<std::vector<CurvePairFoot>> IntersectionEdgeEdge(const SampledEdge& first,
                                                                 const SampledEdge& second) const;
  /// The same, and the stretches that the edges run along each other over in `stretches`. The
  /// first `endCuts` of the answer are the cuts at the ends of those stretches, where the edges
  /// part or one ends on the other; the rest are where the edges cross or touch.
  std::optional<std::vector<CurvePairFoot>> IntersectionEdgeEdge(
      const SampledEdge& first, const SampledEdge& second, std::vector<SharedStretch>& stretches,
      std::size_t& endCuts) const;

  /// Where an edge crosses itself, within the G0 tolerance, nearest first: the lower parameter
  /// first. Only parts of the edge that lie farther apart along it than twice the pair tolerance
  /// count, and they must cross: a curve that only comes near itself is not cut.
  std::vector<CurvePairFoot> SelfCrossings(const SampledEdge& edge) const;

  /// The ends of `stem` that lie on `bar`, away from its ends: first on the stem, then on the bar.
  std::vector<CurvePairFoot> ExtremitiesTest(const SampledEdge& stem, const SampledEdge& bar) const;

private:
  /// What the polylines may add to the distance between two curves is allowed for.
  double PairTolerance() const { return _toleranceG0 + 2 * _chordalError; }

  /// Whether two segments cross at 5 degrees or more, seen along their common normal; the reach
  /// beyond their ends is a share of the pair tolerance.
  bool Crossing(const SampledEdge& first, int onFirst, const SampledEdge& second,
                int onSecond) const;

  /// How far the piece of `edge` between two of its parameters, the nearer way round when it is
  /// closed, strays from `other`. Any answer beyond `reach` stands for "farther than `reach`": the
  /// walk stops there.
  double Parting(const SampledEdge& edge, double from, double to, const SampledEdge& other,
                 double reach) const;

  bool IsClosed(const SampledEdge& edge) const {
    return edge.Points().front().position.DistanceTo(edge.Points().back().position) <= _toleranceG0;
  }

  /// Whether the polyline of `edge`, from one of the points of a segment on to one of its ends,
  /// stays within the G0 tolerance of `other`.
  bool RunsOnToAnEnd(const SampledEdge& edge, int segment, const SampledEdge& other) const;

  struct Meeting {
    CurvePairFoot foot;
    bool crosses;
  };
  std::optional<Meeting> SegmentsMeet(const SampledEdge& first, int onFirst,
                                      const SampledEdge& second, int onSecond) const;

  const VKMCldEdgeFaceServices& _services;
  double _toleranceG0;
  double _touchTolerance;
  double _chordalError;
};

}  // namespace vkm::breaking
