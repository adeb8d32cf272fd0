// The members of VKMCldPolygonServices that tessellate B-rep bodies.

#include <algorithm>
#include <ranges>
#include <string_view>
#include <vector>

#include "VKMCldPolygonServices.h"
#include "VKMCldTopServices.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/base/VKMRecord.h"
#include "platform/cloud/CloudModel.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/building/VKMTopTools.h"
#include "platform/modeler/tessellation/TesselateInCl.h"
#include "platform/topology/VKMBody.h"
#include "toolbox/mesh/VertexMerger.h"
#include "toolbox/tessellation/OriginRecords.h"
#include "toolbox/tessellation/TessellationSettings.h"
#include "toolbox/tessellation/VKMCldTessellator.h"

namespace {

using vkm::TessellationOptions;
using vkm::TessellationSettings;

/// A mesh for STL is always the platform's, and is never inverted.
enum class Purpose { General, Stl };

constexpr const char* kRecordLevelName = "CLDTessellatorVersion";
constexpr int kRecordLevel = 1;

/// A record without the level was captured with the library's tessellator.
bool ChoosesOwnTessellator() {
  bool isOldReplay = false;
  if (VKMRecord* const record = VKMRecord::GetMain()) {
    // Stamps the capture, so that its replay reads level 1 and is not taken for an old one.
    if (record->IsCapture()) record->SetSoftwareRecordLevel(kRecordLevelName, kRecordLevel);
    if (record->IsReplay()) {
      // Stays 0 when the record holds no such level, which is how an old capture is recognised.
      int level = 0;
      record->GetSoftwareRecordLevel(kRecordLevelName, level);
      isOldReplay = level == 0;
    }
  }
  const char* const value = VKMGetEnv("CLD_Tessellator");
  const std::string_view choice = value ? value : "";
  // The environment variable outranks the record: either name forces its tessellator, even in an
  // old replay. With another value or none, the library's own is used just for old replays.
  return choice == "VKMCldTessellator" || (isOldReplay && choice != "TesselateInCl");
}

/// The first number of buckets of the vertex table, from a guess at the size of the mesh.
int InitialKeyCount(double sag) {
  constexpr double kReferenceSag = 0.1;
  constexpr double kPointsAtReferenceSag = 2500;
  constexpr double kMaxPoints = 1e7;
  constexpr int kPointsPerKey = 6;
  // A sag of 0.1 gives 2500 points and 416 keys; 0.01 gives 25000 points and 4166 keys. A sag of
  // zero gives infinity, which the cap brings down to 1e7 before the cast, since an int could not
  // hold it. A negative or NaN sag fails the test below and gives 0.
  const double points = kReferenceSag / sag * kPointsAtReferenceSag;
  return points > 0 ? static_cast<int>(std::min(points, kMaxPoints)) / kPointsPerKey : 0;
}

void PushMigrated(VKMCldPolygon& mesh, int vertex, const VKMTessCldTessVertexInfo& record) {
  // The first origin that is set decides the kind of the new record. A record with none of the
  // three has no successor in the new chain.
  if (record.GetFace()) {
    VKMSurParam param;
    record.GetUVParameters(param[0], param[1]);
    vkm::PushFaceRecord(mesh, vertex, record.GetFace(), param);
  } else if (record.GetEdge()) {
    vkm::PushEdgeRecord(mesh, vertex, record.GetEdge(), record.GetWParameter());
  } else if (record.GetVertex()) {
    vkm::PushVertexRecord(mesh, vertex, record.GetVertex());
  }
}

/// Replaces the platform's origin records by the library's, in the same order.
void MigrateRecords(VKMCldPolygon& mesh) {
  std::vector<VKMTessCldTessVertexInfo*> chain;
  for (int vertex = 1; vertex <= mesh.GetPointCount(); ++vertex) {
    // The cast is unchecked, so the mesh must come straight from the platform's tessellator,
    // before any of the library's records are hung on it.
    auto* const head = static_cast<VKMTessCldTessVertexInfo*>(mesh.GetRecordAt(vertex));
    chain.clear();
    for (auto* record = head; record; record = record->GetNextRecord()) chain.push_back(record);
    // The position is emptied first, because a push links the new record to whatever head it finds
    // there.
    mesh.SetRecordAt(vertex, nullptr);
    // Each push goes to the head, so the chain is walked backwards to keep its order: A, B, C is
    // pushed as C, B, A and reads A, B, C again.
    for (const auto* record : chain | std::views::reverse) PushMigrated(mesh, vertex, *record);
    // The old records are read by the pushes above, so they can go no earlier.
    VKMCldAttribute::DeleteChain(head);
  }
  for (int triangle = 1; triangle <= mesh.GetTriangleCount(); ++triangle) {
    if (auto* record = static_cast<VKMTessCldTessVertexInfo*>(mesh.GetTriangleRecord(triangle))) {
      // The face is read before the call, which then deletes the old record along with its chain.
      vkm::SetFaceOfTriangle(mesh, triangle, record->GetFace());
    }
  }
}

bool MeshWithPlatform(const VKMBody& body, const VKMTessSettings& settings,
                      const TessellationOptions& options, VKMCldPolygon& mesh) {
  const VKMTessDiagnostic diagnostic =
      TesselateInCl(&body, settings, &mesh, options.triangleRecords, options.vertexRecords, 0, true,
                    nullptr, vkm::kTessellationClient);
  // A warning still counts as a usable mesh. On any other result the records are left unmigrated,
  // and the caller gives up the mesh.
  if (diagnostic != VKMTessOK && diagnostic != VKMTessWarning) return false;
  MigrateRecords(mesh);
  if (options.invert) mesh.ReverseAllTriangles();
  return true;
}

/// The first mesh or scan of the body's copy. The rest of the copy is removed.
VKMCldUniCell* CopyPolyhedral(VKMGeoFactoryProtected& factory, VKMBody& body) {
  const vkm::ScopedGeometry copy(&factory,
                                 VKMCldPolygonServices::CreateCldBodyFromBodyPH(&factory, &body));
  if (!copy) return nullptr;
  const std::vector<VKMCldUniCell*> cells = copy->GetUniCells();
  if (cells.empty()) return nullptr;
  // The cell is detached from the sets that may hold it, then from the body, so that it does not
  // go with the copy when that is removed on return.
  for (auto* const set : copy->GetCellsOf<VKMCldMultiCell>()) set->RemoveCell(cells.front());
  copy->RemoveCell(cells.front());
  return cells.front();
}

// Gives a mesh for a body of dimension 2 or more, a scan for a wire body, and a copied cell for a
// polyhedral one, where settings and options play no part. Null when there is no body, factory or
// result.
VKMCldUniCell* TessellateBody(VKMBody* body, VKMCldGenEntity* entity,
                              const VKMTessSettings& settings, const TessellationOptions& options,
                              Purpose purpose = Purpose::General) {
  if (!body) return nullptr;
  // The entity's container comes first, so that the new cell is created where its parent lives.
  VKMGeoFactoryProtected* const factory = entity ? VKMCldTopServices::GetHWBContainer(entity)
                                                 : VKMCldTopServices::GetHWBContainer(body);
  if (!factory) return nullptr;
  if (VKMPGMTopTools::IsAHWBPolyhedralTopology(body)) return CopyPolyhedral(*factory, *body);
  // Without an entity the cell stands on doubles: floats would move the points of a body far from
  // the origin by their spacing there, some hundredths at 1e6.
  const vkm::ScopedGeometry doubles(
      factory, entity ? nullptr : factory->CreateCldBody(factory->CreateCldSetOfPointsD()));
  // From here on the entity is the parent of the new cell, whether it was given or made above.
  if (!entity) entity = doubles.Get();
  if (!entity) return nullptr;

  // For STL the choice is not even consulted, so such a call does not stamp a capture. It is made
  // before the dimension is tested, so a wire body does stamp one.
  const bool usesOwn = purpose == Purpose::General && ChoosesOwnTessellator();
  const int dimension = body->GetDimension();
  if (dimension < 1) return nullptr;
  // Wires go to the library's tessellator whatever the choice above; inversion and triangle
  // records do not apply to them.
  if (dimension == 1) {
    vkm::ScopedGeometry scan(factory, factory->CreateCldScan(entity), VKMRemoval::Alone);
    if (scan) VKMCldTessellator(settings).TessellateWires(*body, *scan, options.vertexRecords);
    return scan.Keep();
  }

  vkm::ScopedGeometry mesh(factory, factory->CreateCldPolygon(entity), VKMRemoval::Alone);
  if (!mesh) return nullptr;
  if (usesOwn) {
    // One merger serves all faces of the body, so that neighbouring faces can share vertices along
    // their common edges.
    vkm::VertexMerger vertices(InitialKeyCount(settings.GetSag()));
    VKMCldTessellator(settings).TessellateFaces(*body, *mesh, vertices, options);
  } else if (!MeshWithPlatform(*body, settings, options, *mesh)) {
    return nullptr;
  }
  return mesh.Keep();
}

VKMCldBody* TessellateList(const VKMListPtrVKMBody& bodies, const VKMTessSettings& settings,
                           VKMGeoFactory* factory, bool doublePrecision, Purpose purpose) {
  for (const VKMBody* const body : bodies) {
    // Without a given factory, the first container found among the bodies is used for the whole
    // result.
    if (!factory) factory = VKMCldTopServices::GetHWBContainer(body);
  }
  if (bodies.IsEmpty() || !factory) return nullptr;
  vkm::ScopedGeometry result(
      factory,
      factory->CreateCldBody(doublePrecision ? factory->CreateCldSetOfPointsD() : nullptr));
  if (!result) return nullptr;

  const bool isForStl = purpose == Purpose::Stl;
  for (VKMBody* const body : bodies) {
    // STL needs triangles, so wire bodies are passed over there, while a general request turns
    // them into scans.
    if (!body || body->GetDimension() < (isForStl ? 2 : 1)) continue;
    // The result is passed as the parent, so the cells use its points, in the precision chosen
    // above, and no separate body of doubles is made.
    result->AddCell(TessellateBody(body, result.Get(), settings, {.invert = !isForStl}, purpose));
  }
  // A list that yielded no cell gives null rather than an empty body.
  return result->GetCellCount() > 0 ? result.Keep() : nullptr;
}

}  // namespace

