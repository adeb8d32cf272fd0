/*
 * Builds a constrained Delaunay triangulation of plane points with CGAL and reads it back as index
 * arrays. Points go in first and label their vertices; constraints follow, and the vertices still
 * without a label are then the crossings. Each constraint is read back as a chain of labels, and
 * the chains of the bounding ones give the border edges that a walk from the infinite face counts.
 * The stages share these labels and the partly filled result, so their order matters:
 * representatives before constraints, chains before borders, depths before triangles.
 */
#include "platform/meshops/cgal/Delaunay2D.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>
#include <set>
#include <tuple>

namespace vkm {
namespace {

// On a vertex it marks a crossing not yet numbered, on a face one that the depth walk has not
// reached. The infinite vertex keeps it.
constexpr int kUnset = -1;

struct Label {
  int value = kUnset;
};

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Structure = CGAL::Triangulation_data_structure_2<
    CGAL::Triangulation_vertex_base_with_info_2<Label, Kernel>,
    CGAL::Constrained_triangulation_face_base_2<
        Kernel, CGAL::Triangulation_face_base_with_info_2<Label, Kernel>>>;
using Triangulation = CGAL::Constrained_triangulation_plus_2<
    CGAL::Constrained_Delaunay_triangulation_2<Kernel, Structure, CGAL::Exact_predicates_tag>>;
using Vertex = Triangulation::Vertex_handle;
using Face = Triangulation::Face_handle;
using Points = std::span<const std::array<double, 2>>;
using Constraints = std::span<const DelaunayConstraint>;
using IndexPair = std::pair<int, int>;

IndexPair Unordered(int first, int second) {
  return {std::min(first, second), std::max(first, second)};
}

bool IsValid(Points points, Constraints constraints) {
  const auto isFinite = [](const auto& p) { return std::isfinite(p[0]) && std::isfinite(p[1]); };
  const auto exists = [&](int index) { return index >= 0 && index < std::ssize(points); };
  return std::ranges::all_of(points, isFinite) &&
         std::ranges::all_of(constraints,
                             [&](const auto& c) { return exists(c.from) && exists(c.to); });
}

/// The vertex of each point, labelled with the lowest index at its position.
std::vector<Vertex> InsertPoints(Points points, Triangulation& triangulation) {
  std::vector<Kernel::Point_2> positions;
  positions.reserve(points.size());
  for (const auto& [x, y] : points) positions.emplace_back(x, y);

  std::vector<std::size_t> order(points.size());
  std::iota(order.begin(), order.end(), 0);
  using Traits =
      CGAL::Spatial_sort_traits_adapter_2<Kernel,
                                          CGAL::Pointer_property_map<Kernel::Point_2>::type>;
  CGAL::spatial_sort(order.begin(), order.end(), Traits(CGAL::make_property_map(positions)));

  // While all points are collinear, each insertion walks the whole line: leave it at once.
  if (!order.empty()) {
    // The first point cannot match the search for a different one, so the swap leaves it in place:
    // positions A, A, B become A, B, A. The third search likewise skips the first two, which are
    // collinear with themselves.
    const auto& first = positions[order[0]];
    const auto second = std::ranges::find_if(order, [&](auto i) { return positions[i] != first; });
    if (second != order.end()) {
      std::iter_swap(order.begin() + 1, second);
      const auto third = std::ranges::find_if(order, [&](auto i) {
        return !CGAL::collinear(first, positions[order[1]], positions[i]);
      });
      if (third != order.end()) std::iter_swap(order.begin() + 2, third);
    }
  }

  std::vector<Vertex> vertices(points.size());
  Face hint;
  // Neighbours in the sorted order lie close together, so starting from a face of the last vertex
  // keeps each search short. A point at a taken position gets the vertex already there.
  for (const std::size_t index : order) {
    vertices[index] = triangulation.insert(positions[index], hint);
    hint = vertices[index]->face();
  }
  // Counting down lets the lowest index write last: if points 2 and 5 coincide, their shared
  // vertex is labelled 5, then 2.
  for (std::size_t index = points.size(); index-- > 0;)
    vertices[index]->info().value = static_cast<int>(index);
  return vertices;
}

/// Crossings are rounded, so constraints that may cross go in by index, whatever order they come
/// in.
void InsertConstraints(Constraints constraints, const std::vector<Vertex>& vertices,
                       Triangulation& triangulation, DelaunayTriangulation& result) {
  const auto endsOf = [&](const DelaunayConstraint& constraint) {
    return Unordered(result.representatives[constraint.from],
                     result.representatives[constraint.to]);
  };
  std::vector<IndexPair> segments;
  for (const auto& constraint : constraints) {
    const IndexPair ends = endsOf(constraint);
    if (ends.first != ends.second) segments.push_back(ends);
  }
  // Constraints from 3 to 1 and from 1 to 3 become one segment (1, 3). The sorting also lets the
  // chains below find a segment's rank by binary search.
  std::ranges::sort(segments);
  segments.erase(std::unique(segments.begin(), segments.end()), segments.end());

  // A constraint that is an edge already is only marked, which nothing else depends on. When all
  // are, they go in along the plane, so that the record of constraints, ordered by position, is
  // read in cache; otherwise they go in by index, which settles crossings the same way each time.
  std::vector<std::size_t> order(segments.size());
  std::iota(order.begin(), order.end(), 0);
  const bool areEdges =
      triangulation.dimension() == 2 &&
      std::ranges::all_of(segments, [&](const IndexPair& segment) {
        return triangulation.is_edge(vertices[segment.first], vertices[segment.second]);
      });
  if (areEdges) {
    // The ends' coordinates, lower end first, read once: comparing through the vertices would
    // wait on memory at every step of the sort.
    std::vector<std::pair<std::array<double, 4>, std::size_t>> places;
    places.reserve(segments.size());
    for (std::size_t rank = 0; rank < segments.size(); ++rank) {
      const auto& a = vertices[segments[rank].first]->point();
      const auto& b = vertices[segments[rank].second]->point();
      const auto& [low, high] = b < a ? std::tie(b, a) : std::tie(a, b);
      places.push_back({{low.x(), low.y(), high.x(), high.y()}, rank});
    }
    std::ranges::sort(places);
    for (std::size_t k = 0; k < places.size(); ++k) order[k] = places[k].second;
  }
  // Stored by rank, not in order of insertion, so that the chains find their constraint whichever
  // order was used.
  std::vector<Triangulation::Constraint_id> inserted(segments.size());
  for (const std::size_t rank : order) {
    const auto [low, high] = segments[rank];
    inserted[rank] = triangulation.insert_constraint(vertices[low], vertices[high]);
  }

  // This waits until all constraints are in, since each may add vertices. Numbers follow on from
  // the given points, duplicates included: with 4 points the first crossing is 4, and its
  // coordinates are at `crossings[0]`.
  for (const Vertex vertex : triangulation.finite_vertex_handles()) {
    if (vertex->info().value != kUnset) continue;
    vertex->info().value = static_cast<int>(vertices.size() + result.crossings.size());
    result.crossings.push_back({vertex->point().x(), vertex->point().y()});
  }

  for (const auto& constraint : constraints) {
    auto& chain = result.chains.emplace_back();
    const IndexPair ends = endsOf(constraint);
    if (ends.first == ends.second) continue;
    const auto rank = std::ranges::lower_bound(segments, ends) - segments.begin();
    for (const Vertex vertex : triangulation.vertices_in_constraint(inserted[rank]))
      chain.push_back(vertex->info().value);
    // The shared segment has one direction and the constraint perhaps the other: one from 3 to 1
    // may be read as 1, ..., 3 and is then turned round.
    if (chain.front() != result.representatives[constraint.from]) std::ranges::reverse(chain);
  }
}

/// The edges that an odd number of bounding constraints run along.
std::set<IndexPair> BorderEdges(Constraints constraints, const DelaunayTriangulation& result) {
  std::set<IndexPair> border;
  for (std::size_t rank = 0; rank < constraints.size(); ++rank) {
    if (!constraints[rank].bounds) continue;
    const auto& chain = result.chains[rank];
    for (std::size_t i = 1; i < chain.size(); ++i) {
      // Each pass along an edge toggles it: the second erases what the first put in, and a third
      // puts it back. The pairs are unordered, so direction does not matter.
      const auto [place, isNew] = border.insert(Unordered(chain[i - 1], chain[i]));
      if (!isNew) border.erase(place);
    }
  }
  return border;
}

/// Labels each face with the fewest border edges that part it from the outside.
void LabelDepths(const std::set<IndexPair>& border, Triangulation& triangulation) {
  // Neighbours at the same depth go to the front and those across a border to the back, so depths
  // leave the queue in rising order and a face's first visit gives its least depth. A face may be
  // queued more than once; later visits find it labelled and skip it.
  std::deque<std::pair<Face, int>> pending{{triangulation.infinite_face(), 0}};
  while (!pending.empty()) {
    const auto [face, depth] = pending.front();
    pending.pop_front();
    if (face->info().value != kUnset) continue;
    face->info().value = depth;
    for (int side = 0; side < 3; ++side) {
      // The infinite vertex is labelled `kUnset`, which no chain holds, so edges to it never match
      // the border and all infinite faces get depth 0.
      const IndexPair edge = Unordered(face->vertex(Triangulation::cw(side))->info().value,
                                       face->vertex(Triangulation::ccw(side))->info().value);
      if (face->is_constrained(side) && border.contains(edge))
        pending.emplace_back(face->neighbor(side), depth + 1);
      else
        pending.emplace_front(face->neighbor(side), depth);
    }
  }
}

// Rotates rather than sorts, which keeps the winding: (5, 2, 7) becomes (2, 7, 5), not (2, 5, 7).
template <class Indices>
void StartAtLowest(Indices& indices) {
  std::ranges::rotate(indices, std::ranges::min_element(indices));
}

void ReadTriangles(const Triangulation& triangulation, DelaunayTriangulation& result) {
  std::vector<std::pair<std::array<int, 3>, bool>> faces;
  faces.reserve(triangulation.number_of_faces());
  for (const Face face : triangulation.finite_face_handles()) {
    std::array corners{face->vertex(0)->info().value, face->vertex(1)->info().value,
                       face->vertex(2)->info().value};
    StartAtLowest(corners);
    const int depth = face->info().value;
    // Parity decides: within an outer ring the depth is 1, in a hole in it 2, on an island in the
    // hole 3, so ring and island are inside. Without bounding constraints no depth was set, and
    // the face counts as inside.
    faces.emplace_back(corners, depth == kUnset || depth % 2 == 1);
  }
  std::ranges::sort(faces);
  for (const auto& [corners, inside] : faces) {
    result.triangles.push_back(corners);
    result.inside.push_back(inside);
  }
}

// The neighbours of the infinite vertex are the hull's points. Going counter-clockwise around it
// runs clockwise along the hull, hence the steps backwards. Needs a triangulation of dimension 2.
std::vector<int> ReadHull(const Triangulation& triangulation) {
  std::vector<int> hull;
  const auto start = triangulation.incident_vertices(triangulation.infinite_vertex());
  auto vertex = start;
  do hull.push_back(vertex->info().value);
  while (--vertex != start);
  StartAtLowest(hull);
  return hull;
}

}  // namespace

std::optional<DelaunayTriangulation> TriangulateDelaunay(Points points, Constraints constraints) {
  if (!IsValid(points, constraints)) return std::nullopt;

  DelaunayTriangulation result;
  Triangulation triangulation;
  const auto vertices = InsertPoints(points, triangulation);
  for (const Vertex vertex : vertices) result.representatives.push_back(vertex->info().value);
  InsertConstraints(constraints, vertices, triangulation, result);
  // Collinear points have no triangles or hull, but their representatives and chains are complete
  // by now and are returned.
  if (triangulation.dimension() < 2) return result;

  if (std::ranges::any_of(constraints, &DelaunayConstraint::bounds))
    LabelDepths(BorderEdges(constraints, result), triangulation);
  ReadTriangles(triangulation, result);
  result.hull = ReadHull(triangulation);
  return result;
}

}  // namespace vkm
