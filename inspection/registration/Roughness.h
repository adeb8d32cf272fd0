#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// The points through which a quadric is fitted to measure a point's roughness, itself among them.
inline constexpr int kRoughnessNeighbours = 20;
/// The mean of |N(0, s)| over its median.
inline constexpr double kMeanOverMedian = 1.1829;

/// The median of `values` times the mean of |N(0, 1)| over its median; 0 for none.
double MeanOfNormalSpread(std::vector<double> values);

/// The signed offset of a point of the scan to the targets, along a direction; nothing where it
/// has no foot on them.
using OffsetToTargets =
    std::function<std::optional<double>(const VKMMathPoint& point, const VKMMathVector& along)>;

/// The roughness of a scan at `sample`, points of its own, as the mean of a normal noise off its
/// surface, measured twice over the nearest points of each in the scan: by their heights over the
/// quadric fitted through them, which take in the form of the surface where the quadric does not
/// follow it, and by the same of their offsets to the targets, `offsetOf` along the normal of their
/// plane, which do not. The lesser of the two.
double RoughnessAt(std::span<const float> xyz, const std::vector<VKMMathPoint>& sample,
                   const OffsetToTargets& offsetOf);

}  // namespace vkm
