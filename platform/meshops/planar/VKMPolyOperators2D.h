#pragma once

#include <array>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMMap.h"
#include "platform/base/VKMStatus.h"
#include "platform/meshops/planar/VKMPolyPolygon2D.h"

// The operators on a 2D polygon. Their predicates are exact on doubles, so they need no arithmetic
// context and move no vertex.

/// Puts vertices and bars into a polygon, which must outlive it, and overlays the bars.
class VKM_EXPORT VKMPolyBooleanOper2D {
public:
  explicit VKMPolyBooleanOper2D(VKMPolyPolygon2D& polygon);

  /// Answers the next vertex number, or 0 for a position that is occupied or not finite. Free
  /// vertices may still be created after `Run`.
  int CreateVertex(const VKMMathPoint2D& position);
  /// With the flag 1 the bar bounds the region; with 0 it only constrains. Fails unless the
  /// vertices are two different ones of the polygon.
  HRESULT AddBar(int from, int to, int flag);

  /// Splits each bar at every vertex that it meets. Where two bars cross, it adds a vertex numbered
  /// after the others.
  HRESULT Run();

private:
  VKMPolyPolygon2D& _polygon;
  VKMMap<std::array<double, 2>, int> _vertexAt;
};

/// The constrained Delaunay triangulation of a polygon.
class VKM_EXPORT VKMPolyTriangulateOper2D {
public:
  /// Replaces the faces by triangles over the convex hull, adding no vertex. The region lies behind
  /// an odd number of bounding bars, or is the whole hull when there is none; the other faces are
  /// hole faces. Ties do not depend on the order or direction of the bars.
  ///
  /// Collinear vertices give no face. Fails, changing nothing, on bars that cross: overlay them.
  HRESULT Run(VKMPolyPolygon2D& polygon) const;
};
