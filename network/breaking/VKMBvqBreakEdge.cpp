#include "VKMBvqBreakEdge.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <set>
#include <span>

#include "VKMCldEdgeFaceServices.h"
#include "VKMCldTolerance.h"
#include "network/breaking/CrossingFinder.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/geometry/measure/CurveDistance.h"
#include "platform/geometry/measure/CurveLength.h"
#include "platform/math/PointGrid.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/journal/VKMHWBJournalList.h"

using namespace vkm::breaking;

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr double kToleranceInMeanLengths = 0.025;
constexpr double kMergeInTolerances = 0.2;
/// Strokes drawn on a scan that come within this share of the G0 tolerance touch there, whether or
/// not they cross: within G0 they cannot be told apart from touching, and a stroke left apart from
/// another that close would bound a loop that holds it without a node.
constexpr double kTouchInTolerances = 1.0;
/// Without a G0 tolerance, the polylines follow the resolution: 0.05 at the usual 0.001.
constexpr double kChordalErrorInResolutions = 50;
/// Points at which a third edge is compared with a shared stretch between two of its crossings.
constexpr int kCrossingSamples = 16;

struct InputEdge {
  VKMEdge* given;
  VKMEdge* working;  ///< The given edge, or the NURBS that stands for a circle.
  VKMFace* face = nullptr;
  int constraint = 0;
  std::vector<double> cuts = {};
  /// For each cut, the other edge of the pair that made it; the edge itself where it crosses
  /// itself.
  std::vector<std::size_t> cutsFrom = {};

  bool IsOnSurface() const {
    VKMPCurve* pcurve = nullptr;
    VKMSurface* surface = nullptr;
    return face || VKMCldEdgeFaceServices::GetPCurveAndSurfaceOnEdge(working, pcurve, surface) ==
                       VKMCldEdgeFaceServices::kGeneralPCurve;
  }
};

struct Contact {
  VKMMathPoint onFirst;
  VKMMathPoint onSecond;
  double distance;
};

/// One cut for each run of cuts along the edge that lie each within `tolerance` of the one before,
/// at the mean of their lengths along it, and none for a run that comes within `tolerance` of an
/// end of the edge, where that end makes the node. Nearness is measured along the edge, so that the
/// two cuts where an edge crosses itself, which lie at one point, both stay. The runs and their
/// means are alike whichever way the edge runs, and so are the places where it is cut.
std::vector<double> MergedCuts(std::vector<double> cuts, const SampledEdge& edge,
                               double tolerance) {
  std::ranges::sort(cuts);
  const double low = edge.Limits().GetLow();
  const vkm::CurveLength lengths(edge.Curve(), edge.Limits());
  const double total = lengths.Between(low, edge.Limits().GetHigh());
  std::vector<double> along;
  for (const double cut : cuts) along.push_back(lengths.Between(low, cut));
  std::vector<double> kept;
  for (std::size_t first = 0; first < along.size();) {
    std::size_t last = first;
    while (last + 1 < along.size() && along[last + 1] - along[last] < tolerance) ++last;
    const bool isAtAnEnd = along[first] < tolerance || total - along[last] < tolerance;
    if (!isAtAnEnd && first == last) kept.push_back(cuts[first]);
    if (!isAtAnEnd && first < last) {
      const auto run = std::span(along).subspan(first, last - first + 1);
      const double mean = std::accumulate(run.begin(), run.end(), 0.0) / run.size();
      kept.push_back(lengths.ParameterAt(low, mean));
    }
    first = last + 1;
  }
  return kept;
}

