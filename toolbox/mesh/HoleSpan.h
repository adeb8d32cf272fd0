#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/math/BoxTree.h"
#include "platform/math/VKMMathPoint.h"

class VKMCldPolygon;

namespace vkm {

/// The free borders of a mesh, to tell a point that lies across a hole from one that has left the
/// surface past a border. The borders are read from the mesh when first needed; the mesh must
/// outlive this and stay unchanged.
///
/// The surface that a hole leaves out is guessed from the hole's two sides nearest the point: it
/// leaves each side along that side's tangent plane and turns from one to the other as a cubic,
/// give or take a tenth of the distance from the nearer side. Over a round hole whose sides turn
/// by up to 60 degrees from one to the other, the cubic lies within 1.1% of the width from the
/// arc, and up to 90 degrees within 4.3%: inside that allowance everywhere, but for 0.2% of the
/// width at 90 degrees. A steeper side, as at the mouth of a cup or a hole half round a tube, is
/// followed at 45 degrees, so there the cubic may be a quarter of the width from the arc.
class HoleSpan {
public:
  explicit HoleSpan(const VKMCldPolygon& mesh) : _mesh(mesh) {}

  /// How far `point`, whose nearest point of the mesh lies on a free border, is from the surface
  /// that the hole leaves out, in the mesh's units. The hole spans from the nearest border point
  /// to the nearest point of the same border on the far side of `point`; the surface leaves each
  /// side along its tangent plane (at most 45 degrees off the line between them) and turns from
  /// one to the other as a cubic, give or take a tenth of the distance to the nearer side. A side
  /// met at a border vertex leans as the border edges that meet there do together, and where
  /// borders coincide at the nearest point it is the least that any of them gives. Without
  /// a far side, past the outline of the mesh, between sides that face each other, or where the
  /// sides have no normal, it is the distance to the nearest border point. None when the mesh has
  /// no free border.
  std::optional<double> Off(const VKMMathPoint& point);

  /// How far `point` is from the surface that the mesh samples: from the nearest point of its
  /// active triangles or, when that lies on a free border, as `Off`. None for a mesh without an
  /// active triangle.
  std::optional<double> Distance(const VKMMathPoint& point);

private:
  struct Segment {
    int border;
    int triangle;
    int from;
    int to;
    VKMMathPoint fromPoint;
    VKMMathPoint toPoint;
  };

  void ReadBorders();
  /// The unit normal of the side at `share` of the way along a segment.
  VKMMathVector SideNormal(int number, double share) const;
  /// `Off` from the side at `share` of the way along segment `nearNumber`, at `nearSide`.
  double OffFrom(const VKMMathPoint& point, int nearNumber, double nearShare,
                 const VKMMathPoint& nearSide) const;

  const VKMCldPolygon& _mesh;
  bool _isRead = false;
  std::vector<Segment> _segments;
  /// The segments that end at each border vertex, in increasing order.
  std::unordered_map<int, std::vector<int>> _atVertex;
  BoxTree _tree;
};

}  // namespace vkm
