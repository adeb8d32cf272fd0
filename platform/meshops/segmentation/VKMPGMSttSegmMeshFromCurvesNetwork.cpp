#include "platform/meshops/segmentation/VKMPGMSttSegmMeshFromCurvesNetwork.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <queue>
#include <unordered_map>

#include "platform/cloud/VKMCldPolygon.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMWire.h"

namespace vkm {
namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kNoPiece = -1;

constexpr double kFewestSteps = 16;
constexpr double kMostSteps = 1e5;
constexpr int kMostBisections = 8;
/// Two sides whose sizes differ by less than this share of the larger are alike: well above the
/// rounding of sums over a million triangles, well below any difference a user could see.
constexpr double kAlike = 1e-9;

/// Triangles of which each shares an edge with the next. It may come back on itself.
using Strip = std::vector<int>;

void SortUnique(std::vector<int>& numbers) {
  std::ranges::sort(numbers);
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

class RegionFinder {
public:
  explicit RegionFinder(const TriangleStore& store)
      : _store(store),
        _pieces(store.ConnectedPieces(TriangleStore::Scope::Active)),
        _pieceOf(store.MaxTriangleNumber() + 1, kNoPiece) {
    double length = 0;
    int count = 0;
    VKMMathPoint low(VKMMathInfinite, VKMMathInfinite, VKMMathInfinite), high(-low.AsVector());
    for (int piece = 0; piece < std::ssize(_pieces); ++piece) {
      for (const int triangle : _pieces[piece]) {
        _pieceOf[triangle] = piece;
        const auto points = store.CornerPositions(triangle);
        for (const VKMMathPoint& point : points) {
          if (!point.IsFinite()) continue;
          low = ComponentMin(low, point);
          high = ComponentMax(high, point);
        }
        const double side = points[0].DistanceTo(points[1]);
        if (!std::isfinite(side)) continue;
        length += side;
        ++count;
      }
    }
    _meanEdgeLength = length / std::max(count, 1);
    if (low < high) _reach = low.DistanceTo(high);
  }

  /// The rising triangles of the wire's region; nothing when the wire cannot be projected.
  std::optional<std::vector<int>> RegionOf(const EdgeChain& wire) const {
    std::vector<int> hits;
    for (const OrientedEdge& use : wire.GetEdges()) {
      if (!Project(use, hits)) return std::nullopt;
    }
    std::map<int, std::vector<int>> hitsOfPiece;
    for (const int triangle : hits) hitsOfPiece[_pieceOf[triangle]].push_back(triangle);

    const bool isClosed = wire.IsClosed();
    std::vector<int> region;
    for (auto& [piece, stops] : hitsOfPiece) {
      if (isClosed) stops.push_back(stops.front());
      Strip strip{stops.front()};
      for (const int stop : stops) ExtendTo(stop, strip);
      const std::vector<int> part = isClosed ? Enclosed(strip, _pieces[piece]) : strip;
      region.insert(region.end(), part.begin(), part.end());
    }
    SortUnique(region);
    return region;
  }

private:
  /// The triangle under a point of an edge, or 0.
  struct Sample {
    double parameter;
    int triangle;
  };

  /// A point farther from the mesh than the mesh is wide is not on it, and has no triangle: the
  /// wire is then not projected, before a long edge far away is sampled at the mesh's own spacing.
  Sample SampleAt(const VKMEdge& edge, double parameter) const {
    const auto location = _store.NearestLocation(edge.EvalPoint(parameter), _reach);
    return {parameter, location ? location->triangle : 0};
  }

  bool Project(const OrientedEdge& use, std::vector<int>& hits) const {
    if (!use.cell || !use.cell->GetCurve()) return false;
    const VKMEdge& edge = *use.cell;
    const double length = edge.CalcLength();
    if (!std::isfinite(length)) return false;
    const int steps = static_cast<int>(
        _meanEdgeLength > 0 ? std::clamp(length / _meanEdgeLength, kFewestSteps, kMostSteps)
                            : kFewestSteps);
    const double entry = edge.GetParam(use.orientation);
    const double exit = edge.GetParam(static_cast<short>(-use.orientation));

    Sample previous = SampleAt(edge, entry);
    for (int step = 0; step <= steps; ++step) {
      const Sample next = SampleAt(edge, std::lerp(entry, exit, static_cast<double>(step) / steps));
      if (next.triangle == 0) return false;
      Bisect(edge, previous, next, kMostBisections, hits);
      hits.push_back(next.triangle);
      previous = next;
    }
    return true;
  }

  /// Appends the triangles met between two samples.
  void Bisect(const VKMEdge& edge, const Sample& from, const Sample& to, int depth,
              std::vector<int>& hits) const {
    if (depth == 0 || from.triangle == to.triangle ||
        SideTowards(from.triangle, to.triangle) >= 0) {
      return;
    }
    const Sample middle = SampleAt(edge, std::midpoint(from.parameter, to.parameter));
    if (middle.triangle == 0) return;
    Bisect(edge, from, middle, depth - 1, hits);
    hits.push_back(middle.triangle);
    Bisect(edge, middle, to, depth - 1, hits);
  }

  /// The side across which `neighbour` lies, or -1.
  int SideTowards(int triangle, int neighbour) const {
    return CornerOf(_store.Neighbours(triangle), neighbour);
  }

  double CentreDistance(int first, int second) const {
    const auto [a, b, c] = _store.CornerPositions(first);
    const auto [d, e, f] = _store.CornerPositions(second);
    const double distance = Centroid(a, b, c).DistanceTo(Centroid(d, e, f));
    return std::isfinite(distance) ? distance : VKMMathInfinite;
  }

  /// Continues the strip, by an A* search, to a triangle of the same piece. The search runs
  /// backwards, so that its links lead forwards.
  void ExtendTo(int goal, Strip& strip) const {
    const int last = strip.back();
    if (last == goal) return;
    if (SideTowards(last, goal) >= 0) return strip.push_back(goal);

    struct Link {
      int next;
      double cost;
    };
    using Entry = std::pair<double, int>;
    std::unordered_map<int, Link> links{{goal, {0, 0}}};
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (queue.emplace(0, goal); queue.top().second != last;) {
      const int triangle = queue.top().second;
      queue.pop();
      for (const int neighbour : _store.Neighbours(triangle)) {
        if (_pieceOf[neighbour] == kNoPiece) continue;
        const Link link{triangle, links[triangle].cost + CentreDistance(triangle, neighbour)};
        const auto [known, isNew] = links.try_emplace(neighbour, link);
        if (!isNew && known->second.cost <= link.cost) continue;
        known->second = link;
        queue.emplace(link.cost + CentreDistance(neighbour, last), neighbour);
      }
    }
    while (strip.back() != goal) strip.push_back(links[strip.back()].next);
  }

  /// For each triangle, bit k tells whether the closed strip crosses side k an odd number of times.
  std::vector<unsigned char> CrossedSides(const Strip& strip) const {
    std::vector<unsigned char> crossed(_pieceOf.size());
    for (std::size_t index = 1; index < strip.size(); ++index) {
      const int from = strip[index - 1];
      const int to = strip[index];
      const int side = SideTowards(from, to);
      const TriangleCorners corners = _store.Corners(from);
      crossed[from] ^= 1U << side;
      crossed[to] ^= 1U << SideOf(_store.Corners(to), corners[side], corners[NextCorner(side)]);
    }
    return crossed;
  }

  /// On which of the strip's two sides each corner of a triangle lies.
  using Sides = std::array<bool, 3>;

  /// The side changes along exactly the edges that the strip crosses, however often it touches
  /// itself or the border. Empty when that leads to a contradiction: the strip parts nothing.
  std::vector<std::optional<Sides>> CornerSides(const Strip& strip) const {
    const std::vector<unsigned char> crossed = CrossedSides(strip);
    const auto sidesFrom = [&](int triangle, int corner, bool side) {
      Sides sides{};
      for (int count = 0; count < 3; ++count, corner = NextCorner(corner)) {
        sides[corner] = side;
        side ^= (crossed[triangle] >> corner) & 1;
      }
      return sides;
    };

    std::vector<std::optional<Sides>> sides(_pieceOf.size());
    sides[strip.front()] = sidesFrom(strip.front(), 0, false);
    for (std::vector<int> pending{strip.front()}; !pending.empty();) {
      const int triangle = pending.back();
      pending.pop_back();
      const TriangleCorners corners = _store.Corners(triangle);
      const std::array<int, 3> neighbours = _store.Neighbours(triangle);
      for (int corner = 0; corner < 3; ++corner) {
        const int neighbour = neighbours[corner];
        if (_pieceOf[neighbour] == kNoPiece) continue;
        const int shared = CornerOf(_store.Corners(neighbour), corners[corner]);
        const bool side = (*sides[triangle])[corner];
        if (!sides[neighbour]) {
          sides[neighbour] = sidesFrom(neighbour, shared, side);
          pending.push_back(neighbour);
        } else if ((*sides[neighbour])[shared] != side) {
          return {};
        }
      }
    }
    return sides;
  }

  std::vector<int> Enclosed(const Strip& strip, const std::vector<int>& piece) const {
    const std::vector<std::optional<Sides>> sides = CornerSides(strip);
    if (sides.empty()) return {};

    // The side whose own box, along its principal axes, has the shorter diagonal: a size that no
    // turn or move of the mesh changes. Of sides alike in that size, the one of less area; of
    // sides alike in both, as the two halves of a symmetric shape, neither.
    std::array<std::vector<int>, 2> vertices;
    std::array<double, 2> areas{};
    for (const int triangle : piece) {
      // A triangle across the strip counts to neither area, whichever of its corners comes first.
      const Sides& on = *sides[triangle];
      if (on[0] == on[1] && on[1] == on[2]) {
        const auto points = _store.CornerPositions(triangle);
        areas[on[0]] += Cross(points[1] - points[0], points[2] - points[0]).Norm();
      }
      const TriangleCorners corners = _store.Corners(triangle);
      for (int corner = 0; corner < 3; ++corner) {
        vertices[on[corner]].push_back(corners[corner]);
      }
    }
    std::array<double, 2> diagonals{};
    for (int side = 0; side < 2; ++side) {
      SortUnique(vertices[side]);
      std::vector<VKMMathPoint> points;
      for (const int vertex : vertices[side]) {
        points.push_back(_store.Vertices().VertexPosition(vertex));
      }
      diagonals[side] = DiagonalAlongPrincipalAxes(points);
    }
    const auto differ = [](const std::array<double, 2>& sizes) {
      return std::abs(sizes[1] - sizes[0]) > kAlike * std::max(sizes[0], sizes[1]);
    };
    std::optional<bool> smaller;
    if (differ(diagonals)) {
      smaller = diagonals[1] < diagonals[0];
    } else if (differ(areas)) {
      smaller = areas[1] < areas[0];
    }

    std::vector<int> region = strip;
    for (const int triangle : piece) {
      if (smaller && (*sides[triangle])[0] == *smaller) region.push_back(triangle);
    }
    return region;
  }

  const TriangleStore& _store;
  std::vector<std::vector<int>> _pieces;
  std::vector<int> _pieceOf;  // by triangle; entry 0, for no neighbour, has no piece
  double _meanEdgeLength = 0;
  double _reach = 0;  // the diagonal of the mesh's box; 0 sets no limit
};

const EdgeChain* WireOf(const VKMBody* body) {
  if (!body || body->GetNbDomains() == 0) return nullptr;
  return dynamic_cast<const EdgeChain*>(body->GetDomain(1));
}

}  // namespace
}  // namespace vkm

int VKMPGMSttSegmMeshFromCurvesNetwork::Run() {
  _regions.clear();
  const vkm::RegionFinder finder(_mesh.GetTriangleStore());
  std::vector<Region> regions;
  for (const VKMBody* body : _bodies) {
    const vkm::EdgeChain* wire = vkm::WireOf(body);
    auto triangles = wire ? finder.RegionOf(*wire) : std::nullopt;
    if (!triangles) return vkm::kFailed;
    std::vector<int> vertices;
    for (const int triangle : *triangles) {
      for (const int vertex : _mesh.GetCorners(triangle)) vertices.push_back(vertex);
    }
    vkm::SortUnique(vertices);
    regions.push_back({VKMRawCollint(std::move(vertices)), VKMRawCollint(std::move(*triangles))});
  }
  _regions = std::move(regions);
  return vkm::kDone;
}

VKMRawCollint VKMPGMSttSegmMeshFromCurvesNetwork::GetVertices(int body) const {
  return HasRegion(body) ? _regions[body - 1].vertices : VKMRawCollint();
}

VKMRawCollint VKMPGMSttSegmMeshFromCurvesNetwork::GetTriangles(int body) const {
  return HasRegion(body) ? _regions[body - 1].triangles : VKMRawCollint();
}
