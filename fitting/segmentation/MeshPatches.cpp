/*
 * Selects triangles of a polygon mesh in two ways. GetNeighbours detects patches from a picked
 * triangle and gathers those of the wanted kind; GetSplitZone finds the shortest path between two
 * vertices, cuts the mesh along it and returns one of the two sides. Both empty the triangle list
 * first, so it stays empty on failure. The split logs its steps and errors as it goes.
 */
#include <vector>

#include "VKMCldMeshSegmentOper.h"
#include "VKMCldPolygonServices.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/meshops/regions/VKMPolyDetectPatch.h"
#include "platform/meshops/regions/VKMSmgMeshGeodesicOperator.h"
#include "platform/meshops/trim/VKMPolyTrimOper.h"

namespace {

VKMPolyMCurve TraceCurve(VKMIPolyMesh* mesh, const std::vector<int>& path) {
  std::ostream& out = VKMHWBOutput::GetOut();
  out << "VKMSmgMeshGeodesicOperator::Run OK " << path.size() << '\n';
  VKMPolyMCurve curve(mesh);
  for (std::size_t i = 0; i < path.size(); ++i) {
    out << "   ShortestPath " << i + 1 << " : " << path[i] << '\n';
    curve.AppendVertex(path[i]);
  }
  out << "  GetLength " << curve.GetLength() << '\n';
  curve.Print(out);
  return curve;
}

/// Null on failure. The curve follows edges, so no triangle is split.
VKMRef<VKMPolyAttributeDomains> CutAlong(const VKMPolyMCurve& curve,
                                         const VKMTolerance& tolerance) {
  // Returns a nullptr that the enclosing return statement turns into a null reference, so logging
  // and leaving fit in one statement.
  const auto fail = [](const char* line) {
    VKMHWBOutput::GetOut() << line << '\n';
    return nullptr;
  };
  if (!curve.IsRegular()) return fail("ERREUR NOT REGULAR ");
  VKMPolyTrimOper trim(curve.GetMesh(), &tolerance);
  if (trim.AddTrimPolyCurve(curve) != 0) return fail("ERREUR AddTrimPolyCurve ");
  if (trim.Run() != 0) return fail("ERREUR PolyTrimOper.Run ");
  return trim.GetAllDomains();
}

bool CoversMesh(const VKMPolyAttributeDomains& domains, int triangleCount) {
  std::ostream& out = VKMHWBOutput::GetOut();
  out << "Nbre de domaines: " << domains.GetNbDomains() << '\n';
  int sum = 0;
  for (int domain = 1; domain <= domains.GetNbDomains(); ++domain) {
    const int count = domains.GetTrianglesFromDomain(domain).Size();
    out << "Nbre de triangles dans le domaine # " << domain << " : " << count << '\n';
    sum += count;
  }
  // Only totals are compared: for a mesh of 100 triangles, domains of 60 and 40 pass, while 60 and
  // 39 do not.
  if (sum == triangleCount) {
    out << "Check du nombre de triangles (" << triangleCount << ") OK \n";
  } else {
    out << "Erreur: nbre de triangles dans le polymesh (" << triangleCount
        << ") != nbre de triangles dans les domaines (" << sum << ")\n";
  }
  return sum == triangleCount;
}

}  // namespace

int VKMCldMeshSegmentOper::GetNeighbours(VKMCldPolygon* mesh, float point[3], int triangle,
                                         int kind, VKMRawCollint& triangles,
                                         VKMPolyGeometricForm& form) {
  triangles.RemoveAll();
  if (!mesh || !point || !VKMCldPolygonServices::PointOnTri(mesh, triangle, point)) return 0;
  const VKMRef<VKMIPolyMesh> polyMesh = mesh->GetPolyMesh();
  VKMPolyIntegerSetPartition partition;
  VKMPolySegmentLayer layer;
  const std::vector<int> facets = polyMesh->GetTriangles();
  // Only a negative result counts as failure; 0 goes on to the subsets.
  if (VKMPolyDetectPatch().Run(kind, triangle, polyMesh, facets, partition, layer) < 0) return 0;

  for (int subset = 1; subset <= partition.GetNbSubSets(); ++subset) {
    if (layer.GetForm(subset).GetType() != kind) continue;
    // With several matching subsets, triangles collects the members of them all, while form ends
    // as that of the last. With none, form is left untouched and the method returns 0.
    form = layer.GetForm(subset);
    for (const int member : partition.GetSubSet(subset)) triangles.Append(member);
  }
  return triangles.Size();
}

void VKMCldMeshSegmentOper::GetSplitZone(VKMGeoFactory* factory, VKMCldPolygon* mesh, int start,
                                         int end, VKMRawCollint& triangles) {
  triangles.RemoveAll();
  // Equal ends give no path to cut along.
  if (!mesh || !factory || start == end) return;
  const VKMRef<VKMIPolyMesh> polyMesh = mesh->GetPolyMesh();
  VKMSmgMeshGeodesicOperator geodesic(factory, polyMesh);
  geodesic.SetStartExtremity(start);
  geodesic.SetEndExtremity(end);
  if (geodesic.Run() != 0) {
    VKMHWBOutput::GetOut() << "Erreur  dans  VKMSmgMeshGeodesicOperator::Run\n";
    return;
  }
  const auto domains =
      CutAlong(TraceCurve(polyMesh, geodesic.GetShortestPath()), factory->GetTolerance());
  // The null test comes first because CoversMesh takes a reference. There are two domains only if
  // the path separates the mesh; one that stops inside a flat sheet, short of its border, does
  // not, and triangles then stays empty.
  if (domains && CoversMesh(*domains, polyMesh->GetNbTriangles()) && domains->GetNbDomains() == 2) {
    triangles = domains->GetTrianglesFromDomain(1);
  }
}
