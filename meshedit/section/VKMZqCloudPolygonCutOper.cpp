#include "VKMZqCloudPolygonCutOper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "VKMCldTolerance.h"
#include "foundation/MemoryGuard.h"
#include "meshedit/section/PolygonCutInDouble.h"
#include "platform/cloud/CloudModel.h"
#include "platform/math/DisjointSets.h"
#include "platform/math/PointGrid.h"
#include "platform/math/VKMMathPlane.h"

namespace {

/// Roundings of a coordinate within which a vertex lies in the plane.
constexpr double kRoundingSpan = 16;

double LargestCoordinate(const VKMMathPoint& point) {
  return std::max({std::abs(point.x), std::abs(point.y), std::abs(point.z)});
}

/// Two cut points are one within this distance.
class Match {
public:
  explicit Match(double distance) : _distance(distance) {}

  double Distance() const { return _distance; }
  double SquareDistance() const { return _distance * _distance; }
  bool operator()(const VKMMathPoint& a, const VKMMathPoint& b) const {
    return a.SquareDistanceTo(b) < SquareDistance();
  }

private:
  double _distance;
};

/// Where the plane crosses a mesh edge, with the point numbers of that edge's ends.
struct CutPoint {
  VKMMathPoint point;
  int firstEnd;
  int secondEnd;
  int end = -1;  // the segment end that it is, as the chaining numbers them
  /// The same for every triangle of the edge, and for every edge that the point is a vertex of.
  std::pair<int, int> place = std::minmax(firstEnd, secondEnd);
};

using Segment = std::array<CutPoint, 2>;
using Polyline = std::deque<CutPoint>;

/// A flat patch, triangles that lie in the plane and join at edges: a mesh's place in the list of
/// the body's meshes, and the patch's lowest triangle there.
using PatchKey = std::pair<int, int>;

/// An edge in the plane on a border of its mesh, with the side of its triangle: -1 below, 1 above,
/// or 0 when the triangle lies in the plane, in the patch `patch`.
struct BorderEdge {
  Segment segment;
  int side;
  PatchKey patch;
};

/// An edge between a flat patch and a triangle on one side of the plane.
struct RimEdge {
  Segment segment;
  int side;
  PatchKey patch;
};

/// The edges in the plane that only the cut of every mesh together can settle.
struct EdgesInPlane {
  std::vector<BorderEdge> borders;
  std::vector<RimEdge> rims;
};

constexpr double kSearchMargin = 1.01;  // a grid's reach, beyond the match

/// Marching triangles on the heights of one mesh's vertices over the plane.
class MeshCut {
public:
  MeshCut(const VKMCldPolygon& mesh, int place, const VKMMathPlane& plane)
      : _mesh(mesh),
        _place(place),
        _heights(mesh.GetPointCount() + 1),
        _isDone(mesh.GetTriangleCount() + 1) {
    const double originReach = LargestCoordinate(plane.GetOrigin());
    for (int vertex = 1; vertex <= mesh.GetPointCount(); ++vertex) {
      const VKMMathPoint position = Position(vertex);
      const double height = Dot(plane.GetNormal(), position - plane.GetOrigin());
      // A height that rounding alone could give is a vertex in the plane: a face at a round
      // coordinate stays in the plane of that coordinate once the scene is turned or moved.
      const double rounding = kRoundingSpan * std::numeric_limits<double>::epsilon() *
                              (LargestCoordinate(position) + originReach);
      _heights[vertex] = std::isfinite(height) && std::abs(height) <= rounding ? 0.0 : height;
    }
  }

  /// Edges in the plane on borders and on flat patches go to `inPlane`, for all meshes together.
  void AppendTo(std::vector<Segment>& segments, EdgesInPlane& inPlane) {
    _inPlane = &inPlane;
    for (int triangle = 1; triangle <= _mesh.GetTriangleCount(); ++triangle) {
      if (const auto segment = Cut(triangle)) segments.push_back(*segment);
      if (IsFlat(triangle)) AppendFlatBorders(triangle);
    }
  }

private:
  VKMMathPoint Position(int vertex) const { return _mesh.GetPointAt(vertex); }

