#include "tests/support/NetworkShapes.h"

#include <cmath>

#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/Builders.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/MeshShapes.h"

namespace vkm::test {

VKMMathPoint NetworkPoint(double a, double b) {
  return VKMMathPoint(kNetworkRadius * VKMMathVector(a, b, 1).Normalized());
}

IndexedMesh NetworkCapMesh() { return SphereCapMesh(kNetworkRadius, 0.75, 160, 40); }

VKMEdge* MakeGreatArcEdge(VKMGeoFactory* factory, const VKMMathPoint& start,
                          const VKMMathPoint& end) {
  return MakeGreatArcEdge(factory, start, end, VKMMathTransformation(), nullptr, nullptr);
}

VKMEdge* MakeGreatArcEdge(VKMGeoFactory* factory, const VKMMathPoint& start,
                          const VKMMathPoint& end, const VKMMathTransformation& motion,
                          VKMVertex* startVertex, VKMVertex* endVertex) {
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

VKMListPtrVKMEdge MakePolygonEdges(VKMGeoFactory* factory,
                                   const std::vector<VKMMathPoint>& corners) {
  VKMListPtrVKMEdge edges;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    edges.Append(MakeLineEdge(factory, corners[i], corners[(i + 1) % corners.size()]));
  }
  return edges;
}

}  // namespace vkm::test