/// Adds a cut in the middle of the length of each piece whose ends lie within `tolerance` of each
/// other and which is longer than twice that, so that a closed piece becomes two edges between two
/// nodes rather than one edge that no node can hold.
std::vector<double> WithClosedPiecesHalved(std::vector<double> cuts, const SampledEdge& edge,
                                           double tolerance) {
  const VKMCurve& curve = edge.Curve();
  const VKMCrvLimits limits = edge.Limits();
  const vkm::CurveLength lengths(curve, limits);
  std::vector<double> halves;
  for (const VKMCrvLimits& piece : vkm::SplitAt(limits, cuts)) {
    const double length = lengths.Between(piece.GetLow(), piece.GetHigh());
    const double chord =
        curve.EvalPoint(piece.GetLow()).DistanceTo(curve.EvalPoint(piece.GetHigh()));
    if (chord <= tolerance && length > 2 * tolerance) {
      halves.push_back(lengths.ParameterAt(piece.GetLow(), length / 2));
    }
  }
  cuts.insert(cuts.end(), halves.begin(), halves.end());
  std::ranges::sort(cuts);
  return cuts;
}

/// Joins each short piece to the next, and a short last one to the one before.
void JoinShortPieces(std::vector<VKMCrvLimits>& pieces, const vkm::CurveLength& lengths,
                     double leastLength) {
  const auto isShort = [&](const VKMCrvLimits& piece) {
    return lengths.Between(piece.GetLow(), piece.GetHigh()) < leastLength;
  };
  while (pieces.size() > 1) {
    auto piece = std::ranges::find_if(pieces, isShort);
    if (piece == pieces.end()) return;
    if (piece + 1 == pieces.end()) --piece;
    *piece = {piece->GetLow(), (piece + 1)->GetHigh()};
    pieces.erase(piece + 1);
  }
}

}  // namespace

struct VKMBvqBreakEdge::State {
  State(VKMGeoFactory* geoFactory, const VKMTopData* data)
      : factory(geoFactory),
        journal(data ? data->GetJournal() : nullptr),
        services(data ? data->GetSoftwareConfiguration() : nullptr),
        leastTolerance(VKMCldTolerance::ResolutionG0Half(geoFactory)) {}

  bool InitDataBase();
  bool FindCuts(const CrossingFinder& finder, std::size_t first, std::size_t second);
  void AddCut(std::size_t edge, double parameter, std::size_t from) {
    edges[edge].cuts.push_back(parameter);
    edges[edge].cutsFrom.push_back(from);
  }
  bool IsWithin(std::size_t edge, double low, double high, double parameter) const;
  vkm::CurveFoot FootAlong(std::size_t edge, double low, double high,
                           const VKMMathPoint& point) const;
  void CarryCutsAlongSharedStretches();
  void PseudoInterEnCompte(std::size_t first, std::size_t second, const vkm::CurvePairFoot& foot);
  std::vector<VKMCrvLimits> KeptPieces(const InputEdge& edge) const;
  std::vector<VKMMathPoint> PieceEnds() const;
  bool EachContactMakesOneNode() const;
  bool BuildResultingEdges();
  bool BuildPieces(int number, VKMBody* body);
  int EdgeCount() const { return static_cast<int>(edges.size()); }

  VKMGeoFactory* factory;
  VKMHWBJournalList* journal;
  VKMCldEdgeFaceServices services;
  double leastTolerance;
  std::optional<double> toleranceG0;
  double filterLength = -1;
  bool recordsContacts = false;

  std::vector<InputEdge> edges;
  std::vector<SampledEdge> samples;
  std::vector<Contact> contacts;
  struct Share {
    std::size_t first, second;
    SharedStretch stretch;
  };
  std::vector<Share> shares;
  /// Where two edges meet: the two edges, their parameters there, the place midway, and whether it
  /// is an end of a stretch that they share rather than a place where they cross.
  struct PairCrossing {
    std::array<std::size_t, 2> edges;
    std::array<double, 2> parameters;
    VKMMathPoint meeting;
    bool isStretchEnd;
  };
  std::vector<PairCrossing> pairCrossings;
  bool IsSameCrossingOfAStretch(const PairCrossing& a, const PairCrossing& b,
                                const Share& share) const;
  void JoinCrossingsOfSharedStretches();
  std::vector<VKMMathPoint> meetings;  ///< Midway between the nearest points where two edges meet.
  std::vector<VKMMathPoint> cutPoints;
  VKMRawCollint cutCounts;
  VKMListPtrVKMEdge pieces;
  VKMRawCollint ancestors;
};