  std::optional<Segment> Cut(int triangle) {
    auto [low, middle, high] = _mesh.GetCorners(triangle);
    const auto order = [&](int& a, int& b) {
      if (_heights[b] < _heights[a]) std::swap(a, b);
    };
    order(low, middle);
    order(middle, high);
    order(low, middle);
    const bool isLowAlone = _heights[low] < 0 && _heights[middle] >= 0;
    const bool isHighAlone = _heights[middle] <= 0 && _heights[high] > 0;
    if ((!isLowAlone && !isHighAlone) || _isDone[triangle] || !_mesh.IsTriangleActive(triangle) ||
        !std::isfinite(_heights[low] + _heights[middle] + _heights[high])) {
      return std::nullopt;
    }

    const int alone = isLowAlone ? low : high;
    const int other = isLowAlone ? high : low;
    const double toMiddle = Share(alone, middle);
    const double toOther = Share(alone, other);
    const Segment segment{OnEdge(alone, middle, toMiddle), OnEdge(alone, other, toOther)};
    if (toMiddle == 1 && toOther == 1) {
      switch (EdgeInPlane(middle, other)) {
        case EdgeKind::Section:
          return segment;
        case EdgeKind::Touching:
          return std::nullopt;
        case EdgeKind::Border:
          _inPlane->borders.push_back({segment, _heights[alone] < 0 ? -1 : 1, {}});
          return std::nullopt;
        case EdgeKind::Rim:
          _inPlane->rims.push_back({segment, _heights[alone] < 0 ? -1 : 1, {_place, _lastFlat}});
          return std::nullopt;
      }
    }
    return segment;
  }

  enum class EdgeKind { Section, Touching, Border, Rim };

  bool IsFlat(int triangle) const {
    return _mesh.IsTriangleActive(triangle) &&
           std::ranges::all_of(_mesh.GetCorners(triangle), [&](int c) { return _heights[c] == 0; });
  }

  /// The lowest triangle of the flat patch of `triangle`, found once for the patch.
  int FlatPatch(int triangle) {
    if (_patchOf.empty()) _patchOf.assign(_mesh.GetTriangleCount() + 1, 0);
    if (_patchOf[triangle] != 0) return _patchOf[triangle];
    std::vector<int> patch{triangle};
    _patchOf[triangle] = -1;
    for (std::size_t open = 0; open < patch.size(); ++open) {
      const auto corners = _mesh.GetCorners(patch[open]);
      for (int k = 0; k < 3; ++k) {
        for (const int other : _mesh.GetTrianglesOfEdge(corners[k], corners[(k + 1) % 3])) {
          if (_patchOf[other] != 0 || !IsFlat(other)) continue;
          _patchOf[other] = -1;
          patch.push_back(other);
        }
      }
    }
    const int lowest = std::ranges::min(patch);
    for (const int member : patch) _patchOf[member] = lowest;
    return lowest;
  }

  /// The edges of a flat triangle on a border of the mesh, which a seam may join to others.
  void AppendFlatBorders(int triangle) {
    const auto corners = _mesh.GetCorners(triangle);
    for (int k = 0; k < 3; ++k) {
      const int from = corners[k];
      const int to = corners[(k + 1) % 3];
      const auto around = _mesh.GetTrianglesOfEdge(from, to);
      const auto active =
          std::ranges::count_if(around, [&](int other) { return _mesh.IsTriangleActive(other); });
      if (active != 1) continue;
      _inPlane->borders.push_back(
          {{OnEdge(from, to, 0), OnEdge(to, from, 0)}, 0, {_place, FlatPatch(triangle)}});
    }
  }