VKMCldBody* VKMCldPolygonServices::Tessellate(const VKMListPtrVKMBody& bodies, double sag,
                                              double step, double angle, VKMGeoFactory* factory,
                                              bool doublePrecision) {
  return TessellateList(bodies, TessellationSettings(sag, step, angle), factory, doublePrecision,
                        Purpose::General);
}

VKMCldBody* VKMCldPolygonServices::TessellateForSTL(const VKMListPtrVKMBody& bodies, double sag,
                                                    double step, double angle,
                                                    VKMGeoFactory* factory) {
  // The points are always in single precision here.
  return TessellateList(bodies, TessellationSettings(sag, step, angle), factory, false,
                        Purpose::Stl);
}

VKMCldPolygon* VKMCldPolygonServices::Tessellate(VKMBody* body, VKMCldGenEntity* entity, double sag,
                                                 double step, double angle) {
  return TessellateWithInformations(body, entity, false, false, sag, step, angle);
}

VKMCldPolygon* VKMCldPolygonServices::TessellateWithInformations(VKMBody* body,
                                                                 VKMCldGenEntity* entity,
                                                                 bool triangleRecords,
                                                                 bool vertexRecords, double sag,
                                                                 double step, double angle) {
  // Lower dimensions are refused because a wire body would come back as a scan, which the cast
  // below must not receive.
  if (!body || body->GetDimension() < 2) return nullptr;
  return static_cast<VKMCldPolygon*>(Tessellate(
      body, entity, TessellationSettings(sag, step, angle), true, triangleRecords, vertexRecords));
}

VKMCldUniCell* VKMCldPolygonServices::Tessellate(VKMBody* body, VKMCldGenEntity* entity,
                                                 const VKMTessSettings& settings, bool invert,
                                                 bool triangleRecords, bool vertexRecords) {
  // The braces fill the options by position, so this order has to follow that of the members of
  // TessellationOptions.
  return TessellateBody(body, entity, settings, {invert, triangleRecords, vertexRecords});
}
