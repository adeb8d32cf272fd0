#include "platform/poly/internal/PolygonSplitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <optional>
#include <ranges>
#include <set>
#include <utility>

#include "platform/math/Predicates.h"

namespace vkm {
namespace {

using Triangles = std::vector<std::array<int, 3>>;

/// The corners in the coordinate plane that shows most of the polygon, counter-clockwise.
std::vector<VKMMathPoint2D> Flattened(std::span<const VKMMathPoint> points,
                                      std::span<const int> corners) {
  VKMMathVector normal;
  for (std::size_t index = 2; index < corners.size(); ++index) {
    normal += TriangleCross(points[corners[0]], points[corners[index - 1]], points[corners[index]]);
  }
  // An outline that winds both ways as much, as a bow tie does, has no normal: it is seen along
  // its thinnest side instead, where it still shows its crossings.
  VKMMathVector low = points[corners[0]] - VKMMathPoint();
  VKMMathVector high = low;
  for (const int corner : corners) {
    for (int coordinate = 0; coordinate < 3; ++coordinate) {
      low[coordinate] = std::min(low[coordinate], points[corner][coordinate]);
      high[coordinate] = std::max(high[coordinate], points[corner][coordinate]);
    }
  }
  const VKMMathVector extent = high - low;
  constexpr double kNoArea = 1e-12;
  int axis = normal.DominantAxis();
  if (!(normal.Norm() > kNoArea * extent.SquareNorm())) {
    const std::array sides{extent.x, extent.y, extent.z};
    axis = static_cast<int>(std::ranges::min_element(sides) - sides.begin());
    normal = VKMMathVector();
  }
  const int first = (axis + (normal[axis] < 0 ? 2 : 1)) % 3;
  const int second = 3 - axis - first;
  std::vector<VKMMathPoint2D> flat;
  for (const int corner : corners) flat.emplace_back(points[corner][first], points[corner][second]);
  return flat;
}

/// The corners that may spoil an ear, in a two-dimensional tree so that an ear looks only at
/// those in its box. A corner leaves when it is clipped or turns convex, since only a reflex corner
/// of what is left can lie inside an ear of a simple polygon.
class ReflexCorners {
public:
  ReflexCorners(std::span<const VKMMathPoint2D> flat, std::span<const int> next)
      : _flat(flat), _isReflex(flat.size()) {
    for (int index = 0; index < std::ssize(flat); ++index) {
      const int tip = next[index];
      if (Orientation(flat[index], flat[tip], flat[next[tip]]) <= 0) {
        _isReflex[tip] = true;
        _tree.push_back(tip);
      }
    }
    _boxes.resize(_tree.size());
    Arrange(0, std::ssize(_tree), 0);
  }

  bool IsEmpty() const { return _tree.empty(); }
  void Drop(int corner) { _isReflex[corner] = false; }
  bool IsReflex(int corner) const { return _isReflex[corner]; }

  /// Whether a reflex corner other than the three lies in the closed triangle (a, b, c).
  bool AnyInside(int a, int b, int c) const {
    const Triangle triangle{_flat[a], _flat[b], _flat[c], {a, b, c}};
    return AnyInside(triangle, 0, std::ssize(_tree), 0);
  }

private:
  /// The corners of a range of the tree, by the range's middle.
  struct Box {
    VKMMathPoint2D low, high;
  };

  struct Triangle {
    VKMMathPoint2D a, b, c;
    std::array<int, 3> corners;
    double Low(int axis) const { return std::min({a[axis], b[axis], c[axis]}); }
    double High(int axis) const { return std::max({a[axis], b[axis], c[axis]}); }
    /// Another corner at the place of one of the three counts as inside: the outline passes there
    /// again, and the ear may cut across it.
    bool Holds(int corner, const VKMMathPoint2D& point) const {
      return std::ranges::find(corners, corner) == corners.end() && Orientation(a, b, point) >= 0 &&
             Orientation(b, c, point) >= 0 && Orientation(c, a, point) >= 0;
    }
    /// Whether the whole box lies apart from the triangle's own box, or strictly outside one side.
    /// The second catches a long ear across a row of reflex corners, as along the base of a comb,
    /// which meets their box but none of them. The test of a side takes the box's corner farthest
    /// inside, in doubles with a margin that covers their rounding.
    bool Misses(const Box& box) const {
      for (int axis = 0; axis < 2; ++axis) {
        if (box.high[axis] < Low(axis) || High(axis) < box.low[axis]) return true;
      }
      const auto isOutside = [&](const VKMMathPoint2D& from, const VKMMathPoint2D& to) {
        constexpr double kRoundingMargin = 1e-12;
        const double normalX = from[1] - to[1];
        const double normalY = to[0] - from[0];
        const double dx = (normalX > 0 ? box.high[0] : box.low[0]) - from[0];
        const double dy = (normalY > 0 ? box.high[1] : box.low[1]) - from[1];
        const double inside = normalX * dx + normalY * dy;
        return inside < -kRoundingMargin * (std::abs(normalX * dx) + std::abs(normalY * dy));
      };
      return isOutside(a, b) || isOutside(b, c) || isOutside(c, a);
    }
  };

