/*
 * Triangulates the inside of a face's border, then halves inner sides where triangles miss the
 * limits and can still be divided. Run leads through it: FillBorder makes the first triangles,
 * Link ties them to each other and to the border, and a queue hands the largest one to Refine. A
 * split turns two triangles into four around a new node, flips spread outwards from there, and
 * what results is queued again. Triangles refer to each other by index, so slots are rewritten and
 * not erased. The caller's chord map carries mesh edges from face to face.
 */
#include "platform/modeler/tessellation/internal/FaceMesher.h"

#include <cmath>
#include <queue>

#include "platform/base/VKMError.h"
#include "platform/math/Predicates.h"
#include "platform/meshops/cgal/Delaunay2D.h"

namespace vkm {
namespace {

using Corners = std::array<int, 3>;
using Side = std::pair<int, int>;

/// Whether d lies inside the circle through a, b, c by more than rounding, so that flips end.
bool IsInCircle(const VKMMathPoint2D& a, const VKMMathPoint2D& b, const VKMMathPoint2D& c,
                const VKMMathPoint2D& d) {
  // With a, b and c counter-clockwise, the determinant is positive for d inside. For (1, 0), (0,
  // 1), (-1, 0) it is 2 at d = (0, 0) but 0 at d = (0, -1), so a square keeps the diagonal it has.
  const VKMMathVector2D rays[] = {a - d, b - d, c - d};
  double determinant = 0, magnitude = 0;
  for (int i = 0; i < 3; ++i) {
    const VKMMathVector2D &second = rays[(i + 1) % 3], &third = rays[(i + 2) % 3];
    determinant += rays[i].SquareNorm() * Cross(second, third);
    magnitude +=
        rays[i].SquareNorm() * (std::abs(second.x * third.y) + std::abs(second.y * third.x));
  }
  return determinant > kNumericalEpsilon * magnitude;
}

/// Halves the sides of a constrained Delaunay triangulation, largest triangle first, and keeps it
/// Delaunay by flips.
///
/// A pole is cut off the parameter plane by a side between its two neighbours, and joined to that
/// by a fan of triangles that never flip. Each of its sides follows a meridian.
class FaceMesher {
public:
  FaceMesher(const SurfaceGauge& gauge, const Fineness& fineness, int face, ChordOwners& chords)
      : _gauge(gauge), _fineness(fineness), _face(face), _chords(chords) {}

  std::optional<FaceTriangles> Run(const FaceBorder& border) {
    // The border's nodes go in first, so that a node has the same index here as in the border,
    // which FillBorder and Link need.
    for (const FaceNode& node : border.nodes) AddNode(node);
    const auto triangles = FillBorder(border);
    if (!triangles || !Link(*triangles, border)) return std::nullopt;

    while (!_pending.empty()) {
      const Pending next = _pending.top();
      _pending.pop();
      // A triangle rebuilt since it was queued has a higher version, and only its latest entry
      // counts.
      if (next.version == _triangles[next.triangle].version) Refine(next.triangle);
    }
    // A refused split fails the face only if no border segment was reported; otherwise the
    // unfinished mesh is returned with the segments to halve.
    if (_isStuck && _coarseSegments.empty()) return std::nullopt;
    return TakeResult();
  }

private:
  /// Side k runs from corner k to the next. Across it lies a triangle, or border segment `~across`.
  struct Triangle {
    Corners corners;
    // Segment 0 is stored as -1 and segment 5 as -6, so the sign alone tells border from triangle.
    std::array<int, 3> across;
    int version = 0;
  };
  struct Pending {
    // The defaulted comparison takes the members in order, so size must stay first to bring up the
    // largest triangle.
    double size;
    int triangle;
    int version;
    auto operator<=>(const Pending&) const = default;
  };
  /// The triangles (a, b, c) and (b, a, d), and what lies across their outer sides.
  struct Quad {
    int first, second;
    int a, b, c, d;
    int acrossBC, acrossCA, acrossAD, acrossDB;
  };

