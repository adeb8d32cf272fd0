#pragma once

#include <optional>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/cloud/projection/VKMCloudProjection.h"
#include "platform/math/VKMMathPoint.h"

/// Inserts points into a copy of a mesh, each as a vertex at its nearest place on the mesh.
///
/// The triangle or the edge there is split, and keeps its winding. A vertex within the default
/// resolution is reused. Points go in and come out in double: a terrain often lies in a survey's
/// frame, 1e6 from the origin, where floats are 0.06 apart.
class VKM_EXPORT VKMCldMeshEnrichment {
public:
  using T_Mesh = VKMCloudProjection::T_Mesh;

  /// Points that count from 1.
  class VKM_EXPORT T_Cloud {
  public:
    virtual ~T_Cloud() = default;

    virtual int GetSize() const = 0;
    /// Writes nothing for an index that is not valid.
    virtual void GetPoint(int index, VKMMathPoint& point) const = 0;
    virtual bool IsValid(int index) const = 0;
  };

  struct Result {
    std::vector<double> xyz;     ///< The old vertices in their order, then the new ones.
    std::vector<int> triangles;  ///< Three indices each, from 0. Unusable triangles are left out.
  };

  /// Both handles stay the caller's, and are read by `GetResult`.
  void SetPolygonSeed(const T_Mesh* mesh) { _mesh = mesh; }
  void SetBodyToMerge(const T_Cloud* cloud) { _cloud = cloud; }
  /// No effect: a point always goes to its nearest place.
  void SetProjectionMode(int /*mode*/, const double* /*direction*/) {}

  /// Nothing without both handles, without a usable triangle, or when a vertex is not finite. A
  /// point that is not finite is left out.
  std::optional<Result> GetResult() const;

private:
  const T_Mesh* _mesh = nullptr;
  const T_Cloud* _cloud = nullptr;
};