bool VKMBvqBreakEdge::State::InitDataBase() {
  samples.clear();
  contacts.clear();
  shares.clear();
  pairCrossings.clear();
  meetings.clear();
  cutPoints.clear();
  cutCounts.RemoveAll();
  pieces.RemoveAll();
  ancestors.RemoveAll();

  const double chordalError =
      toleranceG0 ? kChordalErrorInTolerances * *toleranceG0
                  : kChordalErrorInResolutions * VKMCldTolerance::ResolutionG0(factory);
  double meanLength = 0;
  for (InputEdge& edge : edges) {
    edge.cuts.clear();
    edge.cutsFrom.clear();
    auto sampled = SampledEdge::Of(services, edge.working, chordalError);
    if (!sampled) return false;
    meanLength += sampled->Length() / EdgeCount();
    samples.push_back(std::move(*sampled));
  }
  if (!toleranceG0) toleranceG0 = kToleranceInMeanLengths * meanLength;
  return true;
}

void VKMBvqBreakEdge::State::PseudoInterEnCompte(std::size_t first, std::size_t second,
                                                 const vkm::CurvePairFoot& foot) {
  if (!recordsContacts) return;
  contacts.push_back({samples[first].Curve().EvalPoint(foot.firstParameter),
                      samples[second].Curve().EvalPoint(foot.secondParameter), foot.distance});
}

/// The ranges of the pieces that are built for a cut edge, along its curve.
std::vector<VKMCrvLimits> VKMBvqBreakEdge::State::KeptPieces(const InputEdge& edge) const {
  const vkm::CurveLength lengths(*edge.working->GetFirstCurve(), edge.working->GetLimits());
  std::vector<VKMCrvLimits> ranges = vkm::SplitAt(edge.working->GetLimits(), edge.cuts);
  if (edge.IsOnSurface() && edge.constraint >= 1) JoinShortPieces(ranges, lengths, filterLength);
  std::erase_if(ranges, [&](const VKMCrvLimits& range) {
    return lengths.Between(range.GetLow(), range.GetHigh()) < filterLength;
  });
  return ranges;
}

/// Both ends of every piece that the run is to hand back, an uncut edge standing for itself.
std::vector<VKMMathPoint> VKMBvqBreakEdge::State::PieceEnds() const {
  std::vector<VKMMathPoint> ends;
  for (const InputEdge& edge : edges) {
    const VKMCrvLimits whole = edge.working->GetLimits();
    const std::vector<VKMCrvLimits> ranges =
        edge.cuts.empty() ? std::vector{whole} : KeptPieces(edge);
    for (const VKMCrvLimits& range : ranges) {
      ends.push_back(edge.working->EvalPoint(range.GetLow()));
      ends.push_back(edge.working->EvalPoint(range.GetHigh()));
    }
  }
  return ends;
}

