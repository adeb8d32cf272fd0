// The queries of the store that need no coordinates: adjacency, borders and orientation.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

#include "platform/poly/TriangleStore.h"
#include "platform/poly/internal/TriangleStoreCaches.h"

namespace vkm {
namespace {

std::vector<int> SortedOnce(std::vector<int> numbers) {
  std::ranges::sort(numbers);
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

/// Spreads from the lowest triangle of each piece across neighbours, over the triangles that
/// `takes` accepts. Calls `reach(triangle, from, side)` once for each, with `from` 0 for a seed.
template <class Takes, class Reach>
void SpreadOverPieces(const TriangleStore& store, const Adjacency& adjacency, Takes takes,
                      Reach reach) {
  std::vector<bool> reached(store.MaxTriangleNumber() + 1);
  std::vector<int> queue;
  const auto visit = [&](int triangle, int from, int side) {
    if (reached[triangle] || !takes(triangle)) return;
    reached[triangle] = true;
    reach(triangle, from, side);
    queue.push_back(triangle);
  };
  for (int seed = 1; seed <= store.MaxTriangleNumber(); ++seed) {
    queue.clear();
    visit(seed, 0, 0);
    for (std::size_t next = 0; next < queue.size(); ++next) {
      const int from = queue[next];
      for (int side = 0; side < 3; ++side) visit(adjacency.Neighbour(from, side), from, side);
    }
  }
}

// Puts the triangles of the cluster that touch other clusters first, so that a search beside a
// dirty cluster walks only those.
void PutBorderFirst(Clusters& clusters, const Adjacency& adjacency, int cluster) {
  const auto isOnBorder = [&](int triangle) {
    for (int side = 0; side < 3; ++side) {
      const int neighbour = adjacency.Neighbour(triangle, side);
      if (neighbour != 0 && clusters.ClusterOf(neighbour) != cluster) return true;
    }
    return false;
  };
  const auto members = clusters.members.begin();
  const auto border = std::partition(members + clusters.memberStart[cluster],
                                     members + clusters.memberEnd[cluster], isOnBorder);
  clusters.borderEnd[cluster] = static_cast<int>(border - members);
}

// Each group grows across neighbours from its lowest item not yet taken that `isSeed` accepts, up
// to `limit` items, so that it is joined by its own items. Items and groups are numbered from 1;
// `forEachNeighbour(item, visit)` visits each neighbour of an item, 0 standing for none. Fills
// `groupOf` (by item, 0 for none) and `members` (group after group), and returns where the members
// of each group start, from the group 0 that holds none, and one past the last.
template <class IsSeed, class ForEachNeighbour>
std::vector<int> GrowGroups(int itemCount, std::size_t limit, IsSeed isSeed,
                            ForEachNeighbour forEachNeighbour, std::vector<int>& groupOf,
                            std::vector<int>& members) {
  groupOf.assign(itemCount + 1, 0);
  members.clear();
  std::vector<int> memberStart{0, 0};
  for (int seed = 1; seed <= itemCount; ++seed) {
    if (groupOf[seed] != 0 || !isSeed(seed)) continue;
    const int group = static_cast<int>(memberStart.size()) - 1;
    const std::size_t first = members.size();
    const auto take = [&](int item) {
      if (item == 0 || groupOf[item] != 0 || members.size() - first == limit) return;
      groupOf[item] = group;
      members.push_back(item);
    };
    take(seed);
    for (std::size_t next = first; next < members.size() && members.size() - first < limit;
         ++next) {
      forEachNeighbour(members[next], take);
    }
    memberStart.push_back(static_cast<int>(members.size()));
  }
  return memberStart;
}

// Lists, group after group, the other groups that the neighbours of its members lie in, each once,
// and returns where each list starts, from the group 0, and one past the last.
template <class ForEachNeighbour>
std::vector<int> ListTouchingGroups(const std::vector<int>& memberStart,
                                    const std::vector<int>& members,
                                    const std::vector<int>& groupOf,
                                    ForEachNeighbour forEachNeighbour, std::vector<int>& touching) {
  touching.clear();
  std::vector<int> touchStart{0, 0};
  std::vector<int> touched;
  for (std::size_t group = 1; group + 1 < memberStart.size(); ++group) {
    touched.clear();
    for (int index = memberStart[group]; index < memberStart[group + 1]; ++index) {
      forEachNeighbour(members[index], [&](int neighbour) {
        if (neighbour != 0 && groupOf[neighbour] != static_cast<int>(group)) {
          touched.push_back(groupOf[neighbour]);
        }
      });
    }
    touched = SortedOnce(std::move(touched));
    touching.insert(touching.end(), touched.begin(), touched.end());
    touchStart.push_back(static_cast<int>(touching.size()));
  }
  return touchStart;
}

// Clusters fall into groups as triangles fall into clusters.
void GroupClusters(Clusters& clusters) {
  const int count = static_cast<int>(clusters.isDirty.size()) - 1;
  const auto forEachTouching = [&](int cluster, const auto& visit) {
    for (const int other : clusters.Touching(cluster)) visit(other);
  };
  clusters.groupMemberStart = GrowGroups(
      count, Clusters::kGroupSize, [](int) { return true; }, forEachTouching, clusters.groupOf,
      clusters.groupMembers);
  clusters.groupTouchStart =
      ListTouchingGroups(clusters.groupMemberStart, clusters.groupMembers, clusters.groupOf,
                         forEachTouching, clusters.groupTouching);
  const std::size_t end = clusters.groupMemberStart.size() - 1;
  clusters.isGroupDirty.assign(end, false);
  clusters.isGroupDirty[0] = true;
  clusters.groupPiece.assign(end, 0);
  clusters.hasGroupNewPiece.assign(end, false);
  clusters.groupLowest.assign(end, 0);
  clusters.groupSize.assign(end, 0);
  clusters.groupMeasures.assign(end, {});
  for (std::size_t group = 1; group < end; ++group) {
    for (const int cluster : clusters.GroupMembers(static_cast<int>(group))) {
      const int lowest = clusters.clusterLowest[cluster];
      clusters.groupPiece[group] = clusters.clusterPiece[cluster];
      clusters.groupLowest[group] =
          clusters.groupSize[group] == 0 ? lowest : std::min(clusters.groupLowest[group], lowest);
      clusters.groupSize[group] += static_cast<int>(clusters.Members(cluster).size());
      clusters.groupMeasures[group].Add(clusters.clusterMeasures[cluster]);
    }
  }
}

// What a clean cluster holds for its triangles: their piece, lowest number and sums.
void HoldForMembers(Clusters& clusters, const Orientation& orientation, int cluster) {
  const std::span<const int> members = clusters.Members(cluster);
  clusters.clusterPiece[cluster] = orientation.pieceOf[members.front()];
  clusters.hasNewPiece[cluster] = false;
  clusters.clusterLowest[cluster] = std::ranges::min(members);
  PieceMeasures& sums = clusters.clusterMeasures[cluster];
  sums = {};
  for (const int triangle : members) orientation.AddTerms(sums, triangle, 1);
}

// Pieces are joined by neighbours, so every triangle that a cluster touches is in a cluster of the
// same piece; pieces smaller than a cluster get none. Each triangle must hold its piece itself.
Clusters ClusterPieces(const TriangleStore& store, const Adjacency& adjacency,
                       const Orientation& orientation) {
  Clusters clusters;
  const auto isInLargePiece = [&](int triangle) {
    const int piece = orientation.PieceOf(triangle);
    return piece != 0 && orientation.sizes[piece] >= Clusters::kSize;
  };
  const auto forEachNeighbour = [&](int triangle, const auto& visit) {
    for (int side = 0; side < 3; ++side) visit(adjacency.Neighbour(triangle, side));
  };
  clusters.members.reserve(store.ValidTriangleCount());
  clusters.memberStart = GrowGroups(store.MaxTriangleNumber(), Clusters::kSize, isInLargePiece,
                                    forEachNeighbour, clusters.clusterOf, clusters.members);
  const int count = static_cast<int>(clusters.memberStart.size()) - 2;
  clusters.memberEnd.assign(clusters.memberStart.begin() + 1, clusters.memberStart.end());
  clusters.borderEnd.assign(count + 1, 0);
  for (int cluster = 1; cluster <= count; ++cluster) PutBorderFirst(clusters, adjacency, cluster);
  clusters.touchStart = ListTouchingGroups(clusters.memberStart, clusters.members,
                                           clusters.clusterOf, forEachNeighbour, clusters.touching);
  clusters.touchEnd.assign(clusters.touchStart.begin() + 1, clusters.touchStart.end());
  clusters.isDirty.assign(count + 1, false);
  clusters.isDirty[0] = true;
  clusters.clusterPiece.assign(count + 1, 0);
  clusters.hasNewPiece.assign(count + 1, false);
  clusters.clusterMeasures.assign(count + 1, {});
  clusters.clusterLowest.assign(count + 1, 0);
  for (int cluster = 1; cluster <= count; ++cluster) HoldForMembers(clusters, orientation, cluster);
  GroupClusters(clusters);
  return clusters;
}

int FreeSides(const Adjacency& adjacency, int triangle) {
  int count = 0;
  for (int side = 0; side < 3; ++side) count += adjacency.Neighbour(triangle, side) == 0;
  return count;
}

Orientation DeriveOrientation(const TriangleStore& store, const Adjacency& adjacency) {
  Orientation orientation;
  if (!adjacency.HasClashes()) return orientation;

  std::vector<bool>& reversed = orientation.reversed;
  const std::size_t end = store.MaxTriangleNumber() + 1;
  reversed.resize(end);
  orientation.pieceOf.resize(end);
  orientation.AddPiece(0);
  const auto reversedAcross = [&](int triangle, int side) {
    return reversed[triangle] != adjacency.Clashes(triangle, side);
  };
  SpreadOverPieces(
      store, adjacency, [&](int triangle) { return store.IsValid(triangle); },
      [&](int triangle, int from, int side) {
        reversed[triangle] = from != 0 && reversedAcross(from, side);
        if (from == 0) orientation.AddPiece(triangle);
        orientation.pieceOf[triangle] = static_cast<int>(orientation.lowest.size()) - 1;
        ++orientation.sizes.back();
      });
  for (int triangle = 1; triangle <= store.MaxTriangleNumber(); ++triangle) {
    for (int side = 0; side < 3; ++side) {
      const int neighbour = adjacency.Neighbour(triangle, side);
      if (neighbour != 0 && reversed[neighbour] != reversedAcross(triangle, side)) {
        orientation.isConsistent = false;
      }
    }
  }
  // The first finite corner of the lowest triangles is near every piece of a mesh of one part.
  for (int triangle = 1; triangle < static_cast<int>(end); ++triangle) {
    if (!store.IsValid(triangle)) continue;
    const auto corners = store.CornerPositions(triangle);
    const auto finite = std::ranges::find_if(corners, [](const VKMMathPoint& corner) {
      return std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(corner.z);
    });
    if (finite != corners.end()) {
      orientation.origin = *finite;
      break;
    }
  }
  orientation.areaOf.resize(end);
  orientation.volumeOf.resize(end);
  orientation.reachOf.resize(end);
  orientation.perimeterOf.resize(end);
  orientation.freeSidesOf.resize(end);
  for (int triangle = 1; triangle <= store.MaxTriangleNumber(); ++triangle) {
    if (store.IsValid(triangle)) {
      orientation.Measure(triangle, store.CornerPositions(triangle),
                          FreeSides(adjacency, triangle));
    }
  }
  for (int piece = 1; piece < std::ssize(orientation.lowest); ++piece) orientation.Decide(piece);
  // Flags that cannot agree are derived again after every edit, which needs no clusters.
  if (orientation.isConsistent) orientation.clusters = ClusterPieces(store, adjacency, orientation);
  return orientation;
}

/// Calls `visit(triangle, side, edge)` for each side of the triangles that lie on edges.
template <class Visit>
void ForEachMeshSide(const TriangleStore& store, Visit visit) {
  for (int triangle = 1; triangle <= store.MaxTriangleNumber(); ++triangle) {
    const TriangleCorners corners = store.Corners(triangle);
    if (RepeatsVertex(corners)) continue;  // as do the zeros of a removed triangle
    for (int side = 0; side < 3; ++side) {
      const auto [low, high] = std::minmax(corners[side], corners[NextCorner(side)]);
      visit(triangle, side, MeshEdge{low, high});
    }
  }
}

/// Chains free edges by turning about their ends. It follows vertices rather than side indices, so
/// it needs no common winding.
class BorderTracer {
public:
  BorderTracer(const TriangleStore& store, const Adjacency& adjacency)
      : _store(store), _adjacency(adjacency), _taken(3 * (store.MaxTriangleNumber() + 1)) {}

  /// The border through a side, unless the side is not free or is on a border traced before.
  std::optional<MeshBorder> Trace(int triangle, int side) {
    if (!Take(triangle, side)) return std::nullopt;
    const TriangleCorners corners = _store.Corners(triangle);
    int start = corners[side];
    int end = corners[NextCorner(side)];
    if (!_store.OrientationFlag(triangle)) std::swap(start, end);

    MeshBorder border{.vertices = {start}};
    border.closed = Follow({triangle, start, end}, border.vertices) == triangle * 3 + side;
    if (border.closed) {
      border.vertices.pop_back();
    } else {
      std::vector<int> behind;
      Follow({triangle, end, start}, behind);
      border.vertices.insert(border.vertices.begin(), behind.rbegin(), behind.rend() - 1);
    }
    return border;
  }

private:
  struct Step {
    int triangle;
    int from;
    int to;
  };

  bool Take(int triangle, int side) {
    if (_adjacency.Neighbour(triangle, side) != 0 || _taken[3 * triangle + side]) return false;
    if (_adjacency.TriangleCountOnEdgeOf(triangle, side) != 1) return false;
    _taken[3 * triangle + side] = true;
    return true;
  }

  /// The side without neighbour at the other end of the fan about `step.to`.
  Step TurnAboutEnd(Step step) const {
    const int pivot = step.to;
    for (int triangle = step.triangle, spoke = step.from;;) {
      spoke = OppositeVertex(_store.Corners(triangle), pivot, spoke);
      const int neighbour = _store.NeighbourAcross(triangle, pivot, spoke);
      if (neighbour == 0) return {triangle, pivot, spoke};
      triangle = neighbour;
    }
  }

  /// Appends the end of each step, and answers the side (3 * triangle + side) that stops the walk.
  int Follow(Step step, std::vector<int>& vertices) {
    while (true) {
      vertices.push_back(step.to);
      step = TurnAboutEnd(step);
      const int side = SideOf(_store.Corners(step.triangle), step.from, step.to);
      if (!Take(step.triangle, side)) return 3 * step.triangle + side;
    }
  }

  const TriangleStore& _store;
  const Adjacency& _adjacency;
  std::vector<bool> _taken;
};

}  // namespace

std::array<int, 3> TriangleStore::Neighbours(int triangle) const {
  if (!IsValid(triangle)) return {};
  const Adjacency& adjacency = _caches->GetAdjacency();
  return {adjacency.Neighbour(triangle, 0), adjacency.Neighbour(triangle, 1),
          adjacency.Neighbour(triangle, 2)};
}

int TriangleStore::NeighbourAcross(int triangle, int vertexA, int vertexB) const {
  const int side = SideOf(Corners(triangle), vertexA, vertexB);
  return side < 0 ? 0 : Neighbours(triangle)[side];
}

std::vector<int> TriangleStore::TrianglesAround(int vertex) const {
  constexpr int kUsualValence = 8;
  std::vector<int> triangles;
  triangles.reserve(kUsualValence);
  _caches->GetAdjacency().ForEachCorner(vertex,
                                        [&](int triangle, int) { triangles.push_back(triangle); });
  return SortedOnce(std::move(triangles));
}

std::vector<int> TriangleStore::TrianglesOfEdge(int vertexA, int vertexB) const {
  std::vector<int> triangles;
  _caches->GetAdjacency().ForEachSide(vertexA, vertexB,
                                      [&](int triangle, int) { triangles.push_back(triangle); });
  return SortedOnce(std::move(triangles));
}

std::vector<int> TriangleStore::NeighbourVertices(int vertex) const {
  constexpr int kUsualCornerCount = 16;
  std::vector<int> vertices;
  vertices.reserve(kUsualCornerCount);
  _caches->GetAdjacency().ForEachCorner(vertex, [&](int triangle, int) {
    for (const int other : _corners[triangle]) {
      if (other != vertex) vertices.push_back(other);
    }
  });
  return SortedOnce(std::move(vertices));
}

bool TriangleStore::IsVertexUsed(int vertex) const {
  return _caches->GetAdjacency().IsUsed(vertex);
}

std::vector<MeshEdge> TriangleStore::Edges() const {
  const Adjacency& adjacency = _caches->GetAdjacency();
  std::vector<MeshEdge> edges;
  ForEachMeshSide(*this, [&](int triangle, int side, const MeshEdge& edge) {
    bool isFirst = true;
    adjacency.ForEachOtherSide(triangle, side,
                               [&](int other, int) { isFirst = isFirst && triangle < other; });
    if (isFirst) edges.push_back(edge);
  });
  return edges;
}

std::vector<MeshEdge> TriangleStore::NonManifoldEdges(Scope scope) const {
  const Adjacency& adjacency = _caches->GetAdjacency();
  std::vector<MeshEdge> edges;
  ForEachMeshSide(*this, [&](int triangle, int side, const MeshEdge& edge) {
    if (adjacency.TriangleCountOnEdgeOf(triangle, side) < 3 || !IsInScope(triangle, scope)) return;
    int sharing = 1;
    bool isFirst = true;
    adjacency.ForEachOtherSide(triangle, side, [&](int other, int) {
      if (!IsInScope(other, scope)) return;
      ++sharing;
      isFirst = isFirst && triangle < other;
    });
    if (sharing > 2 && isFirst) edges.push_back(edge);
  });
  return edges;
}

bool TriangleStore::IsClosed() const {
  for (int triangle = 1; triangle <= MaxTriangleNumber(); ++triangle) {
    if (IsValid(triangle) && std::ranges::min(Neighbours(triangle)) == 0) return false;
  }
  return _validCount > 0;
}

std::vector<std::vector<int>> TriangleStore::ConnectedPieces(Scope scope) const {
  std::vector<int> pieceOf(_corners.size());
  std::vector<int> sizes;
  const auto spread = [&](auto takes) {
    SpreadOverPieces(*this, _caches->GetAdjacency(), takes, [&](int triangle, int from, int) {
      if (from == 0) sizes.push_back(0);
      pieceOf[triangle] = static_cast<int>(sizes.size());
      ++sizes.back();
    });
  };
  if (scope == Scope::Valid) {
    spread([&](int triangle) { return IsValid(triangle); });
  } else {
    spread([&](int triangle) { return IsActive(triangle); });
  }
  std::vector<std::vector<int>> pieces(sizes.size());
  for (std::size_t piece = 0; piece < sizes.size(); ++piece) pieces[piece].reserve(sizes[piece]);
  for (int triangle = 1; triangle <= MaxTriangleNumber(); ++triangle) {
    if (pieceOf[triangle] != 0) pieces[pieceOf[triangle] - 1].push_back(triangle);
  }
  return pieces;
}

std::vector<MeshBorder> TriangleStore::FreeBorders() const {
  BorderTracer tracer(*this, _caches->GetAdjacency());
  std::vector<MeshBorder> borders;
  ForEachMeshSide(*this, [&](int triangle, int side, const MeshEdge&) {
    if (auto border = tracer.Trace(triangle, side)) borders.push_back(std::move(*border));
  });
  return borders;
}

const Orientation& TriangleStore::Caches::GetOrientation() {
  if (!orientation) {
    orientation = DeriveOrientation(store, GetAdjacency());
    // The sums of the pieces hang on the positions: from now on moves must be heard.
    if (orientation->HasPieces()) store._vertices.PositionsCached();
    // The marks of the searches across pieces are sized with the pass, not by the first edit.
    if (orientation->HasPieces()) ReserveWalkMarks(0);
    // The edits that keep the pieces tell by the classes of borders whether a removal may cut one.
    if (orientation->HasPieces()) adjacency->KeepBorderClasses();
  }
  return *orientation;
}

namespace {

/// The float at or above a length, so that a scale kept in a float never understates the
/// rounding; beyond the float's range, infinity.
float RoundedUp(double length) {
  if (!(length <= std::numeric_limits<float>::max())) return std::numeric_limits<float>::infinity();
  const auto rounded = static_cast<float>(length);
  return rounded < length ? std::nextafter(rounded, std::numeric_limits<float>::infinity())
                          : rounded;
}

}  // namespace

int Orientation::AddPiece(int lowestTriangle) {
  lowest.push_back(lowestTriangle);
  turned.push_back(false);
  sizes.push_back(0);
  measures.emplace_back();
  return static_cast<int>(lowest.size()) - 1;
}

void Orientation::Measure(int triangle, const std::array<VKMMathPoint, 3>& corners, int freeSides) {
  const auto& [a, b, c] = corners;
  const VKMMathVector cross = TriangleCross(a, b, c);
  areaOf[triangle] = cross.Norm() / 2;
  volumeOf[triangle] = Dot(a - origin, cross) / 6;
  freeSidesOf[triangle] = static_cast<std::uint8_t>(freeSides);
  double reach = 0.0;
  for (const VKMMathPoint& corner : corners) {
    const VKMMathVector fromOrigin = corner - origin;
    reach = std::max({reach, std::abs(corner.x), std::abs(corner.y), std::abs(corner.z),
                      std::abs(fromOrigin.x), std::abs(fromOrigin.y), std::abs(fromOrigin.z)});
  }
  reachOf[triangle] = RoundedUp(reach);
  perimeterOf[triangle] = RoundedUp((b - a).Norm() + (c - b).Norm() + (a - c).Norm());
  Tally(triangle, PieceOf(triangle), 1);
}

void Orientation::Tally(int triangle, int piece, int sign) {
  if (piece == 0) return;
  AddTerms(measures[piece], triangle, sign);
  const int cluster = clusters.CleanClusterOf(triangle);
  if (cluster == 0) return;
  AddTerms(clusters.clusterMeasures[cluster], triangle, sign);
  const int group = clusters.CleanGroupOf(cluster);
  if (group != 0) AddTerms(clusters.groupMeasures[group], triangle, sign);
}

void Orientation::AddTerms(PieceMeasures& sums, int triangle, int sign) const {
  const bool isBackward = reversed[triangle];
  sums.freeSides += sign * freeSidesOf[triangle];
  sums.backwardCount += isBackward ? sign : 0;
  // A term that is not finite would stay in the sums after it is taken back.
  const double area = areaOf[triangle];
  const double reach = reachOf[triangle];
  const double perimeter = perimeterOf[triangle];
  if (!std::isfinite(area) || !std::isfinite(volumeOf[triangle]) || !std::isfinite(reach) ||
      !std::isfinite(perimeter)) {
    sums.unmeasured += sign;
    return;
  }
  (isBackward ? sums.backwardArea : sums.forwardArea).Add(sign * area);
  sums.volume.Add((isBackward ? -sign : sign) * volumeOf[triangle]);
  sums.reachTimesArea.Add(sign * reach * area);
  sums.reachTimesPerimeter.Add(sign * reach * perimeter);
}

void Orientation::MarkDirty(int triangle) {
  const int cluster = clusters.ClusterOf(triangle);
  if (cluster == 0) return;
  const int group = clusters.groupOf[cluster];
  // Only a piece that a split gave the group or the cluster is handed down: any other it took
  // from its clusters or its triangles, which hold it still.
  if (!clusters.isGroupDirty[group]) {
    if (clusters.hasGroupNewPiece[group]) {
      for (const int member : clusters.GroupMembers(group)) {
        clusters.clusterPiece[member] = clusters.groupPiece[group];
        clusters.hasNewPiece[member] = true;
      }
    }
    clusters.isGroupDirty[group] = true;
  }
  if (!clusters.isDirty[cluster]) {
    if (clusters.hasNewPiece[cluster]) {
      for (const int member : clusters.Members(cluster)) {
        pieceOf[member] = clusters.clusterPiece[cluster];
      }
    }
    clusters.isDirty[cluster] = true;
  }
}

void Orientation::HandDownPieces() {
  for (int cluster = 1; cluster < std::ssize(clusters.isDirty); ++cluster) {
    if (clusters.isDirty[cluster]) continue;
    for (const int member : clusters.Members(cluster)) {
      pieceOf[member] = clusters.PieceOfClean(cluster);
    }
  }
  clusters = {};
}

namespace {

/// Below this share of its area times its mean edge, a closed piece is too thin for the sign of
/// its volume to tell its outside.
constexpr double kThinShare = 1e-9;
/// How many units of rounding a coordinate is taken to carry, from its own rounding (a copy turned
/// or moved) and from the products of the sums.
constexpr double kRoundingUnits = 16;

}  // namespace

bool Orientation::Decide(int piece) {
  if (piece == 0 || sizes[piece] == 0) return true;
  const PieceMeasures& sums = measures[piece];
  // A piece stored with one winding is read as stored: the user's winding is the truth there.
  if (sums.backwardCount == 0 || sums.backwardCount == sizes[piece]) {
    turned[piece] = sums.backwardCount != 0;
    return true;
  }
  const int measured = sizes[piece] - sums.unmeasured;
  const double forward = sums.forwardArea.Value();
  const double backward = sums.backwardArea.Value();
  const double area = measured > 0 ? std::max(forward + backward, 0.0) : 0.0;
  const double unit = kRoundingUnits * std::numeric_limits<double>::epsilon();
  if (sums.freeSides == 0 && sums.unmeasured == 0) {
    // The edge of an equilateral triangle of the mean area stands for the mean edge. Moving each
    // corner by a rounding of its coordinates changes a volume by at most that times the area.
    const double edge = std::sqrt(4 / std::sqrt(3.0) * area / measured);
    const double volume = sums.volume.Value();
    if (std::abs(volume) > kThinShare * edge * area + unit * sums.reachTimesArea.Value()) {
      turned[piece] = volume < 0;
      return true;
    }
  }
  // Moving each corner by a rounding of its coordinates changes an area by at most that times the
  // perimeter.
  const double tie = unit * (area + sums.reachTimesPerimeter.Value());
  if (std::abs(forward - backward) > tie) {
    turned[piece] = backward > forward;
  } else if (lowest[piece] < 0) {
    return false;
  } else if (lowest[piece] != 0) {
    turned[piece] = reversed[lowest[piece]];
  }
  return true;
}

void TriangleStore::Caches::Decide(int piece, std::span<const int> near) {
  Orientation& flags = *orientation;
  if (flags.Decide(piece)) return;
  const auto isMember = [&](int other) {
    return other != 0 && store.IsValid(other) && flags.PieceOf(other) == piece;
  };
  const auto member = std::ranges::find_if(near, isMember);
  FindLowest(piece, -flags.lowest[piece], member == near.end() ? 0 : *member);
  flags.Decide(piece);
}

int TriangleStore::Caches::FreeSidesOf(int triangle) const {
  return FreeSides(*adjacency, triangle);
}

void TriangleStore::Caches::MeasureTriangle(int triangle) {
  orientation->Measure(triangle, store.CornerPositions(triangle), FreeSidesOf(triangle));
}

void TriangleStore::Caches::RecountFreeSides(int triangle) {
  Orientation& flags = *orientation;
  const int count = FreeSidesOf(triangle);
  const int piece = flags.PieceOf(triangle);
  if (piece != 0) flags.measures[piece].freeSides += count - flags.freeSidesOf[triangle];
  flags.freeSidesOf[triangle] = static_cast<std::uint8_t>(count);
  undecided.push_back(piece);
}

void TriangleStore::Caches::Remeasure(int triangle) {
  Orientation& flags = *orientation;
  if (!store.IsValid(triangle) || triangle >= std::ssize(flags.pieceOf)) return;
  const int piece = flags.PieceOf(triangle);
  flags.Tally(triangle, piece, -1);
  MeasureTriangle(triangle);
  Decide(piece, std::span(&triangle, 1));
}

namespace {

/// How many steps each walk about a corner of an edited triangle, and on along the edge of a hole,
/// takes to show its neighbours joined. Past this the parts of the piece are looked for across it
/// instead.
constexpr std::size_t kLocalWalkBudget = 1 << 13;
/// What a grouping of the mesh costs, in triangles that a search goes over one at a time, for each
/// triangle of the mesh.
constexpr std::size_t kStepsPerClustering = 1;

}  // namespace

void TriangleStore::Caches::CollectAround(int triangle, std::vector<int>& affected) const {
  const TriangleCorners corners = store._corners[triangle];
  if (RepeatsVertex(corners)) return;
  for (int side = 0; side < 3; ++side) {
    adjacency->ForEachSidePairedBy(triangle, side,
                                   [&](int other, int) { affected.push_back(other); });
  }
}

TriangleStore::Caches::OrientationEdit TriangleStore::Caches::PrepareOrientationEdit(int triangle) {
  using Outcome = OrientationEdit::Outcome;
  if (isOrientationFrozen || !orientation) return {};
  if (!adjacency || !orientation->isConsistent) return {.outcome = Outcome::Derive, .affected = {}};
  // The list of the last edit lends its room, so that a common edit allocates nothing.
  OrientationEdit edit{.outcome = Outcome::Keep, .affected = std::move(spareAffected)};
  edit.affected.clear();
  if (store.IsValid(triangle)) {
    edit.piece = orientation->PieceOf(triangle);
    edit.corners = store._corners[triangle];
    for (int side = 0; side < 3; ++side) {
      edit.across[side] = adjacency->Neighbour(triangle, side);
      edit.closedFans[side] = adjacency->OpenSidesAt(edit.corners[side]) == 0;
    }
    // On a common winding no piece is looked after.
    edit.isBridge = orientation->HasPieces() && IsBridge(edit);
    CollectAround(triangle, edit.affected);
  }
  return edit;
}

void TriangleStore::Caches::FinishOrientationEdit(int triangle, OrientationEdit edit) {
  KeepFlagsThrough(triangle, edit);
  spareAffected = std::move(edit.affected);
}

void TriangleStore::Caches::KeepFlagsThrough(int triangle, OrientationEdit& edit) {
  using Outcome = OrientationEdit::Outcome;
  if (edit.outcome == Outcome::Untouched) return;
  if (edit.outcome == Outcome::Derive || !adjacency) {
    orientation.reset();
    return;
  }
  // On a common winding nothing is read backwards, and the pieces need not be known. Once they
  // are, they are kept when the winding becomes common again, so that turning triangles one way
  // and back costs no pass over the mesh.
  if (!orientation->HasPieces()) {
    if (adjacency->HasClashes()) orientation.reset();
    return;
  }
  Orientation& flags = *orientation;
  if (flags.pieceOf.size() < store._corners.size()) {
    const std::size_t end = store._corners.size();
    flags.pieceOf.resize(end);
    flags.reversed.resize(end);
    flags.areaOf.resize(end);
    flags.volumeOf.resize(end);
    flags.reachOf.resize(end);
    flags.perimeterOf.resize(end);
    flags.freeSidesOf.resize(end);
  }
  undecided.clear();
  undecided.push_back(edit.piece);
  // The clusters whose triangles the edit changes hold their pieces no longer.
  flags.MarkDirty(triangle);
  for (const int other : edit.affected) flags.MarkDirty(other);
  // The triangle leaves its piece, and joins the one of its new neighbours, if any.
  const bool wasLowest = edit.piece != 0 && flags.lowest[edit.piece] == triangle;
  if (edit.piece != 0) {
    flags.Tally(triangle, edit.piece, -1);
    flags.pieceOf[triangle] = 0;
    if (--flags.sizes[edit.piece] == 0) flags.measures[edit.piece] = {};
  }
  // Only a tie reads the lowest triangle: until one does, the piece knows where to look for it.
  if (wasLowest) flags.lowest[edit.piece] = -(triangle + 1);
  if (store.IsValid(triangle)) {
    if (!PutIntoPiece(triangle)) {
      orientation.reset();
      return;
    }
    MeasureTriangle(triangle);
    undecided.push_back(flags.PieceOf(triangle));
    CollectAround(triangle, edit.affected);
  }
  for (const int other : edit.affected) flags.MarkDirty(other);
  std::erase_if(edit.affected,
                [&](int other) { return !store.IsValid(other) || other == triangle; });
  edit.affected = SortedOnce(std::move(edit.affected));
  // Their pieces are still those from before the edit, which any split below starts from.
  for (const int other : edit.affected) RecountFreeSides(other);
  // The walks show only the triangle's former piece whole. A triangle put onto an edge of two
  // also parts those two, which may cut their piece: the triangles of other pieces are settled
  // by a search all the same.
  std::vector<int> unsettled;
  // A rewrite may put the triangle onto an edge of a fan that it left, which then holds three
  // triangles and parts the two beside it: only a removal leaves those joined round the corner.
  if (store.IsValid(triangle)) {
    edit.closedFans = {};
    edit.isBridge = false;
  }
  if (AreJoinedAroundCorners(edit, edit.affected)) {
    if (store.IsValid(triangle)) {
      std::ranges::copy_if(edit.affected, std::back_inserter(unsettled),
                           [&](int other) { return flags.PieceOf(other) != edit.piece; });
    }
  } else {
    unsettled = edit.affected;
  }
  if (!SettlePieces(unsettled)) {
    orientation.reset();
    return;
  }
  // A removal leaves every other pair of neighbours as it was unless an edge of the triangle had
  // more triangles than the one across, whose pieces and flags may meet now.
  const bool isNeighbourOnEachEdge = std::ranges::all_of(
      edit.affected, [&](int other) { return std::ranges::count(edit.across, other) > 0; });
  if (store.IsValid(triangle) || !isNeighbourOnEachEdge) {
    if (store.IsValid(triangle)) edit.affected.push_back(triangle);
    CheckOrientationAround(edit.affected);
  }
  if (!orientation) return;
  // Each piece that the edit left holds the triangle or one of the triangles about it.
  if (store.IsValid(triangle)) edit.affected.push_back(triangle);
  for (const int piece : undecided) Decide(piece, edit.affected);
  // Searches over dirty clusters cost what they would cost without clusters. Once they have gone
  // over as many triangles as the mesh holds, about what a new grouping costs, the clusters are
  // made again: that about doubles what those searches cost, and spares the searches after them.
  if (orientation && orientation->clusters.singleSteps > kStepsPerClustering * store._validCount) {
    orientation->HandDownPieces();
    orientation->clusters = ClusterPieces(store, *adjacency, *orientation);
    ReserveWalkMarks(0);
  }
}

void TriangleStore::Caches::MarkClustersAround(int triangle) {
  if (!orientation || !adjacency) return;
  orientation->MarkDirty(triangle);
  std::vector<int> around;
  CollectAround(triangle, around);
  for (const int other : around) orientation->MarkDirty(other);
}

bool TriangleStore::Caches::SettlePieces(std::span<const int> triangles) {
  std::vector<int> pieces;
  for (const int triangle : triangles) pieces.push_back(orientation->PieceOf(triangle));
  for (const int piece : SortedOnce(pieces)) {
    std::vector<int> members;
    for (const int triangle : triangles) {
      if (orientation->PieceOf(triangle) == piece) members.push_back(triangle);
    }
    if (piece != 0 && members.size() > 1 && !SettlePiece(piece, members)) return false;
  }
  return true;
}

// Every part of a piece that came apart holds one of the members. A search from each goes one
// step at a time in turn, and searches that meet go on as one: a group of searches that ends
// alone has gone over a whole part, in about the time of that part's size. A step takes a
// triangle, a whole clean cluster, which is joined within itself and touches only the clusters
// that it lists, or a whole clean group of clusters, which likewise touches only the groups that
// it lists. A search that steps into another piece has found two pieces joined, and answers
// false.
bool TriangleStore::Caches::SettlePiece(int piece, std::span<const int> members) {
  const auto count = static_cast<std::uint32_t>(members.size());
  const std::uint32_t firstMark = ReserveWalkMarks(count);
  Clusters& clusters = orientation->clusters;
  const bool isClustered = orientation->sizes[piece] >= Clusters::kSize;
  const int clusterCount = static_cast<int>(clusters.isDirty.size()) - 1;

  // A step is a triangle, a clean cluster under its number negated, or a clean group under its
  // number past the clusters' negated.
  struct Search {
    std::vector<int> reached;
    std::size_t next = 0;
    std::size_t triangles = 0;  // in the steps reached
    int group;
    bool HasEnded() const { return next == reached.size(); }
  };
  std::vector<Search> searches(count);
  const auto groupOf = [&](int index) {
    while (searches[index].group != index) index = searches[index].group;
    return index;
  };
  auto groupCount = static_cast<int>(count);
  const auto endsAlone = [&](int group) {
    return std::ranges::all_of(searches, [&](const Search& search) {
      return groupOf(static_cast<int>(&search - searches.data())) != group || search.HasEnded();
    });
  };
  const auto markOf = [&](int step) -> std::uint32_t& {
    if (step > 0) return walkMarks[step];
    if (-step <= clusterCount) return clusterMarks[-step];
    return groupMarks[-step - clusterCount];
  };
  const auto triangleCountOf = [&](int step) -> std::size_t {
    if (step > 0) return 1;
    if (-step <= clusterCount) return clusters.Members(-step).size();
    return static_cast<std::size_t>(clusters.groupSize[-step - clusterCount]);
  };
  // The widest clean step that holds a clean cluster.
  const auto stepOfCluster = [&](int cluster) {
    const int group = clusters.CleanGroupOf(cluster);
    return group != 0 ? -(clusterCount + group) : -cluster;
  };
  // Takes the step into the search unless one of its group took it, and joins the groups of
  // searches that meet there.
  const auto reach = [&](std::uint32_t index, int step) {
    std::uint32_t& mark = markOf(step);
    if (mark >= firstMark && mark < firstMark + count) {
      const int own = groupOf(static_cast<int>(index));
      const int met = groupOf(static_cast<int>(mark - firstMark));
      if (own != met) {
        searches[met].group = own;
        --groupCount;
      }
    } else {
      mark = firstMark + index;
      searches[index].reached.push_back(step);
      searches[index].triangles += triangleCountOf(step);
    }
  };
  const auto reachTriangle = [&](std::uint32_t index, int triangle) {
    if (orientation->PieceOf(triangle) != piece) return false;
    const int cluster = clusters.CleanClusterOf(triangle);
    reach(index, cluster != 0 ? stepOfCluster(cluster) : triangle);
    return true;
  };
  const auto reachAcross = [&](std::uint32_t index, int triangle, int skippedCluster) {
    for (int side = 0; side < 3; ++side) {
      const int neighbour = adjacency->Neighbour(triangle, side);
      if (neighbour == 0 || clusters.ClusterOf(neighbour) == skippedCluster) continue;
      if (!reachTriangle(index, neighbour)) return false;
    }
    return true;
  };
  const auto takeCluster = [&](std::uint32_t index, int cluster) {
    const std::span<const int> touching = clusters.Touching(cluster);
    if (std::ranges::none_of(touching, [&](int other) { return clusters.isDirty[other]; })) {
      for (const int other : touching) reach(index, stepOfCluster(other));
      return true;
    }
    // Across a dirty cluster, only the triangles on the border are known to touch this one.
    return std::ranges::all_of(clusters.Border(cluster),
                               [&](int triangle) { return reachAcross(index, triangle, cluster); });
  };
  std::vector<int> walked;  // dirty clusters, each once for each of its triangles taken
  const auto takeStep = [&](std::uint32_t index, int step) {
    if (step > 0) {
      clusters.singleSteps += isClustered;
      if (clusters.ClusterOf(step) != 0) walked.push_back(clusters.ClusterOf(step));
      return reachAcross(index, step, -1);
    }
    if (-step <= clusterCount) return takeCluster(index, -step);
    const int group = -step - clusterCount;
    const std::span<const int> touching = clusters.GroupTouching(group);
    if (std::ranges::none_of(touching, [&](int other) { return clusters.isGroupDirty[other]; })) {
      for (const int other : touching) reach(index, -(clusterCount + other));
      return true;
    }
    // Beside a dirty group, each cluster of this one is taken as a step of its own.
    return std::ranges::all_of(clusters.GroupMembers(group),
                               [&](int cluster) { return takeCluster(index, cluster); });
  };

  for (std::uint32_t index = 0; index < count; ++index) {
    searches[index].group = static_cast<int>(index);
    reachTriangle(index, members[index]);
  }
  // A search that holds more than a widest step beyond the one that holds the fewest triangles
  // waits, so that one over whole groups of clusters keeps pace with one over single triangles:
  // the part that ends first, and is cut off, is then about the smaller, and costs its size.
  constexpr auto kWidestStep = static_cast<std::size_t>(Clusters::kGroupSize * Clusters::kSize);
  while (groupCount > 1) {
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    for (const Search& search : searches) {
      if (!search.HasEnded()) fewest = std::min(fewest, search.triangles);
    }
    for (std::uint32_t index = 0; index < count && groupCount > 1; ++index) {
      Search& search = searches[index];
      if (search.HasEnded() || search.triangles > fewest + kWidestStep) continue;
      if (!takeStep(index, search.reached[search.next++])) return false;
      const int group = groupOf(static_cast<int>(index));
      if (search.HasEnded() && groupCount > 1 && endsAlone(group)) {
        std::vector<int> part;
        for (std::uint32_t other = 0; other < count; ++other) {
          if (groupOf(static_cast<int>(other)) != group) continue;
          part.insert(part.end(), searches[other].reached.begin(), searches[other].reached.end());
          searches[other].reached.clear();
          searches[other].next = 0;
        }
        SplitOff(piece, part);
        --groupCount;
      }
    }
  }
  // A look at each dirty cluster that the search went into costs at most a cluster for each of
  // its triangles taken, and spares the next search over it.
  for (const int cluster : SortedOnce(std::move(walked))) Reclean(cluster);
  return true;
}

void TriangleStore::Caches::Reclean(int cluster) {
  Clusters& clusters = orientation->clusters;
  if (!clusters.isDirty[cluster]) return;
  std::vector<int> left(clusters.Members(cluster).begin(), clusters.Members(cluster).end());
  // A removed triangle leaves the cluster for good, so that it never reads the cluster's piece.
  for (const int triangle : left) {
    if (!store.IsValid(triangle)) clusters.clusterOf[triangle] = 0;
  }
  std::erase_if(left, [&](int triangle) { return clusters.clusterOf[triangle] != cluster; });
  if (left.empty()) return;
  const int piece = orientation->pieceOf[left[0]];
  if (std::ranges::any_of(left,
                          [&](int triangle) { return orientation->pieceOf[triangle] != piece; })) {
    return;
  }
  // A walk over the cluster's own triangles from the first must reach them all.
  const std::uint32_t mark = ReserveWalkMarks(1);
  std::vector<int> queue{left[0]};
  walkMarks[left[0]] = mark;
  std::vector<int> touched;
  for (std::size_t next = 0; next < queue.size(); ++next) {
    for (int side = 0; side < 3; ++side) {
      const int neighbour = adjacency->Neighbour(queue[next], side);
      if (neighbour == 0) continue;
      if (clusters.ClusterOf(neighbour) != cluster) {
        touched.push_back(clusters.ClusterOf(neighbour));
      } else if (walkMarks[neighbour] != mark) {
        walkMarks[neighbour] = mark;
        queue.push_back(neighbour);
      }
    }
  }
  touched = SortedOnce(std::move(touched));
  const int room = clusters.touchStart[cluster + 1] - clusters.touchStart[cluster];
  if (queue.size() != left.size() || std::ssize(touched) > room) return;
  std::ranges::copy(left, clusters.members.begin() + clusters.memberStart[cluster]);
  clusters.memberEnd[cluster] = clusters.memberStart[cluster] + static_cast<int>(left.size());
  PutBorderFirst(clusters, *adjacency, cluster);
  std::ranges::copy(touched, clusters.touching.begin() + clusters.touchStart[cluster]);
  clusters.touchEnd[cluster] = clusters.touchStart[cluster] + static_cast<int>(touched.size());
  HoldForMembers(clusters, *orientation, cluster);
  clusters.isDirty[cluster] = false;
}

void TriangleStore::Caches::SplitOff(int piece, std::span<const int> part) {
  Orientation& flags = *orientation;
  Clusters& clusters = flags.clusters;
  const int clusterCount = static_cast<int>(clusters.isDirty.size()) - 1;
  const int newPiece = flags.AddPiece(0);
  PieceMeasures& sums = flags.measures[newPiece];
  int size = 0;
  int lowest = std::numeric_limits<int>::max();
  // The part keeps the base flags of its triangles, and takes their sums with it: a clean cluster
  // or group changes piece as a whole.
  for (const int step : part) {
    if (step > 0) {
      flags.pieceOf[step] = newPiece;
      flags.AddTerms(sums, step, 1);
      ++size;
      lowest = std::min(lowest, step);
    } else if (-step <= clusterCount) {
      const int cluster = -step;
      clusters.clusterPiece[cluster] = newPiece;
      clusters.hasNewPiece[cluster] = true;
      sums.Add(clusters.clusterMeasures[cluster]);
      size += static_cast<int>(clusters.Members(cluster).size());
      lowest = std::min(lowest, clusters.clusterLowest[cluster]);
    } else {
      const int group = -step - clusterCount;
      clusters.groupPiece[group] = newPiece;
      clusters.hasGroupNewPiece[group] = true;
      sums.Add(clusters.groupMeasures[group]);
      size += clusters.groupSize[group];
      lowest = std::min(lowest, clusters.groupLowest[group]);
    }
  }
  flags.lowest[newPiece] = lowest;
  flags.sizes[newPiece] = size;
  flags.measures[piece].TakeAway(flags.measures[newPiece]);
  flags.sizes[piece] -= size;
  if (flags.sizes[piece] == 0) flags.measures[piece] = {};
  undecided.push_back(piece);
  undecided.push_back(newPiece);
  const int lowestLeft = flags.lowest[piece];
  if (lowestLeft > 0 && flags.PieceOf(lowestLeft) == newPiece)
    flags.lowest[piece] = -(lowestLeft + 1);
}

// Taking a triangle away leaves its outline as the border there. Where the outline met the
// borders, at corners whose fans are open and along sides without a neighbour, it falls into
// stretches on a border and arcs between them across the piece, and the neighbours along one arc
// are joined round the closed fans inside it. The border loop through a stretch leaves it on one
// hand and comes back on the other, so unless it touches the outline elsewhere it joins the arcs
// on both sides of the stretch. A loop that touches two stretches has their vertices in one
// class: stretches of pairwise different classes leave every arc joined to the next, and the
// piece whole, with no walk. A corner whose own fan is closed, while its vertex has open sides in
// another fan, counts as a stretch, which can only call for the walk where none is needed.
bool TriangleStore::Caches::IsBridge(const OrientationEdit& edit) const {
  if (RepeatsVertex(edit.corners)) return false;
  std::array<int, 3> classes{};
  int count = 0;
  for (int corner = 0; corner < 3; ++corner) {
    // A stretch is met at its first corner: one that no side without a neighbour leads to.
    if (edit.closedFans[corner] || edit.across[PreviousCorner(corner)] == 0) continue;
    classes[count] = adjacency->BorderClassOf(edit.corners[corner]);
    if (std::ranges::count(classes.begin(), classes.begin() + count, classes[count]) > 0) {
      return false;
    }
    ++count;
  }
  return true;
}

// The common edit takes an inner triangle away: its neighbours meet again around its corners, in a
// walk about each corner as long as its valence, where a walk across the piece would spread. Where
// a fan is broken, the walk goes on along the free edges of the gap, keeping it on the same hand,
// as a border is followed: a triangle between holes thus finds its neighbours joined past the
// nearest bridge between them, in a walk as long as the edge of the hole up to it. Each step goes
// to a neighbour, so a walk that reaches another neighbour of the edited triangle shows the two
// joined; the walks go a step each in turn, so that the shortest way round costs the least.
bool TriangleStore::Caches::AreJoinedAroundCorners(const OrientationEdit& edit,
                                                   std::span<const int> triangles) const {
  if (edit.piece == 0 || RepeatsVertex(edit.corners)) return false;
  const auto isAcross = [&](int other) { return std::ranges::count(edit.across, other) > 0; };
  for (const int other : triangles) {
    if (orientation->PieceOf(other) == edit.piece && !isAcross(other)) return false;
  }
  if (edit.isBridge) return true;
  // The sides of the triangle, each with its neighbour in the piece or 0, fall into groups shown
  // to be joined.
  std::array<int, 3> members{};
  std::array<int, 3> group{0, 1, 2};
  int groupCount = 0;
  const auto join = [&](int first, int second) {
    const int kept = group[first];
    const int gone = group[second];
    if (kept == gone) return;
    for (int& side : group) side = side == gone ? kept : side;
    --groupCount;
  };
  // A walk stands on a triangle, turning about `pivot` away from the edge that it shares with
  // `spoke`.
  struct Walk {
    int current;
    int pivot;
    int spoke;
  };
  std::array<Walk, 3> walks{};
  std::array<Walk, 3> starts{};
  for (int side = 0; side < 3; ++side) {
    const int other = edit.across[side];
    if (other == 0 || !store.IsValid(other) || orientation->PieceOf(other) != edit.piece) continue;
    members[side] = other;
    ++groupCount;
    for (int earlier = 0; earlier < side; ++earlier) {
      if (members[earlier] == other) join(earlier, side);
    }
    walks[side] = {other, edit.corners[side], edit.corners[NextCorner(side)]};
    starts[side] = walks[side];
  }
  // About a corner whose fan was a ring, the neighbours on its two sides are joined the other way
  // round: no walk is needed there.
  for (int corner = 0; corner < 3; ++corner) {
    const int before = PreviousCorner(corner);  // the side that ends at the corner
    if (edit.closedFans[corner] && members[corner] != 0 && members[before] != 0) {
      join(corner, before);
    }
  }
  // A walk is on while its side has a member: one that closes on itself, round the whole edge of
  // a hole, or meets a triangle that it cannot turn in, stops.
  std::array<bool, 3> isOn{members[0] != 0, members[1] != 0, members[2] != 0};
  // A walk that closes alone has gone round the whole edge of a hole that no other neighbour is
  // on, such as the rim of a part that the edit cut away: a group whose walks have all stopped so
  // is joined to the others only if one of their walks comes to it, and the search across the
  // piece settles that at the cost of the smaller part, where the walks would go on to the budget.
  const auto isStranded = [&](int side) {
    for (int other = 0; other < 3; ++other) {
      if (members[other] != 0 && group[other] == group[side] && isOn[other]) return false;
    }
    return true;
  };
  for (std::size_t step = 0; step < kLocalWalkBudget && groupCount > 1; ++step) {
    bool isAnyOn = false;
    for (int side = 0; side < 3 && groupCount > 1; ++side) {
      if (!isOn[side]) continue;
      Walk& walk = walks[side];
      const TriangleCorners& corners = store._corners[walk.current];
      const int next = OppositeVertex(corners, walk.pivot, walk.spoke);
      const int across = SideOf(corners, walk.pivot, next);
      if (next == 0 || across < 0) {
        isOn[side] = false;
        if (isStranded(side)) return false;
        continue;
      }
      const int neighbour = adjacency->Neighbour(walk.current, across);
      if (neighbour != 0) {
        walk.current = neighbour;
        walk.spoke = next;
        for (int other = 0; other < 3; ++other) {
          if (members[other] == neighbour && other != side) join(side, other);
        }
      } else {
        // A free edge: the walk follows it to its other end, and turns about that.
        walk.spoke = walk.pivot;
        walk.pivot = next;
      }
      const Walk& start = starts[side];
      isOn[side] =
          walk.current != start.current || walk.pivot != start.pivot || walk.spoke != start.spoke;
      if (!isOn[side] && groupCount > 1 && isStranded(side)) return false;
      isAnyOn = isAnyOn || isOn[side];
    }
    if (!isAnyOn) break;
  }
  return groupCount <= 1;
}

std::uint32_t TriangleStore::Caches::ReserveWalkMarks(std::uint32_t count) {
  if (walkMarks.size() < store._corners.size()) walkMarks.resize(store._corners.size());
  const std::size_t clusterCount = orientation ? orientation->clusters.isDirty.size() : 0;
  if (clusterMarks.size() < clusterCount) clusterMarks.resize(clusterCount);
  const std::size_t groupCount = orientation ? orientation->clusters.isGroupDirty.size() : 0;
  if (groupMarks.size() < groupCount) groupMarks.resize(groupCount);
  if (walkCount > std::numeric_limits<std::uint32_t>::max() - count) {
    std::ranges::fill(walkMarks, 0);
    std::ranges::fill(clusterMarks, 0);
    std::ranges::fill(groupMarks, 0);
    walkCount = 0;
  }
  const std::uint32_t firstMark = walkCount + 1;
  walkCount += count;
  return firstMark;
}

int TriangleStore::Caches::LowestOfPiece(int piece, int member) {
  const std::uint32_t mark = ReserveWalkMarks(1);
  std::vector<int> queue{member};
  walkMarks[member] = mark;
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const int triangle = queue[next];
    for (int side = 0; side < 3; ++side) {
      const int neighbour = adjacency->Neighbour(triangle, side);
      if (neighbour == 0 || walkMarks[neighbour] == mark) continue;
      if (orientation->PieceOf(neighbour) != piece) continue;
      walkMarks[neighbour] = mark;
      queue.push_back(neighbour);
    }
  }
  return std::ranges::min(queue);
}

void TriangleStore::Caches::FindLowest(int piece, int from, int member) {
  Orientation& flags = *orientation;
  const int end = static_cast<int>(store._corners.size());
  // A look at each number from `from` on is cheap, and a walk over the piece costs a few such
  // looks a triangle: the walk goes when the numbers to look at are many more than the piece, so
  // that a small piece numbered before a large one never looks over the large one's numbers.
  constexpr int kLooksPerTriangleWalked = 8;
  if (member != 0 &&
      kLooksPerTriangleWalked * static_cast<std::int64_t>(flags.sizes[piece]) < end - from) {
    flags.lowest[piece] = LowestOfPiece(piece, member);
    return;
  }
  int next = from;
  while (next < end && !(store.IsValid(next) && flags.PieceOf(next) == piece)) ++next;
  if (next < end) flags.lowest[piece] = next;
}

bool TriangleStore::Caches::PutIntoPiece(int triangle) {
  Orientation& flags = *orientation;
  std::optional<bool> implied;
  int piece = 0;
  for (int side = 0; side < 3; ++side) {
    const int neighbour = adjacency->Neighbour(triangle, side);
    if (neighbour == 0) continue;
    const int neighbourPiece = flags.PieceOf(neighbour);
    const bool fromNeighbour = flags.IsReversed(neighbour) != adjacency->Clashes(triangle, side);
    // Two pieces that meet, or neighbours that cannot agree, call for the flags to be derived.
    if (neighbourPiece == 0 || (piece != 0 && neighbourPiece != piece)) return false;
    if (implied && *implied != fromNeighbour) return false;
    piece = neighbourPiece;
    implied = fromNeighbour;
  }
  if (piece == 0) {
    // A triangle without neighbours is a piece of its own, and so its lowest.
    piece = flags.AddPiece(triangle);
    flags.sizes[piece] = 1;
    flags.pieceOf[triangle] = piece;
    flags.reversed[triangle] = false;
    return true;
  }
  flags.pieceOf[triangle] = piece;
  ++flags.sizes[piece];
  flags.reversed[triangle] = *implied != flags.turned[piece];
  int& lowest = flags.lowest[piece];
  if (lowest < 0) {
    lowest = std::max(lowest, -triangle);
  } else if (lowest == 0 || triangle < lowest) {
    lowest = triangle;
  }
  return true;
}

void TriangleStore::Caches::CheckOrientationAround(std::span<const int> triangles) {
  if (!orientation) return;
  const Orientation& flags = *orientation;
  for (const int triangle : triangles) {
    for (int side = 0; side < 3; ++side) {
      const int neighbour = adjacency->Neighbour(triangle, side);
      if (neighbour == 0) continue;
      // Pieces that an edit joined, as by freeing an edge that had three triangles, are one now.
      const bool agrees = flags.PieceOf(neighbour) == flags.PieceOf(triangle) &&
                          flags.IsReversed(neighbour) ==
                              (flags.IsReversed(triangle) != adjacency->Clashes(triangle, side));
      if (!agrees) {
        orientation.reset();
        return;
      }
    }
  }
}

bool TriangleStore::OrientationFlag(int triangle) const {
  if (!IsValid(triangle)) return false;
  return !_caches->GetOrientation().IsReversed(triangle);
}

TriangleCorners TriangleStore::OrientedCorners(int triangle) const {
  return OrientationFlag(triangle) ? Corners(triangle) : Reversed(Corners(triangle));
}

bool TriangleStore::IsOriented() const {
  if (!_caches->isOrientationFrozen) return _caches->GetOrientation().isConsistent;
  return DeriveOrientation(*this, _caches->GetAdjacency()).isConsistent;
}

void TriangleStore::BeginEdit() {
  _caches->GetOrientation();
  _caches->isOrientationFrozen = true;
}

void TriangleStore::EndEdit() {
  if (_caches->isOrientationFrozen) _caches->orientation.reset();
  _caches->isOrientationFrozen = false;
}

bool TriangleStore::IsOrientationKnown() const { return _caches->orientation.has_value(); }

}  // namespace vkm
