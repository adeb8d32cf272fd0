/*
 * Turns a cloud's scans and meshes into polyhedral bodies, and such a body into one of the
 * modeler's. A scan becomes a wire of one or two edges; each zone of a mesh is copied, oriented
 * and made a face, in a shell if it has border loops and in a solid if not. Unless only faces are
 * wanted, a body has to pass CheckPolyBody to be kept, and the import repeats that check before it
 * runs. Defects go to the caller's diagnosis, which may be null throughout.
 */
#include "VKMCldConverters.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "VKMCldConverterDiagnosis.h"
#include "VKMCldTolerance.h"
#include "platform/cloud/CloudModel.h"
#include "platform/meshops/boolean/MeshOrientation.h"
#include "platform/meshops/check/VKMPolyBodyToVKMBodyChecker.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/import/VKMIPGMPolyBodyImporter.h"
#include "platform/poly/VKMPolyMeshCopier.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/poly/VKMPolySurfaceBorderLoopsExtractor.h"
#include "toolbox/defects/Zones.h"

namespace {

constexpr int kWireDimension = 1;
constexpr int kShellDimension = 2;
constexpr int kSolidDimension = 3;

using Body = VKMRef<VKMPolyBody>;
using Miscellaneous = VKMCldConverterMiscellaneousDiagnosis;

/// Carries the domain dimension of a converted body.
class VKMCldPolyBodyDimensionAttributes final : public VKMPolyBodyBaseAttributes {
public:
  using VKMPolyBodyBaseAttributes::VKMPolyBodyBaseAttributes;

