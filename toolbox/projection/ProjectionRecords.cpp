/*
 * Swaps the origin records of a mesh or scan for ones that also hold what the cubic refinement
 * needs: surface normals, curve derivatives and finished patches. ConvertChain replaces records
 * within a vertex's linked list, and the cell owns the new ones afterwards. For a mesh the
 * vertices come first, because CornerNormals reads the normals that WithNormal stored in them.
 * CornerNormals in turn feeds the patch that is built for each triangle.
 */
#include "toolbox/projection/ProjectionRecords.h"

#include <memory>

#include "platform/cloud/VKMCldPolygon.h"
#include "platform/cloud/VKMCldScan.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"
#include "toolbox/projection/FaceChart.h"
#include "toolbox/tessellation/OriginRecords.h"

namespace vkm {
namespace {

/// Puts what `convert` makes of each record of a chain in its place; null keeps the record.
template <class Converter>
void ConvertChain(VKMCldUniCell& cell, int position, const Converter& convert) {
  VKMCldTessVertexInfo* previous = nullptr;
  for (auto* record = FirstRecordAt(cell, position); record; record = record->Next()) {
    if (VKMCldTessVertexInfo* const converted = convert(*record)) {
      // The new record takes over the link before the old one is deleted. In a chain A, B, C where
      // only B converts, B's replacement points to C, A to the replacement, and the loop goes on
      // from there.
      converted->Next() = record->Next();
      if (previous) {
        previous->Next() = converted;
      } else {
        cell.SetRecordAt(position, converted);
      }
      // The exchange leaves the loop standing on the new record, so neither the step to the next
      // one nor the previous pointer touches freed memory.
      delete std::exchange(record, converted);
    }
    previous = record;
  }
}

VKMCldTessVertexInfo* WithNormal(const VKMCldTessVertexInfo& record) {
  VKMFace* const face = record.GetFace();
  // Records without a face, such as those of edges, stay in the chain unchanged.
  if (!face) return nullptr;
  const VKMSurParam param = ParamOf(record);
  auto converted = std::make_unique<VKMCldPrjVertexInfoFace>();
  converted->SetFace(face);
  converted->SetUVParameters(param.GetU(), param.GetV());
  if (const VKMSurface* surface = face->GetSurface())
    converted->normal = surface->EvalNormal(param);
  return converted.release();
}

/// Zero for a corner without a record for the face.
std::array<VKMMathVector, 3> CornerNormals(const VKMCldPolygon& mesh, int triangle,
                                           const VKMFace* face, FaceCharts& charts) {
  std::array<VKMMathVector, 3> normals;
  std::array<FaceChart::Corner, 3> recorded;
  bool areAllKnown = true;
  for (int corner = 0; corner < 3; ++corner) {
    const int vertex = mesh.GetCorners(triangle)[corner];
    const auto* record = dynamic_cast<const VKMCldPrjVertexInfoFace*>(
        face ? RecordForFace(mesh, vertex, face) : FirstRecordAt(mesh, vertex));
    // One missing record rules out the alignment below, as its unset parameter would be taken for
    // a real one and could shift the others.
    areAllKnown = areAllKnown && record;
    if (!record) continue;
    normals[corner] = record->normal;
    recorded[corner].param = ParamOf(*record);
  }

  // The apex of a cone has another normal in each of its triangles.
  if (const FaceChart* chart = areAllKnown ? charts.Of(face) : nullptr) {
    std::array<FaceChart::Corner, 3> aligned = recorded;
    chart->Align(aligned);
    for (int corner = 0; corner < 3; ++corner) {
      // A corner that alignment did not move keeps its stored normal. For an apex recorded at u =
      // 0 between corners at u = 1.0 and 1.4, alignment gives 1.2, and the normal is evaluated
      // there instead.
      if (aligned[corner].param == recorded[corner].param) continue;
      normals[corner] = chart->Surface().EvalNormal(chart->Inside(aligned[corner].param));
    }
  }
  return normals;
}

}  // namespace

void UpdateMeshInfos(VKMCldPolygon& mesh, FaceCharts& charts) {
  // This pass has to finish before the triangles: the cast in CornerNormals finds only converted
  // records, and without them the normals would be zero and the patches flat.
  for (int vertex = 1; vertex <= mesh.GetPointCount(); ++vertex) {
    ConvertChain(mesh, vertex, WithNormal);
  }
  for (int triangle = 1; triangle <= mesh.GetTriangleCount(); ++triangle) {
    const VKMCldTessTriangleInfo* const record = TriangleRecordOf(mesh, triangle);
    if (!record) continue;
    auto* const converted = new VKMCldPrjTriangleInfo(CubicPatch(
        mesh.GetCornerPoints(triangle), CornerNormals(mesh, triangle, record->GetFace(), charts)));
    converted->SetFace(record->GetFace());
    mesh.SetTriangleRecord(triangle, converted);
    // The old record goes last, since its face is read for both the patch and the new record.
    delete record;
  }
}

void UpdateScanInfos(VKMCldScan& scan) {
  for (int position = 1; position <= scan.GetPointCount(); ++position) {
    const VKMCldTessVertexInfo* const head = FirstRecordAt(scan, position);
    // A converted head shows that an earlier call has already handled this scan, so the whole pass
    // ends.
    if (head && head->IsPrjInfoEdge()) return;
    ConvertChain(scan, position, [&](const VKMCldTessVertexInfo& record) {
      auto converted = std::make_unique<VKMCldPrjVertexInfoEdge>();
      // A record without an edge still becomes a new one with no edge set, so every chain's head
      // carries the mark tested above.
      if (VKMEdge* const edge = record.GetEdge()) {
        converted->SetEdge(edge);
        converted->SetWParameter(record.GetWParameter());
        if (edge->GetCurve()) converted->derivative = edge->EvalFirstDeriv(record.GetWParameter());
        converted->point = scan.GetPointAt(position);
      }
      return converted.release();
    });
  }
}

}  // namespace vkm
