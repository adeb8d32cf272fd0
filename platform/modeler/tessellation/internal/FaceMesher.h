#pragma once

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "platform/modeler/tessellation/internal/SurfaceGauge.h"

namespace vkm {

/// A point of a face's mesh.
struct FaceNode {
  VKMMathPoint2D uv;
  VKMMathPoint position;
  /// On the border, the body's point; else -1. The two sides of a seam have the same ones.
  int point = -1;
  /// For a pole, the stretch of the parameter plane that it stands for, with `uv` in its middle.
  std::optional<VKMMathVector2D> pole;
};

/// Closed loops of nodes with the face on their left. Segment i runs from node i to the next one in
/// its loop. A pole is one node, and no two poles follow each other.
struct FaceBorder {
  std::vector<FaceNode> nodes;
  std::vector<int> next;
};

struct FaceTriangles {
  /// The border's nodes, then the inner ones.
  std::vector<FaceNode> nodes;
  std::vector<std::array<int, 3>> triangles;
  /// The border segments that must be halved before the triangles can meet the limits.
  std::vector<int> coarseSegments;
};

/// Which face has joined two points of the body, lower one first, by a mesh edge. Two faces that
/// both cut across between the same points would make the mesh non-manifold.
using ChordOwners = std::map<std::pair<int, int>, int>;

/// Triangulates the inside of a border, and refines it until it meets the limits. The border is
/// kept as it is. Nothing is answered when it encloses no proper region in the parameter plane.
/// Raises a `VKMError` for too many points.
std::optional<FaceTriangles> MeshFace(const FaceBorder& border, const SurfaceGauge& gauge,
                                      const Fineness& fineness, int face, ChordOwners& chords);

}  // namespace vkm
