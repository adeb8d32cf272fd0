#pragma once

// Curve networks for tests and benchmarks: arcs that cross on a scanned sphere about the origin.

#include <vector>

#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathTransformation.h"
#include "platform/poly/IndexedMesh.h"
#include "platform/topology/TopologyLists.h"

class VKMGeoFactory;

namespace vkm::test {

inline constexpr double kNetworkRadius = 100;

/// The point of the sphere where x = `a` z and y = `b` z, with z positive.
VKMMathPoint NetworkPoint(double a, double b);

/// A cap with outward normals that holds all the arcs below, with a sag under 0.02.
IndexedMesh NetworkCapMesh();

/// The shorter arc of the great circle between two points of the sphere, as an exact NURBS.
VKMEdge* MakeGreatArcEdge(VKMGeoFactory* factory, const VKMMathPoint& start,
                          const VKMMathPoint& end);

/// The same arc, moved, and bounded by the vertices given, which lie at its moved ends.
VKMEdge* MakeGreatArcEdge(VKMGeoFactory* factory, const VKMMathPoint& start,
                          const VKMMathPoint& end, const VKMMathTransformation& motion,
                          VKMVertex* startVertex, VKMVertex* endVertex);

/// For each slope k, the arc of x = k z; then for each, that of y = k z. The other slope runs from
/// -`reach` to `reach`, so the arcs cross at the `NetworkPoint` of each pair of slopes.
VKMListPtrVKMEdge MakeArcNetwork(VKMGeoFactory* factory,
                                 const std::vector<double>& slopes = {-0.4, 0, 0.4},
                                 double reach = 0.6);

/// One loop of a network, as the surface network takes it: cells and the way the loop runs each.
struct NetworkLoop {
  VKMListPtrVKMCell cells;
  VKMRawCollint orientations;
};

/// The quads between consecutive great circles x = k z and of consecutive y = k z, moved: loops of
/// four arcs that share their vertices and arcs, each with the outward normal on its left. With n
/// slopes, quad (i, j), between slopes i and i + 1 of x and j and j + 1 of y, is loop
/// 1 + i + (n - 1) j.
std::vector<NetworkLoop> MakeQuadLoops(VKMGeoFactory* factory, const std::vector<double>& slopes,
                                       const VKMMathTransformation& motion);
/// The same with slopes of their own for the circles x = k z and for y = k z, two or more of each:
/// quad (i, j) is loop 1 + i + (number of x slopes - 1) j.
std::vector<NetworkLoop> MakeQuadLoops(VKMGeoFactory* factory, const std::vector<double>& xSlopes,
                                       const std::vector<double>& ySlopes,
                                       const VKMMathTransformation& motion);

/// A line from each corner to the next, and from the last to the first.
VKMListPtrVKMEdge MakePolygonEdges(VKMGeoFactory* factory,
                                   const std::vector<VKMMathPoint>& corners);

}  // namespace vkm::test