  /// What an edge in the plane is to the section. It belongs to it where its triangles lie on both
  /// sides, and not where they all lie on one side: the surface only touches the plane there, and
  /// a section through such a vertex would meet its own loops at it. An edge on a border, or on the
  /// rim of a flat patch, waits for the other meshes. Every triangle that would give the edge is
  /// done with.
  EdgeKind EdgeInPlane(int first, int second) {
    bool isBelow = false, isAbove = false, isInPlane = false;
    int count = 0;
    for (const int triangle : _mesh.GetTrianglesOfEdge(first, second)) {
      if (!_mesh.IsTriangleActive(triangle)) continue;
      ++count;
      _isDone[triangle] = true;
      for (const int corner : _mesh.GetCorners(triangle)) {
        if (corner == first || corner == second) continue;
        isBelow |= _heights[corner] < 0;
        isAbove |= _heights[corner] > 0;
        if (_heights[corner] == 0 && !isInPlane) {
          isInPlane = true;
          _lastFlat = FlatPatch(triangle);
        }
      }
    }
    if (count < 2) return EdgeKind::Border;
    if (isBelow && isAbove) return EdgeKind::Section;
    return isInPlane ? EdgeKind::Rim : EdgeKind::Touching;
  }

  double Share(int from, int to) const { return _heights[from] / (_heights[from] - _heights[to]); }

  CutPoint OnEdge(int from, int to, double share) const {
    const VKMMathPoint start = Position(from);
    const int first = _mesh.GetPointNumberAt(share < 1 ? from : to);
    const int second = _mesh.GetPointNumberAt(share > 0 ? to : from);
    return {start + share * (Position(to) - start), first, second};
  }

  const VKMCldPolygon& _mesh;
  int _place;                    // in the body's list of meshes
  std::vector<double> _heights;  // by vertex
  std::vector<bool> _isDone;     // by triangle
  EdgesInPlane* _inPlane = nullptr;
  std::vector<int> _patchOf;  // by triangle: the lowest triangle of its flat patch, 0 unknown
  int _lastFlat = 0;          // the patch of the last edge found on a rim
};

/// The lengths of the two sides of a flat patch's rim, and how far rounding of the corners'
/// coordinates could move their difference.
class RimSides {
public:
  void Add(const RimEdge& rim) {
    const auto& [start, end] = rim.segment;
    _lengths[rim.side > 0] += start.point.DistanceTo(end.point);
    _rounding += kRoundingSpan * std::numeric_limits<double>::epsilon() *
                 (LargestCoordinate(start.point) + LargestCoordinate(end.point));
  }

