#pragma once

#include <memory>
#include <optional>

#include "VKMCldProjectionOper.h"
#include "curves/onmesh/MeshWalk.h"
#include "platform/cloud/VKMCldPolygon.h"

namespace vkm::onmesh {

/// A projection on the mesh. It names its triangle also when it falls on a vertex.
struct Hit {
  VKMMathPoint point;
  int triangle = 0;
  int vertex = 0;

  Place InTriangle() const { return {point, triangle, 0}; }
  Place OnVertexIfAny() const { return vertex != 0 ? Place{point, 0, vertex} : InTriangle(); }
};

/// The mesh under a curve, with the operator that projects on it.
class Support {
public:
  Support() = default;
  /// Shares the mesh, and the operator unless that is the other's own.
  Support(const Support& other);
  Support& operator=(const Support&) = delete;
  ~Support() { UnloadMesh(); }

  /// False, with the former mesh still bound, when the mesh cannot be loaded.
  bool Bind(VKMCldPolygon& mesh, double sag);
  VKMCldPolygon* Mesh() const { return _mesh; }
  /// Of the mesh's box when it was bound.
  double Diagonal() const { return _diagonal; }

  void Give(VKMCldProjectionOper& projector);
  VKMCldProjectionOper* Projector() const { return _own ? _own.get() : _foreign; }
  /// Loads an operator when none is held, and answers whether there is one.
  bool EnsureProjector(double sag);

  /// Along the view, both ways, or else to the nearest point. The operator stays in that mode.
  std::optional<Hit> Project(const VKMMathPoint& point, const VKMMathVector& view) const;
  /// The nearest point of the mesh, and whether it lies on a border, where a curve may bridge a
  /// hole. The operator stays in that mode.
  std::optional<Hit> Nearest(const VKMMathPoint& point, bool& isOnBorder) const;
  /// How far the point lies from the mesh; none when it has no nearest point. The operator stays in
  /// the nearest mode.
  std::optional<double> DistanceTo(const VKMMathPoint& point) const;
  /// Sets the mode in which a host expects to find the operator.
  void RestoreMode() const { Projector()->SetProjectionMode(VKMCldProjectionOper::kAlongLine); }

  /// Zero for a place that is not located.
  VKMMathVector NormalAt(const Place& place) const;

private:
  bool LoadOwn(VKMCldPolygon& mesh, double sag);
  void UnloadMesh();

  VKMRef<VKMCldPolygon> _mesh;
  bool _hasLoadedMesh = false;
  double _diagonal = 0;
  std::unique_ptr<VKMCldProjectionOper> _own;
  VKMCldProjectionOper* _foreign = nullptr;
  bool _isFromAttribute = false;  // the foreign operator serves the bound mesh only
};

}  // namespace vkm::onmesh
