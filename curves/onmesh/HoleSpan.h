#pragma once

#include <optional>
#include <vector>

#include "platform/math/BoxTree.h"
#include "platform/math/VKMMathPoint.h"

class VKMCldPolygon;

namespace vkm::onmesh {

/// The free borders of a mesh, to tell a point that lies across a hole from one that has left the
/// surface past a border. The borders are read from the mesh when first needed.
class HoleSpan {
public:
  explicit HoleSpan(const VKMCldPolygon& mesh) : _mesh(mesh) {}

  /// How far `point`, whose nearest point of the mesh lies on a free border, is from the surface
  /// that the hole leaves out. The hole spans from the nearest border point to the nearest point
  /// of the same border on the far side of `point`; the surface leaves each side along its
  /// tangent plane (at most 45 degrees off the line between them) and turns from one to the other
  /// as a cubic, give or take a tenth of the distance to the nearer side. Without a far side, past
  /// the outline of the mesh, or between sides that face each other, it is the distance to the
  /// nearest border point. None when the mesh has no free border.
  std::optional<double> Off(const VKMMathPoint& point);

private:
  struct Segment {
    int border;
    int triangle;
    VKMMathPoint from;
    VKMMathPoint to;
  };

  void ReadBorders();

  const VKMCldPolygon& _mesh;
  bool _isRead = false;
  std::vector<Segment> _segments;
  BoxTree _tree;
};

}  // namespace vkm::onmesh
