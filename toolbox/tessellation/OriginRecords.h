#pragma once

// Reading and hanging the origin records of a cell. A record of another class reads as none.

#include "VKMCldTessTriangleInfo.h"
#include "VKMCldTessVertexInfo.h"
#include "platform/geometry/VKMSurParam.h"

class VKMCldPolygon;
class VKMCldUniCell;

namespace vkm {

/// The head of a position's chain.
VKMCldTessVertexInfo* FirstRecordAt(const VKMCldUniCell& cell, int position);
/// The first record of that chain for the face.
VKMCldTessVertexInfo* RecordForFace(const VKMCldUniCell& cell, int position, const VKMFace* face);
VKMCldTessTriangleInfo* TriangleRecordOf(const VKMCldPolygon& mesh, int triangle);
VKMSurParam ParamOf(const VKMCldTessVertexInfo& record);

/// Each puts a new record at the head of a valid position's chain.
void PushFaceRecord(VKMCldUniCell& cell, int position, VKMFace* face, const VKMSurParam& param);
void PushEdgeRecord(VKMCldUniCell& cell, int position, VKMEdge* edge, double param);
void PushVertexRecord(VKMCldUniCell& cell, int position, VKMVertex* vertex);
/// Replaces the record of a valid triangle.
void SetFaceOfTriangle(VKMCldPolygon& mesh, int triangle, VKMFace* face);

}  // namespace vkm
