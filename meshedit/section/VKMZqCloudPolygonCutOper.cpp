#include "VKMZqCloudPolygonCutOper.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

#include "VKMCldTolerance.h"
#include "foundation/MemoryGuard.h"
#include "meshedit/LooseEnds.h"
#include "meshedit/section/PolygonCutInDouble.h"
#include "platform/cloud/CloudModel.h"
#include "platform/math/VKMMathPlane.h"

namespace {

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
};

using Segment = std::array<CutPoint, 2>;
using Polyline = std::deque<CutPoint>;

/// Marching triangles on the heights of one mesh's vertices over the plane.
class MeshCut {
public:
  MeshCut(const VKMCldPolygon& mesh, const VKMMathPlane& plane)
      : _mesh(mesh), _heights(mesh.GetPointCount() + 1), _isDone(mesh.GetTriangleCount() + 1) {
    for (int vertex = 1; vertex <= mesh.GetPointCount(); ++vertex) {
      _heights[vertex] = Dot(plane.GetNormal(), Position(vertex) - plane.GetOrigin());
    }
  }

  void AppendTo(std::vector<Segment>& segments) {
    for (int triangle = 1; triangle <= _mesh.GetTriangleCount(); ++triangle) {
      if (const auto segment = Cut(triangle)) segments.push_back(*segment);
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
    // An edge in the plane would come a second time from the triangle across it.
    if (toMiddle == 1 && toOther == 1)
      _isDone[_mesh.GetNeighbourAcross(triangle, middle, other)] = true;
    return Segment{OnEdge(alone, middle, toMiddle), OnEdge(alone, other, toOther)};
  }

  double Share(int from, int to) const { return _heights[from] / (_heights[from] - _heights[to]); }

  CutPoint OnEdge(int from, int to, double share) const {
    const VKMMathPoint start = Position(from);
    return {start + share * (Position(to) - start), _mesh.GetPointNumberAt(share < 1 ? from : to),
            _mesh.GetPointNumberAt(share > 0 ? to : from)};
  }

  const VKMCldPolygon& _mesh;
  std::vector<double> _heights;  // by vertex
  std::vector<bool> _isDone;     // by triangle
};

/// Hands out the polylines of a list of segments.
class Chainer {
public:
  Chainer(std::vector<Segment> segments, Match match)
      : _segments(std::move(segments)), _match(match), _ends(kSearchMargin * match.Distance()) {
    for (const auto& [first, second] : _segments) _ends.Add(first.point, second.point);
  }

  /// Empty at the end.
  Polyline Next() {
    for (; _seed < std::ssize(_segments); ++_seed) {
      const auto& [first, second] = _segments[_seed];
      if (_ends.IsTaken(_seed) || Matches(first, second)) continue;
      _ends.Take(_seed);
      Polyline polyline{first, second};
      const auto takeNext = [&](int from) {
        return _ends.TakeNext(polyline.front().point, polyline.back().point, from, _match);
      };
      for (auto next = takeNext(0); next; next = takeNext(*next + 1)) {
        Attach(_segments[*next], polyline);
      }
      // Matching ends close a loop, but rounding may leave them apart in the last bits.
      if (polyline.size() > 3 && Matches(polyline.front(), polyline.back())) {
        polyline.back() = polyline.front();
      }
      if (HasLength(polyline)) return polyline;
    }
    return {};
  }

private:
  static constexpr double kSearchMargin = 1.01;  // the grid's reach, beyond the match

  bool Matches(const CutPoint& a, const CutPoint& b) const { return _match(a.point, b.point); }

  void Attach(const Segment& segment, Polyline& polyline) const {
    const auto touches = [&](const CutPoint& tip, int end) { return Matches(tip, segment[end]); };
    const bool isAtFront = touches(polyline.front(), 0) || touches(polyline.front(), 1);
    CutPoint& tip = isAtFront ? polyline.front() : polyline.back();
    const CutPoint& beyond = segment[touches(tip, 0) ? 1 : 0];
    if (Matches(tip, beyond)) {
      tip = beyond;
    } else {
      isAtFront ? polyline.push_front(beyond) : polyline.push_back(beyond);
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
  vkm::LooseEnds _ends;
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
    for (const VKMCldPolygon* mesh : _state->meshes) MeshCut(*mesh, *plane).AppendTo(segments);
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
