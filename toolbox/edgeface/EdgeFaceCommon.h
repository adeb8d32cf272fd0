#pragma once

#include "platform/geometry/VKMPCurve.h"

// What the groups of operations of `VKMCldEdgeFaceServices` share.
namespace vkm::edgeface {

/// The statuses that the toolbox's operations answer; each header says which of them.
enum Status : int {
  kNotApproximated = -1,  ///< A re-approximation is not needed, or stays above the tolerance.
  kNoLocation = -1,       ///< A point has no nearest location on the mesh.
  kDone = 0,
  kMissingInput = 1,
  kFailed = 1,  ///< A re-approximation without input, fitting or result.
  kPlatformFailure = 2,
  kNoSmoothCurve = 3,
  kNoBody = 4,
  kSmoothingFailed = 101,
  kTooFewSamples = 111,
  kNoSamples = 112,
};

/// Whether it is a curve on a surface other than a line or a circle on a plane.
inline bool IsGeneralPCurve(const VKMCurve& curve) {
  return curve.IsATypeOf(VKMPCurve::kType) && !curve.IsATypeOf(VKMPLine::kType) &&
         !curve.IsATypeOf(VKMPCircle::kType);
}

}  // namespace vkm::edgeface
