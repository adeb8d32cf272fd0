#include "toolbox/projection/FaceProjector.h"

#include <algorithm>

#include "platform/modeler/measure/VKMIHWBPositionPtFaceOperator.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "platform/topology/VKMFace.h"

namespace vkm {

FaceProjector::FaceProjector(VKMFace& face, VKMSoftwareConfiguration& configuration)
    : _face(face), _configuration(configuration) {}

FaceProjector::~FaceProjector() = default;

std::optional<VKMSurParam> FaceProjector::Nearest(const VKMMathPoint& point,
                                                  const VKMSurParam& start) {
  if (!_distance) {
    VKMSurface* const surface = _face.GetSurface();
    _distance = VKMRef<VKMIPGMDistanceMinPtSur>::Adopt(
        VKMPGMCreateDistanceMin(surface->GetFactory(), &_configuration, point, surface));
    if (!_distance) return std::nullopt;
    _distance->SetLocalSearch(true);
  }
  _distance->SetPoint(point, start);
  _distance->Run();
  return _distance->HasResult() ? IfOnFace(_distance->GetParam()) : std::nullopt;
}

// The line is a plain value: one of the factory would leave a trace there for every point.
std::optional<VKMSurParam> FaceProjector::Along(const VKMMathPoint& point,
                                                const VKMMathVector& direction) {
  if (!_intersector) {
    const VKMSurface& surface = *_face.GetSurface();
    _intersector.emplace(surface, surface.GetLimits(), surface.GetTolerance().GetSmallestLength());
  }
  const std::vector<CurveSurfaceHit> hits = _intersector->Intersect(
      LinearCurve(point, direction.IsZero() ? VKMMathVector::Axis(0) : direction.Normalized()));
  const auto nearest = std::ranges::min_element(
      hits, {}, [&](const CurveSurfaceHit& hit) { return point.SquareDistanceTo(hit.point); });
  return nearest == hits.end() ? std::nullopt : IfOnFace(nearest->surfaceParameter);
}

std::optional<VKMSurParam> FaceProjector::IfOnFace(const VKMSurParam& param) {
  if (!_position) {
    _position = VKMRef<VKMIHWBPositionPtFaceOperator>::Adopt(
        VKMHWBCreatePositionPtFaceOperator(_face.GetFactory(), &_configuration, param, &_face));
    if (!_position) return std::nullopt;
  }
  _position->SetSurParam(param);
  _position->Run();
  if (_position->GetLocation() == VKMIHWBPositionPtFaceOperator::kOutside) return std::nullopt;
  return param;
}

}  // namespace vkm