  /// Sides whose lengths only rounding tells apart are equal, and then the side below is kept:
  /// the sum would otherwise follow the order of the triangles and the pose.
  bool IsAboveShorter() const { return _lengths[1] < _lengths[0] - _rounding; }

private:
  std::array<double, 2> _lengths{};  // below and above
  double _rounding = 0;
};

/// Appends the edges in the plane that belong to the section, once each. Border edges are matched
/// with those of other meshes, or of triangles on points of their own, that lie on them: together
/// they are one edge with triangles on its sides, as an edge inside a mesh is, and flat patches
/// that meet at them are one patch. The rim of a flat patch is the section, except where the
/// surface crosses the plane through the patch, going on below it on one part of the rim and above
/// it on another: the rim on either side would do, and both would meet the rest of the section in
/// three segments at the vertices where the sides meet. The shorter side is kept, which the
/// triangles' numbers do not decide; of two equal sides, the one below the plane.
void AppendEdgesInPlane(const EdgesInPlane& inPlane, const Match& match,
                        std::vector<Segment>& segments) {
  // Patches that meet at a seam are one, known by the lowest key among them.
  std::vector<PatchKey> patches;
  for (const BorderEdge& edge : inPlane.borders) {
    if (edge.side == 0) patches.push_back(edge.patch);
  }
  for (const RimEdge& rim : inPlane.rims) patches.push_back(rim.patch);
  std::ranges::sort(patches);
  patches.erase(std::ranges::unique(patches).begin(), patches.end());
  const auto numberOf = [&](const PatchKey& key) {
    return static_cast<int>(std::ranges::lower_bound(patches, key) - patches.begin());
  };
  vkm::DisjointSets joined(static_cast<int>(patches.size()));

  const std::vector<BorderEdge>& edges = inPlane.borders;
  vkm::PointGrid starts(kSearchMargin * match.Distance());
  for (const BorderEdge& edge : edges) starts.Add(edge.segment[0].point);
  const auto isSame = [&](const Segment& a, const Segment& b) {
    return (match(a[0].point, b[0].point) && match(a[1].point, b[1].point)) ||
           (match(a[0].point, b[1].point) && match(a[1].point, b[0].point));
  };
  std::vector<RimEdge> rims = inPlane.rims;
  std::vector<bool> isGrouped(edges.size());
  for (std::size_t seed = 0; seed < edges.size(); ++seed) {
    if (isGrouped[seed]) continue;
    isGrouped[seed] = true;
    std::vector<int> group{static_cast<int>(seed)};
    for (std::size_t open = 0; open < group.size(); ++open) {
      for (const CutPoint& end : edges[group[open]].segment) {
        for (const int other : starts.Within(end.point, match.Distance())) {
          if (isGrouped[other] || !isSame(edges[group[open]].segment, edges[other].segment)) {
            continue;
          }
          isGrouped[other] = true;
          group.push_back(other);
        }
      }
    }
    std::ranges::sort(group);
    std::optional<int> below, above, flat;
    for (const int member : group) {
      const int side = edges[member].side;
      std::optional<int>& kind = side < 0 ? below : side > 0 ? above : flat;
      if (!kind) kind = member;
      if (side == 0) joined.Join(numberOf(edges[*flat].patch), numberOf(edges[member].patch));
    }
    if (below && above) {
      segments.push_back(edges[*below].segment);
    } else if (flat) {
      for (const auto& side : {below, above}) {
        if (side) rims.push_back({edges[*side].segment, edges[*side].side, edges[*flat].patch});
      }
    } else if (group.size() == 1) {
      segments.push_back(edges[seed].segment);
    }
  }

  std::map<PatchKey, RimSides> sides;
  vkm::PointGrid belowEnds(kSearchMargin * match.Distance());
  std::vector<PatchKey> belowPatches;
  for (RimEdge& rim : rims) {
    rim.patch = patches[joined.Lowest(numberOf(rim.patch))];
    sides[rim.patch].Add(rim);
    if (rim.side > 0) continue;
    for (const CutPoint& end : rim.segment) {
      belowEnds.Add(end.point);
      belowPatches.push_back(rim.patch);
    }
  }
  // A patch is crossed through where its rim goes from one side to the other at a vertex.
  std::set<PatchKey> crossed;
  for (const RimEdge& rim : rims) {
    if (rim.side < 0) continue;
    for (const CutPoint& end : rim.segment) {
      for (const int near : belowEnds.Within(end.point, match.Distance())) {
        if (belowPatches[near] == rim.patch && match(end.point, belowEnds.Point(near))) {
          crossed.insert(rim.patch);
        }
      }
    }
  }
  for (const RimEdge& rim : rims) {
    if (!crossed.contains(rim.patch) || (rim.side > 0) == sides.at(rim.patch).IsAboveShorter()) {
      segments.push_back(rim.segment);
    }
  }
}

/// Hands out the polylines of a list of segments.
///
/// Segments that run on from one another share a place of the mesh, the edge or the vertex where
/// they meet, whichever triangle they come from; a polyline grows through those places alone. Ends
/// that meet no other segment at their place, at a border or a seam between meshes, make one place
/// with the other such ends within the matching distance. Where more than two segments meet at a
/// place, each goes on through the one across from it in their turn about it, so the polylines do
/// not follow the order of the triangles.
class Chainer {
public:
  Chainer(std::vector<Segment> segments, Match match)
      : _segments(std::move(segments)),
        _match(match),
        _isTaken(_segments.size()),
        _partner(2 * _segments.size(), kNoEnd) {
    for (int piece = 0; piece < std::ssize(_segments); ++piece) {
      _segments[piece][0].end = 2 * piece;
      _segments[piece][1].end = 2 * piece + 1;
    }
    PlaceEnds();
    GatherLooseEnds();
    PlaceEnds();
    for (auto run = _byPlace.begin(); run != _byPlace.end();) {
      const auto next =
          std::find_if(run, _byPlace.end(), [&](auto& e) { return e.first != run->first; });
      if (next - run > 2 && (next - run) % 2 == 0) PairAcross({run, next});
      run = next;
    }
  }