  GUID GetIdentifier() const override {
    return {0x1F44DA91, 0x8A8B, 0x4FF8, {0xBC, 0xBD, 0x14, 0x3E, 0x53, 0x53, 0x15, 0x8E}};
  }
};

Body NewBody(int dimension) {
  Body body = vkm::MakeRef<VKMPolyBody>();
  body->AbsorbAttributes(std::make_unique<VKMCldPolyBodyDimensionAttributes>(*body));
  // Needs the attributes attached just above, as the flags are reached through them.
  body->GetAttributes()->GetFlags().SetDomainDimension(dimension);
  return body;
}

/// Two edges, from the loop's first vertex to its middle one and on to the first.
void AddBorderEdges(VKMPolyFace& face, const std::vector<int>& loop) {
  if (loop.size() < 2) return;
  VKMPolyBody& body = face.GetBody();
  VKMIPolyMesh* mesh = face.GetMesh();
  const auto vertexAt = [&](std::size_t index) {
    return body.MakeFaceVertex(
        &face, VKMRef<VKMPolySurfaceVertex>::Adopt(VKMPolySurfaceVertex::New(mesh, loop[index])));
  };
  const auto lineThrough = [&](std::size_t first, std::size_t last) {
    auto line = VKMRef<VKMPolySurfaceVertexLine>::Adopt(VKMPolySurfaceVertexLine::New(mesh));
    for (std::size_t index = first; index <= last; ++index) {
      line->AddVertex(loop[index % loop.size()]);
    }
    return line;
  };
  // For five vertices, 0 to 4, half is 2: the edges run 0, 1, 2 and 2, 3, 4, 0, where index 5
  // wraps to 0. Both use the same two end vertices in opposite order, which closes the loop.
  const std::size_t half = loop.size() / 2;
  VKMPolyVertex* start = vertexAt(0);
  VKMPolyVertex* middle = vertexAt(half);
  body.MakeFaceEdge(&face, start, middle, lineThrough(0, half));
  body.MakeFaceEdge(&face, middle, start, lineThrough(half, loop.size()));
}

Body PolyMeshIntoPolyBody(VKMIPolyMesh& mesh, VKMCldConverterDiagnosis* diagnosis, bool facesOnly) {
  VKMPolySurfaceBorderLoopsExtractor borders(mesh);
  if (FAILED(borders.Run())) {
    if (diagnosis) diagnosis->MiscellaneousDiagnosis().Add(Miscellaneous::kFaceWithoutBorderLoops);
    return nullptr;
  }
  // The dimension follows from the mesh alone, so it is set even for facesOnly, which leaves out
  // just the border edges.
  Body body = NewBody(borders.GetNbLoops() > 0 ? kShellDimension : kSolidDimension);
  VKMPolyFace* face = body->MakeFace(&mesh);
  if (facesOnly) return body;
  for (const std::vector<int>& loop : borders.GetLoops()) AddBorderEdges(*face, loop);
  return body;
}

/// A mesh that owes nothing to the cloud or its factory, in one winding that faces outwards when
/// the zone is closed, whatever the zone's stored winding. A zone that no winding makes agree, such
/// as a Moebius band, is left as stored for the check to name.
VKMRef<VKMIPolyMesh> CopyOfZone(const VKMCldPolygon& mesh, std::span<const int> triangles) {
  const vkm::ScopedGeometry zone(mesh.GetFactory(), mesh.CreateSubMesh(triangles),
                                 VKMRemoval::Alone);
  const VKMRef<VKMIPolyMesh> copy = vkm::MakePolyMesh();
  if (!zone || FAILED(VKMPolyMeshCopier::Copy(*zone->GetPolyMesh(), *copy))) return nullptr;
  vkm::OrientOutwards(copy->Store());
  return copy;
}

/// An edge through the points, with a new vertex at each end for which none is given.
VKMPolyEdge* InsertLine(VKMPolyBody& body, std::span<const VKMMathPoint> points,
                        VKMPolyVertex* start = nullptr, VKMPolyVertex* end = nullptr) {
  const auto line = VKMRef<VKMPolyLine>::Adopt(VKMPolyLine::New());
  for (const VKMMathPoint& point : points) line->AddVertex(point);
  const auto vertexAt = [&](int index) {
    return body.MakeVertex(VKMRef<VKMPolyCurveVertex>::Adopt(VKMPolyCurveVertex::New(line, index)));
  };
  // Vertices on a line count from 1, so these defaults are its two ends. A vertex passed in is
  // shared with another edge instead.
  if (!start) start = vertexAt(1);
  if (!end) end = vertexAt(line->GetNbVertices());
  return body.MakeEdge(line, start, end);
}

/// The index, among the active points of a closed scan, of the one at which its halves meet: the
/// last up to the middle position, but not an end.
std::size_t JointOfHalves(const VKMCldScan& scan) {
  const std::vector<int> positions = scan.GetActivePositions();
  if (positions.size() < 3) return 0;
  const int middle = (scan.GetPointCount() + 1) / 2;
  // The search skips the first two entries and the last, so the result lies between 1 and size -
  // 2. For active positions 1, 2, 4, 7, 9 out of 9 points, middle is 5; the first entry past it is
  // 7, at index 3, so the joint is index 2, at position 4.
  const auto past = std::upper_bound(positions.begin() + 2, positions.end() - 1, middle);
  return past - positions.begin() - 1;
}

Body CldScanIntoPolyBody(const VKMCldScan& scan) {
  std::vector<VKMMathPoint> points = scan.GetActivePoints();
  if (points.empty()) return nullptr;
  const double resolution = VKMCldTolerance::TolG0(VKMCldTolerance::GetTolerance(&scan));
  const bool endsMeet = points.front().SquareDistanceTo(points.back()) < vkm::Square(resolution);
  Body body = NewBody(kWireDimension);
  if (!endsMeet && !scan.IsClosed()) {
    InsertLine(*body, points);
    return body;
  }
  // When the ends already meet, the last point closes the ring, and a repeat would add a bar
  // shorter than the resolution.
  if (!endsMeet) points.push_back(points.front());
  const std::size_t joint = JointOfHalves(scan);
  // Both halves hold the joint point. The second starts at the first's end vertex and ends at its
  // start vertex, so the ring has two vertices in all, even if its end points differ slightly.
  const VKMPolyEdge* first = InsertLine(*body, std::span(points).first(joint + 1));
  InsertLine(*body, std::span(points).subspan(joint), first->GetEndVertex(),
             first->GetStartVertex());
  return body;
}

void LogImportDefects(const VKMIPGMPolyBodyImporter::Defects& defects, Miscellaneous& diagnosis) {
  const auto log = [&](const auto& cells, Miscellaneous::Error code) {
    if (!cells.empty()) diagnosis.Add(code);
  };
  log(defects.edgesOffMeshBoundaries, Miscellaneous::kEdgeNonLyingOnMeshBoundaries);
  log(defects.nonWatertightEdges, Miscellaneous::kEdgeNonWatertight);
  log(defects.facesWithNonManifoldMesh, Miscellaneous::kFaceWithNonManifoldMesh);
  log(defects.facesWithMissingNonManifoldVertices,
      Miscellaneous::kFaceWithMissingNonManifoldVertices);
  log(defects.facesWithMissingEdges, Miscellaneous::kFaceWithMissingEdges);
  log(defects.disconnectedFaces, Miscellaneous::kFaceDisconnected);
}

}  // namespace