  // Keeps _nodes and _flat in step, as one index serves both.
  int AddNode(const FaceNode& node) {
    if (std::ssize(_nodes) >= Fineness::kMaxPoints)
      VKMError::Throw(VKMError("The tessellation of a face needs too many points"));
    _nodes.push_back(node);
    _flat.push_back(_gauge.Flatten(node.uv));
    return static_cast<int>(_nodes.size()) - 1;
  }

  std::optional<std::vector<Corners>> FillBorder(const FaceBorder& border) {
    std::vector<int> plain;  // the nodes that are no poles
    // The Delaunay input leaves out poles and has its own numbering: rankOf leads from node to
    // rank, and plain back.
    std::vector<int> rankOf(_nodes.size(), -1);
    std::vector<std::array<double, 2>> points;
    for (int node = 0; node < std::ssize(_nodes); ++node) {
      if (_nodes[node].pole) continue;
      rankOf[node] = static_cast<int>(plain.size());
      plain.push_back(node);
      points.push_back({_flat[node].x, _flat[node].y});
    }

    std::vector<Corners> triangles;
    std::vector<DelaunayConstraint> constraints;
    for (const int node : plain) {
      int next = border.next[node];
      // For node 3, pole 4 and node 5 in a row, this makes the triangle (3, 4, 5) and the
      // constraint from 3 to 5.
      if (const auto& pole = _nodes[next].pole) {
        triangles.push_back({node, next, border.next[next]});
        next = border.next[next];
        // The cut must advance along the pole's stretch; a border that turns back or stands still
        // there is refused.
        if (!(Dot(_nodes[next].uv - _nodes[node].uv, *pole) > 0)) return std::nullopt;
      }
      constraints.push_back({rankOf[node], rankOf[next]});
    }

    const auto delaunay = TriangulateDelaunay(points, constraints);
    // Constraints that cross leave the border without a definite inside.
    if (!delaunay || !delaunay->crossings.empty()) return std::nullopt;
    for (std::size_t i = 0; i < delaunay->triangles.size(); ++i) {
      const auto [a, b, c] = delaunay->triangles[i];
      if (delaunay->inside[i]) triangles.push_back({plain[a], plain[b], plain[c]});
    }

    // Loops that touch have two nodes at one place.
    for (int node = 0; node < std::ssize(_nodes); ++node)
      _standIn.push_back(rankOf[node] < 0 ? node : plain[delaunay->representatives[rankOf[node]]]);
    // Both go by one index from here on; otherwise Link would not see that sides at the two nodes
    // are the same.
    for (Corners& corners : triangles) {
      for (int& corner : corners) corner = _standIn[corner];
    }
    return triangles;
  }

  /// False unless the triangles end exactly at the border, and lie on its left.
  bool Link(const std::vector<Corners>& triangles, const FaceBorder& border) {
    std::map<Side, int> across;  // what a side has on its left
    for (int i = 0; i < std::ssize(triangles); ++i) {
      for (int k = 0; k < 3; ++k) {
        // In a consistently wound mesh a directed side occurs once; a second one means that
        // triangles overlap or are turned over.
        if (!across.emplace(Side(triangles[i][k], triangles[i][(k + 1) % 3]), i).second)
          return false;
      }
    }
    const auto sideOf = [&](int segment) {
      return Side(_standIn[segment], _standIn[border.next[segment]]);
    };
    // Must come before the loop below, whose reversed segments would otherwise pass for sides of
    // triangles.
    for (int segment = 0; segment < std::ssize(border.next); ++segment) {
      if (!across.contains(sideOf(segment))) return false;
    }
    // Replaces a triangle that may be recorded there, so that triangles which meet at a border
    // segment are not neighbours.
    for (int segment = 0; segment < std::ssize(border.next); ++segment)
      across[{sideOf(segment).second, sideOf(segment).first}] = ~segment;

    for (const Corners& corners : triangles) {
      Triangle& triangle = _triangles.emplace_back(Triangle{corners, {}});
      for (int k = 0; k < 3; ++k) {
        // What lies across side (4, 7) is what has (7, 4) on its left. If nothing does, the mesh
        // is open where no border runs.
        const auto found = across.find({corners[(k + 1) % 3], corners[k]});
        if (found == across.end()) return false;
        triangle.across[k] = found->second;
      }
      Enqueue(static_cast<int>(_triangles.size()) - 1);
    }
    return !_triangles.empty();
  }

