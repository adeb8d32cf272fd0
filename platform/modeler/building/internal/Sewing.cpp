/*
 * Rebuilds faces so that neighbouring borders share one edge. The loops are flattened into a list
 * of borders, and borders used once are paired by distance, closest pairs first. Vertices that
 * meet are identified before any copy is made; then each pair gets a common edge with a p-curve on
 * both surfaces, and the remaining edges are copied. The stored images are finally put back into
 * loops in their original order, from which new faces are built and grouped.
 */
#include "platform/modeler/building/internal/Sewing.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/measure/CurveDistance.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/building/internal/EdgeCopies.h"
#include "platform/modeler/building/internal/MatchedTrace.h"
#include "platform/topology/Connectivity.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/Topology.h"

namespace vkm {
namespace {

/// An edge in the loop of a face, as it will be in the new face.
struct Border {
  VKMMathPoint PointAt(double fraction) const { return curve->EvalPoint(limits.At(fraction)); }

  /// The vertex at the low (0) or the high (1) parameter.
  const VKMVertex* VertexAt(int end) const {
    // The sides of an edge follow its own direction while the limits follow the curve, so the
    // edge's orientation decides which vertex is at the low end.
    return edge->GetVertex(end == 0 ? edge->GetOrientation() : -edge->GetOrientation());
  }