  /// The middle of each range splits it, by x at even depths and by y at odd ones.
  void Arrange(std::ptrdiff_t low, std::ptrdiff_t high, int depth) {
    if (low >= high) return;
    const std::ptrdiff_t middle = (low + high) / 2;
    const int axis = depth % 2;
    std::nth_element(
        _tree.begin() + low, _tree.begin() + middle, _tree.begin() + high,
        [&](int first, int second) { return _flat[first][axis] < _flat[second][axis]; });
    Box& box = _boxes[middle];
    box = {_flat[_tree[low]], _flat[_tree[low]]};
    for (std::ptrdiff_t index = low + 1; index < high; ++index) {
      const VKMMathPoint2D& point = _flat[_tree[index]];
      for (int coordinate = 0; coordinate < 2; ++coordinate) {
        box.low[coordinate] = std::min(box.low[coordinate], point[coordinate]);
        box.high[coordinate] = std::max(box.high[coordinate], point[coordinate]);
      }
    }
    Arrange(low, middle, depth + 1);
    Arrange(middle + 1, high, depth + 1);
  }

  bool AnyInside(const Triangle& triangle, std::ptrdiff_t low, std::ptrdiff_t high,
                 int depth) const {
    if (low >= high) return false;
    const std::ptrdiff_t middle = (low + high) / 2;
    if (triangle.Misses(_boxes[middle])) return false;
    const int corner = _tree[middle];
    if (_isReflex[corner] && triangle.Holds(corner, _flat[corner])) return true;
    return AnyInside(triangle, low, middle, depth + 1) ||
           AnyInside(triangle, middle + 1, high, depth + 1);
  }

  std::span<const VKMMathPoint2D> _flat;
  std::vector<bool> _isReflex;
  std::vector<int> _tree;
  std::vector<Box> _boxes;
};

/// Cuts a counter-clockwise polygon into pieces that are monotone in the sweep order, by the
/// diagonals of an upward sweep, then triangulates each piece along its two chains. Corners are met
/// in the order of y, then x, then their place in the polygon: a sweep line turned by an
/// infinitesimal angle, so that equal heights need no rule of their own. Every decision is an exact
/// orientation. One that comes out zero where a simple polygon has none, or a status that
/// contradicts itself, ends the run without a result.
class MonotoneSweep {
public:
  /// The outline is one or more loops that neither cross nor touch: `next` gives the corner after
  /// each. Counter-clockwise loops bound the polygon and clockwise ones its holes.
  MonotoneSweep(std::span<const VKMMathPoint2D> flat, std::vector<int> next)
      : _flat(flat),
        _count(static_cast<int>(flat.size())),
        _next(std::move(next)),
        _previous(_count),
        _order(_count),
        _rank(_count) {
    for (int corner = 0; corner < _count; ++corner) _previous[_next[corner]] = corner;
    CountLoops();
    std::iota(_order.begin(), _order.end(), 0);
    std::ranges::sort(_order, [&](int first, int second) {
      const VKMMathPoint2D& a = _flat[first];
      const VKMMathPoint2D& b = _flat[second];
      return a.y != b.y ? a.y < b.y : a.x != b.x ? a.x < b.x : first < second;
    });
    for (int rank = 0; rank < _count; ++rank) _rank[_order[rank]] = rank;
    for (int corner = 0; corner < _count; ++corner) _kinds.push_back(KindOf(corner));
  }