  /// The parameters of a node; of a pole, those on the meridian through `other`.
  VKMMathPoint2D UvTowards(int node, const VKMMathPoint2D& other) const {
    VKMMathPoint2D uv = _nodes[node].uv;
    if (const auto& pole = _nodes[node].pole) {
      // The stretch runs along the parameter of its larger component. With the stretch (6, 0) and
      // its middle at (3, 1), a pole seen from (2, 0) is taken at (2, 1).
      const int around = std::abs(pole->x) > std::abs(pole->y) ? 0 : 1;
      uv[around] = other[around];
    }
    return uv;
  }

  std::array<VKMMathPoint2D, 2> UvOf(const Side& side) const {
    return {UvTowards(side.first, _nodes[side.second].uv),
            UvTowards(side.second, _nodes[side.first].uv)};
  }

  std::array<VKMMathPoint2D, 3> UvOf(const Corners& corners) const {
    std::array<VKMMathPoint2D, 3> uv;
    for (int k = 0; k < 3; ++k) {
      uv[k] = UvTowards(corners[k],
                        Midpoint(_nodes[corners[(k + 1) % 3]].uv, _nodes[corners[(k + 2) % 3]].uv));
    }
    return uv;
  }

  Side SideOf(int triangle, int k) const {
    const Corners& corners = _triangles[triangle].corners;
    return {corners[k], corners[(k + 1) % 3]};
  }

  int RankOf(int triangle, int node) const {
    const Corners& corners = _triangles[triangle].corners;
    // The node must be a corner of the triangle, or the rank is 3, past the end.
    return static_cast<int>(std::ranges::find(corners, node) - corners.begin());
  }

  std::array<double, 3> SquareSizes(int triangle) const {
    std::array<double, 3> sizes;
    for (int k = 0; k < 3; ++k) {
      // Not taken from _flat, where a pole sits in the middle of its stretch, which may be far
      // from the meridian of this side.
      const auto [from, to] = UvOf(SideOf(triangle, k));
      sizes[k] = _gauge.Flatten(from).SquareDistanceTo(_gauge.Flatten(to));
    }
    return sizes;
  }

  void Enqueue(int triangle) {
    _pending.push(
        {std::ranges::max(SquareSizes(triangle)), triangle, _triangles[triangle].version});
  }

  bool IsDivisible(const Side& side) const {
    const auto [from, to] = UvOf(side);
    const VKMMathPoint& start = _nodes[side.first].position;
    // A side that runs right round a closed face has both its ends at one place.
    return start.DistanceTo(_nodes[side.second].position) > _fineness.resolution ||
           start.DistanceTo(_gauge.Lift(Midpoint(from, to))) > _fineness.resolution;
  }

  bool IsChordTaken(const Side& side) const {
    const int first = _nodes[side.first].point, second = _nodes[side.second].point;
    // An inner node has no point in the body, so its sides cannot clash with another face.
    if (first < 0 || second < 0) return false;
    const auto owner = _chords.find(std::minmax(first, second));
    // Equal points are the two copies of a seam's point, so the side would join that point to
    // itself.
    return first == second || (owner != _chords.end() && owner->second != _face);
  }

  bool IsOverloaded(const Side& side) const {
    const auto [from, to] = UvOf(side);
    const double length = _nodes[side.first].position.DistanceTo(_nodes[side.second].position);
    return length > _fineness.step * Fineness::kFullLoad || IsChordTaken(side) ||
           _gauge.Load(from, to) > Fineness::kFullLoad;
  }

