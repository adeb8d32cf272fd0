#pragma once

#include <span>

#include "platform/math/VKMMathPoint.h"

class VKMCldPolygon;
class VKMGeoFactory;

/// Makes a copy of a mesh that is grown beyond the longest border of each connected piece, or
/// beyond each of its borders that are as long within rounding, as the two rims of a tube.
///
/// It grows along the tangent planes, in rows about one border edge wide and wound like the mesh.
/// Rows merge at concave corners, and stop where they would fold or run into each other. The grown
/// mesh does not depend on where a border starts, which way it runs, how the mesh is wound or
/// numbered, or on its pose: the sharpest notches close first, neighbours closest to meeting merge
/// first, a row's quadrangle is split along its shorter diagonal, or about its centre where the
/// two are equal within rounding, and beside a node that stays, from that node. Neighbours that
/// come equally close, or notches as sharp, within rounding, go in the border's order.
class VKM_EXPORT VKMSmgExtrapoleMesh {
public:
  /// Borrows both.
  VKMSmgExtrapoleMesh(VKMGeoFactory* factory, const VKMCldPolygon* mesh)
      : _factory(factory), _mesh(mesh) {}

  /// The distance is `ratio` times twice the largest distance from a vertex of the mesh to the
  /// vertices of those borders.
  void SetExtrapolatePolygon(double ratio) { _ratio = ratio; }
  /// Whether the other borders are triangulated. They stay open at first.
  void SetAutoClosedHoles(bool closesHoles) { _closesHoles = closesHoles; }

  /// 0 when done. It fails without a closed border or a positive distance, for a point that is not
  /// finite, and for a hole to close whose outline crosses itself in its own plane.
  int Run();

  /// The new mesh, on a point set of its own and of the same precision. Null after a failure.
  VKMCldPolygon* GetExtrapolatePolygon() const { return _result; }

private:
  VKMGeoFactory* _factory;
  const VKMCldPolygon* _mesh;
  double _ratio = 0;
  bool _closesHoles = false;
  VKMCldPolygon* _result = nullptr;
};

namespace vkm {

/// The largest distance from one of `points` to the nearest of `targets`; 0 without either.
VKM_EXPORT double LargestDistance(std::span<const VKMMathPoint> points,
                                  std::span<const VKMMathPoint> targets);

}  // namespace vkm
