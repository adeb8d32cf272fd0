// The detectors that look at single points, edges and triangles.

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "VKMCldMeshCleanerOpr.h"
#include "toolbox/defects/UsableTriangles.h"
#include "toolbox/mesh/VertexMerger.h"

namespace {

// Appends to what the list already holds and answers only the number added; without a mesh it adds
// nothing and never calls the predicate.
template <class IsDefective>
int AppendTrianglesIf(const VKMCldPolygon* mesh, bool onlyActive, VKMHWBBuckets<int>& out,
                      const IsDefective& isDefective) {
  const int countBefore = out.NbItems();
  if (mesh) {
    vkm::UsableTriangles(*mesh, onlyActive).ForEach([&](int triangle) {
      if (isDefective(triangle)) out.Add(triangle);
    });
  }
  return out.NbItems() - countBefore;
}

// Side i runs from corner i to the next one, so consecutive sides meet head to tail and the three
// sum to zero.
std::array<VKMMathVector, 3> SidesOf(const VKMCldPolygon& mesh, int triangle) {
  const auto [a, b, c] = mesh.GetCornerPoints(triangle);
  return {b - a, c - b, a - c};
}

double LongestSideSquared(const VKMCldPolygon& mesh, int triangle) {
  double longest = 0.0;
  for (const VKMMathVector& side : SidesOf(mesh, triangle)) {
    // A NaN length loses this comparison, so it never replaces the longest side found so far.
    longest = std::max(longest, side.SquareNorm());
  }
  return longest;
}

/// For each triangle that copies an earlier one, the first on the same points; otherwise 0.
std::vector<int> FindOriginals(const VKMCldPolygon& mesh, bool onlyActive) {
  // Copies have the same lowest vertex, so only the few triangles listed there are compared.
  std::vector<int> lastAtVertex(mesh.GetPointCount() + 1);
  // Chains the triangles that share a lowest vertex, with 0 as the end. If 4, 7 and 9 are visited
  // in that order at vertex 2, the chain starts at lastAtVertex[2] = 9 and runs on to 7, 4 and 0.
  std::vector<int> previous(mesh.GetTriangleCount() + 1);
  vkm::UsableTriangles(mesh, onlyActive).ForEach([&](int triangle) {
    previous[triangle] =
        std::exchange(lastAtVertex[std::ranges::min(mesh.GetCorners(triangle))], triangle);
  });

  std::vector<int> originals(previous.size());
  std::vector<std::pair<vkm::TriangleCorners, int>> listed;
  for (const int last : lastAtVertex) {
    listed.clear();
    for (int triangle = last; triangle != 0; triangle = previous[triangle]) {
      // Sorting the corners makes the comparison blind to winding and to the starting corner: (5,
      // 2, 9) and (9, 5, 2) both become (2, 5, 9).
      std::ranges::sort(listed.emplace_back(mesh.GetCorners(triangle), triangle).first);
    }
    // Equal corners become neighbours here, ordered by triangle number, so the lowest number leads
    // each run and serves as its original.
    std::ranges::sort(listed);
    for (std::size_t first = 0, i = 1; i < listed.size(); ++i) {
      if (listed[i].first == listed[first].first) {
        originals[listed[i].second] = listed[first].second;
      } else {
        first = i;
      }
    }
  }
  return originals;
}

/// The edges, lower vertex first, of collapsed triangles (a, a, b) that two or more other usable
/// triangles share too. Adjacency pairs the two others and leaves the collapsed one aside, so the
/// mesh's own list does not have them.
std::vector<vkm::MeshEdge> CollapsedNonManifoldEdges(const VKMCldPolygon& mesh,
                                                     const vkm::UsableTriangles& usable) {
  std::vector<vkm::MeshEdge> edges;
  usable.ForEach([&](int triangle) {
    const vkm::TriangleCorners corners = mesh.GetCorners(triangle);
    if (!vkm::RepeatsVertex(corners)) return;
    const auto [low, high] = std::ranges::minmax(corners);
    // A triangle with all three corners on one vertex has no edge to report.
    if (low == high) return;
    int sharing = 0;
    for (const int other : mesh.GetTrianglesAround(low)) {
      if (usable.Contains(other) && std::ranges::count(mesh.GetCorners(other), high) > 0) ++sharing;
    }
    const vkm::MeshEdge edge{low, high};
    // The collapsed triangle is among those counted, so more than 2 means at least two others. For
    // (4, 4, 7) with two more triangles on 4 and 7 the count is 3. The search keeps a second
    // collapsed triangle on the same edge from listing it again.
    if (sharing > 2 && std::ranges::find(edges, edge) == edges.end()) edges.push_back(edge);
  });
  return edges;
}

// The steps count the triangles entered after the start, which itself is not included.
struct FanWalk {
  int steps = 0;
  bool isClosed = false;
};

/// Turns about `pivot`, leaving `start` across its side to `spoke`, up to a border or full circle.
FanWalk WalkFan(const VKMCldPolygon& mesh, int pivot, int start, int spoke) {
  FanWalk walk;
  int triangle = mesh.GetNeighbourAcross(start, pivot, spoke);
  for (; triangle != 0 && triangle != start; ++walk.steps) {
    // The next side to cross joins the pivot to the corner that is neither the pivot nor the end
    // of the side just crossed.
    spoke = vkm::OppositeVertex(mesh.GetCorners(triangle), pivot, spoke);
    triangle = mesh.GetNeighbourAcross(triangle, pivot, spoke);
  }
  // A border ends the walk at 0, which is never the start, so only a full circle counts as closed.
  walk.isClosed = triangle == start;
  return walk;
}

}  // namespace

