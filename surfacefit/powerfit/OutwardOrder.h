#pragma once

#include <vector>

namespace vkm::powerfit {

/// The numbers, from 0, of `count` points of three floats each, in the order of their
/// coordinates (x, then y, then z), equal points in their own order. Points with a coordinate
/// that is not finite come last, in their own order. Sums taken in this order are the same bit for
/// bit however the points are numbered.
std::vector<int> CoordinateOrder(const float* xyz, int count);

/// The numbers of the same points from the one nearest to their centroid outwards; equal
/// distances go in the order of the coordinates. Points that are not finite come last and do not
/// count in the centroid. Renumbering the points changes no bit of the order. A rigid motion or a
/// scaling keeps it too, except among points whose distances from the centroid agree to rounding:
/// their order, as any order of nearly equal values, can follow the rounding.
std::vector<int> OutwardOrder(const float* xyz, int count);

}  // namespace vkm::powerfit
