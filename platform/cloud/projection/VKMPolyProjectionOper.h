#pragma once

#include <memory>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/cloud/projection/VKMCloudProjection.h"
#include "platform/poly/VKMIPolyMesh.h"

/// Projects points on a list of polyhedral surfaces, by the rules of `VKMCloudProjection`.
class VKM_EXPORT VKMPolyProjectionOper {
public:
  /// Never null.
  static std::unique_ptr<VKMPolyProjectionOper> NewOperator();

  /// Replaces the targets and holds a reference on each; null entries are skipped. Answers false
  /// when there is no triangle.
  bool LoadTargets(const VKMListPtrVKMIPolySurface& surfaces);

  void SetProjectionMode(int mode) { _engine.SetProjectionMode(mode); }
  void SetProjectionDirection(const VKMMathVector& direction) {
    _engine.SetProjectionDirection(direction);
  }

  bool Run(const VKMMathPoint& point) { return _engine.Run(point); }

  /// Answers false, writing nothing, after a failed run.
  bool GetResult(VKMMathPoint& point) const {
    return _engine.GetResult(point) != VKMCloudProjection::kNoProjection;
  }
  /// The unit normal of the mesh, by its oriented order; false where there is none.
  bool GetNormal(VKMMathVector& normal) const { return _engine.GetNormal(normal); }
  /// The corner (0 to 2) that is hit or where the edge hit starts, the triangle, and the kind: 2 a
  /// vertex, 3 an edge, 4 inside. Zeros after a failed run.
  void GetInfos(int& corner, int& triangle, int& kind) const;

private:
  std::vector<std::unique_ptr<VKMCloudProjection::T_Mesh>> _handles;
  VKMCloudProjection _engine;
};
