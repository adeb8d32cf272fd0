/*
 * Tessellates the faces of a body into a mesh, or its wires into a scan. For faces, the platform's
 * operator runs first and then hands back one face at a time through StoreFace, which leaves its
 * points and sense in members for the loop to read. A FaceCopier then turns that face's strips,
 * fans and lone triangles into mesh triangles, with a merger shared by all faces to unite their
 * points. Wires need no callback: their edge polylines are fetched directly and appended in wire
 * order.
 */
#include "toolbox/tessellation/VKMCldTessellator.h"

#include <algorithm>
#include <memory>
#include <new>

#include "VKMCldTessellatorError.h"
#include "VKMCldTolerance.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/cloud/VKMCldScan.h"
#include "platform/modeler/tessellation/VKMBodyTessellator.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMFace.h"
#include "platform/topology/VKMWire.h"
#include "toolbox/mesh/VertexMerger.h"
#include "toolbox/tessellation/OriginRecords.h"
#include "toolbox/tessellation/TessellationSettings.h"

namespace {

template <class Operator, class... Arguments>
std::unique_ptr<Operator> Allocate(const Arguments&... arguments) {
  constexpr const char* kName = "VKMCldTessellator";
  std::unique_ptr<Operator> made(new (std::nothrow) Operator(arguments...));
  // The nothrow form of new gives null when memory for the operator runs out, which is reported
  // here as the library's own error.
  if (!made) VKMError::Throw(VKMCldTessellatorError("NotEnoughMemory", kName), kName, __LINE__);
  return made;
}

/// Adds the triangles of one face to a mesh.
class FaceCopier {
public:
  // Holds references and a pointer into the current face's data, so a copier must be used before
  // the next face is fetched.
  FaceCopier(VKMFace* face, const VKMTessPointIter& points, VKMCldPolygon& mesh,
             vkm::VertexMerger& merger, const vkm::TessellationOptions& options, bool isReversed)
      : _face(face),
        _data(points.GetFaceData()),
        _xyz(points.GetPointXyzAll()),
        _uv(options.vertexRecords ? points.GetPointUvAll() : std::vector<float>()),
        _vertexOfPoint(points.GetNbPoint()),
        _mesh(mesh),
        _merger(merger),
        _hasTriangleRecords(options.triangleRecords),
        _isReversed(isReversed) {}

  void Copy() {
    for (VKMTessStripeIter strip(_data); !strip.IsExhausted(); ++strip)
      AddStrip(strip.GetIndices());
    for (VKMTessFanIter fan(_data); !fan.IsExhausted(); ++fan) AddFan(fan.GetIndices());
    // A lone triangle is a fan of three points.
    for (VKMTessTrianIter lone(_data); !lone.IsExhausted(); ++lone) AddFan(lone.GetIndices());
  }

private:
  void AddStrip(std::span<const int> points) {
    for (std::size_t last = 2; last < points.size(); ++last) {
      vkm::TriangleCorners corners{MapVertex(points[last - 2]), MapVertex(points[last - 1]),
                                   MapVertex(points[last])};
      // Every other triangle of a strip winds the opposite way, so its first two corners are
      // swapped. Points 0 1 2 3 4 give (0,1,2), (2,1,3) and (2,3,4).
      if (last % 2 == 1) std::swap(corners[0], corners[1]);
      AddTriangle(corners);
    }
  }

  void AddFan(std::span<const int> points) {
    for (std::size_t last = 2; last < points.size(); ++last) {
      // Points 0 1 2 3 give (0,1,2) and (0,2,3); fewer than three points give nothing.
      AddTriangle({MapVertex(points[0]), MapVertex(points[last - 1]), MapVertex(points[last])});
    }
  }

  void AddTriangle(vkm::TriangleCorners corners) {
    // Exchanging two corners turns the triangle over.
    if (_isReversed) std::swap(corners[1], corners[2]);
    const int triangle = _mesh.AddTriangle(corners);
    if (_hasTriangleRecords && triangle >= 1) vkm::SetFaceOfTriangle(_mesh, triangle, _face);
  }

