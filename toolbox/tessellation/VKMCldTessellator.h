#pragma once

#include "platform/modeler/tessellation/VKMTessellate.h"
#include "platform/topology/VKMTopology.h"

class VKMCldPolygon;
class VKMCldScan;

namespace vkm {

class VertexMerger;

/// What a tessellation does beside meshing.
struct TessellationOptions {
  bool invert = false;  ///< Turns a solid's mesh inwards.
  bool triangleRecords = false;
  bool vertexRecords = false;
};

}  // namespace vkm

/// The library's own tessellator: it copies what the platform computes for each face or edge into
/// one mesh or one scan.
///
/// It raises `VKMCldTessellatorError` when a platform operator cannot be allocated. After any error
/// the cell holds what was added so far.
class VKMCldTessellator final : public VKMTessStore {
public:
  explicit VKMCldTessellator(const VKMTessSettings& settings) : _settings(settings) {}

  /// Points of different faces become one vertex when they are equal as floats. A face that has no
  /// tessellation adds nothing.
  void TessellateFaces(const VKMBody& body, VKMCldPolygon& mesh, vkm::VertexMerger& vertices,
                       const vkm::TessellationOptions& options);

  /// Each edge gives all its points, in the direction of its wire.
  void TessellateWires(const VKMBody& body, VKMCldScan& scan, bool vertexRecords) const;

  void StoreFace(const VKMFace* face, bool hasTriangles, bool isPlanar, short sense,
                 const VKMTessPointIter* points) override;

private:
  VKMTessSettings _settings;
  // Of the face that was stored last. It has no points unless it has triangles.
  VKMTessPointIter _points;
  short _sense = vkm::kUnknownOrientation;
};
