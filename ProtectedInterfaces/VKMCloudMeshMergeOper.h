#pragma once

#include "platform/base/VKMExport.h"
#include "platform/model/VKMGeometry.h"

class VKMCldBody;

/// Gathers the meshes of several cloud bodies into one mesh of a new body.
///
/// Coordinates are rounded to floats, and vertices merge when those are exactly equal. Vertices are
/// numbered in the order of their first use. A triangle whose corners merge stays in the result.
class VKM_EXPORT VKMCloudMeshMergeOper {
public:
  /// Entries that are not cloud bodies are skipped.
  explicit VKMCloudMeshMergeOper(const VKMListPtrVKMGeometry& bodies) : _bodies(bodies) {}
  VKMCloudMeshMergeOper(const VKMCloudMeshMergeOper&) = default;
  VKMCloudMeshMergeOper& operator=(const VKMCloudMeshMergeOper&) = default;
  virtual ~VKMCloudMeshMergeOper();

  /// Each run makes a new body, on the point set of the first input with the most triangles.
  void Run();

  /// The body of the last run, which is the caller's; null when the inputs have no triangle.
  void GetResult(VKMCldBody*& body) const { body = _result; }

private:
  VKMCldBody* GetMainBody() const;

  VKMListPtrVKMGeometry _bodies;
  VKMCldBody* _result = nullptr;
};
