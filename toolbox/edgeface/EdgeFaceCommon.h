#pragma once

#include "platform/geometry/VKMPCurve.h"

// What the groups of operations of `VKMCldEdgeFaceServices` share.
namespace vkm::edgeface {

inline constexpr int kDone = 0;
inline constexpr int kMissingInput = 1;
inline constexpr int kPlatformFailure = 2;

/// Whether it is a curve on a surface other than a line or a circle on a plane.
inline bool IsGeneralPCurve(const VKMCurve& curve) {
  return curve.IsATypeOf(VKMPCurve::kType) && !curve.IsATypeOf(VKMPLine::kType) &&
         !curve.IsATypeOf(VKMPCircle::kType);
}

}  // namespace vkm::edgeface
