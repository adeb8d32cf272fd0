/*
 * Keeps track of which face, edge or vertex a mesh or scan point came from, as a linked chain of
 * records at the point's position. Pushing adds at the head, so a chain reads from the newest
 * record to the oldest. A triangle has a single record instead, which is replaced.
 */
#include "toolbox/tessellation/OriginRecords.h"

#include "VKMCldTessVertexInfoEdge.h"
#include "VKMCldTessVertexInfoFace.h"
#include "VKMCldTessVertexInfoVertex.h"
#include "platform/cloud/VKMCldPolygon.h"

namespace vkm {
namespace {

template <class Record>
Record& PushRecord(VKMCldUniCell& cell, int position) {
  auto* const record = new Record;
  // The former head has to be linked before the new record takes its place, or the rest of the
  // chain would be lost.
  record->Next() = FirstRecordAt(cell, position);
  cell.SetRecordAt(position, record);
  return *record;
}

}  // namespace

VKMCldTessVertexInfo* FirstRecordAt(const VKMCldUniCell& cell, int position) {
  return dynamic_cast<VKMCldTessVertexInfo*>(cell.GetRecordAt(position));
}

VKMCldTessVertexInfo* RecordForFace(const VKMCldUniCell& cell, int position, const VKMFace* face) {
  // Walks from the head, so of several records for one face the last pushed is found; null when
  // the chain has none.
  VKMCldTessVertexInfo* record = FirstRecordAt(cell, position);
  while (record && record->GetFace() != face) record = record->Next();
  return record;
}

VKMCldTessTriangleInfo* TriangleRecordOf(const VKMCldPolygon& mesh, int triangle) {
  return dynamic_cast<VKMCldTessTriangleInfo*>(mesh.GetTriangleRecord(triangle));
}

VKMSurParam ParamOf(const VKMCldTessVertexInfo& record) {
  VKMSurParam param;
  record.GetUVParameters(param[0], param[1]);
  return param;
}

void PushFaceRecord(VKMCldUniCell& cell, int position, VKMFace* face, const VKMSurParam& param) {
  auto& record = PushRecord<VKMCldTessVertexInfoFace>(cell, position);
  record.SetFace(face);
  record.SetUVParameters(param.GetU(), param.GetV());
}

void PushEdgeRecord(VKMCldUniCell& cell, int position, VKMEdge* edge, double param) {
  auto& record = PushRecord<VKMCldTessVertexInfoEdge>(cell, position);
  record.SetEdge(edge);
  record.SetWParameter(param);
}

void PushVertexRecord(VKMCldUniCell& cell, int position, VKMVertex* vertex) {
  PushRecord<VKMCldTessVertexInfoVertex>(cell, position).SetVertex(vertex);
}

void SetFaceOfTriangle(VKMCldPolygon& mesh, int triangle, VKMFace* face) {
  // Fetched without a cast, so that a former record of another class is deleted too. Deletion
  // waits until the mesh refers to the new record.
  VKMCldAttribute* const former = mesh.GetTriangleRecord(triangle);
  auto* const record = new VKMCldTessTriangleInfo;
  record->SetFace(face);
  mesh.SetTriangleRecord(triangle, record);
  VKMCldAttribute::DeleteChain(former);
}

}  // namespace vkm
