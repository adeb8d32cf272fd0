#pragma once

#include "platform/base/VKMExport.h"

class VKMIPolyMesh;
class VKMSoftwareConfiguration;
class VKMTolerance;

/// Builds a new mesh of even triangles on a polyhedral mesh, or round it.
///
/// A run answers 1 when it has made a result. It answers 0, and keeps the earlier result, without
/// tolerance or configuration, and for a size under the resolution unless a density is set.
class VKM_EXPORT VKMVarnholtRemesherOper {
public:
  /// The operator owns neither these nor its input: they must outlive the runs.
  VKMVarnholtRemesherOper(VKMTolerance* tolerance, VKMSoftwareConfiguration* configuration)
      : _tolerance(tolerance), _configuration(configuration) {}
  VKMVarnholtRemesherOper(const VKMVarnholtRemesherOper&) = default;
  VKMVarnholtRemesherOper& operator=(const VKMVarnholtRemesherOper&) = default;
  virtual ~VKMVarnholtRemesherOper();

  void SetPolygon(VKMIPolyMesh* mesh) { _input = mesh; }
  /// The edge length wanted.
  void SetMeshSizeParams(const double& size) { _meshSize = size; }
  /// While the size is 0, the number of edges along the diagonal of the input's box.
  void SetSurfaceDensity(const int& density) { _density = density; }

  /// Remeshes a manifold mesh, with the new vertices on it. Borders, and edges sharper than 20
  /// degrees, are kept.
  int Run();
  /// Wraps any triangle soup in a closed, outward mesh that spans gaps smaller than the size. It
  /// needs a size: the density has no effect.
  int RunWrapper();

  /// The result of the last run that succeeded, or null. **The caller releases each result once**,
  /// however often it is asked for; the operator and its copies never do.
  void GetResult(VKMIPolyMesh*& result) const { result = _result; }

private:
  bool CanRun() const;

  VKMTolerance* _tolerance;
  VKMSoftwareConfiguration* _configuration;
  VKMIPolyMesh* _input = nullptr;
  double _meshSize = 0.0;
  int _density = 0;
  VKMIPolyMesh* _result = nullptr;
};
