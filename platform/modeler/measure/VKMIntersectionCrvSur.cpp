/*
 * Finds where a curve meets a surface when at least one of them is simple: a straight curve or a
 * plane. The setters record inputs and drop the prepared intersector that a change makes stale.
 * `Run` builds the one it needs if it is missing, then refills the points. A surface tried against
 * many lines is therefore prepared once, and so is a curve tried against many planes.
 */
#include "platform/modeler/measure/VKMIntersectionCrvSur.h"

#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMLine.h"
#include "platform/geometry/internal/Require.h"
#include "platform/model/VKMGeoFactory.h"

namespace {

std::optional<vkm::LinearCurve> AsLine(const VKMCurve& curve) {
  const std::optional<vkm::PlainCurve> plain = curve.GetPlainCurve();
  const auto* line = plain ? std::get_if<vkm::LinearCurve>(&*plain) : nullptr;
  return line ? std::optional(*line) : std::nullopt;
}

}  // namespace

VKMIntersectionCrvSur::VKMIntersectionCrvSur(VKMCurve& curve, VKMSurface& surface, double tolerance)
    : _curve(&curve), _surface(&surface), _tolerance(tolerance) {}

void VKMIntersectionCrvSur::SetCurve(VKMCurve* curve) {
  vkm::Require(curve != nullptr, "An intersection needs its curve.");
  // Setting the same curve again keeps its limits but still discards its preparation. The
  // comparison must precede the assignment to `_curve`.
  if (curve != &*_curve) _curveLimits.reset();
  _preparedCurve.reset();
  _curve = curve;
}

void VKMIntersectionCrvSur::SetSurface(VKMSurface* surface) {
  vkm::Require(surface != nullptr, "An intersection needs its surface.");
  if (surface != &*_surface) _surfaceLimits.reset();
  _preparedSurface.reset();
  _surface = surface;
}

void VKMIntersectionCrvSur::SetLimits(const VKMCrvLimits& limits) {
  // Unset limits differ from given ones, so a first call drops the preparation, while repeating
  // equal limits keeps it.
  if (_curveLimits != limits) _preparedCurve.reset();
  _curveLimits = limits;
}

void VKMIntersectionCrvSur::SetLimits(const VKMSurLimits& limits) {
  if (_surfaceLimits != limits) _preparedSurface.reset();
  _surfaceLimits = limits;
}

void VKMIntersectionCrvSur::Run() {
  _points.clear();
  const auto* plane = dynamic_cast<const VKMPlane*>(&*_surface);
  if (const std::optional<vkm::LinearCurve> line = AsLine(*_curve)) {
    // The line's own limits are passed with each call below, so changing them leaves this
    // preparation valid.
    if (!_preparedSurface)
      _preparedSurface.emplace(
          *_surface, plane ? _surfaceLimits : _surfaceLimits.value_or(_surface->GetLimits()),
          _tolerance);
    // An edge curve or a p-curve that happens to be straight keeps its own limits.
    const bool unbounded = _curve->IsATypeOf(VKMLine::kType);
    _points = _preparedSurface->Intersect(
        *line, unbounded ? _curveLimits : _curveLimits.value_or(_curve->GetLimits()));
    return;
  }
  vkm::Require(plane != nullptr, "An intersection needs a line or a plane.");
  if (!_preparedCurve)
    _preparedCurve.emplace(*_curve, _curveLimits.value_or(_curve->GetLimits()), _tolerance);
  // The roles are swapped here: the curve's limits are part of its preparation, and the plane's go
  // with the call.
  _points = _preparedCurve->Intersect(plane->GetPlane(), _surfaceLimits);
}

VKMIntersectionCrvSur* VKMPGMCreateIntersection(VKMGeoFactory* factory, VKMSoftwareConfiguration*,
                                                VKMCurve* curve, VKMSurface* surface, int) {
  if (!factory || !curve || !surface) return nullptr;
  // Tests what `Run` would otherwise raise on.
  if (!surface->IsATypeOf(VKMPlane::kType) && !AsLine(*curve)) return nullptr;
  return new VKMIntersectionCrvSur(*curve, *surface, factory->GetTolerance().GetSmallestLength());
}