int VKMCldMeshCleanerOpr::GetConfusedPoints(VKMCldUniCell* cell, VKMHWBBucketsOfConfusedPoints& out,
                                            unsigned char onlyActive) {
  if (!cell) return 0;
  const int countBefore = out.NbItems();
  vkm::VertexMerger merger(cell->GetPointCount());
  const std::vector<int> points = onlyActive ? cell->GetActivePositions() : cell->GetPositions();
  try {
    merger.MergeEach(
        points.size(), [&](std::size_t index) { return cell->GetPointAt(points[index]); },
        [&](std::size_t index, const VKMMathPoint& position) {
          const int point = points[index];
          // The merger answers the point itself when its position is new, and otherwise the
          // earlier point there, so the first point of each group is not reported.
          const int first = merger.Merge(position, point);
          if (first != point) out.Add({.Point = point, .FirstPoint = first});
        });
  } catch (...) {
    // The caller's list stays as it was when memory runs out, in the table or in the list itself.
    out.SetNbItems(countBefore);
    throw;
  }
  return out.NbItems() - countBefore;
}

// A valid triangle is corrupted if it repeats a vertex, has a coordinate that is not finite, or
// has neighbours that contradict it. An invalid triangle number answers false.
bool VKMCldMeshCleanerOpr::IsACorruptedTriangle(VKMCldPolygon* mesh, int triangle) {
  if (!mesh || !mesh->IsTriangleValid(triangle)) return false;
  const vkm::TriangleCorners corners = mesh->GetCorners(triangle);
  if (vkm::RepeatsVertex(corners)) return true;
  if (!std::ranges::all_of(mesh->GetCornerPoints(triangle), &VKMMathPoint::IsFinite)) return true;
  const std::array<int, 3> neighbours = mesh->GetNeighbours(triangle);
  for (int side = 0; side < 3; ++side) {
    const int neighbour = neighbours[side];
    if (neighbour == 0) continue;
    // Comparing each side with the next covers all three pairs of sides, so one neighbour across
    // two sides is found wherever it occurs.
    if (neighbour == triangle || neighbour == neighbours[_Next(side)]) return true;
    // Adjacency must be mutual: the neighbour has to lead back here across the same two vertices.
    if (mesh->GetNeighbourAcross(neighbour, corners[side], corners[_Next(side)]) != triangle) {
      return true;
    }
  }
  return false;
}

