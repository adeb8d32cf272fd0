#pragma once

#include "platform/math/VKMMathPoint.h"
#include "toolbox/curves/SurfaceBound.h"

namespace vkm {

/// Whether a point of a curve drawn on a surface is hidden from an eye looking along the unit
/// `view`, given `seen`, the first surface that the eye meets on the line through the point: the
/// point lies more than `depth` behind it, and the line of sight between the two leaves the surface
/// by more than `clearance` at a quarter, a half or three quarters of its length, or reaches no
/// surface there. A wall seen edge-on, as the side of a part in a view along an axis, shows as a
/// line, and the sight from the place in front of one of its points runs down the wall: a curve
/// drawn down it within `clearance` of it is not hidden, and no other part hides the point. A zero
/// view sees no depth, and hides nothing.
bool IsHiddenBehind(const VKMMathPoint& point, const VKMMathPoint& seen, const VKMMathVector& view,
                    double depth, double clearance, const DistanceToSurface& toSurface);

}  // namespace vkm
