#pragma once

#include "platform/base/VKMExport.h"
#include "platform/geometry/VKMCrvParam.h"
#include "platform/topology/TopologyLists.h"

class VKMPCurve;
class VKMSoftwareConfiguration;

/// The curve of an edge on a face, computed when the edge has none.
///
/// The p-curve is in the edge's parameter, so `orientation`, when given, receives +1. One that is
/// computed lives in the factory and is not recorded: `VKMEdge::SetGeometryOnFace` does that. Null
/// inputs, an edge without a curve and a face without a surface give null. The configuration may be
/// null.
class VKM_EXPORT VKMPGMTopologicalBasic {
public:
  /// The recorded or gathered p-curve, else the edge's projection. Null when the edge strays more
  /// than 100 resolutions from the surface.
  static VKMPCurve* GetGeometryOn(const VKMSoftwareConfiguration* configuration,
                                  const VKMEdge* edge, const VKMFace* face,
                                  short* orientation = nullptr);

  /// The same at any distance, with the parameter of a vertex of the edge. A vertex at both ends
  /// counts as the start; one at neither gets the parameter nearest to it.
  static VKMPCurve* GetGeometryOn(const VKMSoftwareConfiguration* configuration,
                                  const VKMVertex* vertex, const VKMEdge* edge, const VKMFace* face,
                                  VKMCrvParam& vertexParam, short* orientation = nullptr);
};

namespace vkm {

/// How many resolutions an edge may stray from a surface and still lie on it.
inline constexpr double kOnSurfaceResolutions = 100;

}  // namespace vkm
