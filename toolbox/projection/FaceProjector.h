#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/base/VKMRef.h"
#include "platform/geometry/measure/Intersections.h"
#include "platform/model/VKMSoftwareConfiguration.h"

class VKMEdge;
class VKMFace;
class VKMIPGMDistanceMinPtCrv;
class VKMIPGMDistanceMinPtSur;
class VKMIHWBPositionPtFaceOperator;

namespace vkm {

/// Projects points exactly on one face. Each operator is made at its first use and kept.
class FaceProjector {
public:
  /// The face has a surface, and both outlive the projector.
  FaceProjector(VKMFace& face, VKMSoftwareConfiguration& configuration);
  ~FaceProjector();

  /// The parameter of the nearest point of the surface that is reached from `start`. Nothing when
  /// that lies outside the face.
  std::optional<VKMSurParam> Nearest(const VKMMathPoint& point, const VKMSurParam& start);

  /// The nearest point of the bounded face: the surface's foot when that lies on the face, else
  /// the nearest point of the face's edges, their ends included.
  struct Foot {
    VKMSurParam param;
    VKMMathPoint point;
    /// The edge that holds the point; null inside the face.
    const VKMEdge* border = nullptr;
  };
  std::optional<Foot> NearestOnFace(const VKMMathPoint& point, const VKMSurParam& start);

  /// The same for the nearest point at which the line through `point` meets the surface. A zero
  /// direction stands for (1, 0, 0).
  std::optional<VKMSurParam> Along(const VKMMathPoint& point, const VKMMathVector& direction);

private:
  std::optional<VKMSurParam> IfOnFace(const VKMSurParam& param);
  std::optional<Foot> NearestOnBorder(const VKMMathPoint& point, const VKMSurParam& start);

  VKMFace& _face;
  VKMSoftwareConfiguration& _configuration;
  VKMRef<VKMIPGMDistanceMinPtSur> _distance;
  std::optional<LineSurfaceIntersector> _intersector;
  VKMRef<VKMIHWBPositionPtFaceOperator> _position;
  std::vector<VKMEdge*> _edges;
  std::unordered_map<const VKMEdge*, VKMRef<VKMIPGMDistanceMinPtCrv>> _edgeDistances;
};

}  // namespace vkm
