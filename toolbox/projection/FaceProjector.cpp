/*
 * Finds the foot of a point on one face, either by a local search from a start parameter or along
 * a line. Both ways end in IfOnFace, which drops parameters outside the face's bounds.
 * NearestOnFace accepts the surface's foot only when the offset to the point is square to the
 * surface, and otherwise searches the edges. The operators and the edge list are kept between
 * calls, so each call must set its own point or parameter before it runs them.
 */
#include "toolbox/projection/FaceProjector.h"

#include <algorithm>
#include <limits>

#include "platform/base/VKMError.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/modeler/measure/VKMIHWBPositionPtFaceOperator.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"

namespace vkm {

FaceProjector::FaceProjector(VKMFace& face, VKMSoftwareConfiguration& configuration)
    : _face(face), _configuration(configuration) {}

// Defined here because the header only declares the operator classes that the members refer to.
FaceProjector::~FaceProjector() = default;

std::optional<VKMSurParam> FaceProjector::Nearest(const VKMMathPoint& point,
                                                  const VKMSurParam& start) {
  if (!_distance) {
    VKMSurface* const surface = _face.GetSurface();
    _distance = VKMRef<VKMIPGMDistanceMinPtSur>::Adopt(
        VKMPGMCreateDistanceMin(surface->GetFactory(), &_configuration, point, surface));
    if (!_distance) return std::nullopt;
    // A local search follows the start parameter, so the result depends on it where the surface
    // has several feet.
    _distance->SetLocalSearch(true);
  }
  // Needed on the first call too, since creation takes the point but not the start.
  _distance->SetPoint(point, start);
  _distance->Run();
  return _distance->HasResult() ? IfOnFace(_distance->GetParam()) : std::nullopt;
}

std::optional<FaceProjector::Foot> FaceProjector::NearestOnFace(const VKMMathPoint& point,
                                                                const VKMSurParam& start) {
  if (const auto param = Nearest(point, start)) {
    // A foot held at a limit of the surface lies on the face's border, where the offset leans.
    const VKMSurface& surface = *_face.GetSurface();
    const VKMMathPoint foot = surface.EvalPoint(*param);
    const VKMMathVector offset = point - foot;
    const VKMMathVector normal = surface.EvalNormal(*param);
    // What remains of the offset without its part along the normal is its lean. With normal (0, 0,
    // 1), an offset of (0.5, 0, 2) leaves 0.5, far above a small tolerance, and the border is
    // searched. A zero normal gives nothing to measure against, so the foot is accepted.
    if (normal.IsZero() ||
        (offset - offset.Along(normal)).Norm() <= surface.GetTolerance().GetSmallestLength()) {
      return Foot{*param, foot, nullptr};
    }
  }
  return NearestOnBorder(point, start);
}

std::optional<FaceProjector::Foot> FaceProjector::NearestOnBorder(const VKMMathPoint& point,
                                                                  const VKMSurParam& start) {
  if (!point.IsFinite()) return std::nullopt;
  if (_edges.empty()) _edges = _face.GetAllEdges();
  const VKMEdge* nearest = nullptr;
  VKMCrvParam nearestParam;
  // Starting from infinity with a strict comparison, the first of equally near edges wins, and a
  // distance that is not a number never does.
  double nearestDistance = std::numeric_limits<double>::infinity();
  for (VKMEdge* edge : _edges) {
    VKMCurve* const curve = edge->GetFirstCurve();
    if (!curve) continue;
    // The reference puts a null entry in the map at first use. If creation fails it stays null,
    // and the next call tries again.
    VKMRef<VKMIPGMDistanceMinPtCrv>& distance = _edgeDistances[edge];
    try {
      if (!distance) {
        distance = VKMRef<VKMIPGMDistanceMinPtCrv>::Adopt(
            VKMPGMCreateDistanceMin(curve->GetFactory(), &_configuration, point, curve));
        if (!distance) continue;
        // Confines the search to the edge's part of the curve; a foot beyond it would lie off the
        // face's border.
        distance->SetLimits(edge->GetLimits());
      }
      distance->SetPoint(point);
      distance->Run();
      if (distance->GetDistance() < nearestDistance) {
        nearestDistance = distance->GetDistance();
        nearestParam = distance->GetParam();
        nearest = edge;
      }
    } catch (const VKMError&) {
      // An edge whose operator throws is skipped, so the remaining edges can still give a foot.
      continue;
    }
  }
  if (!nearest) return std::nullopt;

  const VKMMathPoint onEdge = nearest->GetFirstCurve()->EvalPoint(nearestParam);
  // The face's own trace of the edge gives the surface's parameter there; without one the foot is
  // found on the surface, from the start.
  if (const VKMPCurve* trace = nearest->GetGeometryOnFace(&_face)) {
    // The curve's parameter is used on the trace as it is, which relies on both sharing one
    // parametrization.
    return Foot{trace->EvalSurParam(nearestParam), onEdge, nearest};
  }
  // The surface operator exists only once Nearest has made it, which NearestOnFace attempts before
  // it comes here. The result is not tested against the face, as the point was taken from one of
  // its edges.
  if (!_distance) return std::nullopt;
  _distance->SetPoint(onEdge, start);
  _distance->Run();
  if (!_distance->HasResult()) return std::nullopt;
  return Foot{_distance->GetParam(), onEdge, nearest};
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
  // Only the nearest hit is tested against the face: with hits at distance 2 outside it and 5
  // inside it, the answer is nothing. No hits give nothing as well.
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
  // The operator is reused, so it has to be given the new parameter before each run.
  _position->SetSurParam(param);
  _position->Run();
  // Any location other than outside counts as on the face, its boundary included.
  if (_position->GetLocation() == VKMIHWBPositionPtFaceOperator::kOutside) return std::nullopt;
  return param;
}

}  // namespace vkm