/// The ends of the pieces that lie within G0 of a place where two edges meet are sure to be
/// gathered into one node only when each lies within G0 of every other, as the cuts there do.
/// Nodes gather ends that lie within G0 of one already gathered, so the ends within G0 of those
/// belong to the place as well: the start of a closed stroke drawn just beside the contact, or the
/// end of a piece beyond a shorter one that is dropped. Where two of them lie farther apart than
/// G0, the place may become two nodes, and the loops about it would be built as if the strokes
/// were apart. A grid of the ends keeps each search local, so that the cost grows with the number
/// of pieces and not with its square.
bool VKMBvqBreakEdge::State::EachContactMakesOneNode() const {
  const std::vector<VKMMathPoint> ends = PieceEnds();
  const double tolerance = *toleranceG0;
  vkm::PointGrid grid(tolerance);
  for (const VKMMathPoint& end : ends) grid.Add(end);
  const auto near = [&](const VKMMathPoint& point) {
    std::vector<int> found = grid.Within(point, tolerance);
    std::erase_if(found, [&](int k) { return ends[k].DistanceTo(point) > tolerance; });
    return found;
  };

  std::vector<bool> isGathered(ends.size(), false);
  for (const VKMMathPoint& meeting : meetings) {
    std::vector<int> gathered = near(meeting);
    for (const int k : gathered) isGathered[k] = true;
    for (std::size_t next = 0; next < gathered.size(); ++next) {
      for (const int k : near(ends[gathered[next]])) {
        if (isGathered[k]) continue;
        isGathered[k] = true;
        gathered.push_back(k);
      }
    }
    for (std::size_t a = 0; a < gathered.size(); ++a) {
      for (std::size_t b = a + 1; b < gathered.size(); ++b) {
        if (ends[gathered[a]].DistanceTo(ends[gathered[b]]) > tolerance) return false;
      }
    }
    for (const int k : gathered) isGathered[k] = false;
  }
  return true;
}

/// Answers false, with nothing recorded, where the pair's contacts may make one node or two.
bool VKMBvqBreakEdge::State::FindCuts(const CrossingFinder& finder, std::size_t first,
                                      std::size_t second) {
  std::vector<SharedStretch> shared;
  std::size_t endCuts = 0;
  const auto found = finder.IntersectionEdgeEdge(samples[first], samples[second], shared, endCuts);
  if (!found) return false;
  for (const SharedStretch& stretch : shared) shares.push_back({first, second, stretch});
  const std::vector<vkm::CurvePairFoot>& crossings = *found;
  for (std::size_t k = 0; k < crossings.size(); ++k) {
    const vkm::CurvePairFoot& crossing = crossings[k];
    pairCrossings.push_back({{first, second},
                             {crossing.firstParameter, crossing.secondParameter},
                             Midpoint(samples[first].Curve().EvalPoint(crossing.firstParameter),
                                      samples[second].Curve().EvalPoint(crossing.secondParameter)),
                             k < endCuts});
    PseudoInterEnCompte(first, second, crossing);
  }

  // The end of an open stroke that lands on the other edge away from where they cross meets it
  // there too, as the end of a stroke that crosses another and then runs along it does; an end at
  // a crossing is cut there already, and the seam of a closed stroke is no end.
  const auto isAtACrossing = [&](const VKMMathPoint& end) {
    return std::ranges::any_of(crossings, [&](const vkm::CurvePairFoot& crossing) {
      return samples[first].Curve().EvalPoint(crossing.firstParameter).DistanceTo(end) <=
             *toleranceG0;
    });
  };
  for (const auto& [stem, bar] : {std::pair(first, second), std::pair(second, first)}) {
    const std::vector<DiscretPoint>& points = samples[stem].Points();
    const bool isClosed =
        points.front().position.DistanceTo(points.back().position) <= *toleranceG0;
    if (!crossings.empty() && isClosed) continue;
    for (const vkm::CurvePairFoot& touch : finder.ExtremitiesTest(samples[stem], samples[bar])) {
      if (isAtACrossing(samples[stem].Curve().EvalPoint(touch.firstParameter))) continue;
      AddCut(bar, touch.secondParameter, stem);
      PseudoInterEnCompte(stem, bar, touch);
    }
  }
  return true;
}

/// Whether a parameter of an edge lies inside a range of lengths along it, round the seam of a
/// closed edge where the range runs over it.
bool VKMBvqBreakEdge::State::IsWithin(std::size_t edge, double low, double high,
                                      double parameter) const {
  const vkm::CurveLength& lengths = samples[edge].Lengths();
  const double total = lengths.Total();
  const double along = lengths.Between(samples[edge].Limits().GetLow(), parameter);
  return std::ranges::any_of(std::array{-1, 0, 1}, [&](int turns) {
    const double shifted = along + turns * total;
    return shifted > low && shifted < high;
  });
}