  /// The triangles, counter-clockwise, numbered as the corners: n - 2, less 2 for each outline
  /// after the first and more 2 for each hole. Nothing when the polygon is refused. Their borders
  /// add up to the outline, and none of them turns right, so they cover each point as often as the
  /// outline winds around it: once inside.
  std::optional<Triangles> Run() {
    if (_isDegenerate || !CutByDiagonals()) return std::nullopt;
    const std::optional<std::vector<std::vector<int>>> pieces = TracePieces();
    if (!pieces) return std::nullopt;
    Triangles triangles;
    for (const std::vector<int>& piece : *pieces) {
      if (!TriangulatePiece(piece, triangles)) return std::nullopt;
    }
    if (std::ssize(triangles) != _count - 2 * _outlineCount + 2 * _holeCount) return std::nullopt;
    for (const auto& [a, b, c] : triangles) {
      if (Turn(a, b, c) < 0) return std::nullopt;
    }
    return triangles;
  }

private:
  /// A corner whose neighbours are both above it starts a piece or splits one; one whose
  /// neighbours are both below ends or merges. The boundary descends through the others with the
  /// inside to its right, or ascends with the inside to its left.
  enum class Kind { Start, Split, End, Merge, Descending, Ascending };

  /// The status holds the edges that have the inside to their right, left to right along the
  /// sweep line. Such an edge descends and is named by its upper corner, its lower one following.
  struct Probe {
    int corner;
  };
  struct LeftToRight {
    using is_transparent = void;
    const MonotoneSweep* sweep;
    bool operator()(int first, int second) const { return sweep->IsLeftOf(first, second); }
    bool operator()(int edge, Probe probe) const { return sweep->Side(edge, probe.corner) < 0; }
    bool operator()(Probe probe, int edge) const { return sweep->Side(edge, probe.corner) > 0; }
  };
  using Status = std::set<int, LeftToRight>;

  int Next(int corner) const { return _next[corner]; }
  int Previous(int corner) const { return _previous[corner]; }

  /// Each loop by the sign of its area; one without area makes the polygon degenerate.
  void CountLoops() {
    std::vector<bool> isSeen(_count);
    for (int first = 0; first < _count; ++first) {
      if (isSeen[first]) continue;
      double twiceArea = 0;
      int corner = first;
      do {
        isSeen[corner] = true;
        const VKMMathPoint2D& a = _flat[corner];
        const VKMMathPoint2D& b = _flat[_next[corner]];
        twiceArea += (a.x - _flat[first].x) * (b.y - _flat[first].y) -
                     (a.y - _flat[first].y) * (b.x - _flat[first].x);
        corner = _next[corner];
      } while (corner != first);
      _isDegenerate = _isDegenerate || twiceArea == 0;
      (twiceArea > 0 ? _outlineCount : _holeCount) += 1;
    }
  }
  bool IsBelow(int first, int second) const { return _rank[first] < _rank[second]; }
  int Turn(int a, int b, int c) const { return Orientation(_flat[a], _flat[b], _flat[c]); }

  Kind KindOf(int corner) {
    const int before = Previous(corner);
    const int after = Next(corner);
    const bool fromAbove = IsBelow(corner, before);
    if (fromAbove != IsBelow(corner, after)) return fromAbove ? Kind::Descending : Kind::Ascending;
    // Both neighbours on one side and in line with the corner: the outline folds back on itself.
    const int turn = Turn(before, corner, after);
    _isDegenerate = _isDegenerate || turn == 0;
    if (fromAbove) return turn > 0 ? Kind::Start : Kind::Split;
    return turn > 0 ? Kind::End : Kind::Merge;
  }

  /// 1 when the corner lies left of the status edge, -1 right. The corner is met while the edge
  /// spans the sweep line, so zero means that it touches the edge.
  int Side(int edge, int corner) const {
    const int side = Turn(Next(edge), edge, corner);
    _isDegenerate = _isDegenerate || side == 0;
    return side;
  }

  /// Compared where the later of the two edges begins, which the earlier one spans.
  bool IsLeftOf(int first, int second) const {
    const int firstLow = Next(first);
    const int secondLow = Next(second);
    if (firstLow == secondLow) return false;
    return IsBelow(secondLow, firstLow) ? Side(second, firstLow) > 0 : Side(first, secondLow) < 0;
  }

