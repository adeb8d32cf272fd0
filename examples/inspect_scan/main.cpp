// A first inspection of a scanned part: load it, measure it, list its defects and compare it with
// its nominal shape.
//
//     inspect_scan [MESH.obj]
//
// Without a file it inspects the made-up part of SamplePart.h. Lengths are in millimetres.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <vector>

#include "SamplePart.h"
#include "VKMCldMeshCleanerOpr.h"
#include "VKMCldPolygonServices.h"
#include "VKMCldTopDistAnalysisOper.h"
#include "platform/base/VKMString.h"
#include "platform/cloud/CloudModel.h"
#include "platform/model/ScopedGeometry.h"

namespace {

// Points can be hidden. Nothing is here, but most services ask whether to leave hidden ones out.
constexpr bool kOnlyActive = true;

constexpr double kSliverDegrees = 1.0;
constexpr int kSampleSize = 2000;

template <class Value>
void Print(const char* name, const Value& value) {
  std::cout << name << ": " << value << '\n';
}

/// Meshes, scans and clouds are *cells*. Operators take *bodies*, which hold cells.
VKMCldBody* BodyOf(VKMCldCell* cell) {
  VKMCldBody* body = cell->GetFactory()->CreateCldBody(cell);
  body->AddCell(cell);
  return body;
}

VKMCldPolygon* MeshFromArrays(VKMGeoFactory* factory, const vkm::IndexedMesh& arrays) {
  VKMCldPolygon* mesh = factory->CreateCldPolygon(factory->CreateCldSetOfPointsD());
  mesh->AddArrays(arrays);
  return mesh;
}

void ReportSize(VKMCldPolygon* mesh) {
  double area = 0.0, volume = 0.0;
  int zones = 0, closedZones = 0;
  VKMCldPolygonServices::ComputePolygonAreaVolume(mesh, area, volume, zones, closedZones,
                                                  kOnlyActive);
  Print("triangles", mesh->GetValidTriangleCount());
  Print("area", area);
  Print("zones", zones);
  // Only closed zones have a volume, and its sign tells which way they face.
  if (closedZones == zones) Print("volume", std::abs(volume));
}

void ReportHoles(VKMCldPolygon* mesh) {
  // The factory owns all geometry. This guard hands the borders back as soon as we are done.
  const vkm::ScopedGeometry borders(mesh->GetFactory(), mesh->CreateFreeBorders());
  int freeEdges = 0;
  if (borders) {
    for (const VKMCldScan* border : borders->GetScans()) freeEdges += border->GetPointCount() - 1;
  }
  Print("holes", borders ? borders->GetCellCount() : 0);
  Print("free edges", freeEdges);
}

/// Each detector answers how many defects it found, and lists them in the container that it gets.
void ReportDefects(VKMCldPolygon* mesh) {
  using Detect = VKMCldMeshCleanerOpr;
  Detect::VKMHWBBucketsOfInt numbers;
  Detect::VKMHWBBucketsOfEdges edges;
  Detect::VKMHWBBucketsOfConfusedPoints points;
  Print("non-manifold edges", Detect::GetNonManifoldEdges(mesh, edges, kOnlyActive));
  Print("non-manifold vertices", Detect::GetNonManifoldVertices(mesh, numbers, kOnlyActive));
  Print("corrupted triangles", Detect::GetCorruptedTriangles(mesh, numbers, kOnlyActive));
  Print("duplicated triangles", Detect::GetDuplicatedTriangles(mesh, numbers, kOnlyActive));
  Print("orientation conflicts", Detect::GetNonOrientableTriangles(mesh, edges, kOnlyActive));
  Print("repeated points", Detect::GetConfusedPoints(mesh, points, kOnlyActive));
  Print("slivers", Detect::GetSmallAnglesTriangles(mesh, kSliverDegrees, numbers, kOnlyActive));
}

/// Copies of about `kSampleSize` vertices from all over the mesh. Files often hold stray points
/// that no triangle uses; they are left out.
VKMCldCloud* SampleOf(const VKMCldPolygon* mesh) {
  VKMGeoFactory* factory = mesh->GetFactory();
  VKMCldCloud* sample = factory->CreateCldCloud(factory->CreateCldSetOfPointsD());
  std::vector<int> vertices = mesh->GetPositions();
  std::erase_if(vertices, [&](int vertex) { return !mesh->IsVertexUsed(vertex); });
  const std::size_t stride = std::max<std::size_t>(1, vertices.size() / kSampleSize);
  for (std::size_t i = 0; i < vertices.size(); i += stride) {
    sample->AddPoint(mesh->GetPointAt(vertices[i]));
  }
  return sample;
}

/// Distances are signed: positive outside the nominal shape, negative inside it.
bool ReportDeviation(VKMCldPolygon* scan, VKMCldPolygon* nominal) {
  VKMCldTopDistAnalysisOper analysis;
  analysis.SetListSources({BodyOf(SampleOf(scan))});
  analysis.SetListTargets({BodyOf(nominal)});
  if (FAILED(analysis.Compute())) {
    std::cerr << "inspect_scan: no point of the sample could be measured\n";
    return false;
  }
  VKMCldDistAnalysisRes statistics;
  const vkm::ScopedGeometry vectors(scan->GetFactory(), analysis.GetResult(statistics));
  Print("largest deviation", std::max(statistics.MaxDistance, -statistics.MinDistance));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: inspect_scan [MESH.obj]\n";
    return EXIT_FAILURE;
  }
  const char* path = argc == 2 ? argv[1] : nullptr;
  std::cout << std::fixed << std::setprecision(3);

  // Everything is made in a factory, and goes with it at the end of the scope.
  const vkm::ScopedFactory factory;
  VKMCldPolygon* scan =
      path ? VKMCldPolygonServices::CreatePolygonFromOBJ(factory.GetProtected(), path)
           : MeshFromArrays(factory, sample::Scan());
  if (!scan) {
    std::cerr << "inspect_scan: cannot read '" << path << "' as an OBJ mesh\n";
    return EXIT_FAILURE;
  }
  // A file comes without a drawing, so it is compared with itself and should deviate by 0.
  VKMCldPolygon* nominal = path ? scan : MeshFromArrays(factory, sample::Nominal());

  ReportSize(scan);
  ReportHoles(scan);
  ReportDefects(scan);
  return ReportDeviation(scan, nominal) ? EXIT_SUCCESS : EXIT_FAILURE;
}
