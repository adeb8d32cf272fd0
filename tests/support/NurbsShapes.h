#pragma once

#include "platform/geometry/plain/NurbsSurfaceData.h"
#include "platform/math/VKMMathPlane.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {

/// An exact circle of four rational arcs over [0, 4], about the frame's origin.
NurbsCurveData NurbsCircle(const VKMMathPlane& frame, double radius);

/// An exact sphere about the frame's origin. u in [0, 4] is periodic; v in [0, 2] runs from the
/// south pole to the north pole. Its normal points outwards.
NurbsSurfaceData NurbsSphere(const VKMMathPlane& frame, double radius);

/// A bicubic sheet over [0, 1] x [0, 1] with `arcs` arcs each way. It covers the square of side
/// `size` in the frame, with waves of at most `height`.
NurbsSurfaceData WavySheet(const VKMMathPlane& frame, double size, double height, int arcs);

}  // namespace vkm::test