bool VKMCldConverters::ConvertCldToPolyBody(VKMCldBody* cloud, VKMListPtrVKMPolyBody& bodies,
                                            VKMCldConverterDiagnosis* diagnosis, bool facesOnly) {
  if (!cloud) return false;
  // A null cloud has left the caller's list as it was; from here on, earlier entries are gone.
  bodies.RemoveAll();
  const VKMTolerance& tolerance = VKMCldTolerance::GetTolerance(cloud);
  const auto keepIfSound = [&](Body body) {
    // With facesOnly, bodies have no border edges and go in unchecked. Otherwise an unsound body
    // is dropped and the loop goes on, so one bad zone does not cost the others.
    if (body && (facesOnly || CheckPolyBody(body, tolerance, diagnosis))) {
      bodies.Append(body.Detach());
    }
  };
  for (const VKMCldUniCell* cell : cloud->GetUniCells()) {
    if (const auto* scan = dynamic_cast<const VKMCldScan*>(cell); scan && !facesOnly) {
      keepIfSound(CldScanIntoPolyBody(*scan));
    } else if (const auto* mesh = dynamic_cast<const VKMCldPolygon*>(cell)) {
      for (const std::vector<int>& zone : vkm::TrianglesOfZones(*mesh, true)) {
        const VKMRef<VKMIPolyMesh> copy = CopyOfZone(*mesh, zone);
        if (copy) keepIfSound(PolyMeshIntoPolyBody(*copy, diagnosis, facesOnly));
      }
    }
  }
  // True once a single body was kept; the diagnosis may still list defects of others.
  return bodies.Size() > 0;
}

bool VKMCldConverters::CheckPolyBody(VKMPolyBody* body, const VKMTolerance&,
                                     VKMCldConverterDiagnosis* diagnosis) {
  if (!body) return false;
  // Zero means no defect. The errors are read from the body afterwards, so the check has to run
  // first.
  if (VKMPolyBodyToVKMBodyChecker::Check(*body) == 0) return true;
  if (!diagnosis) return false;
  for (const auto code : body->GetGeoDiagnosis().errors)
    diagnosis->GeometricalDiagnosis().Add(code);
  for (const auto code : body->GetDiagnosis().errors) diagnosis->TopologicalDiagnosis().Add(code);
  return false;
}

VKMBody* VKMCldConverters::ConvertPolyToVKMBody(VKMGeoFactory* factory, VKMPolyBody* body,
                                                VKMCldConverterDiagnosis* diagnosis) {
  // The factory is tested first because its tolerance is read in the same condition. A null body
  // fails inside the check.
  if (!factory || !CheckPolyBody(body, factory->GetTolerance(), diagnosis)) return nullptr;
  const auto importer = VKMPGMCreatePolyBodyImporter(factory, nullptr, body);
  VKMBody* imported = nullptr;
  // Run stands first in the condition so that it is called even without a diagnosis.
  if (FAILED(importer->Run(imported)) && diagnosis) {
    LogImportDefects(importer->GetDefects(), diagnosis->MiscellaneousDiagnosis());
  }
  return imported;
}

bool VKMCldConverters::IsInRange(VKMCldBody* cloud, VKMGeoFactory* factory) {
  if (!cloud || !factory) return false;
  const VKMMathBox model =
      VKMMathBox(VKMMathPoint(), VKMMathPoint()).Inflated(factory->GetTolerance().GetModelSize());
  const VKMMathBox box = cloud->GetBoundingBox();
  // A box given by its low and high corners lies inside another when both corners do. An empty box
  // counts as out of range.
  return !box.IsEmpty() && model.IsContaining(box.GetLow()) && model.IsContaining(box.GetHigh());
}
