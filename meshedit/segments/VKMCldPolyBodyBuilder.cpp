/*
 * Keeps a poly body and a map from its faces to mesh segments, cleared together before each build.
 * The queries then return edge and vertex coordinates, or find the segments adjacent to a given
 * one through shared edges.
 */
#include "VKMCldPolyBodyBuilder.h"

#include <memory>

#include "VKMCldMeshSegmentOper.h"
#include "platform/cloud/CloudModel.h"

namespace {

constexpr int kNoFace = -1;

// Appends each step as its own pair of end points, so inner points occur twice: three points give
// two steps when open, three when closed.
void AppendSteps(const VKMIPolyCurve& curve, VKMRawCollfloat& steps) {
  std::vector<VKMMathPoint> points = curve.GetPositions();
  if (curve.IsClosed() && points.size() > 1) points.push_back(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) {
    for (const VKMMathPoint& end : {points[i - 1], points[i]}) {
      for (const float coordinate : end.ToArray<float>()) steps.Append(coordinate);
    }
  }
}

}  // namespace

VKMCldPolyBodyBuilder::VKMCldPolyBodyBuilder() : _data(vkm::MakeRef<VKMSoftwareConfiguration>()) {}

VKMCldPolyBodyBuilder::~VKMCldPolyBodyBuilder() = default;

void VKMCldPolyBodyBuilder::BuildPolyBody(VKMCldBody* body) {
  CleanPolyBody();
  if (!body) return;
  VKMMapOfPtrToPtr* segmentsByFace = nullptr;
  try {
    _body = VKMRef<VKMPolyBody>::Adopt(
        VKMCldMeshSegmentOper::BuildPolyBody(body->GetFactory(), &_data, body, segmentsByFace));
  } catch (const VKMError&) {
    // The empty builder is how a caller learns of the failure.
  }
  // Taken over outside the try, so that a map handed out before a throw is still freed.
  const std::unique_ptr<VKMMapOfPtrToPtr> map(segmentsByFace);
  if (map) _segmentsByFace = std::move(*map);
}

void VKMCldPolyBodyBuilder::CleanPolyBody() {
  _segmentsByFace.RemoveAll();
  _body.Reset();
}

void VKMCldPolyBodyBuilder::AnalysePolyBody(VKMRawCollfloat& edgeSteps, int& vertexCount,
                                            float*& vertices) const {
  if (!_body) return;
  for (const VKMPolyEdge* edge : _body->GetEdges()) AppendSteps(*edge->GetCurve(), edgeSteps);

  vertexCount = _body->GetNbVertices();
  if (vertexCount == 0) return;
  // Zeroed because a vertex without edges is skipped below and keeps 0, 0, 0. Its slot remains, so
  // vertex 3 always starts at element 6. The caller frees the array with delete[].
  vertices = new float[3 * vertexCount]();
  for (int index = 0; index < vertexCount; ++index) {
    const VKMPolyVertex& vertex = *_body->GetVertex(index + 1);
    if (!vertex.GetEdges().empty()) vertex.GetPosition().CopyTo(&vertices[3 * index]);
  }
}

void VKMCldPolyBodyBuilder::GetNeighbours(VKMCldSubPolygon* segment,
                                          VKMListPtrVKMCldCell& neighbours) const {
  neighbours.RemoveAll();
  const int number = GetNumFace(segment);
  if (number == kNoFace) return;
  const VKMPolyFace* face = _body->GetFace(number);
  for (const VKMPolyEdge* edge : face->GetEdges()) {
    for (const VKMPolyEdge::Orbit& orbit : edge->GetOrbits()) {
      // The face itself is skipped; a segment that shares two edges with it comes up twice.
      VKMCldSubPolygon* neighbour = orbit.face == face ? nullptr : SegmentOf(orbit.face);
      if (neighbour) neighbours.Append(neighbour);
    }
  }
}

// The map leads from face to segment only, so the reverse is a linear search over faces numbered
// from 1.
int VKMCldPolyBodyBuilder::GetNumFace(VKMCldSubPolygon* segment) const {
  if (!segment || !_body) return kNoFace;
  for (int number = 1; number <= _body->GetNbFaces(); ++number) {
    if (SegmentOf(_body->GetFace(number)) == segment) return number;
  }
  return kNoFace;
}

VKMCldSubPolygon* VKMCldPolyBodyBuilder::SegmentOf(const VKMPolyFace* face) const {
  void* const* segment = _segmentsByFace.Find(face);
  return segment ? static_cast<VKMCldSubPolygon*>(*segment) : nullptr;
}
