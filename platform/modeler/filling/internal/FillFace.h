#pragma once

#include "platform/geometry/plain/PlainCurve.h"
#include "platform/modeler/filling/internal/FillFitter.h"

class VKMGeoFactory;

namespace vkm {

/// The trace of side `index` of a fit's loop, in the parameter of its guide.
PlainCurve TraceOfSide(const FillFit& fit, int index, const GuideCurve& guide, double resolution);

struct FilledFace {
  VKMFace* face = nullptr;
  std::vector<VKMEdge*> edges;  ///< One for each guide.
  GuideError error;             ///< The largest, over the imposed guides.
};

/// The face inside one counter-clockwise trace for each guide; without any, the whole surface. The
/// face is null when that has no extent.
FilledFace BuildFilledFace(VKMGeoFactory& factory, const NurbsSurfaceData& shape,
                           const std::vector<GuideCurve>& loop,
                           const std::vector<PlainCurve>& traces);

}  // namespace vkm
