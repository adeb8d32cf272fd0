#pragma once

// The records that replace the origin records of a tessellation for the cubic refinement.

#include "VKMCldTessTriangleInfo.h"
#include "VKMCldTessVertexInfoEdge.h"
#include "VKMCldTessVertexInfoFace.h"
#include "toolbox/projection/CubicPatch.h"

class VKMCldPolygon;
class VKMCldScan;

class VKMCldPrjVertexInfoFace final : public VKMCldTessVertexInfoFace {
public:
  VKMMathVector normal;  ///< Of the surface at (u, v): unit, or zero.
};

class VKMCldPrjVertexInfoEdge final : public VKMCldTessVertexInfoEdge {
public:
  bool IsPrjInfoEdge() const override { return true; }

  VKMMathVector derivative;  ///< Of the edge's curve at W.
  VKMMathPoint point;
};

class VKMCldPrjTriangleInfo final : public VKMCldTessTriangleInfo {
public:
  explicit VKMCldPrjTriangleInfo(const vkm::CubicPatch& cubic) : patch(cubic) {}

  vkm::CubicPatch patch;
};

namespace vkm {

class FaceCharts;

/// Both convert the library's origin records and leave those of any other class, which a caller's
/// cell may carry. A mesh also keeps the edge and vertex records of its vertices.
void UpdateMeshInfos(VKMCldPolygon& mesh, FaceCharts& charts);
void UpdateScanInfos(VKMCldScan& scan);

}  // namespace vkm
