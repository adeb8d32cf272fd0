#include "HoleRepair.h"

#include <iostream>

#include "VKMPolyMesh_FillHole.h"
#include "platform/meshops/borders/VKMPolyGetHolesOper.h"

namespace {

/// Whether the triangle on a border edge runs from one vertex to the other.
bool RunsAlong(const VKMIPolyMesh& mesh, int from, int to) {
  const vkm::TriangleCorners corners = mesh.GetTriangleVertices(mesh.GetBarTriangles(from, to)[0]);
  return corners[vkm::NextCorner(vkm::CornerOf(corners, from))] == to;
}

/// The first vertices of a patch are those of its loop; the others are new.
void Merge(VKMIPolyMesh& mesh, const VKMRawCollint& loop, const VKMIPolyMesh& patch) {
  // A stretch of a border has a pair of neighbours that no edge of the mesh joins.
  int from = 1;
  while (from < loop.Size() && mesh.GetBarTriangles(loop[from], loop[from + 1]).empty()) ++from;
  const int to = from % loop.Size() + 1;
  // Neighbours that agree run along their edge in opposite directions.
  const bool turnOver = RunsAlong(mesh, loop[from], loop[to]) == RunsAlong(patch, from, to);
  VKMRawCollint inMesh = loop;
  for (int vertex = loop.Size() + 1; vertex <= patch.GetNbVertices(); ++vertex) {
    inMesh.Append(mesh.AddVertex(patch.GetVertexPosition(vertex)));
  }
  for (const int triangle : patch.GetTriangles()) {
    const vkm::TriangleCorners corners = patch.GetTriangleVertices(triangle);
    const auto [a, b, c] = turnOver ? vkm::Reversed(corners) : corners;
    mesh.AddTriangle(inMesh[a], inMesh[b], inMesh[c]);
  }
}

/// Why the filler refused a loop, in the words of its header.
const char* ReasonOf(int code) {
  using Fill = VKMPolyMesh_FillHole;
  switch (code) {
    case Fill::kOuterBorder:
      return "the loop is an outer border, or a pocket whose rim folds back over it";
    case Fill::kFoldedCap:
      return "every patch would fold too sharply";
    case Fill::kReusesMesh:
      return "the patch would make a non-manifold edge or a duplicated triangle";
    case Fill::kNoFirstRing:
      return "the loop names a vertex that the mesh does not have";
    case Fill::kNoFlattening:
      return "the loop could not be laid flat";
    case Fill::kNoContourMesh:
      return "the flattened loop could not be meshed";
    case Fill::kNoLift:
      return "the flat patch could not be lifted onto the surface";
    default:
      return "see the filler's header";
  }
}

}  // namespace

HoleRepairReport FillHoles(VKMIPolyMesh& mesh) {
  HoleRepairReport report;
  VKMPolyGetHolesOper finder(mesh);
  if (FAILED(finder.Run())) {
    std::cout << "holes filled: none, because the mesh has non-manifold edges\n";
    return report;
  }
  report.holes = finder.GetNbHoles();
  for (int hole = 1; hole <= finder.GetNbHoles(); ++hole) {
    const VKMRawCollint loop = finder.GetHole(hole);
    VKMPolyMesh_FillHole filler(&mesh);
    if (FAILED(filler.FillHole(loop))) {
      std::cout << "hole " << hole << " not filled: code " << filler.GetError() << ", "
                << ReasonOf(filler.GetError()) << '\n';
      ++report.refused[filler.GetError()];
      continue;
    }
    if (filler.GetError() == VKMPolyMesh_FillHole::kFlatCap) ++report.flatCaps;
    if (filler.GetError() == VKMPolyMesh_FillHole::kLeastFoldCap) ++report.leastFoldCaps;
    VKMIPolyMesh* patch = nullptr;  // stays the filler's
    filler.GetMesh2D_Refine(patch);
    Merge(mesh, loop, *patch);
    ++report.filled;
  }
  std::cout << "holes filled: " << report.filled << " of " << report.holes << '\n';
  std::cout << "holes capped flat: " << report.flatCaps << '\n';
  std::cout << "holes capped by the least-folding triangulation: " << report.leastFoldCaps << '\n';
  for (const auto& [code, count] : report.refused) {
    std::cout << "holes refused with code " << code << ": " << count << '\n';
  }
  return report;
}
