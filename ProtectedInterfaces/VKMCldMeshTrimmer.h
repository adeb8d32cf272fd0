#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMStatus.h"

class VKMCldBody;
class VKMCldPolygon;
class VKMFace;
class VKMGeometry;
class VKMMathPoint;

/// Keeps the triangles of a mesh that lie inside a face whose loops run on or near the mesh.
///
/// No triangle is cut. It keeps the region around one inner point of the face, up to the triangles
/// that a loop crosses and those with a corner nearer to a loop than `GetMaximumDistance`. Load the
/// mesh and the face in either order, and `Run` after every load. Both stay the caller's.
class VKM_EXPORT VKMCldMeshTrimmer {
public:
  /// Callers exchange these values.
  enum StatusError : int { kNoError = 0, kNoMesh = 1, kBadFace = 2, kNoCurveOnMesh = 3 };

  VKMCldMeshTrimmer();
  ~VKMCldMeshTrimmer();
  VKMCldMeshTrimmer(const VKMCldMeshTrimmer&) = delete;
  VKMCldMeshTrimmer& operator=(const VKMCldMeshTrimmer&) = delete;

  // The second load traces the loops on the mesh. It answers E_FAIL for a mesh without a valid
  // triangle, and for a face whose outer loop is missing or gives no polyline.

  /// A mesh cell, or the first one of a cloud body or multi-cell. Anything else leaves no mesh.
  HRESULT LoadMesh(VKMGeometry* geometry);
  /// A null face gives E_FAIL and leaves the former one.
  HRESULT LoadFace(VKMFace* face);

  /// False when no loops have been traced. **True also when no triangle is found**, as happens on a
  /// face so narrow that 9 x 9 samples of its parameter box miss it.
  unsigned char Run();

  /// A new body, the caller's, with one mesh of the kept triangles on the source's point set. A
  /// positive distance also drops those with a corner nearer than that to a loop. Null before
  /// `Run`.
  VKMCldBody* GetInteriorMesh(double distance) const;
  /// How far the loops stray from the mesh.
  double GetMaximumDistance() const { return _maximumDistance; }
  /// Never reset.
  StatusError GetStatus() const { return _status; }

  /// Looks for a point inside the face, from the middle of its parameter box outwards.
  static unsigned char GetPointOnFace(VKMFace* face, VKMMathPoint& point);

private:
  struct Boundaries;
  class NearVertices;

  HRESULT FaceBoundaries();
  double GetEdgeLength() const;
  /// 0 for none.
  int FindSeed(NearVertices& nearVertices) const;

  VKMCldPolygon* _mesh = nullptr;
  VKMFace* _face = nullptr;
  std::unique_ptr<Boundaries> _boundaries;
  StatusError _status = kNoError;
  double _maximumDistance = 0.0;
  std::optional<std::vector<int>> _insideTriangles;
};
