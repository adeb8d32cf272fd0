#pragma once

#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/cloud/projection/VKMCloudProjection.h"
#include "toolbox/projection/FaceChart.h"

class VKMBody;
class VKMCldPolygon;
class VKMCldScan;
class VKMCldUniCell;
class VKMEdge;
class VKMSoftwareConfiguration;

namespace vkm {

class FaceProjector;

/// A projection as the operator hands it out.
struct ProjectionResult {
  VKMMathPoint point;
  VKMMathVector normal;  ///< Zero for none.
  VKMCloudProjection::Position position = VKMCloudProjection::kNoProjection;
};

/// Refines the engine's hits on one cell. What cannot be refined comes back as the hit itself,
/// without a normal.
class Refiner {
public:
  using Hit = VKMCloudProjection::Hit;

  /// `body` is the one that was tessellated into the cell; null for a cell of the caller's.
  Refiner(VKMCldUniCell& cell, const VKMBody* body, VKMSoftwareConfiguration& configuration);
  ~Refiner();

  /// Projects `point` on the face or edge that was hit: along `direction` if there is one and it is
  /// a face, otherwise to the nearest point of the bounded face, on its border too, which is not
  /// orthogonal where the border is the body's own.
  ProjectionResult ExactProjection(const Hit& hit, const VKMMathPoint& point,
                                   const std::optional<VKMMathVector>& direction);
  ProjectionResult LinearApproximation(const Hit& hit);
  ProjectionResult CubicApproximation(const Hit& hit);

private:
  struct PlaceOnFace {
    VKMFace* face;
    VKMSurParam param;
  };

  std::optional<PlaceOnFace> InterpolateParameters(const Hit& hit);
  void StandardEvaluation(const PlaceOnFace& place, const Hit& hit, ProjectionResult& result);
  void EvaluateOnFace(const Hit& hit, ProjectionResult& result);
  void EvaluateOnPatch(const Hit& hit, ProjectionResult& result) const;
  FaceProjector& ProjectorOf(VKMFace& face);
  bool IsReversed(const VKMFace* face);
  /// Whether no other face of the body meets the edge.
  bool IsFree(const VKMEdge& edge);

  // At most one of these two is set.
  VKMCldPolygon* _mesh;
  VKMCldScan* _scan;
  const VKMBody* _body;
  VKMSoftwareConfiguration& _configuration;
  bool _isConverted = false;
  FaceCharts _charts;
  std::unordered_map<const VKMFace*, short> _senses;
  std::unordered_map<const VKMEdge*, int> _faceCounts;
  std::unordered_map<const VKMFace*, std::unique_ptr<FaceProjector>> _projectors;
};

}  // namespace vkm