  void Refine(int triangle) {
    const auto sizes = SquareSizes(triangle);
    std::array order{0, 1, 2};
    std::ranges::sort(order, std::greater(), [&](int k) { return std::pair(sizes[k], k); });
    const auto across = _triangles[triangle].across;

    bool isOverloaded = false;
    // After a split the triangle is a different one, so the work ends there and the queue carries
    // on. A refused split lets the next side try.
    for (const int k : order) {
      const Side side = SideOf(triangle, k);
      if (across[k] < 0 || !IsOverloaded(side) || !IsDivisible(side)) continue;
      if (Split(triangle, k)) return;
      isOverloaded = true;
    }
    // The sides may keep their limits while the inside strays, so the facet is tested too.
    if (!isOverloaded && _gauge.Fits(UvOf(_triangles[triangle].corners))) return;

    const int longest = order.front();
    if (!IsDivisible(SideOf(triangle, longest))) return;
    // The border must stay as it is, so its segment is only reported. A triangle that is rebuilt
    // later comes here again, so a segment may be listed twice.
    if (across[longest] < 0)
      _coarseSegments.push_back(~across[longest]);
    else if (!Split(triangle, longest))
      _isStuck = true;
  }

  Quad QuadAt(int triangle, int k) const {
    const Triangle& first = _triangles[triangle];
    const Triangle& second = _triangles[first.across[k]];
    const int b = first.corners[(k + 1) % 3];
    // The second triangle has the shared side as b to a, so d comes two corners after b. With (5,
    // 8, 2), (9, 8, 5) and k = 0, b is 8, j is 1 and d is 9.
    const int j = RankOf(first.across[k], b);
    return {.first = triangle,
            .second = first.across[k],
            .a = first.corners[k],
            .b = b,
            .c = first.corners[(k + 2) % 3],
            .d = second.corners[(j + 2) % 3],
            .acrossBC = first.across[(k + 1) % 3],
            .acrossCA = first.across[(k + 2) % 3],
            .acrossAD = second.across[(j + 1) % 3],
            .acrossDB = second.across[(j + 2) % 3]};
  }

  bool HasPole(const Corners& corners) const {
    return std::ranges::any_of(corners, [&](int node) { return _nodes[node].pole.has_value(); });
  }

  bool IsUpright(const Corners& corners) const {
    // In _flat a pole is only the middle of its stretch, so the orientation of its triangles
    // cannot be judged from there.
    return HasPole(corners) ||
           Orientation(_flat[corners[0]], _flat[corners[1]], _flat[corners[2]]) > 0;
  }

  /// Makes a triangle at a new node, which is its last corner, and links the one beyond side 0.
  void Rebuild(int triangle, const Corners& corners, const std::array<int, 3>& across) {
    // The new version outdates what the queue still holds for this slot.
    _triangles[triangle] = {corners, across, _triangles[triangle].version + 1};
    // The triangle beyond has the side the other way round, starting at corners[1].
    if (across[0] >= 0) _triangles[across[0]].across[RankOf(across[0], corners[1])] = triangle;
    _suspects.push_back(triangle);
  }

