#pragma once

#include <optional>

#include "platform/base/VKMRef.h"
#include "platform/geometry/measure/Intersections.h"
#include "platform/model/VKMSoftwareConfiguration.h"

class VKMFace;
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

  /// The same for the nearest point at which the line through `point` meets the surface. A zero
  /// direction stands for (1, 0, 0).
  std::optional<VKMSurParam> Along(const VKMMathPoint& point, const VKMMathVector& direction);

private:
  std::optional<VKMSurParam> IfOnFace(const VKMSurParam& param);

  VKMFace& _face;
  VKMSoftwareConfiguration& _configuration;
  VKMRef<VKMIPGMDistanceMinPtSur> _distance;
  std::optional<LineSurfaceIntersector> _intersector;
  VKMRef<VKMIHWBPositionPtFaceOperator> _position;
};

}  // namespace vkm