  int MapVertex(std::size_t point) {
    int& vertex = _vertexOfPoint[point];
    // Mesh vertices count from 1, so 0 marks a point not yet mapped. A point shared by several
    // triangles is thus merged once.
    if (vertex != 0) return vertex;
    vertex = _merger.VertexOf(_mesh, VKMMathPointf(&_xyz[3 * point]));
    // Two points of the face can merge into one vertex, for example along a seam; the first one's
    // parameters then stay. A vertex shared with other faces gets a record for each.
    if (!_uv.empty() && !vkm::RecordForFace(_mesh, vertex, _face)) {
      // Point 5 has its coordinates at 15 to 17 and its parameters at 10 and 11.
      vkm::PushFaceRecord(_mesh, vertex, _face, {_uv[2 * point], _uv[2 * point + 1]});
    }
    return vertex;
  }

  VKMFace* _face;
  const vkm::TessFaceData* _data;
  std::vector<float> _xyz;
  std::vector<float> _uv;  // empty unless vertices get records
  std::vector<int> _vertexOfPoint;
  VKMCldPolygon& _mesh;
  vkm::VertexMerger& _merger;
  bool _hasTriangleRecords;
  bool _isReversed;
};

void AppendEdge(VKMCldScan& scan, const vkm::OrientedEdge& edge, const vkm::EdgePolyline& polyline,
                bool vertexRecords) {
  const std::size_t count = polyline.points.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A reversed edge is read from its end: of 4 points, index 3 comes first. The same index picks
    // the parameter, so the two stay paired.
    const std::size_t index = edge.orientation == vkm::kReversed ? count - 1 - i : i;
    const int position = scan.AddPoint(polyline.points[index]);
    if (vertexRecords) vkm::PushEdgeRecord(scan, position, edge.cell, polyline.params[index]);
  }
}

}  // namespace

void VKMCldTessellator::StoreFace(const VKMFace*, bool hasTriangles, bool, short sense,
                                  const VKMTessPointIter* points) {
  // A face without triangles clears the points of the one before, so that these are not copied
  // again under the wrong face.
  _points.Init(hasTriangles && points ? points->GetFaceData() : nullptr);
  _sense = sense;
}

void VKMCldTessellator::TessellateFaces(const VKMBody& body, VKMCldPolygon& mesh,
                                        vkm::VertexMerger& vertices,
                                        const vkm::TessellationOptions& options) {
  const auto tessellation =
      Allocate<VKMTessellate>(&body, _settings, nullptr, vkm::kTessellationClient);
  tessellation->PetiteSag();
  tessellation->Run(this);
  for (VKMFace* const face : body.GetAllFaces()) {
    tessellation->GetFace(face, this);
    if (_points.GetNbPoint() < 3) continue;
    // Without inversion, faces of reversed sense are turned over; with it, those of forward sense
    // are, so the whole mesh faces the other way.
    const bool isReversed = _sense == (options.invert ? vkm::kForward : vkm::kReversed);
    FaceCopier(face, _points, mesh, vertices, options, isReversed).Copy();
  }
  // Lets go of the last face's data before the operator that supplied it is destroyed.
  _points.Init(nullptr);
}

void VKMCldTessellator::TessellateWires(const VKMBody& body, VKMCldScan& scan,
                                        bool vertexRecords) const {
  const double resolution = VKMCldTolerance::TolG0(VKMCldTolerance::GetTolerance(&body));
  const auto tessellation =
      Allocate<VKMBodyTessellator>(&body, std::max(resolution, _settings.GetSag()), VKMPIBY4);
  if (_settings.IsStepActive()) tessellation->SetStep(_settings.GetStep());
  tessellation->Run();
  for (const VKMDomain* const domain : body.GetDomains()) {
    // Other kinds of domain are passed over, and the wires found go one after another into the
    // same scan.
    const auto* const wire = dynamic_cast<const VKMWire*>(domain);
    if (!wire) continue;
    for (const vkm::OrientedEdge& edge : wire->GetEdges()) {
      // An edge without a polyline adds no points.
      if (const vkm::EdgePolyline* polyline = tessellation->GetEdge(edge.cell)) {
        AppendEdge(scan, edge, *polyline, vertexRecords);
      }
    }
  }
}