  /// False when rounding would turn a triangle over.
  bool Split(int triangle, int k) {
    const Quad quad = QuadAt(triangle, k);
    const auto [from, to] = UvOf(SideOf(triangle, k));
    const VKMMathPoint2D uv = Midpoint(from, to);
    const int middle = AddNode({uv, _gauge.Lift(uv), -1, std::nullopt});
    const std::array<Corners, 4> star{{{quad.b, quad.c, middle},
                                       {quad.c, quad.a, middle},
                                       {quad.a, quad.d, middle},
                                       {quad.d, quad.b, middle}}};
    // IsUpright reads the flat position of the new node, which is why the node is added first and
    // taken back on refusal.
    if (!std::ranges::all_of(star, [&](const Corners& corners) { return IsUpright(corners); })) {
      _nodes.pop_back();
      _flat.pop_back();
      return false;
    }

    const int added = static_cast<int>(_triangles.size());
    _triangles.resize(_triangles.size() + 2);
    const std::array slots{quad.first, added, quad.second, added + 1};
    const std::array outer{quad.acrossBC, quad.acrossCA, quad.acrossAD, quad.acrossDB};
    // Each triangle's side 1 meets the next of the star and side 2 the one before, so slot 0 lies
    // between slots 1 and 3. The outer links were copied into the quad before any slot is
    // overwritten.
    for (int i = 0; i < 4; ++i)
      Rebuild(slots[i], star[i], {outer[i], slots[(i + 1) % 4], slots[(i + 3) % 4]});
    RestoreDelaunay();
    return true;
  }

  void RestoreDelaunay() {
    while (!_suspects.empty()) {
      const int triangle = _suspects.back();
      _suspects.pop_back();
      // A flip puts both its triangles back among the suspects, so the check moves outwards. A
      // triangle is queued for refinement only when its outer side stays.
      if (!Flip(triangle)) Enqueue(triangle);
    }
  }

  /// Flips the side that faces the new node, if it is not Delaunay.
  bool Flip(int triangle) {
    if (_triangles[triangle].across[0] < 0) return false;
    const Quad quad = QuadAt(triangle, 0);
    // The new node c remains the last corner of both, as Rebuild and further flips expect.
    const Corners first{quad.a, quad.d, quad.c}, second{quad.d, quad.b, quad.c};
    if (!IsInCircle(_flat[quad.a], _flat[quad.b], _flat[quad.c], _flat[quad.d]) || HasPole(first) ||
        HasPole(second) || !IsUpright(first) || !IsUpright(second))
      return false;

    Rebuild(quad.first, first, {quad.acrossAD, quad.second, quad.acrossCA});
    Rebuild(quad.second, second, {quad.acrossDB, quad.acrossBC, quad.first});
    // Side b to c passes to the second triangle, and Rebuild mends side 0 only. No sign test is
    // needed, because sides 1 and 2 end at the new node, which has triangles all round.
    _triangles[quad.acrossBC].across[RankOf(quad.acrossBC, quad.c)] = quad.second;
    return true;
  }

  FaceTriangles TakeResult() {
    FaceTriangles result;
    for (int triangle = 0; triangle < std::ssize(_triangles); ++triangle) {
      result.triangles.push_back(_triangles[triangle].corners);
      for (int k = 0; k < 3; ++k) {
        const auto [from, to] = SideOf(triangle, k);
        // An earlier owner stays in place. Border sides are recorded too, so no other face may use
        // them as inner sides. A failed run records nothing.
        if (_nodes[from].point >= 0 && _nodes[to].point >= 0)
          _chords.emplace(std::minmax(_nodes[from].point, _nodes[to].point), _face);
      }
    }
    // Moving the nodes out spends the mesher, so it serves for one run.
    result.nodes = std::move(_nodes);
    result.coarseSegments = std::move(_coarseSegments);
    return result;
  }

  const SurfaceGauge& _gauge;
  const Fineness& _fineness;
  int _face;
  ChordOwners& _chords;

  std::vector<FaceNode> _nodes;
  std::vector<VKMMathPoint2D> _flat;
  std::vector<int> _standIn;
  std::vector<Triangle> _triangles;
  std::priority_queue<Pending> _pending;
  std::vector<int> _suspects;
  std::vector<int> _coarseSegments;
  bool _isStuck = false;
};

}  // namespace

std::optional<FaceTriangles> MeshFace(const FaceBorder& border, const SurfaceGauge& gauge,
                                      const Fineness& fineness, int face, ChordOwners& chords) {
  return FaceMesher(gauge, fineness, face, chords).Run(border);
}

}  // namespace vkm
