#pragma once

#include "platform/cloud/VKMCldAttribute.h"
#include "platform/modeler/tessellation/VKMTessSettings.h"

class VKMBody;
class VKMCldPolygon;
class VKMEdge;
class VKMFace;
class VKMSoftwareConfiguration;
class VKMVertex;

enum VKMTessDiagnostic {
  VKMTessOK = 0,
  VKMTessFailed = 1,
  VKMTessWarning = 2,  ///< A success. This tessellator has no warnings to give.
};

/// Where on a body a mesh vertex or a triangle lies. A record has a face, an edge or a vertex.
///
/// A triangle has one record, with its face. A vertex has one with (u, v) for every face at it,
/// then one for the edge inside which it lies, or for its vertex. On a seam, (u, v) is that of one
/// side.
class VKM_EXPORT VKMTessCldTessVertexInfo final : public VKMCldAttribute {
public:
  explicit VKMTessCldTessVertexInfo(VKMFace* face, double u = 0, double v = 0)
      : _face(face), _u(u), _v(v) {}
  VKMTessCldTessVertexInfo(VKMEdge* edge, double w) : _edge(edge), _w(w) {}
  explicit VKMTessCldTessVertexInfo(VKMVertex* vertex) : _vertex(vertex) {}
  ~VKMTessCldTessVertexInfo() override;

  VKMFace* GetFace() const { return _face; }
  void GetUVParameters(double& u, double& v) const {
    u = _u;
    v = _v;
  }
  VKMEdge* GetEdge() const { return _edge; }
  /// The parameter on the edge's curve.
  double GetWParameter() const { return _w; }
  VKMVertex* GetVertex() const { return _vertex; }

  VKMTessCldTessVertexInfo* GetNextRecord() const override { return _next; }
  void SetNextRecord(VKMTessCldTessVertexInfo* next) { _next = next; }

private:
  VKMFace* _face = nullptr;
  VKMEdge* _edge = nullptr;
  VKMVertex* _vertex = nullptr;
  double _u = 0;
  double _v = 0;
  double _w = 0;
  VKMTessCldTessVertexInfo* _next = nullptr;
};

/// Appends the tessellation of a body's faces to a mesh, welded along shared edges and seams, and
/// wound by normal times sense: outward on a solid. The meshes of a polyhedral body are copied.
///
/// Fails, and leaves the mesh as it is, for a null body or mesh, when a face cannot be meshed and
/// when a point of the mesh would not be finite.
/// The arguments without a name have no effect.
VKM_EXPORT VKMTessDiagnostic TesselateInCl(const VKMBody* body, const VKMTessSettings& settings,
                                           VKMCldPolygon* mesh, bool triangleRecords = false,
                                           bool vertexRecords = false, int = 0,
                                           const VKMSoftwareConfiguration* = nullptr,
                                           const char* = nullptr);

inline VKMTessDiagnostic TesselateInCl(const VKMBody* body, const VKMTessSettings& settings,
                                       VKMCldPolygon* mesh, bool triangleRecords,
                                       bool vertexRecords, int, bool,
                                       const VKMSoftwareConfiguration*, const char*) {
  return TesselateInCl(body, settings, mesh, triangleRecords, vertexRecords);
}
