#pragma once

// Single edges for tests and benchmarks. Each has vertices of its own and is in no body.

#include <vector>

#include "platform/math/VKMMathPlane.h"

class VKMEdge;
class VKMGeoFactory;

namespace vkm::test {

/// Its parameter is the distance from `start`.
VKMEdge* MakeLineEdge(VKMGeoFactory* factory, const VKMMathPoint& start, const VKMMathPoint& end);

/// On a circle about the frame's origin. Its parameter is the angle, in radians.
VKMEdge* MakeArcEdge(VKMGeoFactory* factory, const VKMMathPlane& frame, double radius,
                     double startAngle, double endAngle);

/// On the natural C2 cubic NURBS through at least two points. Point i has the parameter i.
VKMEdge* MakeSplineEdge(VKMGeoFactory* factory, const std::vector<VKMMathPoint>& points);

/// The same piece of the same edge curve, on the same vertices, run the other way.
VKMEdge* MakeReversedEdge(const VKMEdge* edge);

}  // namespace vkm::test