  /// The sweep: each split or merge corner gets a diagonal, to a corner below or above it, that
  /// stays inside the polygon.
  bool CutByDiagonals() {
    Status status(LeftToRight{this});
    std::vector<Status::iterator> places(_count, status.end());
    // For each edge on the status, the last corner met that looks left along the sweep line onto
    // it: a diagonal from a later corner to that one stays inside.
    std::vector<int> helpers(_count, -1);
    const auto open = [&](int corner) {
      const int edge = Previous(corner);
      const auto [place, isNew] = status.insert(edge);
      if (!isNew) return false;
      places[edge] = place;
      helpers[edge] = corner;
      return true;
    };
    const auto close = [&](int corner) {
      if (places[corner] == status.end()) return false;
      if (_kinds[helpers[corner]] == Kind::Merge) _diagonals.push_back({corner, helpers[corner]});
      status.erase(places[corner]);
      places[corner] = status.end();
      return true;
    };
    // The edge left of the corner takes it as its helper, joining it to a merge corner before.
    const auto passLeftEdge = [&](int corner, bool isSplit) {
      const auto right = status.lower_bound(Probe{corner});
      if (right == status.begin()) return false;
      const int edge = *std::prev(right);
      if (isSplit || _kinds[helpers[edge]] == Kind::Merge)
        _diagonals.push_back({corner, helpers[edge]});
      helpers[edge] = corner;
      return true;
    };
    for (const int corner : _order) {
      bool isSound = true;
      switch (_kinds[corner]) {
        case Kind::Start:
          isSound = open(corner);
          break;
        case Kind::Split:
          isSound = passLeftEdge(corner, true) && open(corner);
          break;
        case Kind::End:
          isSound = close(corner);
          break;
        case Kind::Merge:
          isSound = close(corner) && passLeftEdge(corner, false);
          break;
        case Kind::Descending:
          isSound = close(corner) && open(corner);
          break;
        case Kind::Ascending:
          isSound = passLeftEdge(corner, false);
          break;
      }
      if (!isSound || _isDegenerate) return false;
    }
    return status.empty();
  }

  /// The faces that the diagonals cut the polygon into, each as its corners counter-clockwise.
  /// Around each corner its outgoing edge, its diagonals and its incoming edge follow
  /// counter-clockwise; a face turns from the edge it arrives by to the one before it.
  std::optional<std::vector<std::vector<int>>> TracePieces() const {
    constexpr int kOutgoing = -1;
    constexpr int kIncoming = -2;
    struct Spoke {
      int target;
      int link;  // kOutgoing, kIncoming, or twice the diagonal plus the end it leaves from
    };
    std::vector<int> firsts(_count + 1, 2);
    for (const auto& [a, b] : _diagonals) {
      ++firsts[a];
      ++firsts[b];
    }
    std::exclusive_scan(firsts.begin(), firsts.end(), firsts.begin(), 0);
    std::vector<Spoke> spokes(firsts.back());
    std::vector<int> filled(firsts.begin(), firsts.end() - 1);
    for (int corner = 0; corner < _count; ++corner) {
      spokes[filled[corner]++] = {Next(corner), kOutgoing};
      spokes[filled[corner]++] = {Previous(corner), kIncoming};
    }
    for (int diagonal = 0; diagonal < std::ssize(_diagonals); ++diagonal) {
      const auto [a, b] = _diagonals[diagonal];
      spokes[filled[a]++] = {b, 2 * diagonal};
      spokes[filled[b]++] = {a, 2 * diagonal + 1};
    }

    std::vector<int> slotOfLink(2 * _diagonals.size());
    std::vector<int> centres(spokes.size());
    for (int corner = 0; corner < _count; ++corner) {
      const auto ring =
          std::span(spokes).subspan(firsts[corner], firsts[corner + 1] - firsts[corner]);
      const VKMMathPoint2D& centre = _flat[corner];
      // A spoke of no length has no direction, and would make the order below inconsistent.
      if (std::ranges::any_of(ring,
                              [&](const Spoke& spoke) { return _flat[spoke.target] == centre; }))
        return std::nullopt;
      // By angle from the direction of growing x, counter-clockwise: the spokes towards corners
      // after this one in the sweep order make the half-turn that starts there.
      std::ranges::sort(ring, [&](const Spoke& first, const Spoke& second) {
        const bool firstIsUp = IsBelow(corner, first.target);
        if (firstIsUp != IsBelow(corner, second.target)) return firstIsUp;
        return CrossSign(centre, _flat[first.target], centre, _flat[second.target]) > 0;
      });
      const auto outgoing = std::ranges::find(ring, kOutgoing, &Spoke::link);
      std::ranges::rotate(ring, outgoing);
      // Diagonals outside the corner's angle, or two along one line, mean an unsound cut.
      for (std::size_t index = 1; index < ring.size(); ++index) {
        if (CrossSign(centre, _flat[ring[index - 1].target], centre, _flat[ring[index].target]) ==
                0 &&
            IsBelow(corner, ring[index - 1].target) == IsBelow(corner, ring[index].target))
          return std::nullopt;
      }
      if (ring.back().link != kIncoming) return std::nullopt;
      for (std::size_t index = 0; index < ring.size(); ++index) {
        const int slot = firsts[corner] + static_cast<int>(index);
        centres[slot] = corner;
        if (ring[index].link >= 0) slotOfLink[ring[index].link] = slot;
      }
    }

    // The slot of the spoke that arrives at the target of this one is never first in its ring.
    const auto following = [&](int slot) {
      const Spoke& spoke = spokes[slot];
      const int arrival =
          spoke.link == kOutgoing ? firsts[spoke.target + 1] - 1 : slotOfLink[spoke.link ^ 1];
      return arrival - 1;
    };
    std::vector<std::vector<int>> pieces;
    std::vector<bool> isUsed(spokes.size());
    std::vector<int> lastPieceOf(_count, -1);
    for (int start = 0; start < std::ssize(spokes); ++start) {
      if (spokes[start].link == kIncoming || isUsed[start]) continue;
      const int pieceNumber = static_cast<int>(pieces.size());
      std::vector<int>& piece = pieces.emplace_back();
      int slot = start;
      for (; !isUsed[slot]; slot = following(slot)) {
        isUsed[slot] = true;
        const int corner = centres[slot];
        // A face that passes a corner twice is no piece of a sound cut.
        if (lastPieceOf[corner] == pieceNumber) return std::nullopt;
        lastPieceOf[corner] = pieceNumber;
        piece.push_back(corner);
      }
      if (slot != start) return std::nullopt;
    }
    // Each diagonal adds a face, or joins a hole to what is around it.
    if (std::ssize(pieces) != std::ssize(_diagonals) + _outlineCount - _holeCount)
      return std::nullopt;
    return pieces;
  }