/// The foot of a point on the part of an edge between two lengths along it from its low limit,
/// round the seam of a closed edge where the range runs over it. Another stretch of the edge that
/// comes back near the point, past a turn or round a loop, cannot take the foot.
vkm::CurveFoot VKMBvqBreakEdge::State::FootAlong(std::size_t edge, double low, double high,
                                                 const VKMMathPoint& point) const {
  const SampledEdge& sampled = samples[edge];
  const vkm::CurveLength& lengths = sampled.Lengths();
  const double total = lengths.Total();
  const double start = sampled.Limits().GetLow();
  const bool isClosed = sampled.Points().front().position.DistanceTo(
                            sampled.Points().back().position) <= *toleranceG0;
  std::optional<vkm::CurveFoot> best;
  for (const int turns : isClosed ? std::vector{-1, 0, 1} : std::vector{0}) {
    const double from = std::max(0.0, low + turns * total);
    const double to = std::min(total, high + turns * total);
    if (!(from < to)) continue;
    const VKMCrvLimits part(lengths.ParameterAt(start, from), lengths.ParameterAt(start, to));
    const vkm::CurveFoot foot = vkm::CurveDistance(sampled.Curve(), part).To(point);
    if (!best || foot.distance < best->distance) best = foot;
  }
  return best ? *best : sampled.Whole().To(point);
}

/// Whether `a`, where a third edge crosses the first edge of a shared stretch, and `b`, where it
/// crosses the second, are one crossing of the stretch: each inside the stretch on its edge, and
/// the third edge within G0 of the stretch on both edges all the way between them.
bool VKMBvqBreakEdge::State::IsSameCrossingOfAStretch(const PairCrossing& a, const PairCrossing& b,
                                                      const Share& share) const {
  const auto slotOf = [](const PairCrossing& crossing, std::size_t edge) {
    return crossing.edges[0] == edge ? 0 : crossing.edges[1] == edge ? 1 : -1;
  };
  if (a.isStretchEnd || b.isStretchEnd) return false;
  const int onFirst = slotOf(a, share.first);
  const int onSecond = slotOf(b, share.second);
  if (onFirst < 0 || onSecond < 0) return false;
  const std::size_t third = a.edges[1 - onFirst];
  if (third != b.edges[1 - onSecond] || third == share.first || third == share.second) {
    return false;
  }
  const SharedStretch& stretch = share.stretch;
  if (!IsWithin(share.first, stretch.firstLow, stretch.firstHigh, a.parameters[onFirst]) ||
      !IsWithin(share.second, stretch.secondLow, stretch.secondHigh, b.parameters[onSecond])) {
    return false;
  }
  const double from = a.parameters[1 - onFirst];
  const double to = b.parameters[1 - onSecond];
  const SampledEdge& crossing = samples[third];
  for (int k = 0; k <= kCrossingSamples; ++k) {
    const VKMMathPoint point =
        crossing.Curve().EvalPoint(from + (to - from) * k / kCrossingSamples);
    if (FootAlong(share.first, stretch.firstLow, stretch.firstHigh, point).distance >
            *toleranceG0 ||
        FootAlong(share.second, stretch.secondLow, stretch.secondHigh, point).distance >
            *toleranceG0) {
      return false;
    }
  }
  return true;
}