  /// Empty at the end.
  Polyline Next() {
    for (; _seed < std::ssize(_segments); ++_seed) {
      const auto& [first, second] = _segments[_seed];
      if (_isTaken[_seed] || Matches(first, second)) continue;
      _isTaken[_seed] = true;
      Polyline polyline{first, second};
      for (int from = 0; const auto next = TakeNext(polyline, from);) {
        Attach(*next, polyline);
        from = next->end / 2 + 1;
      }
      // Ends at one place close a loop, though the ends gathered at a seam may lie up to a few
      // matching distances apart, and matching ends close one too.
      const CutPoint& front = polyline.front();
      const CutPoint& back = polyline.back();
      if (polyline.size() > 3 && (front.place == back.place || Matches(front, back))) {
        polyline.back() = polyline.front();
      }
      if (HasLength(polyline)) return polyline;
    }
    return {};
  }

private:
  static constexpr int kNoEnd = -1;

  /// A segment end to be joined to a tip of the polyline.
  struct Join {
    int end;
    bool isAtFront;
  };

  bool Matches(const CutPoint& a, const CutPoint& b) const { return _match(a.point, b.point); }

  CutPoint& EndPoint(int end) { return _segments[end / 2][end % 2]; }
  const CutPoint& EndPoint(int end) const { return _segments[end / 2][end % 2]; }

  void PlaceEnds() {
    _byPlace.clear();
    for (const Segment& segment : _segments) {
      for (const CutPoint& point : segment) _byPlace.push_back({point.place, point.end});
    }
    std::ranges::sort(_byPlace);
  }

  /// Gives the loose ends within the matching distance of one another, one after another, a place
  /// of their own. Mesh places are numbers of points, so these are negative.
  void GatherLooseEnds() {
    std::vector<int> loose;
    vkm::PointGrid grid(kSearchMargin * _match.Distance());
    for (const auto& [place, end] : _byPlace) {
      if (IsLoose(EndPoint(end))) {
        loose.push_back(end);
        grid.Add(EndPoint(end).point);
      }
    }
    std::vector<int> group(loose.size(), kNoEnd);
    int groups = 0;
    for (std::size_t seed = 0; seed < loose.size(); ++seed) {
      if (group[seed] != kNoEnd) continue;
      group[seed] = groups;
      for (std::vector<int> open{static_cast<int>(seed)}; !open.empty();) {
        const VKMMathPoint point = grid.Point(open.back());
        open.pop_back();
        for (const int other : grid.Within(point, _match.Distance())) {
          if (group[other] != kNoEnd || !_match(point, grid.Point(other))) continue;
          group[other] = groups;
          open.push_back(other);
        }
      }
      ++groups;
    }
    for (std::size_t i = 0; i < loose.size(); ++i) {
      EndPoint(loose[i]).place = {-1 - group[i], -1 - group[i]};
    }
  }
  const CutPoint& OtherEnd(int end) const { return _segments[end / 2][1 - end % 2]; }

