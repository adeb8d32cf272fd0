/*
 * Empties the two diagnoses of a body, then fills them with one error code per finding: edges are
 * tested as polylines, faces through the triangle store of their mesh. The helpers only count, and
 * `Record` turns a count into that many equal codes, so zero leaves no trace.
 */
#include "platform/meshops/check/VKMPolyBodyToVKMBodyChecker.h"

#include <algorithm>
#include <vector>

#include "platform/meshops/internal/SelfIntersections.h"
#include "platform/meshops/internal/TriangleContact.h"
#include "platform/poly/VKMPolyBody.h"

namespace {

using Geometric = VKMPolyBodyGeoDiagnosis;
using Topological = VKMPolyBodyDiagnosis;

template <class Diagnosis>
void Record(Diagnosis& diagnosis, typename Diagnosis::Error code, std::size_t count) {
  diagnosis.errors.insert(diagnosis.errors.end(), count, code);
}

std::size_t CountDegenerateBars(const std::vector<VKMMathPoint>& points) {
  // A line without a segment counts as one defect, since the loop below would find none.
  if (points.size() < 2) return 1;
  std::size_t count = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    count += !vkm::HasLength(points[i - 1], points[i]);
  return count;
}

std::size_t CountDegenerateTriangles(const vkm::TriangleStore& store) {
  return std::ranges::count_if(store.Triangles(), [&](int triangle) {
    return !vkm::MeshTriangle(store, triangle).HasArea();
  });
}

std::size_t CountMisorientedSides(const vkm::TriangleStore& store) {
  std::size_t count = 0;
  for (const int triangle : store.Triangles()) {
    const vkm::TriangleCorners corners = store.Corners(triangle);
    const std::array<int, 3> neighbours = store.Neighbours(triangle);
    for (int side = 0; side < 3; ++side) {
      // A side is judged once, from the lower of its two triangle numbers.
      if (neighbours[side] <= triangle) continue;
      const vkm::TriangleCorners across = store.Corners(neighbours[side]);
      const int start = vkm::CornerOf(across, corners[side]);
      // Neighbours wound alike run their shared side in opposite ways. Beside (1, 2, 3), the
      // triangle (2, 1, 4) goes from 1 to 4 and passes, while (1, 2, 4) also goes from 1 to 2 and
      // is counted.
      count += across[vkm::NextCorner(start)] == corners[vkm::NextCorner(side)];
    }
  }
  return count;
}

std::size_t CountDuplicateTriangles(const vkm::TriangleStore& store) {
  std::vector<vkm::TriangleCorners> triangles;
  triangles.reserve(store.ValidTriangleCount());
  for (const int triangle : store.Triangles()) {
    // Sorting a copy of the corners makes winding and starting corner irrelevant: (3, 1, 2) and
    // (1, 3, 2) both become (1, 2, 3).
    std::ranges::sort(triangles.emplace_back(store.Corners(triangle)));
  }
  std::ranges::sort(triangles);
  // The leftover tail is as long as the number of repeats, so three equal triangles count as two.
  return std::ranges::unique(triangles).size();
}

}  // namespace

int VKMPolyBodyToVKMBodyChecker::Check(VKMPolyBody& body) {
  Geometric& geometric = body._geoDiagnosis = {};
  Topological& topological = body._diagnosis = {};
  for (const VKMPolyEdge* edge : body.GetEdges()) {
    std::vector<VKMMathPoint> points = edge->GetCurve()->GetPositions();
    if (edge->GetCurve()->IsClosed()) points.push_back(points.front());
    Record(geometric, Geometric::kEdgeDegenerateBars, CountDegenerateBars(points));
    Record(geometric, Geometric::kEdgeSelfIntersecting, vkm::CountSelfIntersections(points));
  }
  for (const VKMPolyFace* face : body.GetFaces()) {
    // A face without a mesh adds no finding.
    if (!face->GetMesh()) continue;
    const vkm::TriangleStore& store = face->GetMesh()->Store();
    Record(geometric, Geometric::kFaceDegenerateTriangles, CountDegenerateTriangles(store));
    Record(geometric, Geometric::kFaceSelfIntersecting, vkm::CountSelfIntersections(store));
    Record(topological, Topological::kFaceNonManifoldSurface, store.NonManifoldEdges().size());
    Record(topological, Topological::kFaceNonConsistentOrientation, CountMisorientedSides(store));
    Record(topological, Topological::kFaceDuplicateTriangles, CountDuplicateTriangles(store));
  }
  return geometric.errors.empty() && topological.errors.empty() ? 0 : 1;
}
