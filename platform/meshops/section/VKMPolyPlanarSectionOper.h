#pragma once

#include <memory>
#include <vector>

#include "platform/math/VKMMathPlane.h"
#include "platform/meshops/planar/VKMPolyPolygon2D.h"
#include "platform/poly/VKMPolyExactArithmetic.h"

/// The positions in space of the vertices of a `VKMPolyPolygon2D`.
class VKMPolyPolygonVertex3DPositionLayer {
public:
  /// The origin for an unknown vertex.
  VKMMathPoint Get(int vertex) const {
    const bool isKnown = vertex >= 1 && vertex <= static_cast<int>(_positions.size());
    return isKnown ? _positions[vertex - 1] : VKMMathPoint();
  }
  /// Gives the next vertex its position.
  void Append(const VKMMathPoint& position) { _positions.push_back(position); }

private:
  std::vector<VKMMathPoint> _positions;
};

/// Cuts the valid triangles of any mesh by a plane, into maximal wires.
///
/// A wire ends where other than two segments meet. It has two vertices or more, no two neighbours
/// are equal, and a closed one repeats its first vertex. A wire runs as the triangles are read
/// (`TriangleStore::OrientationFlag`), whatever the stored winding of a piece of mixed winding:
/// round a solid read outwards it turns counter-clockwise about the plane's normal. An edge in the
/// plane counts once, if one of its triangles leaves the plane; a triangle in the plane and a lone
/// touching vertex give nothing. Sides are decided exactly. Triangles that are not finite are left
/// out.
class VKM_EXPORT VKMPolyPlanarSectionOper {
public:
  VKMPolyPlanarSectionOper() = default;
  explicit VKMPolyPlanarSectionOper(const VKMPolyExactArithmetic&) {}

  /// Both results are always replaced, by ones without wires for a miss. The polygon is in the
  /// plane's frame. Fails for a plane that is not finite. The flag has no effect. `inwards`, by
  /// triangle number, marks the triangles whose reading is turned, as `vkm::InwardTriangles` marks
  /// those of a closed piece that faces into its matter: with it, every wire of a closed piece runs
  /// as the piece faces out of its matter, whatever its winding. Triangles past its end keep the
  /// store's reading.
  HRESULT Run(const VKMIPolyMesh& mesh, int flag, const VKMMathPlane& plane,
              std::unique_ptr<VKMPolyPolygon2D>& polygon,
              std::unique_ptr<VKMPolyPolygonVertex3DPositionLayer>& positions,
              const std::vector<bool>* inwards = nullptr) const;
};