  using PlacedEnd = std::pair<std::pair<int, int>, int>;

  /// The ends at the place of `point`, in the order of their numbers.
  std::span<const PlacedEnd> EndsAt(const CutPoint& point) const {
    return std::ranges::equal_range(_byPlace, point.place, {}, &PlacedEnd::first);
  }

  bool IsLoose(const CutPoint& point) const { return EndsAt(point).size() == 1; }

  /// Pairs the ends at one place, each with the one opposite in their turn about it: the turn's
  /// start and sense do not matter.
  void PairAcross(std::span<const PlacedEnd> placed) {
    std::vector<int> ends;
    for (const auto& [place, end] : placed) ends.push_back(end);
    std::vector<VKMMathVector> ways;
    for (const int end : ends) ways.push_back(OtherEnd(end).point - EndPoint(end).point);
    VKMMathVector normal;
    for (const VKMMathVector& way : ways) {
      const VKMMathVector across = Cross(ways[0], way);
      if (across.SquareNorm() > normal.SquareNorm()) normal = across;
    }
    if (!(normal.SquareNorm() > 0)) return;
    std::vector<std::pair<double, int>> turn;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      // From 0 to a full turn, so that a way straight back is half a turn whatever the sign of 0.
      double angle =
          std::atan2(Dot(normal, Cross(ways[0], ways[i])) / normal.Norm(), Dot(ways[0], ways[i]));
      if (angle < 0) angle += 2 * VKMPI;
      turn.emplace_back(angle, ends[i]);
    }
    std::ranges::sort(turn);
    const std::size_t half = turn.size() / 2;
    for (std::size_t i = 0; i < half; ++i) {
      _partner[turn[i].second] = turn[i + half].second;
      _partner[turn[i + half].second] = turn[i].second;
    }
  }

  /// The first free segment, from number `from` on and wrapping round, that goes on from a tip at
  /// its place.
  std::optional<Join> TakeNext(const Polyline& polyline, int from) {
    std::optional<Join> next;
    const auto rank = [&](int end) { return std::pair{end / 2 < from, end / 2}; };
    for (const bool isAtFront : {true, false}) {
      const CutPoint& tip = isAtFront ? polyline.front() : polyline.back();
      const int partner = tip.end == kNoEnd ? kNoEnd : _partner[tip.end];
      for (const auto& [place, end] : EndsAt(tip)) {
        if (_isTaken[end / 2] || (partner != kNoEnd && end != partner)) continue;
        if (!next || rank(end) < rank(next->end)) next = Join{end, isAtFront};
      }
    }
    if (next) _isTaken[next->end / 2] = true;
    return next;
  }

  void Attach(const Join& join, Polyline& polyline) const {
    CutPoint& tip = join.isAtFront ? polyline.front() : polyline.back();
    const CutPoint& beyond = OtherEnd(join.end);
    if (Matches(tip, beyond)) {
      tip = beyond;
    } else {
      join.isAtFront ? polyline.push_front(beyond) : polyline.push_back(beyond);
    }
  }

  bool HasLength(const Polyline& polyline) const {
    double sum = 0;
    for (std::size_t i = 1; i < polyline.size(); ++i) {
      sum += polyline[i - 1].point.SquareDistanceTo(polyline[i].point);
    }
    return sum >= _match.SquareDistance();
  }

  std::vector<Segment> _segments;
  Match _match;
  std::vector<bool> _isTaken;       // by segment
  std::vector<PlacedEnd> _byPlace;  // every segment end after its place, in that order
  std::vector<int> _partner;  // by segment end, the one it goes on through, at a crowded vertex
  int _seed = 0;
};

}  // namespace