  /// A piece monotone in the sweep order, met from its lowest corner up, keeps on a stack the
  /// corners it cannot yet join: a chain that turns away from the inside.
  bool TriangulatePiece(std::span<const int> piece, Triangles& triangles) const {
    const int size = static_cast<int>(piece.size());
    if (size < 3) return false;
    const auto byRank = [&](int first, int second) { return IsBelow(first, second); };
    const int top = static_cast<int>(std::ranges::max_element(piece, byRank) - piece.begin());
    const int bottom = static_cast<int>(std::ranges::min_element(piece, byRank) - piece.begin());
    struct Entry {
      int corner;
      bool isOnLeft;
    };
    // Counter-clockwise, the chain from the top down to the bottom is the left one.
    std::vector<Entry> left;
    std::vector<Entry> right;
    for (int index = (top + 1) % size; index != bottom; index = (index + 1) % size) {
      if (!left.empty() && !IsBelow(piece[index], left.back().corner)) return false;
      left.push_back({piece[index], true});
    }
    for (int index = (bottom + 1) % size; index != top; index = (index + 1) % size) {
      if (!right.empty() && IsBelow(piece[index], right.back().corner)) return false;
      right.push_back({piece[index], false});
    }
    std::vector<Entry> sorted{{piece[bottom], false}};
    std::ranges::merge(left | std::views::reverse, right, std::back_inserter(sorted),
                       [&](const Entry& first, const Entry& second) {
                         return IsBelow(first.corner, second.corner);
                       });
    sorted.push_back({piece[top], false});

    // Joins `apex` to two corners of one chain, `lower` below `upper`.
    const auto join = [&](int lower, int upper, int apex, bool isOnLeft) {
      triangles.push_back(isOnLeft ? std::array{upper, lower, apex}
                                   : std::array{lower, upper, apex});
    };
    const auto joinAll = [&](const std::vector<Entry>& stack, int apex) {
      for (std::size_t index = 1; index < stack.size(); ++index) {
        join(stack[index - 1].corner, stack[index].corner, apex, stack.back().isOnLeft);
      }
    };
    std::vector<Entry> stack{sorted[0], sorted[1]};
    for (std::size_t index = 2; index + 1 < sorted.size(); ++index) {
      const Entry current = sorted[index];
      if (current.isOnLeft != stack.back().isOnLeft) {
        joinAll(stack, current.corner);
        stack = {stack.back(), current};
        continue;
      }
      Entry last = stack.back();
      stack.pop_back();
      while (!stack.empty()) {
        const int lower = stack.back().corner;
        if (Turn(lower, last.corner, current.corner) * (current.isOnLeft ? -1 : 1) <= 0) break;
        join(lower, last.corner, current.corner, current.isOnLeft);
        last = stack.back();
        stack.pop_back();
      }
      stack.push_back(last);
      stack.push_back(current);
    }
    joinAll(stack, sorted.back().corner);
    return true;
  }

