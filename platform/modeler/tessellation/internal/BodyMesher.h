#pragma once

#include <array>
#include <vector>

#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathPoint2D.h"
#include "platform/modeler/tessellation/VKMTessSettings.h"

class VKMBody;
class VKMEdge;
class VKMFace;
class VKMVertex;

namespace vkm {

/// The tessellation of a body, on one list of points that its edges and faces share.
struct BodyMesh {
  struct Point {
    VKMMathPoint position;
    VKMVertex* vertex = nullptr;
    VKMEdge* edge = nullptr;  ///< Set inside an edge, with the parameter there.
    double param = 0;
  };
  struct Edge {
    VKMEdge* edge;
    std::vector<double> params;  ///< Rising, whatever the edge's orientation.
    std::vector<int> points;
  };
  struct Face {
    VKMFace* face;
    short sense;
    std::vector<int> points;  ///< Each once.
    std::vector<VKMMathPoint2D> uv;
    /// They index the face's `points`, and are wound by the surface normal. None when the face
    /// cannot be meshed.
    std::vector<std::array<int, 3>> triangles;
  };

  std::vector<Point> points;
  std::vector<Edge> edges;
  std::vector<Face> faces;
};

/// Raises a `VKMError` when an edge needs too many points.
BodyMesh MeshBody(const VKMBody& body, const VKMTessSettings& settings);

}  // namespace vkm