struct VKMZqCloudPolygonCutOper::State {
  std::vector<VKMCldPolygon*> meshes;
  Match match{VKMCldTolerance::ResolutionG0Half(nullptr)};
  std::vector<Segment> segments;
  std::optional<Chainer> chainer;
  Polyline polyline;
  std::vector<float> xyz;
};

VKMZqCloudPolygonCutOper::VKMZqCloudPolygonCutOper(const VKMCldBody* body)
    : _state(std::make_unique<State>()) {
  if (!body) return;
  _state->meshes = body->GetMeshes();
  _state->match = Match(VKMCldTolerance::ResolutionG0Half(body->GetFactory()));
}

VKMZqCloudPolygonCutOper::VKMZqCloudPolygonCutOper(const VKMZqCloudPolygonCutOper& other)
    : _state(std::make_unique<State>(*other._state)) {}

VKMZqCloudPolygonCutOper& VKMZqCloudPolygonCutOper::operator=(
    const VKMZqCloudPolygonCutOper& other) {
  *_state = *other._state;
  return *this;
}

VKMZqCloudPolygonCutOper::~VKMZqCloudPolygonCutOper() = default;

void VKMZqCloudPolygonCutOper::Run(const VKMMathPlane* plane) {
  if (!plane) return;
  _state->chainer.reset();
  _state->segments.clear();
  if (!plane->IsValid()) return;
  vkm::WithMemoryGuard([&] {
    std::vector<Segment> segments;
    EdgesInPlane inPlane;
    for (int place = 0; place < std::ssize(_state->meshes); ++place) {
      MeshCut(*_state->meshes[place], place, *plane).AppendTo(segments, inPlane);
    }
    AppendEdgesInPlane(inPlane, _state->match, segments);
    _state->segments = std::move(segments);
  });
}

void VKMZqCloudPolygonCutOper::InitGetResult() {
  _state->chainer.emplace(_state->segments, _state->match);
}

namespace vkm {

struct PolygonCutAccess {
  static const Polyline& Next(VKMZqCloudPolygonCutOper::State& state) {
    state.polyline.clear();
    if (state.segments.empty()) return state.polyline;
    if (!state.chainer) VKMFatalError("AssertionFailed:_FlagSegment != NULL");
    state.polyline = state.chainer->Next();
    return state.polyline;
  }
  static VKMZqCloudPolygonCutOper::State& StateOf(VKMZqCloudPolygonCutOper& cutter) {
    return *cutter._state;
  }
};

std::vector<VKMMathPoint> NextPolylineInDouble(VKMZqCloudPolygonCutOper& cutter) {
  const Polyline& polyline = PolygonCutAccess::Next(PolygonCutAccess::StateOf(cutter));
  std::vector<VKMMathPoint> points;
  points.reserve(polyline.size());
  for (const CutPoint& point : polyline) points.push_back(point.point);
  return points;
}

}  // namespace vkm

float* VKMZqCloudPolygonCutOper::GetResult(int& count) {
  count = static_cast<int>(vkm::PolygonCutAccess::Next(*_state).size());
  _state->xyz.resize(3 * _state->polyline.size());
  for (int i = 0; i < count; ++i) _state->polyline[i].point.CopyTo(&_state->xyz[3 * i]);
  return count > 0 ? _state->xyz.data() : nullptr;
}

float* VKMZqCloudPolygonCutOper::GetResult(int& count, int*& oIdxNeighVtx1, int*& oIdxNeighVtx2) {
  delete[] std::exchange(oIdxNeighVtx1, nullptr);
  delete[] std::exchange(oIdxNeighVtx2, nullptr);
  float* xyz = GetResult(count);
  if (!xyz) return nullptr;
  oIdxNeighVtx1 = new int[count];
  oIdxNeighVtx2 = new int[count];
  std::ranges::transform(_state->polyline, oIdxNeighVtx1, &CutPoint::firstEnd);
  std::ranges::transform(_state->polyline, oIdxNeighVtx2, &CutPoint::secondEnd);
  return xyz;
}