int VKMCldMeshCleanerOpr::GetCorruptedTriangles(VKMCldPolygon* mesh, VKMHWBBucketsOfInt& out,
                                                unsigned char onlyActive) {
  return AppendTrianglesIf(mesh, onlyActive, out,
                           [&](int triangle) { return IsACorruptedTriangle(mesh, triangle); });
}

int VKMCldMeshCleanerOpr::GetDuplicatedTriangles(VKMCldPolygon* mesh, VKMHWBBucketsOfInt& out,
                                                 unsigned char onlyActive) {
  if (!mesh) return 0;
  const int countBefore = out.NbItems();
  for (const int original : FindOriginals(*mesh, onlyActive)) {
    // The original is added once for each copy, not the copy itself. If 3, 8 and 12 lie on the
    // same points, 3 is added twice.
    if (original != 0) out.Add(original);
  }
  return out.NbItems() - countBefore;
}

int VKMCldMeshCleanerOpr::GetNonManifoldEdges(VKMCldPolygon* mesh, VKMHWBBucketsOfEdges& out,
                                              unsigned char onlyActive) {
  if (!mesh) return 0;
  const vkm::UsableTriangles usable(*mesh, onlyActive);
  auto edges = mesh->GetNonManifoldEdges(usable.Scope());
  for (const vkm::MeshEdge& edge : CollapsedNonManifoldEdges(*mesh, usable)) {
    // The mesh may already list this edge for other reasons, and the number answered must count it
    // once.
    if (std::ranges::find(edges, edge) == edges.end()) edges.push_back(edge);
  }
  for (const auto [first, second] : edges) out.Add({Edge::kNonManifold, first, second});
  return static_cast<int>(edges.size());
}

// Walks the fan of triangles around the vertex from one of them and checks whether that reaches
// them all. Where fans of 3 and 4 triangles touch only at the vertex, the walk covers 3 of 7 and
// the vertex is non-manifold.
bool VKMCldMeshCleanerOpr::IsANonManifoldVertex(VKMCldPolygon* mesh, int vertex) {
  if (!mesh) return false;
  const std::vector<int> around = mesh->GetTrianglesAround(vertex);
  // A vertex that no triangle uses is not a defect, and there would be no triangle to start from.
  if (around.empty()) return false;

  const int start = around.front();
  const vkm::TriangleCorners corners = mesh->GetCorners(start);
  const int corner = vkm::CornerOf(corners, vertex);
  const FanWalk forwards = WalkFan(*mesh, vertex, start, corners[_Next(corner)]);
  // A closed walk has already met the whole fan, so going back as well would count it twice. An
  // open one stopped at a border, and the rest lies on the other side of the start.
  const FanWalk backwards =
      forwards.isClosed ? FanWalk() : WalkFan(*mesh, vertex, start, corners[_Prev(corner)]);
  return 1 + forwards.steps + backwards.steps != std::ssize(around);
}

int VKMCldMeshCleanerOpr::GetNonManifoldVertices(VKMCldPolygon* mesh, VKMHWBBucketsOfInt& out,
                                                 unsigned char onlyActive) {
  if (!mesh) return 0;
  const int countBefore = out.NbItems();
  // The flag limits only which vertices are tested; each one is still judged by all the triangles
  // around it.
  for (const int vertex : onlyActive ? mesh->GetActivePositions() : mesh->GetPositions()) {
    if (IsANonManifoldVertex(mesh, vertex)) out.Add(vertex);
  }
  return out.NbItems() - countBefore;
}

