#pragma once

#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathPoint2D.h"

// Exact predicates: each answer is that of the given doubles, free of rounding. Signs are -1, 0
// or 1. Points that are not finite count as degenerate.

namespace vkm {

/// 1 when a, b, c turn counter-clockwise.
VKM_EXPORT int Orientation(const VKMMathPoint2D& a, const VKMMathPoint2D& b,
                           const VKMMathPoint2D& c);

/// 1 when d lies on the side of (b - a) x (c - a).
VKM_EXPORT int Orientation(const VKMMathPoint& a, const VKMMathPoint& b, const VKMMathPoint& c,
                           const VKMMathPoint& d);

VKM_EXPORT bool AreCollinear(const VKMMathPoint& a, const VKMMathPoint& b, const VKMMathPoint& c);

/// The sign of (b - a) x (d - c).
VKM_EXPORT int CrossSign(const VKMMathPoint2D& a, const VKMMathPoint2D& b, const VKMMathPoint2D& c,
                         const VKMMathPoint2D& d);

}  // namespace vkm
