#pragma once

#include "platform/geometry/VKMCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/measure/Intersections.h"

class VKMSoftwareConfiguration;

/// The isolated points that a line shares with any surface, or any curve with a plane.
///
/// A line or a plane is unbounded unless limits are given; other geometry has its own limits. A
/// stretch that lies in the surface gives no point. The operator holds a reference on its geometry,
/// and keeps what it has prepared of one when it is given a new other.
class VKM_EXPORT VKMIntersectionCrvSur final : public vkm::RefCounted {
public:
  /// The curve meets the surface where it comes within `tolerance`.
  VKMIntersectionCrvSur(VKMCurve& curve, VKMSurface& surface, double tolerance);

  /// Another object drops the limits that were given for the last. Null raises a `VKMError`.
  void SetCurve(VKMCurve* curve);
  void SetSurface(VKMSurface* surface);

  void SetLimits(const VKMCrvLimits& limits);
  void SetLimits(const VKMSurLimits& limits);

  /// Raises a `VKMError` when there is neither a line nor a plane.
  void Run();

  /// Each point once, by rising curve parameter.
  const std::vector<vkm::CurveSurfaceHit>& GetPoints() const { return _points; }
  int GetNumberOfPoints() const { return static_cast<int>(_points.size()); }

private:
  VKMCurve_var _curve;
  VKMSurface_var _surface;
  double _tolerance;
  std::optional<VKMCrvLimits> _curveLimits;
  std::optional<VKMSurLimits> _surfaceLimits;
  std::optional<vkm::CurvePlaneIntersector> _preparedCurve;
  std::optional<vkm::LineSurfaceIntersector> _preparedSurface;
  std::vector<vkm::CurveSurfaceHit> _points;
};

/// Both answer a new operator, which the caller releases. They answer null for a null factory or
/// geometry, and when there is neither a line nor a plane. The tolerance is the factory's smallest
/// length; the configuration and the skill have no effect.
VKM_EXPORT VKMIntersectionCrvSur* VKMPGMCreateIntersection(VKMGeoFactory* factory,
                                                           VKMSoftwareConfiguration* configuration,
                                                           VKMCurve* curve, VKMSurface* surface,
                                                           int skill = 1);
