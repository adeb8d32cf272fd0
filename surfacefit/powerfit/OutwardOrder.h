#pragma once

#include <vector>

namespace vkm::powerfit {

/// The numbers, from 0, of `count` points of three floats each, from the one nearest to their
/// centroid outwards; equal distances go in the order of the coordinates, and equal points in
/// their own. Neither renumbering the points nor moving them all changes it, so a thinning that
/// visits the points in this order keeps the same points of every copy of a scan.
std::vector<int> OutwardOrder(const float* xyz, int count);

}  // namespace vkm::powerfit
