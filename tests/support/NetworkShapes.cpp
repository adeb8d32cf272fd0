/*
 * Builds exact arcs on a sphere about the origin, and from them either a loose set of crossing
 * arcs or a grid of quads that share vertices and edges. Each arc is worked out on the unmoved
 * sphere, and the motion is applied only to its control points. The grid makes its vertices first,
 * then the arcs between neighbours, then the loops, since each step looks up the one before by
 * index.
 */
#include "tests/support/NetworkShapes.h"

#include <cmath>

#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/Builders.h"
#include "platform/topology/VKMVertex.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/MeshShapes.h"

namespace vkm::test {

VKMMathPoint NetworkPoint(double a, double b) {
  return VKMMathPoint(kNetworkRadius * VKMMathVector(a, b, 1).Normalized());
}

// The default network reaches slopes 0.4 and 0.6, at atan(0.72) = 0.62 radians from +z, inside the
// 0.75 here; larger slopes may leave the cap.
IndexedMesh NetworkCapMesh() { return SphereCapMesh(kNetworkRadius, 0.75, 160, 40); }

VKMEdge* MakeGreatArcEdge(VKMGeoFactory* factory, const VKMMathPoint& start,
                          const VKMMathPoint& end) {
  return MakeGreatArcEdge(factory, start, end, VKMMathTransformation(), nullptr, nullptr);
}

VKMEdge* MakeGreatArcEdge(VKMGeoFactory* factory, const VKMMathPoint& start,
                          const VKMMathPoint& end, const VKMMathTransformation& motion,
                          VKMVertex* startVertex, VKMVertex* endVertex) {
  // The middle pole lies where the end tangents meet, at radius / cos(half angle), while the
  // midpoint lies at radius * cos(half angle), hence the division by the squared weight. A right
  // angle at radius 100 gives weight 0.707 and 70.7 / 0.5 = 141.4. The ends must not be opposite,
  // where the weight falls to 0.
  const double weight = std::cos(start.AsVector().GetAngleTo(end.AsVector()) / 2);
  const VKMMathPoint apex(Midpoint(start, end).AsVector() / Square(weight));
  VKMNurbsCurve* arc = factory->CreateNurbsCurve(
      NurbsCurveData(VKMKnotVector(2, false, 1, {0, 1}),
                     {motion * start, motion * apex, motion * end}, {1, weight, 1}));
  return BuildEdge(*arc, arc->GetLimits(), startVertex, endVertex);
}

VKMListPtrVKMEdge MakeArcNetwork(VKMGeoFactory* factory, const std::vector<double>& slopes,
                                 double reach) {
  VKMListPtrVKMEdge arcs;
  for (const double k : slopes) {
    arcs.Append(MakeGreatArcEdge(factory, NetworkPoint(k, -reach), NetworkPoint(k, reach)));
  }
  for (const double k : slopes) {
    arcs.Append(MakeGreatArcEdge(factory, NetworkPoint(-reach, k), NetworkPoint(reach, k)));
  }
  return arcs;
}

std::vector<NetworkLoop> MakeQuadLoops(VKMGeoFactory* factory, const std::vector<double>& slopes,
                                       const VKMMathTransformation& motion) {
  return MakeQuadLoops(factory, slopes, slopes, motion);
}

std::vector<NetworkLoop> MakeQuadLoops(VKMGeoFactory* factory, const std::vector<double>& xSlopes,
                                       const std::vector<double>& ySlopes,
                                       const VKMMathTransformation& motion) {
  const int n = static_cast<int>(xSlopes.size());
  const int m = static_cast<int>(ySlopes.size());
  std::vector<VKMVertex*> vertices;  // vertex (a, b) at a + n b
  for (int b = 0; b < m; ++b) {
    for (int a = 0; a < n; ++a) {
      vertices.push_back(BuildVertex(*factory, motion * NetworkPoint(xSlopes[a], ySlopes[b])));
    }
  }
  // The ends are passed unmoved, because the angle between them is measured at the origin; the
  // vertices have been moved already.
  const auto arc = [&](int a0, int b0, int a1, int b1) {
    return MakeGreatArcEdge(factory, NetworkPoint(xSlopes[a0], ySlopes[b0]),
                            NetworkPoint(xSlopes[a1], ySlopes[b1]), motion, vertices[a0 + n * b0],
                            vertices[a1 + n * b1]);
  };
  std::vector<VKMEdge*> alongX;  // from (a, b) to (a + 1, b), at a + (n - 1) b
  std::vector<VKMEdge*> alongY;  // from (a, b) to (a, b + 1), at b + (m - 1) a
  for (int b = 0; b < m; ++b) {
    for (int a = 0; a + 1 < n; ++a) alongX.push_back(arc(a, b, a + 1, b));
  }
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b + 1 < m; ++b) alongY.push_back(arc(a, b, a, b + 1));
  }
  std::vector<NetworkLoop> loops;
  for (int j = 0; j + 1 < m; ++j) {
    for (int i = 0; i + 1 < n; ++i) {
      // Arcs run towards later slopes, so the third and fourth sides are taken backwards. With 3 x
      // 3 slopes, quad (0, 0) runs alongY[2] forwards and its neighbour (1, 0) runs it backwards.
      loops.push_back({{alongX[i + (n - 1) * j], alongY[j + (m - 1) * (i + 1)],
                        alongX[i + (n - 1) * (j + 1)], alongY[j + (m - 1) * i]},
                       {1, 1, -1, -1}});
    }
  }
  return loops;
}

VKMListPtrVKMEdge MakePolygonEdges(VKMGeoFactory* factory,
                                   const std::vector<VKMMathPoint>& corners) {
  VKMListPtrVKMEdge edges;
  // The modulo closes the polygon: of four corners, the last edge runs from corner 3 to corner 0.
  for (std::size_t i = 0; i < corners.size(); ++i) {
    edges.Append(MakeLineEdge(factory, corners[i], corners[(i + 1) % corners.size()]));
  }
  return edges;
}

}  // namespace vkm::test
