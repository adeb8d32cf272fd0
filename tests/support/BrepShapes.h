#pragma once

#include <vector>

// Exact bodies for tests and benchmarks. Each stands on a frame, whose normal is its axis.

#include "platform/math/VKMMathPlane.h"
#include "tests/support/NurbsShapes.h"

class VKMBody;
class VKMGeoFactory;

namespace vkm::test {

/// A solid from the frame's origin along its two directions and its normal: 8 vertices, 12 edges
/// and 6 faces. Opposite faces lie on parallel planes, so three have the sense -1.
VKMBody* MakeBrepBlock(VKMGeoFactory* factory, const VKMMathPlane& frame, double length,
                       double width, double height);

/// A solid on the frame. Its faces are the side, with a seam, the bottom (sense -1) and the top.
VKMBody* MakeBrepCylinder(VKMGeoFactory* factory, const VKMMathPlane& frame, double radius,
                          double height);

/// A solid on the frame. Its faces are the side, with a seam and a pole, and the base (sense -1).
VKMBody* MakeBrepCone(VKMGeoFactory* factory, const VKMMathPlane& frame, double radius,
                      double height);

/// A solid of one face about the frame's origin, with one seam edge between its poles.
VKMBody* MakeBrepSphere(VKMGeoFactory* factory, const VKMMathPlane& frame, double radius);

/// A shell of one face over the whole of a NURBS surface, whatever its poles: they may coincide,
/// or not be finite.
VKMBody* MakeBrepNurbsPatch(VKMGeoFactory* factory, const NurbsSurfaceData& surface);

/// A solid of one face about the frame's origin, with two seams of four edges each.
VKMBody* MakeBrepTorus(VKMGeoFactory* factory, const VKMMathPlane& frame, double majorRadius,
                       double minorRadius);

/// A shell of one planar face: a square about the frame's origin, with a round hole in its middle.
VKMBody* MakeBrepFaceWithHole(VKMGeoFactory* factory, const VKMMathPlane& frame, double side,
                              double holeRadius);

/// The same on a NURBS surface: the saddle z = `twist` x y in the frame, whose (u, v) are (x, y).
VKMBody* MakeBrepNurbsFaceWithHole(VKMGeoFactory* factory, const VKMMathPlane& frame, double side,
                                   double holeRadius, double twist);

}  // namespace vkm::test
