#pragma once

#include <array>
#include <map>
#include <memory>

#include "platform/poly/VKMIPolyMesh.h"

class VKMCldPolygon;
class VKMPolyVertexCurvatureAttributeOpe;

/// Colours the vertices of a mesh by their mean curvature, from blue through green to red.
///
/// A map without a mesh, or one that has failed once, computes nothing. Copies share their state.
class VKM_EXPORT VKMCldCurvatureMap {
public:
  explicit VKMCldCurvatureMap(VKMCldPolygon* mesh);
  virtual ~VKMCldCurvatureMap() = default;

  /// Writes red, green and blue, from 0 to 1, under each vertex number; other entries stay. A
  /// vertex without a curvature counts as flat.
  bool ComputeMapAndGetColor(std::map<int, std::array<double, 3>>& colors);
  /// Writes the colours into the points of `mesh`, as a rule the map's own.
  bool ComputeMapAndColorize(VKMCldPolygon* mesh);
  /// False only for null.
  bool DeleteColors(VKMCldPolygon* mesh);

private:
  VKMRef<VKMIPolyMesh> _mesh;
  std::shared_ptr<VKMPolyVertexCurvatureAttributeOpe> _curvatures;
};
