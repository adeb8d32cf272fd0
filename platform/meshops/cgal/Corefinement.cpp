/*
 * Cuts two triangle surfaces along their intersection and tells, for each cut edge of a part, on
 * which side of the other surface the part lies. Each surface is first checked for self-contact
 * and built as a halfedge mesh, then both are corefined while a visitor carries the input triangle
 * of each face along. The parts are next listed on point indices common to both surfaces. The side
 * judgement comes last, because it finds an edge of the other surface by those common indices.
 */
#include "platform/meshops/cgal/Corefinement.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/box_intersection_d.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

namespace vkm {
namespace {

namespace pmp = CGAL::Polygon_mesh_processing;

using Rounded = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = CGAL::Exact_predicates_exact_constructions_kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
using Points = std::span<const std::array<double, 3>>;
using Corners = std::array<int, 3>;
using Triangles = std::vector<Corners>;
/// A value for each directed edge, found by `EdgeKey`.
using EdgeMap = std::unordered_map<std::uint64_t, int>;

// The order counts: (1, 2) gives 4294967298 and (2, 1) gives 8589934593. Both halves pass through
// 32 unsigned bits, so that no sign bit spreads into the other half.
std::uint64_t EdgeKey(int from, int to) {
  return std::uint64_t{static_cast<std::uint32_t>(from)} << 32 | static_cast<std::uint32_t>(to);
}

constexpr int kNone = -1;

Rounded::Point_3 PointAt(Points points, int index) {
  return {points[index][0], points[index][1], points[index][2]};
}

Rounded::Triangle_3 TriangleAt(Points points, const Corners& corners) {
  return {PointAt(points, corners[0]), PointAt(points, corners[1]), PointAt(points, corners[2])};
}

/// Whether two triangles have more in common than the vertices and the edge that they share.
bool Collide(Points points, Corners first, Corners second) {
  // Shared vertices are swapped to the front of both triangles, at equal ranks. From (5,7,9) and
  // (9,4,5) come (5,9,7) and (5,9,4): two are shared, and the free corners 7 and 4 stand last,
  // where the cases below expect them.
  int shared = 0;
  for (int corner = 0; corner < 3; ++corner) {
    const auto twin = std::find(second.begin() + shared, second.end(), first[corner]);
    if (twin == second.end()) continue;
    std::swap(first[shared], first[corner]);
    std::swap(second[shared], *twin);
    ++shared;
  }
  const auto one = TriangleAt(points, first);
  const auto other = TriangleAt(points, second);
  switch (shared) {
    case 0:
      return CGAL::do_intersect(one, other);
    // Triangles that meet beyond their common corner do so where the edge opposite that corner, in
    // one of them, touches the other.
    case 1:
      return CGAL::do_intersect(one, Rounded::Segment_3(other[1], other[2])) ||
             CGAL::do_intersect(other, Rounded::Segment_3(one[1], one[2]));
    // Across a common edge only a flat fold overlaps: both free corners in one plane and on the
    // same side of the edge.
    case 2:
      return CGAL::coplanar(one[0], one[1], one[2], other[2]) &&
             CGAL::coplanar_orientation(one[0], one[1], one[2], other[2]) == CGAL::POSITIVE;
    default:
      return true;
  }
}

bool IsEmbedded(Points points, const Triangles& triangles) {
  using Box = CGAL::Box_intersection_d::Box_with_handle_d<double, 3, const Corners*>;
  std::vector<Box> boxes;
  for (const Corners& corners : triangles) {
    const auto triangle = TriangleAt(points, corners);
    // Tested before any pair, since the orientation tests in `Collide` need triangles with an
    // area.
    if (triangle.is_degenerate()) return false;
    boxes.emplace_back(triangle.bbox(), &corners);
  }
  bool isEmbedded = true;
  // The callback cannot end the search, so after the first collision the flag merely spares the
  // remaining exact tests.
  CGAL::box_self_intersection_d(boxes.begin(), boxes.end(), [&](const Box& a, const Box& b) {
    isEmbedded = isEmbedded && !Collide(points, *a.handle(), *b.handle());
  });
  return isEmbedded;
}

// Both lists are found by element index. `pointOfVertex` covers only the vertices from before the
// cut, while `parentOfFace` grows with the faces that the cut adds.
struct Surface {
  Mesh mesh;
  std::vector<int> pointOfVertex;
  std::vector<int> parentOfFace;
};

/// A halfedge mesh cannot pinch, so each fan of triangles round a point gets a vertex of its own.
bool Build(Points points, const Triangles& triangles, Surface& surface) {
  const int count = static_cast<int>(triangles.size());
  EdgeMap triangleOfEdge;
  triangleOfEdge.reserve(3 * triangles.size());
  for (int triangle = 0; triangle < count; ++triangle) {
    for (int corner = 0; corner < 3; ++corner) {
      triangleOfEdge[EdgeKey(triangles[triangle][corner], triangles[triangle][(corner + 1) % 3])] =
          triangle;
    }
  }
  std::vector<std::array<Mesh::Vertex_index, 3>> vertices(count);
  // Walks the fan round `point` from the seed, crossing only edges that end there. For triangle
  // (4,5,6) round 4, the neighbours are those that hold the edges 5 to 4 and 4 to 6.
  const auto spread = [&](int seed, int point, Mesh::Vertex_index vertex) {
    for (std::vector<int> pending{seed}; !pending.empty();) {
      const int triangle = pending.back();
      pending.pop_back();
      const Corners& corners = triangles[triangle];
      const auto corner = std::ranges::find(corners, point) - corners.begin();
      // A triangle that already has this vertex ends its branch; without this, a closed fan would
      // be walked for ever.
      if (std::exchange(vertices[triangle][corner], vertex) == vertex) continue;
      for (const std::uint64_t edge :
           {EdgeKey(corners[(corner + 1) % 3], point), EdgeKey(point, corners[(corner + 2) % 3])}) {
        const auto across = triangleOfEdge.find(edge);
        if (across != triangleOfEdge.end()) pending.push_back(across->second);
      }
    }
  };
  for (int triangle = 0; triangle < count; ++triangle) {
    for (int corner = 0; corner < 3; ++corner) {
      // A corner that no earlier walk reached starts a new fan, so a point where two fans touch
      // gets two vertices with the same entry in `pointOfVertex`.
      if (vertices[triangle][corner].is_valid()) continue;
      const int point = triangles[triangle][corner];
      surface.pointOfVertex.push_back(point);
      spread(triangle, point,
             surface.mesh.add_vertex({points[point][0], points[point][1], points[point][2]}));
    }
    // Faces are added in the order of the triangles, which keeps the face index equal to the rank
    // in `parentOfFace`. An invalid face means that the halfedge mesh cannot take the triangle.
    if (!surface.mesh.add_face(vertices[triangle]).is_valid()) return false;
    surface.parentOfFace.push_back(triangle);
  }
  return true;
}

// Holds a pointer, so that copies of the visitor still write to the caller's surfaces. These must
// stay in place during the cut, as a mesh is recognised by its address.
class ParentTracker : public pmp::Corefinement::Default_visitor<Mesh> {
public:
  explicit ParentTracker(std::array<Surface, 2>& surfaces) : _surfaces(&surfaces) {}

