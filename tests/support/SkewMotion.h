#pragma once

#include <vector>

#include "platform/math/VKMMathLine.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/math/VKMMathTransformation.h"

namespace vkm::test {

/// A rigid motion that tilts every axis and leaves the origin, to bring out the rounding faults
/// that axis-aligned shapes hide. The rotation is that of the quaternion (9, 2, 3, 5).
inline constexpr VKMMathTransformation kSkewMotion(
    VKMMath3x3Matrix::FromRows({51, -78, 74}, {102, 61, -6}, {-34, 66, 93}) * (1.0 / 119),
    {12.3, -7.1, 4.7});

/// The xy plane through `origin`, after `kSkewMotion`.
inline VKMMathPlane SkewFrame(const VKMMathPoint& origin = VKMMathPoint()) {
  return {kSkewMotion * origin, kSkewMotion * VKMMathVector(1, 0, 0),
          kSkewMotion * VKMMathVector(0, 1, 0)};
}

/// The turn of a series of poses: by 0.1 + 0.37 `pose` radians about `axis` through (1, 2, 3),
/// which takes every direction off the frame's axes for an axis drawn at random.
inline VKMMathTransformation TurnOfPose(int pose, const VKMMathVector& axis) {
  return {0.1 + 0.37 * pose, VKMMathLine(VKMMathPoint(1, 2, 3), axis)};
}

/// The images of points, or of vectors.
template <class Value>
std::vector<Value> Moved(std::vector<Value> values,
                         const VKMMathTransformation& motion = kSkewMotion) {
  for (Value& value : values) value = Value(motion * value);
  return values;
}

}  // namespace vkm::test