  int face;
  int loop;
  VKMEdge* edge;
  short orientation;
  VKMPCurve* curve;
  VKMCrvLimits limits;
  // Has no edge until the border is sewn or copied.
  LoopEdge image;
};

struct Match {
  int first;
  int second;
  bool opposite;  ///< The two curves run against each other.
  double gap;
};

std::vector<Border> BordersOf(const std::vector<Oriented<VKMFace>>& faces) {
  std::vector<Border> borders;
  for (int face = 0; face < static_cast<int>(faces.size()); ++face) {
    const FaceRegion region(*faces[face].cell, VKMMathInfinite);
    for (int loop = 0; loop < static_cast<int>(region.GetLoops().size()); ++loop) {
      for (const BorderPiece& piece : region.GetLoops()[loop]) {
        if (!piece.edge) continue;
        borders.push_back(
            {face, loop, piece.edge, piece.orientation, piece.curve, piece.edge->GetLimits(), {}});
      }
    }
  }
  return borders;
}

/// The largest distance from samples of one border to the other, or the first above `limit`.
double Deviation(const Border& from, const Border& to, double limit) {
  constexpr int kLeastSamples = 24;
  constexpr int kLeastPerArc = 4;
  const CurveDistance distance(*to.curve, to.limits);
  const std::vector<VKMCrvLimits> arcs = SplitAt(from.limits, from.curve->GetBreaks(from.limits));
  // One arc gets 24 samples and three arcs get 8 each; ten arcs would get 2, so the minimum of 4
  // applies.
  const int count = std::max<int>(kLeastPerArc, kLeastSamples / arcs.size());
  double deviation = 0;
  for (const VKMCrvLimits& arc : arcs) {
    // Starts at 1 because an arc's low end is the high end of the one before. The very first point
    // is left to the end check in `Compare`.
    for (int i = 1; i <= count && deviation <= limit; ++i) {
      const VKMMathPoint point = from.curve->EvalPoint(arc.At(double(i) / count));
      deviation = std::max(deviation, distance.To(point).distance);
    }
  }
  return deviation;
}

/// For two closed borders, whose ends tell nothing: whether their first quarters lie apart.
bool RunApart(const Border& a, const Border& b) {
  const CurveDistance distance(*b.curve, b.limits);
  // The nearest points tell the direction: on limits from 0 to 1, a border running the same way
  // gives about 0.25 and 0.75, and an opposite one about 0.75 and 0.25.
  return distance.To(a.PointAt(0.25)).parameter > distance.To(a.PointAt(0.75)).parameter;
}

std::optional<Match> Compare(const std::vector<Border>& borders, int first, int second,
                             double tolerance) {
  const Border& a = borders[first];
  const Border& b = borders[second];
  // Borders of the same face are not joined, so a face is not closed onto itself here.
  if (a.face == b.face) return std::nullopt;
  const auto endGap = [&](int start) {
    return std::max(a.PointAt(0).DistanceTo(b.PointAt(start)),
                    a.PointAt(1).DistanceTo(b.PointAt(1 - start)));
  };
  const double along = endGap(0);
  const double against = endGap(1);
  double gap = std::min(along, against);
  // Comparing the ends is cheap and rules out most pairs before any curve distance is computed.
  // The negated form also rejects a gap that is not a number.
  if (!(gap <= tolerance)) return std::nullopt;
  // Edges that merely follow each other agree within their length, and sewing would fold them.
  tolerance = std::min(tolerance, std::min(a.edge->CalcLength(), b.edge->CalcLength()) / 2);
  gap = std::max(gap, Deviation(a, b, tolerance));
  // Both directions are needed: every sample of one border can be close to the other while the
  // other makes a detour that the first lacks.
  if (gap <= tolerance) gap = std::max(gap, Deviation(b, a, tolerance));
  if (!(gap <= tolerance)) return std::nullopt;
  // When both pairings of the ends lie within the tolerance, as on closed borders, their distances
  // cannot decide the direction and the shape has to.
  const bool endsTell = std::max(along, against) > tolerance;
  return Match{first, second, endsTell ? against < along : RunApart(a, b), gap};
}

/// The pairs of free borders to sew, the closest first where one has a choice.
std::vector<Match> MatchBorders(const std::vector<Border>& borders, double tolerance) {
  // A unit vector along which the edges of a regular layout all fall apart.
  constexpr VKMMathVector kSweep(2.0 / 7, 3.0 / 7, 6.0 / 7);
  std::unordered_map<const VKMEdge*, int> useCounts;
  for (const Border& border : borders) ++useCounts[border.edge];
  std::vector<std::pair<double, int>> sweep;
  for (int i = 0; i < static_cast<int>(borders.size()); ++i) {
    // An edge used twice already joins two borders, and one without a span has no direction to
    // match.
    if (useCounts[borders[i].edge] != 1 || !(borders[i].limits.GetSpan() > 0)) continue;
    const VKMMathPoint middle = Midpoint(borders[i].PointAt(0), borders[i].PointAt(1));
    sweep.emplace_back(Dot(middle.AsVector(), kSweep), i);
  }
  std::ranges::sort(sweep);

  std::vector<Match> matches;
  for (auto a = sweep.begin(); a != sweep.end(); ++a) {
    // Borders whose ends agree within the tolerance have middles no farther apart than that, and
    // projecting on a unit vector cannot increase the distance. The inner loop can therefore stop
    // at the first larger difference without losing a pair.
    for (auto b = a + 1; b != sweep.end() && b->first - a->first <= tolerance; ++b) {
      // The lower index comes first whatever the sweep order, so it is that border whose
      // parameters the common edge takes over.
      const auto [first, second] = std::minmax(a->second, b->second);
      if (const auto match = Compare(borders, first, second, tolerance)) matches.push_back(*match);
    }
  }
  std::ranges::stable_sort(matches, {}, &Match::gap);
  std::vector<bool> taken(borders.size());
  std::vector<Match> chosen;
  for (const Match& match : matches) {
    // Each border is sewn at most once. If A and B are 0.01 apart and B and C 0.02, A and B are
    // joined and C stays free.
    if (taken[match.first] || taken[match.second]) continue;
    taken[match.first] = taken[match.second] = true;
    chosen.push_back(match);
  }
  return chosen;
}

// Merges vertices across chains of matches: if 0 meets 1 and 1 meets 2, all three share one copy.
// Every vertex is mapped straight to its representative, since `EdgeCopies` follows a single step.
void IdentifyVertices(const std::vector<Border>& borders, const std::vector<Match>& matches,
                      EdgeCopies& copies) {
  OrderedSet<const VKMVertex*> vertices;
  std::vector<std::array<int, 2>> pairs;
  for (const Match& match : matches) {
    for (const int end : {0, 1}) {
      const VKMVertex* a = borders[match.first].VertexAt(end);
      const VKMVertex* b = borders[match.second].VertexAt(match.opposite ? 1 - end : end);
      if (a && b) pairs.push_back({vertices.Number(a), vertices.Number(b)});
    }
  }
  const std::vector<int> lowest = LowestConnected(vertices.Size(), pairs);
  for (int i = 0; i < vertices.Size(); ++i) copies.Identify(vertices[i], vertices[lowest[i]]);
}

void Sew(VKMGeoFactory& factory, Border& a, Border& b, bool opposite, EdgeCopies& copies) {
  VKMPCurve* onFirst = factory.CreatePCurve(a.curve->GetSurface(), a.curve->GetTrace(), a.limits);
  // The second trace is refitted to the first one's parameter, because the common edge has a
  // single range and both p-curves must give the same point at each parameter.
  VKMPCurve* onSecond = factory.CreatePCurve(
      b.curve->GetSurface(), MatchedTrace(*b.curve, b.limits, *a.curve, a.limits, opposite),
      a.limits);
  const std::array<VKMCurve*, 2> both{onFirst, onSecond};
  VKMVertex* start = copies.CopyOf(a.VertexAt(0));
  VKMEdge* edge =
      BuildEdge(*factory.CreateSimCurve(both), a.limits, start, copies.CopyOf(a.VertexAt(1)));
  const auto alongCurve = [](const Border& border) {
    // The new edge is built along the curve, so its sense in the loop combines two signs: a border
    // of orientation -1 on an edge of orientation -1 runs with the curve, giving 1. For the second
    // border, `opposite` flips the result.
    return static_cast<short>(border.orientation * border.edge->GetOrientation());
  };
  a.image = {edge, alongCurve(a), onFirst};
  b.image = {edge, static_cast<short>(opposite ? -alongCurve(b) : alongCurve(b)), onSecond};
}

}  // namespace

std::vector<std::vector<Oriented<VKMFace>>> SewFaces(VKMGeoFactory& factory,
                                                     const std::vector<Oriented<VKMFace>>& faces,
                                                     double tolerance) {
  std::vector<Border> borders = BordersOf(faces);
  const std::vector<Match> matches = MatchBorders(borders, tolerance);
  EdgeCopies copies(factory);
  IdentifyVertices(borders, matches, copies);
  for (const Match& match : matches) {
    Sew(factory, borders[match.first], borders[match.second], match.opposite, copies);
  }

  std::vector<std::vector<std::vector<LoopEdge>>> loops(faces.size());
  for (Border& border : borders) {
    if (!border.image.edge) {
      // Copies are made once per old edge, so two faces that shared an edge before share its copy
      // now.
      border.image = {copies.CopyOf(*border.edge), border.orientation, border.curve};
    }
    // Borders arrive face by face and loop by loop, so the last entry is the current loop. Growing
    // to the loop number also keeps a place for an earlier loop that has no edges.
    loops[border.face].resize(border.loop + 1);
    loops[border.face].back().push_back(border.image);
  }
  std::vector<Oriented<VKMFace>> sewn;
  std::unordered_map<const VKMFace*, short> oldSenses;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    // The old orientations are left out, since grouping has to work out how neighbours agree
    // across the new edges.
    sewn.push_back({BuildFace(*faces[i].cell->GetSurface(), loops[i]), kUnknownOrientation});
    oldSenses[sewn.back().cell] = faces[i].orientation;
  }

  std::vector<std::vector<Oriented<VKMFace>>> pieces = GroupFaces(sewn);
  for (std::vector<Oriented<VKMFace>>& piece : pieces) {
    const short sense = oldSenses[piece.front().cell];
    // Flips the piece as a whole: orientations 1 and -1 with an old sense of -1 become -1 and 1,
    // so the faces still agree with each other.
    for (Oriented<VKMFace>& face : piece) face.orientation *= sense;
  }
  return pieces;
}

}  // namespace vkm
