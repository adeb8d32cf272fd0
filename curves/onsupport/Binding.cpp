#include "curves/onsupport/Binding.h"

#include <span>

#include "VKMCldProjectionOper.h"
#include "platform/cloud/VKMCldUniCell.h"

namespace vkm::onsupport {

Binding::Binding(VKMCldGenEntity& support, double radius)
    : _support(support),
      _factory(support.GetFactory()),
      _projector(VKMCldProjectionOper::GetOperator(&support)),
      _radius(radius) {
  for (VKMCldUniCell* cell : support.GetUniCells()) {
    if (cell->IsLoaded(VKMCldData::Projection)) continue;
    cell->Load(VKMCldData::Projection);
    _loadedCells.push_back(cell);
  }
  if (!_projector) return;
  _projector->SetParameters(false, true, radius, 0.0);
  _projector->SetProjectionMode(VKMCldProjectionOper::kAlongLine);
}

Binding::~Binding() {
  // A factory that closes takes the support and its projector with it.
  if (_factory->IsClosed()) return;
  if (_projector) VKMCldProjectionOper::ReleaseOperator(&_support);
  for (VKMCldUniCell* cell : _loadedCells) cell->Unload(VKMCldData::Projection);
}

bool Binding::IsUsable() const { return _projector && !_factory->IsClosed() && !_support.IsGone(); }

std::optional<Binding::Hit> Binding::Project(const VKMMathPoint& point,
                                             const VKMMathVector& direction, double reach) const {
  // The projector's other users leave it in their own mode and radius.
  _projector->SetProjectionMode(VKMCldProjectionOper::kAlongLine);
  _projector->SetProjectionDirection(direction);
  std::optional<Hit> found;
  for (double radius = _radius; !found && radius <= kWidestRadius * _radius; radius *= 2) {
    _projector->SetParameters(false, true, radius, 0.0);
    Hit hit;
    if (!_projector->Run(point) ||
        _projector->GetResult(hit.point, VKMCldProjectionOper::kOnMesh) ==
            VKMCldProjectionOper::kNoProjection) {
      break;
    }
    const bool hasNormal = _projector->GetNormal(hit.normal);
    if (hit.point.DistanceTo(point) <= reach) found = hit;
    // A mesh is hit where the line meets it, whatever the radius.
    if (hasNormal) break;
  }
  _projector->SetParameters(false, true, _radius, 0.0);
  return found;
}

std::optional<Binding::Hit> Binding::FirstInSight(const VKMMathPoint& point,
                                                  const VKMMathVector& direction, double tolerance,
                                                  double reach, bool isOneSided) const {
  if (direction.IsZero() || !direction.IsFinite() || !point.IsFinite()) return std::nullopt;
  const VKMMathBox box = _support.GetBoundingBox();
  const double distance = box.GetDiagonal().Norm() + point.DistanceTo(box.GetCenter());
  _projector->SetProjectionMode(VKMCldProjectionOper::kAlongLine);
  std::optional<Hit> found;
  // A view gives the line of sight, whose side the user may have turned.
  const int sides = isOneSided ? 1 : 2;
  const VKMMathVector alongs[] = {direction.Normalized(), -direction.Normalized()};
  for (const VKMMathVector& along : std::span(alongs, sides)) {
    _projector->SetProjectionDirection(along);
    const VKMMathPoint eye = point - distance * along;
    for (double radius = tolerance; radius <= kWidestSightRadius * tolerance; radius *= 2) {
      _projector->SetParameters(false, true, radius, 0.0);
      Hit hit;
      if (!_projector->Run(eye) ||
          _projector->GetResult(hit.point, VKMCldProjectionOper::kOnMesh) ==
              VKMCldProjectionOper::kNoProjection) {
        continue;
      }
      _projector->GetNormal(hit.normal);
      // A point of a scan or a cloud lies beside the line: the hit is where the line passes it, so
      // that the hits of a row of lines keep their order.
      hit.point = eye + Dot(hit.point - eye, along) * along;
      // A wider search only finds points nearer to the eye.
      if (hit.point.DistanceTo(point) <= reach) found = hit;
      break;
    }
    if (found) break;
  }
  _projector->SetParameters(false, true, _radius, 0.0);
  return found;
}

std::optional<VKMMathPoint> Binding::Nearest(const VKMMathPoint& point) const {
  _projector->SetProjectionMode(VKMCldProjectionOper::kNearest);
  VKMMathPoint nearest;
  const bool isFound =
      _projector->Run(point) && _projector->GetResult(nearest, VKMCldProjectionOper::kOnMesh) !=
                                    VKMCldProjectionOper::kNoProjection;
  _projector->SetProjectionMode(VKMCldProjectionOper::kAlongLine);
  if (!isFound) return std::nullopt;
  return nearest;
}

std::optional<double> Binding::DistanceTo(const VKMMathPoint& point) const {
  const auto nearest = Nearest(point);
  if (!nearest) return std::nullopt;
  return nearest->DistanceTo(point);
}

}  // namespace vkm::onsupport
