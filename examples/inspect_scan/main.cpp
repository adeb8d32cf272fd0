// A first inspection of a scanned part: load it, measure it, list its defects, fill its holes,
// compare it with its nominal shape and register points on it. Results are written to the working
// directory.
//
//     inspect_scan [MESH.obj]
//
// Without a file it inspects the made-up part of SamplePart.h. Lengths are in millimetres.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "HoleRepair.h"
#include "SamplePart.h"
#include "VKMCldFastAlignment.h"
#include "VKMCldGTCServices.h"
#include "VKMCldMeshCleanerOpr.h"
#include "VKMCldPolygonServices.h"
#include "VKMCldQuadricOper.h"
#include "VKMCldTopDistAnalysisOper.h"
#include "VKMCldZPMOper.h"
#include "VKMCloudMeshMergeOper.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/base/VKMString.h"
#include "platform/cloud/CloudModel.h"
#include "platform/math/VKMMathLine.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/poly/VKMPolyFileOBJ.h"

namespace {

// Points can be hidden. Nothing is here, but most services ask whether to leave hidden ones out.
constexpr bool kOnlyActive = true;

constexpr double kSliverDegrees = 1.0;
constexpr int kSampleSize = 2000;
constexpr int kBoreSections = 5;
constexpr int kStepsPerDot = 3;
constexpr double kFullColour = 0.03;  // the deviation that is drawn in pure red or blue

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

struct Size {
  double area = 0.0;
  int zones = 0;
  std::optional<double> volume;
};

Size SizeOf(VKMCldPolygon* mesh) {
  Size size;
  double volume = 0.0;
  int closedZones = 0;
  VKMCldPolygonServices::ComputePolygonAreaVolume(mesh, size.area, volume, size.zones, closedZones,
                                                  kOnlyActive);
  // Only closed zones have a volume, and its sign tells which way they face.
  if (closedZones == size.zones) size.volume = std::abs(volume);
  return size;
}

void ReportSize(VKMCldPolygon* mesh) {
  const Size size = SizeOf(mesh);
  Print("triangles", mesh->GetValidTriangleCount());
  Print("area", size.area);
  Print("zones", size.zones);
  if (size.volume) Print("volume", *size.volume);
}

struct Borders {
  int count = 0;
  int freeEdges = 0;
};

Borders BordersOf(VKMCldPolygon* mesh) {
  // The factory owns all geometry. This guard hands the borders back as soon as we are done.
  const vkm::ScopedGeometry borders(mesh->GetFactory(), mesh->CreateFreeBorders());
  if (!borders) return {};
  int freeEdges = 0;
  for (const VKMCldScan* border : borders->GetScans()) freeEdges += border->GetPointCount() - 1;
  return {borders->GetCellCount(), freeEdges};
}

void ReportHoles(VKMCldPolygon* mesh) {
  const Borders borders = BordersOf(mesh);
  Print("holes", borders.count);
  Print("free edges", borders.freeEdges);
}

/// A copy in which points with the same coordinates are one: scans often store the point where two
/// holes touch twice, and such a border can only be closed once its twins are one vertex.
VKMCldPolygon* MergedCopy(const VKMCldPolygon* scan) {
  VKMCldPolygon* copy = MeshFromArrays(scan->GetFactory(), scan->GetArrays());
  VKMCloudMeshMergeOper merger({BodyOf(copy)});
  merger.Run();
  VKMCldBody* merged = nullptr;
  merger.GetResult(merged);
  if (!merged) return copy;
  VKMCldPolygon* mesh = merged->GetMeshes().front();
  int used = 0;
  for (const int vertex : copy->GetPositions()) used += copy->IsVertexUsed(vertex) ? 1 : 0;
  Print("coincident points merged", used - mesh->GetValidPointCount());
  return mesh;
}

/// Stores each triangle in the order that the mesh orients it, so that the written file is wound
/// one way on each zone as far as it can be. Answers how many triangles turned.
int WindAsOriented(VKMIPolyMesh& mesh) {
  vkm::TriangleStore& store = mesh.Store();
  std::vector<int> turns;
  for (const int triangle : store.Triangles()) {
    if (!store.OrientationFlag(triangle)) turns.push_back(triangle);
  }
  const vkm::FrozenWinding frozen(store);
  for (const int triangle : turns) store.ReverseTriangle(triangle);
  return static_cast<int>(turns.size());
}

/// Repairs a copy: patches are guesses, so the inspection goes on with what was measured.
bool WriteRepaired(const VKMCldPolygon* scan, const char* path) {
  VKMCldPolygon* repaired = MergedCopy(scan);
  FillHoles(*repaired->GetPolyMesh());
  Print("free edges after filling", BordersOf(repaired).freeEdges);
  VKMCldMeshCleanerOpr::VKMHWBBucketsOfEdges edges;
  VKMCldMeshCleanerOpr::VKMHWBBucketsOfInt numbers;
  Print("non-manifold edges after filling",
        VKMCldMeshCleanerOpr::GetNonManifoldEdges(repaired, edges, kOnlyActive));
  Print("duplicated triangles after filling",
        VKMCldMeshCleanerOpr::GetDuplicatedTriangles(repaired, numbers, kOnlyActive));
  // Patches that each were wound their own way become one zone once their seams are merged, and
  // only then does a mixed winding show.
  VKMCldMeshCleanerOpr::VKMHWBBucketsOfZones zones;
  Print("zones after filling", SizeOf(repaired).zones);
  Print("consistently oriented zones after filling",
        VKMCldMeshCleanerOpr::GetOrientedZones(repaired, zones, kOnlyActive));
  Print("triangles turned to the winding of their zone", WindAsOriented(*repaired->GetPolyMesh()));
  // A closed result is written facing out of the matter.
  VKMCldPolygonServices::OutwardsOrientation(repaired, 0);
  if (const auto volume = SizeOf(repaired).volume) Print("volume after filling", *volume);
  if (FAILED(VKMPolyFileOBJ::Write(path, *repaired->GetPolyMesh()))) {
    std::cerr << "inspect_scan: cannot write '" << path << "'\n";
    return false;
  }
  Print("repaired mesh", path);
  return true;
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
  // A mesh whose winding is half wrong has no conflict, since it could be oriented, but two zones.
  Detect::VKMHWBBucketsOfZones zones;
  Print("consistently oriented zones", Detect::GetOrientedZones(mesh, zones, kOnlyActive));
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

/// Colours each vertex of the scan by its signed distance: blue inside the nominal shape, white on
/// it and red outside.
bool WriteDeviationMap(VKMCldPolygon* scan, VKMCldPolygon* nominal, const char* path) {
  VKMCldProjectionOper projector;
  projector.LoadTargets({nominal}, false);
  std::vector<VKMPolyFileOBJ::Colour> colours(scan->GetPointCount(), {0.5F, 0.5F, 0.5F});
  for (const int vertex : scan->GetPositions()) {
    const VKMMathPoint point = scan->GetPointAt(vertex);
    VKMMathPoint foot;
    VKMMathVector normal;
    projector.Run(point);
    projector.GetResult(foot, VKMCldProjectionOper::kOnMesh);
    if (!projector.GetNormal(normal)) continue;  // stays grey
    const double deviation = Dot(point - foot, normal);
    const auto pale = static_cast<float>(std::max(1 - std::abs(deviation) / kFullColour, 0.0));
    colours[vertex - 1] = deviation < 0 ? VKMPolyFileOBJ::Colour{pale, pale, 1}
                                        : VKMPolyFileOBJ::Colour{1, pale, pale};
  }
  if (FAILED(VKMPolyFileOBJ::Write(path, *scan->GetPolyMesh(), colours))) {
    std::cerr << "inspect_scan: cannot write '" << path << "'\n";
    return false;
  }
  Print("deviation map", path);
  return true;
}

unsigned char ShowProgress(void* /*context*/, const int& step, const int& /*total*/) {
  if (step % kStepsPerDot == 0) std::cout << '.' << std::flush;
  return false;  // true would interrupt the run
}

/// Knocks a sample of the scan out of place, and lets the registration bring it back.
bool ReportRegistration(VKMCldPolygon* scan) {
  // The sample part is round, so nothing could tell a turn about its z axis: this one tilts it.
  const VKMMathLine hinge(scan->GetBoundingBox().GetCenter(), VKMMathVector(1, 2, 0));
  const VKMMathTransformation knock = VKMMathTransformation(VKMMathVector(0.3, -0.2, 0.25)) *
                                      VKMMathTransformation(1.5 * VKMDegreeToRadian, hinge);
  const std::vector<VKMMathPoint> places = SampleOf(scan)->GetPoints();
  std::vector<float> xyz(3 * places.size());
  for (std::size_t i = 0; i < places.size(); ++i) (knock * places[i]).CopyTo(&xyz[3 * i]);

  VKMCldFastAlignment alignment;
  alignment.LoadTargets({scan});
  alignment.LoadMovingPoints(static_cast<int>(places.size()), xyz.data());
  alignment.SetFuncIsInterrupted(ShowProgress);
  std::cout << "registration: ";
  alignment.Run();
  std::cout << '\n';

  VKMMathTransformation back;
  if (!alignment.GetTransformation(back)) {
    std::cerr << "inspect_scan: the sample could not be registered\n";
    return false;
  }
  double poseError = 0.0;
  for (const VKMMathPoint& place : places) {
    poseError = std::max(poseError, place.DistanceTo(back * knock * place));
  }
  Print("pose error", poseError);
  return true;
}

void PrintMeasure(const char* name, double measured, double truth) {
  std::cout << name << ": " << measured << " (true " << truth << ")\n";
}

/// Flatness is the width of the thinnest slab that holds a face's points. Like every form measure
/// it takes in the scanner's noise too.
bool ReportFlatness(const VKMCldPolygon* scan) {
  std::vector<VKMMathPoint> points = scan->GetPoints();
  std::erase_if(points, std::not_fn(sample::IsOnBase));
  VKMCldConvexHull3DOper hull(&points);
  if (!hull.ComputeConvexHull3D()) {
    std::cerr << "inspect_scan: the base face has no hull\n";
    return false;
  }
  VKMCldZPMOper zone(&points, hull.GetNbPointConvexHull3D(), &hull.GetIndexConvexHull3D(),
                     &hull.GetFacetsConvexHull(), &hull.GetFacetGestion());
  zone.Run();
  PrintMeasure("base flatness", zone.GetPlanarTolZone().GetWidth(), sample::kBaseFlatness);
  return true;
}

/// Takes the bore out as a feature of its own, fits its axis and cuts it across that.
bool ReportBore(const VKMCldPolygon* scan) {
  std::vector<int> triangles = scan->GetValidTriangles();
  std::erase_if(triangles, [&](int triangle) {
    return !std::ranges::all_of(scan->GetCornerPoints(triangle), sample::IsOnBore);
  });
  VKMCldBody* bore = BodyOf(scan->CreateSubMesh(triangles));

  const std::vector<float> xyz = bore->GetCoordinatesByNumber<float>(bore->GetPointNumbers());
  VKMCldQuadricOper fitter(bore->GetPointCount(), xyz.data());
  VKMMathPoint foot;
  VKMMathVector axis;
  double length = 0.0, radius = 0.0;
  float circularity = -1.0F;
  if (fitter.BestCylinder() && fitter.GetCylinder(foot, axis, length, radius)) {
    // The first and the last section stay clear of the rims.
    VKMCldGTCServices::ComputeCircularity(bore, foot + 0.1 * length * axis, axis, 0.8 * length,
                                          kBoreSections, circularity);
  }
  // A negative value means that nothing was measured. It must never pass for a good part.
  if (circularity < 0) {
    std::cerr << "inspect_scan: the bore could not be measured\n";
    return false;
  }
  PrintMeasure("bore diameter", 2 * radius, sample::kBoreDiameter);
  PrintMeasure("bore circularity", circularity, sample::kBoreCircularity);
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
  // The library writes its messages, such as why a file is refused, to a stream of our choice.
  std::ostringstream messages;
  std::ostream* const previous = VKMHWBOutput::Redirect(&messages);
  VKMCldPolygon* scan =
      path ? VKMCldPolygonServices::CreatePolygonFromOBJ(factory.GetProtected(), path)
           : MeshFromArrays(factory, sample::Scan());
  VKMHWBOutput::Redirect(previous);
  if (!scan) {
    std::cerr << "inspect_scan: cannot read '" << path << "' as an OBJ mesh\n" << messages.str();
    return EXIT_FAILURE;
  }
  // A file comes without a drawing, so it is compared with itself and should deviate by 0.
  VKMCldPolygon* nominal = path ? scan : MeshFromArrays(factory, sample::Nominal());

  ReportSize(scan);
  ReportHoles(scan);
  ReportDefects(scan);
  if (!WriteRepaired(scan, "repaired.obj")) return EXIT_FAILURE;
  if (!ReportDeviation(scan, nominal)) return EXIT_FAILURE;
  if (!WriteDeviationMap(scan, nominal, "deviations.obj")) return EXIT_FAILURE;
  if (!ReportRegistration(scan)) return EXIT_FAILURE;
  // Only on the sample part do we know which points make a face or a bore.
  if (!path && !(ReportFlatness(scan) && ReportBore(scan))) return EXIT_FAILURE;
  return EXIT_SUCCESS;
}