  std::span<const VKMMathPoint2D> _flat;
  int _count;
  std::vector<int> _next;
  std::vector<int> _previous;
  int _outlineCount = 0;
  int _holeCount = 0;
  std::vector<int> _order;  // corners in the sweep order
  std::vector<int> _rank;   // place of each corner in `_order`
  std::vector<Kind> _kinds;
  std::vector<std::pair<int, int>> _diagonals;
  mutable bool _isDegenerate = false;
};

bool TurnsLeftEverywhere(std::span<const VKMMathPoint2D> flat) {
  const std::size_t count = flat.size();
  for (std::size_t corner = 0; corner < count; ++corner) {
    if (Orientation(flat[(corner + count - 1) % count], flat[corner], flat[(corner + 1) % count]) <=
        0)
      return false;
  }
  return true;
}

/// The sweep's triangles in the numbering of the corners, or nothing if it refuses the polygon.
/// A corner at the place of the one before it is set aside for the sweep; it comes back in a
/// triangle without area beside the edge it lies on.
std::optional<Triangles> SweptTriangles(std::span<const VKMMathPoint2D> flat) {
  if (!std::ranges::all_of(flat, &VKMMathPoint2D::IsFinite)) return std::nullopt;
  const int count = static_cast<int>(flat.size());
  std::vector<int> kept{0};
  for (int corner = 1; corner < count; ++corner) {
    if (flat[corner] != flat[kept.back()]) kept.push_back(corner);
  }
  while (kept.size() > 1 && flat[kept.back()] == flat[0]) kept.pop_back();
  const int distinctCount = static_cast<int>(kept.size());
  if (distinctCount < 3) return std::nullopt;
  std::vector<VKMMathPoint2D> distinct;
  for (const int corner : kept) distinct.push_back(flat[corner]);
  std::vector<int> next(distinctCount);
  std::iota(next.begin(), next.end() - 1, 1);
  const std::optional<Triangles> swept = MonotoneSweep(distinct, std::move(next)).Run();
  if (!swept || distinctCount == count) return swept;

  // A triangle on an edge that lost corners becomes a fan from its first corner over them: all
  // but one of its triangles then have two corners at one place.
  Triangles triangles;
  std::vector<int> outline;
  for (const std::array<int, 3>& triangle : *swept) {
    outline.clear();
    for (int side = 0; side < 3; ++side) {
      const int from = triangle[side];
      const int to = triangle[(side + 1) % 3];
      outline.push_back(kept[from]);
      if (to != (from + 1) % distinctCount) continue;
      for (int corner = (kept[from] + 1) % count; corner != kept[to]; corner = (corner + 1) % count)
        outline.push_back(corner);
    }
    for (std::size_t corner = 2; corner < outline.size(); ++corner) {
      triangles.push_back({outline[0], outline[corner - 1], outline[corner]});
    }
  }
  if (std::ssize(triangles) != count - 2) return std::nullopt;
  return triangles;
}

/// Ear clipping, for what the sweeps refuse: nothing when no ear is left to clip. Only a corner
/// that is not convex can spoil an ear of a simple polygon, and clipping makes no new ones.
std::optional<Triangles> ClipEars(std::span<const VKMMathPoint2D> flat) {
  const int count = static_cast<int>(flat.size());
  std::vector<int> next(count);
  std::iota(next.begin(), next.end() - 1, 1);
  ReflexCorners reflex(flat, next);
  Triangles triangles;
  // A corner found to be no ear stays none until a neighbour is clipped, or until a reflex corner
  // inside it leaves; the marks are cleared once before the search gives up, for the second case.
  std::vector<bool> isKnownNoEar(count);
  const auto isEarAfter = [&](int index) {
    if (isKnownNoEar[index]) return false;
    const int tip = next[index];
    const bool isEar = Orientation(flat[index], flat[tip], flat[next[tip]]) > 0 &&
                       !reflex.AnyInside(index, tip, next[tip]);
    isKnownNoEar[index] = !isEar;
    return isEar;
  };
  // A corner that turns convex stays so while its neighbours are clipped.
  const auto dropIfConvex = [&](int before, int corner) {
    if (reflex.IsReflex(corner) && Orientation(flat[before], flat[corner], flat[next[corner]]) > 0)
      reflex.Drop(corner);
  };

  int current = 0;
  int previous = count - 1;
  for (int left = count; left >= 3; --left) {
    bool isRecheck = false;
    for (int tried = 1; !isEarAfter(current); ++tried) {
      previous = current;
      current = next[current];
      if (tried < left) continue;
      if (isRecheck) return std::nullopt;
      std::fill(isKnownNoEar.begin(), isKnownNoEar.end(), false);
      isRecheck = true;
      tried = 0;
    }
    const int tip = next[current];
    triangles.push_back({current, tip, next[tip]});
    reflex.Drop(tip);
    next[current] = next[tip];
    isKnownNoEar[previous] = false;
    isKnownNoEar[current] = false;
    if (left > 3) {
      dropIfConvex(previous, current);
      dropIfConvex(current, next[current]);
    }
    // Walking on, rather than clipping again at the same corner, keeps ears small: a fan from one
    // corner across a long concave side would make every later ear long, and slow to test.
    previous = current;
    current = next[current];
  }
  return triangles;
}

/// Ear clipping takes up to n squared time: longer outlines that the sweeps refuse are refused.
constexpr int kLongestClippedOutline = 2'000;

std::optional<Triangles> FanFromFirst(int count) {
  Triangles triangles;
  for (int corner = 2; corner < count; ++corner) triangles.push_back({0, corner - 1, corner});
  return triangles;
}

/// Whether all corners lie on one line, or at one place.
bool IsInLine(std::span<const VKMMathPoint2D> flat) {
  const auto other =
      std::ranges::find_if(flat, [&](const auto& point) { return point != flat[0]; });
  return other == flat.end() || std::ranges::all_of(flat, [&](const VKMMathPoint2D& point) {
           return Orientation(flat[0], *other, point) == 0;
         });
}

/// The triangles of one loop, numbered as its corners.
std::optional<Triangles> LoopTriangles(std::span<const VKMMathPoint2D> flat) {
  if (TurnsLeftEverywhere(flat) || IsInLine(flat)) return FanFromFirst(std::ssize(flat));
  if (std::optional<Triangles> swept = SweptTriangles(flat)) return swept;
  if (std::ssize(flat) <= kLongestClippedOutline) return ClipEars(flat);
  return std::nullopt;
}

/// For each corner, the number of its place among the distinct places of the outline.
std::vector<int> PlaceNumbers(std::span<const VKMMathPoint2D> flat) {
  std::vector<int> order(flat.size());
  std::iota(order.begin(), order.end(), 0);
  const auto isBefore = [&](int first, int second) {
    return flat[first].x != flat[second].x ? flat[first].x < flat[second].x
                                           : flat[first].y < flat[second].y;
  };
  std::ranges::sort(order, isBefore);
  std::vector<int> numbers(flat.size());
  int number = -1;
  for (std::size_t index = 0; index < order.size(); ++index) {
    if (index == 0 || flat[order[index - 1]] != flat[order[index]]) ++number;
    numbers[order[index]] = number;
  }
  return numbers;
}

/// The outline cut into closed loops wherever it comes back to a place it passed: each loop runs
/// from one visit of a place to the corner before the next, and closes along the outline's edge
/// to that next visit. What is left after the cuts is the last loop. Loops of fewer than three
/// corners have no area and are left out.
std::vector<std::vector<int>> LoopsBetweenVisits(std::span<const VKMMathPoint2D> flat) {
  const std::vector<int> places = PlaceNumbers(flat);
  std::vector<int> placeOnChain(flat.size(), -1);
  std::vector<int> chain;
  std::vector<std::vector<int>> loops;
  for (int corner = 0; corner < std::ssize(flat); ++corner) {
    if (const int from = placeOnChain[places[corner]]; from >= 0) {
      for (int index = from; index < std::ssize(chain); ++index) {
        placeOnChain[places[chain[index]]] = -1;
      }
      loops.emplace_back(chain.begin() + from, chain.end());
      chain.resize(from);
    }
    placeOnChain[places[corner]] = static_cast<int>(chain.size());
    chain.push_back(corner);
  }
  loops.push_back(std::move(chain));
  std::erase_if(loops, [](const std::vector<int>& loop) { return loop.size() < 3; });
  return loops;
}

/// For an outline that passes a place more than once: its loops, each on its own, or all at once
/// through the sweep when some wind the other way, as the hole of a keyhole does.
std::optional<Triangles> LoopedTriangles(std::span<const VKMMathPoint2D> flat) {
  const std::vector<std::vector<int>> loops = LoopsBetweenVisits(flat);
  if (loops.size() == 1 && loops[0].size() == flat.size()) return std::nullopt;
  const auto twiceArea = [&](const std::vector<int>& loop) {
    double sum = 0;
    for (std::size_t index = 0; index < loop.size(); ++index) {
      const VKMMathPoint2D& a = flat[loop[index]];
      const VKMMathPoint2D& b = flat[loop[(index + 1) % loop.size()]];
      sum += (a.x - flat[loop[0]].x) * (b.y - flat[loop[0]].y) -
             (a.y - flat[loop[0]].y) * (b.x - flat[loop[0]].x);
    }
    return sum;
  };
  Triangles triangles;
  std::vector<VKMMathPoint2D> local;
  std::vector<int> corners;
  const auto gather = [&](const std::vector<int>& loop) {
    for (const int corner : loop) {
      local.push_back(flat[corner]);
      corners.push_back(corner);
    }
  };
  const auto keep = [&](const Triangles& found) {
    for (const auto& [a, b, c] : found) triangles.push_back({corners[a], corners[b], corners[c]});
  };
  const auto gatherOnly = [&](const std::vector<int>& loop) {
    local.clear();
    corners.clear();
    gather(loop);
  };
  // A loop in one line gets triangles without area; the others go on their own unless one of
  // them winds the other way.
  std::vector<std::vector<int>> areaLoops;
  bool hasHoles = false;
  for (const std::vector<int>& loop : loops) {
    gatherOnly(loop);
    if (IsInLine(local)) {
      keep(*FanFromFirst(std::ssize(local)));
      continue;
    }
    hasHoles = hasHoles || twiceArea(loop) < 0;
    areaLoops.push_back(loop);
  }
  if (!hasHoles) {
    for (const std::vector<int>& loop : areaLoops) {
      gatherOnly(loop);
      const std::optional<Triangles> found = LoopTriangles(local);
      if (!found) return std::nullopt;
      keep(*found);
    }
    return triangles;
  }
  local.clear();
  corners.clear();
  std::vector<int> next;
  for (const std::vector<int>& loop : areaLoops) {
    const int first = static_cast<int>(local.size());
    gather(loop);
    for (int index = 1; index < std::ssize(loop); ++index) next.push_back(first + index);
    next.push_back(first);
  }
  const std::optional<Triangles> found = MonotoneSweep(local, std::move(next)).Run();
  if (!found) return std::nullopt;
  keep(*found);
  return triangles;
}

/// Whether the triangles tile the outline exactly: none turns right, and their borders add up to
/// the outline, edge by edge between places. Then they cover each point as often as the outline
/// winds around it, which a winding the other way cannot meet.
bool TilesExactly(std::span<const VKMMathPoint2D> flat, const Triangles& triangles) {
  const std::vector<int> places = PlaceNumbers(flat);
  // Each edge between two places, as the pair of their numbers, counted +1 along the outline and
  // -1 along a triangle, either way negated when it runs from the higher number to the lower.
  struct Count {
    std::uint64_t edge;
    int times;
  };
  std::vector<Count> counts;
  counts.reserve(flat.size() + 3 * triangles.size());
  const auto add = [&](int from, int to, int times) {
    const auto low = static_cast<std::uint64_t>(places[from]);
    const auto high = static_cast<std::uint64_t>(places[to]);
    if (low == high) return;
    counts.push_back(low < high ? Count{low << 32 | high, times} : Count{high << 32 | low, -times});
  };
  const int count = static_cast<int>(flat.size());
  for (int corner = 0; corner < count; ++corner) add(corner, (corner + 1) % count, 1);
  for (const auto& [a, b, c] : triangles) {
    if (Orientation(flat[a], flat[b], flat[c]) < 0) return false;
    add(a, b, -1);
    add(b, c, -1);
    add(c, a, -1);
  }
  std::ranges::sort(counts, {}, &Count::edge);
  for (std::size_t first = 0; first < counts.size();) {
    int sum = 0;
    std::size_t index = first;
    for (; index < counts.size() && counts[index].edge == counts[first].edge; ++index) {
      sum += counts[index].times;
    }
    if (sum != 0) return false;
    first = index;
  }
  return true;
}

}  // namespace

bool SplitPolygon(std::span<const VKMMathPoint> points, std::span<const int> corners,
                  Triangles& triangles) {
  const int count = static_cast<int>(corners.size());
  if (count == 3) {
    triangles.push_back({corners[0], corners[1], corners[2]});
    return true;
  }
  if (count < 3) return false;
  const std::vector<VKMMathPoint2D> flat = Flattened(points, corners);
  if (!std::ranges::all_of(flat, &VKMMathPoint2D::IsFinite)) return false;
  std::optional<Triangles> found;
  if (TurnsLeftEverywhere(flat) || IsInLine(flat)) {
    found = FanFromFirst(count);
  } else {
    found = SweptTriangles(flat);
    if (!found) found = LoopedTriangles(flat);
    if (!found && count <= kLongestClippedOutline) found = ClipEars(flat);
  }
  if (!found || !TilesExactly(flat, *found)) return false;
  for (const auto& [a, b, c] : *found) triangles.push_back({corners[a], corners[b], corners[c]});
  return true;
}

}  // namespace vkm