/// A third edge that crosses a stretch that two edges share crosses each of them at its own nearest
/// place, and where it crosses at a shallow angle, or the two lie apart across the stretch, those
/// places lie apart along it, by more than G0 at times: the crossing would become two nodes, or a
/// node and a sliver, where the strokes cross once. Crossings of one edge with the edges of a
/// stretch, joined by it staying within G0 of them, are one crossing: all are moved to the mean of
/// their places, each edge cut at its foot there. The mean is taken over the whole group, so that
/// neither the order of the edges nor of the stretches decides it.
void VKMBvqBreakEdge::State::JoinCrossingsOfSharedStretches() {
  if (shares.empty()) return;
  std::vector<std::size_t> group(pairCrossings.size());
  for (std::size_t k = 0; k < group.size(); ++k) group[k] = k;
  const auto root = [&](std::size_t k) {
    while (group[k] != k) k = group[k] = group[group[k]];
    return k;
  };
  bool isJoined = false;
  for (const Share& share : shares) {
    for (std::size_t a = 0; a < pairCrossings.size(); ++a) {
      for (std::size_t b = 0; b < pairCrossings.size(); ++b) {
        if (a == b || !IsSameCrossingOfAStretch(pairCrossings[a], pairCrossings[b], share)) {
          continue;
        }
        const std::size_t low = std::min(root(a), root(b)), high = std::max(root(a), root(b));
        group[high] = low;
        isJoined = true;
      }
    }
  }
  if (!isJoined) return;
  std::map<std::size_t, std::vector<std::size_t>> members;
  for (std::size_t k = 0; k < group.size(); ++k) members[root(k)].push_back(k);
  for (const auto& [_, joined] : members) {
    if (joined.size() < 2) continue;
    const VKMMathPoint first = pairCrossings[joined.front()].meeting;
    VKMMathVector offset(0, 0, 0);
    for (const std::size_t k : joined) offset += pairCrossings[k].meeting - first;
    const VKMMathPoint place = first + offset / static_cast<double>(joined.size());
    // The foot on each edge is sought along it about its own crossing, no farther than the place
    // can lie from there, so that no other stretch of the edge that comes near the place takes it.
    for (const std::size_t k : joined) {
      PairCrossing& crossing = pairCrossings[k];
      for (const int slot : {0, 1}) {
        const std::size_t edge = crossing.edges[slot];
        const double parameter = crossing.parameters[slot];
        const double along =
            samples[edge].Lengths().Between(samples[edge].Limits().GetLow(), parameter);
        const double reach =
            2 * samples[edge].Curve().EvalPoint(parameter).DistanceTo(place) + *toleranceG0;
        crossing.parameters[slot] = FootAlong(edge, along - reach, along + reach, place).parameter;
      }
      crossing.meeting = place;
    }
  }
}

/// Two edges that run along each other over a stretch stand for one stroke there: each is cut at
/// the ends of the stretch, and the pieces between are duplicates, of which one is kept. A cut that
/// a third edge makes on one of them inside the stretch, where it crosses or ends on it, is carried
/// over to the other at its foot, so that the pieces on both edges keep sharing their ends on
/// either side of it. A carried cut is carried on in turn, to every edge that runs along the
/// stretch, each time at the foot of the place where it was first made, and to each edge once: the
/// cuts an edge gets hang neither on the order of the edges nor on the way the carrying went, and
/// those that fall next to each other are merged into one later.
void VKMBvqBreakEdge::State::CarryCutsAlongSharedStretches() {
  if (shares.empty()) return;
  struct Pending {
    std::size_t edge;
    double parameter;
    std::size_t from;
    std::size_t origin;
  };
  std::vector<Pending> pending;
  std::vector<VKMMathPoint> origins;
  for (std::size_t k = 0; k < edges.size(); ++k) {
    for (std::size_t i = 0; i < edges[k].cuts.size(); ++i) {
      pending.push_back({k, edges[k].cuts[i], edges[k].cutsFrom[i], origins.size()});
      origins.push_back(samples[k].Curve().EvalPoint(edges[k].cuts[i]));
    }
  }
  std::set<std::pair<std::size_t, std::size_t>> reached;
  for (const Pending& cut : pending) reached.emplace(cut.edge, cut.origin);
  for (std::size_t next = 0; next < pending.size(); ++next) {
    const Pending cut = pending[next];
    for (const Share& share : shares) {
      for (const bool isFirst : {true, false}) {
        const std::size_t on = isFirst ? share.first : share.second;
        const std::size_t other = isFirst ? share.second : share.first;
        if (on != cut.edge || other == cut.from) continue;
        const SharedStretch& stretch = share.stretch;
        if (!IsWithin(on, isFirst ? stretch.firstLow : stretch.secondLow,
                      isFirst ? stretch.firstHigh : stretch.secondHigh, cut.parameter)) {
          continue;
        }
        if (reached.contains({other, cut.origin})) continue;
        const VKMMathPoint& point = origins[cut.origin];
        const double low = isFirst ? stretch.secondLow : stretch.firstLow;
        const double high = isFirst ? stretch.secondHigh : stretch.firstHigh;
        const vkm::CurveFoot foot = FootAlong(other, low, high, point);
        if (!IsWithin(other, low, high, foot.parameter)) continue;
        reached.emplace(other, cut.origin);
        AddCut(other, foot.parameter, on);
        meetings.push_back(Midpoint(point, samples[other].Curve().EvalPoint(foot.parameter)));
        pending.push_back({other, foot.parameter, on, cut.origin});
      }
    }
  }
}

