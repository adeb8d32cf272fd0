#pragma once

#include <memory>
#include <optional>
#include <span>

#include "platform/geometry/measure/SurfaceDistance.h"
#include "platform/geometry/plain/AnalyticSurface.h"
#include "platform/geometry/plain/NurbsSurfaceData.h"

class VKMGeoFactory;
class VKMPolyGeometricForm;
class VKMSurface;

namespace vkm {

/// Nothing for a form that is no surface. A sphere, which has no axis, turns about `sphereAxis`.
std::optional<AnalyticSurface> SurfaceOfForm(const VKMPolyGeometricForm& form,
                                             const VKMMathVector& sphereAxis);

/// The value of v at which a cone closes.
double ApexOf(const AnalyticSurface& cone);

/// The surface under a face to be built, as a value outside the factory.
class Support {
public:
  struct Foot {
    VKMSurParam param;
    VKMMathPoint point;
    VKMMathVector normal;
  };

  explicit Support(const AnalyticSurface& shape)
      : _shape(std::make_unique<AnalyticSurface>(shape)) {}
  explicit Support(const NurbsSurfaceData& shape);
  /// The shape of an elementary surface or a NURBS.
  static std::optional<Support> Of(const VKMSurface* surface);

  const ParametricSurface& Shape() const { return *_shape; }
  /// Null unless the surface is analytic and of that kind.
  const AnalyticSurface* As(AnalyticSurface::Kind kind) const;

  /// The apex of a cone, if it lies within that distance of the point.
  std::optional<VKMMathPoint> ApexNear(const VKMMathPoint& point, double distance) const;

  /// The nearest point; on a NURBS, the one reached from `near` when that is given.
  Foot FootOf(const VKMMathPoint& point, const std::optional<VKMSurParam>& near = {}) const;

  VKMSurface* Create(VKMGeoFactory& factory) const;

private:
  std::unique_ptr<const ParametricSurface> _shape;
  mutable std::optional<SurfaceDistance> _distance;  // of a NURBS
};

/// The point moved, by at most `reach`, to where the surfaces meet.
///
/// It hardly moves along surfaces that are tangent there, whose intersection is ill-defined. The
/// result varies smoothly with the point, whatever the angle between them.
VKMMathPoint Snapped(const VKMMathPoint& point, std::span<const Support* const> supports,
                     double reach);

}  // namespace vkm