  void before_subface_creations(Mesh::Face_index face, const Mesh& mesh) {
    // Read before the face is split, for all the pieces that are then made from it.
    _parent = ParentsIn(mesh)[face];
  }
  void after_subface_created(Mesh::Face_index face, const Mesh& mesh) {
    std::vector<int>& parents = ParentsIn(mesh);
    // The list only grows: a piece with a low index must not cut off the entries of higher faces.
    parents.resize(std::max<std::size_t>(parents.size(), face.idx() + 1));
    parents[face] = _parent;
  }

private:
  std::vector<int>& ParentsIn(const Mesh& mesh) const {
    return (*_surfaces)[&mesh == &(*_surfaces)[0].mesh ? 0 : 1].parentOfFace;
  }

  std::array<Surface, 2>* _surfaces;
  int _parent = 0;
};

/// Lists the parts on common point indices, and answers the exact point of each index.
std::vector<Point> CollectParts(const std::array<Surface, 2>& surfaces, int givenCount,
                                Corefinement& result) {
  // Given points keep their slots and new ones follow: with 8 given points, the first new one has
  // index 8 and stands at `newPoints[0]`.
  std::vector<Point> exactPoints(givenCount);
  std::map<Point, int> indexOfPoint;
  for (int operand = 0; operand < 2; ++operand) {
    const auto& [mesh, pointOfVertex, parentOfFace] = surfaces[operand];
    std::vector<int> indexOfVertex(mesh.num_vertices());
    for (const auto vertex : mesh.vertices()) {
      const Point& point = mesh.point(vertex);
      const bool isGiven = vertex.idx() < pointOfVertex.size();
      // The first vertex at an exact position settles the index for both surfaces. This joins the
      // split fans again, and gives the two sides of a cut the same corners.
      const auto [entry, isFirst] = indexOfPoint.try_emplace(
          point, isGiven ? pointOfVertex[vertex] : static_cast<int>(exactPoints.size()));
      indexOfVertex[vertex] = entry->second;
      if (isFirst && isGiven) exactPoints[entry->second] = point;
      if (isFirst && !isGiven) {
        exactPoints.push_back(point);
        // Evaluating the lazy number first makes the rounding independent of how far its interval
        // happens to be refined.
        const auto& exact = CGAL::exact(point);
        result.newPoints.push_back(
            {CGAL::to_double(exact.x()), CGAL::to_double(exact.y()), CGAL::to_double(exact.z())});
      }
    }
    result.parts[operand].reserve(mesh.number_of_faces());
    for (const auto face : mesh.faces()) {
      Corefinement::Part& part = result.parts[operand].emplace_back();
      part.parent = parentOfFace[face];
      int corner = 0;
      for (const auto vertex : mesh.vertices_around_face(mesh.halfedge(face))) {
        part.corners[corner++] = indexOfVertex[vertex];
      }
    }
  }
  return exactPoints;
}

/// The side of the triangle (from, to, apex) against the other surface's triangles on that edge,
/// (from, to, along) and (to, from, against). One of the two may be missing.
SurfaceSide SideAtEdge(const std::vector<Point>& points, int from, int to, int apex, int along,
                       int against) {
  // Positive when the point lies on the side to which the normal of (start, end, wing) points.
  const auto height = [&](int start, int end, int wing, int point) {
    return CGAL::orientation(points[start], points[end], points[wing], points[point]);
  };
  // The wing's triangle overlies the judged one when it is coplanar and on the same side of the
  // edge.
  const auto covers = [&](int wing) {
    return wing != kNone && height(from, to, wing, apex) == CGAL::ZERO &&
           CGAL::coplanar_orientation(points[from], points[to], points[wing], points[apex]) ==
               CGAL::POSITIVE;
  };
  if (covers(along)) return SurfaceSide::Along;
  if (covers(against)) return SurfaceSide::Against;

  if (along == kNone || against == kNone) {
    const auto side =
        along != kNone ? height(from, to, along, apex) : height(to, from, against, apex);
    // At a border of the other surface, a part that continues its plane beyond the edge lies on
    // neither side.
    if (side == CGAL::ZERO) return SurfaceSide::Unknown;
    return side == CGAL::POSITIVE ? SurfaceSide::Front : SurfaceSide::Behind;
  }
  const auto first = height(from, to, along, apex);
  const auto second = height(to, from, against, apex);
  if (first == second) return first == CGAL::POSITIVE ? SurfaceSide::Front : SurfaceSide::Behind;
  // Between the two planes, outside the narrower of the wedges that the triangles bound.
  const bool isValley = height(from, to, along, against) == CGAL::POSITIVE;
  // Take the edge from (0,0,0) to (1,0,0), along at (0,1,0) and against at (0,-1,1). The latter
  // rises above the first plane, which makes a valley. An apex at (0,2,-1) is below the first
  // plane but above the second, and so lies behind.
  return isValley ? SurfaceSide::Behind : SurfaceSide::Front;
}

void JudgeSides(const std::vector<Point>& points, const std::vector<Corefinement::Part>& others,
                std::vector<Corefinement::Part>& parts) {
  // A stable sort by edge: of several parts along one edge, the first listed gives the apex.
  std::vector<std::pair<std::uint64_t, int>> apexOfEdge;
  apexOfEdge.reserve(3 * others.size());
  for (const auto& other : others) {
    const auto [a, b, c] = other.corners;
    apexOfEdge.insert(apexOfEdge.end(),
                      {{EdgeKey(a, b), c}, {EdgeKey(b, c), a}, {EdgeKey(c, a), b}});
  }
  std::ranges::stable_sort(apexOfEdge, {}, &std::pair<std::uint64_t, int>::first);
  const auto apexOf = [&](int from, int to) {
    const std::uint64_t key = EdgeKey(from, to);
    const auto found =
        std::ranges::lower_bound(apexOfEdge, key, {}, &std::pair<std::uint64_t, int>::first);
    return found == apexOfEdge.end() || found->first != key ? kNone : found->second;
  };
  for (auto& part : parts) {
    for (int side = 0; side < 3; ++side) {
      const int from = part.corners[side];
      const int to = part.corners[(side + 1) % 3];
      const int along = apexOf(from, to);
      const int against = apexOf(to, from);
      // The cut leaves its edges in both meshes, on common indices, so an edge unknown to the
      // others is not on the cut.
      if (along == kNone && against == kNone) continue;
      part.isCut[side] = true;
      part.sides[side] = SideAtEdge(points, from, to, part.corners[(side + 2) % 3], along, against);
    }
  }
}

}  // namespace

std::optional<Corefinement> Corefine(Points points, const std::array<Triangles, 2>& surfaces) {
  Corefinement result;
  if (surfaces[0].empty() && surfaces[1].empty()) return result;
  try {
    std::array<Surface, 2> built;
    for (int operand = 0; operand < 2; ++operand) {
      if (!IsEmbedded(points, surfaces[operand])) return std::nullopt;
      if (!Build(points, surfaces[operand], built[operand])) return std::nullopt;
    }
    // Both surfaces must be complete by now, because the tracker reads the parents that `Build`
    // wrote.
    pmp::corefine(built[0].mesh, built[1].mesh, CGAL::parameters::visitor(ParentTracker(built)));
    const auto exactPoints = CollectParts(built, static_cast<int>(points.size()), result);
    JudgeSides(exactPoints, result.parts[1], result.parts[0]);
    JudgeSides(exactPoints, result.parts[0], result.parts[1]);
  } catch (const std::logic_error&) {
    return std::nullopt;
  } catch (const std::runtime_error&) {
    // CGAL reports a self-intersection met during corefinement as a runtime error, not as a logic
    // error like its failed checks. Either way the partly filled result is dropped.
    return std::nullopt;
  }
  return result;
}

}  // namespace vkm