bool VKMBvqBreakEdge::State::BuildPieces(int number, VKMBody* body) {
  const InputEdge& edge = edges[number - 1];
  VKMCurve* curve = edge.working->GetFirstCurve();
  const bool isOnSurface = edge.IsOnSurface();
  const bool isConstrained = edge.constraint >= 1;

  VKMListPtrVKMGeometry built;
  for (const VKMCrvLimits& range : KeptPieces(edge)) {
    VKMEdge* piece = isOnSurface || isConstrained
                         ? nullptr
                         : services.Edge_ReLimitation(factory, body, curve, &range);
    if (!piece) piece = services.BuildEdge(factory, body, curve, &range);
    if (!piece) return false;
    built.Append(piece);
    pieces.Append(piece);
    ancestors.Append(number);
  }
  if (journal) journal->Report(VKMHWBJournalList::kSubdivision, {edge.given}, built);
  return true;
}

bool VKMBvqBreakEdge::State::BuildResultingEdges() {
  if (!factory) return false;
  if (cutPoints.empty()) return true;
  VKMBody* body = factory->CreateBody();
  for (int number = 1; number <= EdgeCount(); ++number) {
    if (edges[number - 1].cuts.empty()) {
      pieces.Append(edges[number - 1].working);
      ancestors.Append(number);
    } else if (!BuildPieces(number, body)) {
      return false;
    }
  }
  return true;
}

VKMBvqBreakEdge::VKMBvqBreakEdge(VKMGeoFactory* factory, const VKMListPtrVKMEdge& edges,
                                 VKMTopData* data)
    : _state(std::make_unique<State>(factory, data)) {
  VKMBody* body = nullptr;
  for (VKMEdge* edge : edges) {
    VKMEdge* spline = _state->services.ReApproxEdgeCircle(factory, body, edge);
    _state->edges.push_back({edge, spline ? spline : edge});
  }
}

VKMBvqBreakEdge::~VKMBvqBreakEdge() = default;

void VKMBvqBreakEdge::SetFace(const VKMListPtrVKMFace& faces) {
  if (faces.Size() != _state->EdgeCount()) return;
  for (int k = 1; k <= faces.Size(); ++k) _state->edges[k - 1].face = faces[k];
}

void VKMBvqBreakEdge::SetConstraints(const VKMRawCollint& codes) {
  if (codes.Size() != _state->EdgeCount()) return;
  for (int k = 1; k <= codes.Size(); ++k) _state->edges[k - 1].constraint = codes[k];
}

void VKMBvqBreakEdge::SetEdgesToTrack(const VKMRawCollint&) {}

void VKMBvqBreakEdge::SetFilterLength(double length) { _state->filterLength = length; }

void VKMBvqBreakEdge::SetToleranceG0(double tolerance) {
  _state->toleranceG0 = std::max(_state->leastTolerance, tolerance);
}

