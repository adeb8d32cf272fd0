/*
 * Builds a box from how far a shape reaches along the six axis directions.
 */
#include "platform/geometry/measure/TightBox.h"

#include "platform/geometry/internal/CurvePartition.h"
#include "platform/geometry/internal/SurfacePartition.h"

namespace vkm {
namespace {

template <class Partition>
VKMMathBox BoxOf(const Partition& partition) {
  VKMMathPoint low, high;
  for (int axis = 0; axis < 3; ++axis) {
    // The reach against an axis is the negated lowest coordinate: for x from 2 to 5 it is -2, so
    // the low side is 2.
    low[axis] = -partition.Reach(-VKMMathVector::Axis(axis));
    high[axis] = partition.Reach(VKMMathVector::Axis(axis));
  }
  return {low, high};
}

}  // namespace

VKMMathBox TightBox(const ParametricCurve& curve, const VKMCrvLimits& limits) {
  return BoxOf(CurvePartition(curve, limits));
}

VKMMathBox TightBox(const ParametricSurface& surface, const VKMSurLimits& limits) {
  return BoxOf(SurfacePartition(surface, limits));
}

}  // namespace vkm
