#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/cloud/projection/VKMCloudProjection.h"
#include "toolbox/projection/FaceChart.h"
#include "toolbox/projection/FaceProjector.h"

class VKMBody;
class VKMCldPolygon;
class VKMCldScan;
class VKMCldUniCell;
class VKMEdge;
class VKMSoftwareConfiguration;

namespace vkm {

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
  struct FaceFoot {
    VKMFace* face;
    FaceProjector::Foot foot;
  };

  std::optional<PlaceOnFace> InterpolateParameters(const Hit& hit);
  /// The nearest point of the hit triangle's face and of the other faces at its corners.
  std::optional<FaceFoot> NearestOnFaces(const VKMMathPoint& point, const PlaceOnFace& start,
                                         const Hit& hit);
  /// The faces other than `face` at the triangle's corners, with their parameters there.
  const std::vector<PlaceOnFace>& OtherFacesAt(int triangle, const VKMFace* face);
  /// A distance that the face's nearest point is never nearer than.
  double NearestPossible(const VKMFace& face, const VKMMathPoint& point);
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
  std::unordered_map<int, std::vector<PlaceOnFace>> _otherFaces;
  std::unordered_map<const VKMFace*, VKMMathBox> _faceBoxes;
};

}  // namespace vkm