void VKMBvqBreakEdge::SetAllIntersections() { _state->recordsContacts = true; }

int VKMBvqBreakEdge::ComputeBreakEdge() try {
  State& state = *_state;
  if (!state.InitDataBase()) return kFailed;

  // A touch is judged at the scale of the drawing, so that it counts alike at every scale.
  const double touchTolerance = kTouchInTolerances * *state.toleranceG0;
  const CrossingFinder finder(state.services, *state.toleranceG0, touchTolerance,
                              state.samples.empty() ? 0 : state.samples.front().ChordalError());
  for (std::size_t first = 0; first < state.edges.size(); ++first) {
    for (const vkm::CurvePairFoot& crossing : finder.SelfCrossings(state.samples[first])) {
      state.AddCut(first, crossing.firstParameter, first);
      state.AddCut(first, crossing.secondParameter, first);
      state.PseudoInterEnCompte(first, first, crossing);
    }
    for (std::size_t second = first + 1; second < state.edges.size(); ++second) {
      if (!state.FindCuts(finder, first, second)) return kFailed;
    }
  }
  state.JoinCrossingsOfSharedStretches();
  for (const State::PairCrossing& crossing : state.pairCrossings) {
    state.AddCut(crossing.edges[0], crossing.parameters[0], crossing.edges[1]);
    state.AddCut(crossing.edges[1], crossing.parameters[1], crossing.edges[0]);
    state.meetings.push_back(crossing.meeting);
  }
  state.CarryCutsAlongSharedStretches();

  bool hasRawCut = false;
  for (std::size_t k = 0; k < state.edges.size(); ++k) {
    std::vector<double>& cuts = state.edges[k].cuts;
    cuts = MergedCuts(std::move(cuts), state.samples[k], kMergeInTolerances * *state.toleranceG0);
    cuts = WithClosedPiecesHalved(std::move(cuts), state.samples[k], *state.toleranceG0);
    hasRawCut = hasRawCut || !cuts.empty();
    state.cutCounts.Append(static_cast<int>(cuts.size()));
    for (const double cut : cuts) {
      state.cutPoints.push_back(state.samples[k].Curve().EvalPoint(cut));
    }
  }
  if (!hasRawCut) return kDone;
  // Judged before any piece is made, so that a refusal leaves neither pieces nor journal entries.
  if (!state.EachContactMakesOneNode()) return kFailed;
  return state.BuildResultingEdges() ? kDone : kFailed;
} catch (const VKMError&) {
  return kFailed;
}

void VKMBvqBreakEdge::GetBreakResult(VKMListPtrVKMEdge& pieces) const {
  pieces.Append(_state->pieces);
}

void VKMBvqBreakEdge::GetBreakResult(VKMListPtrVKMMathPoint& points) const {
  for (const VKMMathPoint& point : _state->cutPoints) points.Append(new VKMMathPoint(point));
}

void VKMBvqBreakEdge::GetBreakResult(unsigned char& hasCuts) const {
  hasCuts = !_state->cutPoints.empty();
}

void VKMBvqBreakEdge::GetAncestorList(VKMRawCollint& ancestors) const {
  ancestors = _state->ancestors;
}

void VKMBvqBreakEdge::GetNbIntersection(VKMRawCollint& counts) const { counts = _state->cutCounts; }

void VKMBvqBreakEdge::GetAllIntersections(VKMListPtrVKMMathPoint& onFirst,
                                          VKMListPtrVKMMathPoint& onSecond,
                                          VKMRawColldouble& distances) const {
  onFirst.RemoveAll();
  onSecond.RemoveAll();
  distances.RemoveAll();
  for (const Contact& contact : _state->contacts) {
    onFirst.Append(new VKMMathPoint(contact.onFirst));
    onSecond.Append(new VKMMathPoint(contact.onSecond));
    distances.Append(contact.distance);
  }
}