int VKMCldMeshCleanerOpr::GetNonOrientableTriangles(VKMCldPolygon* mesh, VKMHWBBucketsOfEdges& out,
                                                    unsigned char onlyActive) {
  if (!mesh || mesh->IsOriented()) return 0;
  const int countBefore = out.NbItems();
  const vkm::UsableTriangles usable(*mesh, onlyActive);
  usable.ForEach([&](int triangle) {
    const std::array<int, 3> neighbours = mesh->GetNeighbours(triangle);
    const vkm::TriangleCorners corners = mesh->GetCorners(triangle);
    for (int side = 0; side < 3; ++side) {
      const int neighbour = neighbours[side];
      // Skips borders, whose neighbour is 0, and takes each pair only from its lower triangle, so
      // that no pair is reported from both sides.
      if (neighbour <= triangle || !usable.Contains(neighbour)) continue;
      const vkm::TriangleCorners across = mesh->GetCorners(neighbour);
      const int sideAcross = vkm::SideOf(across, corners[side], corners[_Next(side)]);
      // Neighbours wound the same way run along their shared side in opposite directions: (1, 2,
      // 3) goes from 1 to 2 where (2, 1, 4) goes from 2 to 1.
      const bool runAlike = across[sideAcross] == corners[side];
      const bool flagsAgree =
          mesh->GetOrientationFlag(triangle) == mesh->GetOrientationFlag(neighbour);
      // Sides that run alike need differing flags, and opposite ones need equal flags; any other
      // combination is a conflict.
      if (runAlike == flagsAgree) out.Add({Edge::kConflictingTriangles, triangle, neighbour});
    }
  });
  return out.NbItems() - countBefore;
}

int VKMCldMeshCleanerOpr::GetLongEdgesTriangles(VKMCldPolygon* mesh, double maxLength,
                                                VKMHWBBucketsOfInt& out, unsigned char onlyActive) {
  // Lengths are compared, not their squares, so that `GetMaxEdgeLength` always finds its own edge.
  return AppendTrianglesIf(mesh, onlyActive, out, [&](int triangle) {
    // A negative limit counts by its magnitude, and a limit of 0 takes in all usable triangles
    // whose sides are finite.
    return std::sqrt(LongestSideSquared(*mesh, triangle)) >= std::abs(maxLength);
  });
}

int VKMCldMeshCleanerOpr::GetSmallAnglesTriangles(VKMCldPolygon* mesh, double angleDeg,
                                                  VKMHWBBucketsOfInt& out,
                                                  unsigned char onlyActive) {
  const double sine = std::sin(angleDeg * VKMDegreeToRadian);
  return AppendTrianglesIf(mesh, onlyActive, out, [&](int triangle) {
    const std::array<VKMMathVector, 3> sides = SidesOf(*mesh, triangle);
    for (int side = 0; side < 3; ++side) {
      const VKMMathVector& arriving = sides[side];
      const VKMMathVector& leaving = sides[_Next(side)];
      // The sides turn by 180 degrees less the corner's angle, which has the same sine, so no arc
      // sine is needed. A corner of 175 degrees passes a limit of 10 too, but its triangle
      // qualifies anyway, as the other two corners share 5 degrees. A side of no length gives 0 <=
      // 0, so collapsed triangles are included.
      if (Cross(arriving, leaving).Norm() <= arriving.Norm() * leaving.Norm() * sine) return true;
    }
    return false;
  });
}

double VKMCldMeshCleanerOpr::GetMaxEdgeLength(VKMCldPolygon* mesh, unsigned char onlyActive) {
  if (!mesh) return 0.0;
  double longest = 0.0;
  vkm::UsableTriangles(*mesh, onlyActive).ForEach([&](int triangle) {
    longest = std::max(longest, LongestSideSquared(*mesh, triangle));
  });
  // The root is taken once, after the squares are compared; a mesh without usable triangles gives
  // 0.
  return std::sqrt(longest);
}
