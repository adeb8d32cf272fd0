#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// Appends triangles that tile a nearly flat polygon of n >= 3 corners, which index `points`,
/// keeping its winding: none turns the other way, and they cover each point as often as the
/// outline winds around it, so that their area is the polygon's. A simple polygon, concave or
/// not, gives n - 2 in time n log n; a convex one becomes a fan from its first corner. Corners at
/// one place, or in line, may give triangles without area. An outline that passes a place again,
/// as a keyhole does along its bridge, is cut there into loops, which are split in time n log n
/// too, a loop that winds the other way as a hole of those around it. Answers false, appending
/// nothing, when it finds no such triangles: always where the outline winds the other way around
/// some point, as a bow tie does; for an outline of over 2,000 corners that crosses itself, or
/// touches itself elsewhere than at the places of its corners; and for a corner that is not
/// finite.
bool SplitPolygon(std::span<const VKMMathPoint> points, std::span<const int> corners,
                  std::vector<std::array<int, 3>>& triangles);

}  // namespace vkm
