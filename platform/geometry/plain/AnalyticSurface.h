#pragma once

#include "platform/geometry/plain/ParametricSurface.h"
#include "platform/math/VKMMathPlane.h"

namespace vkm {

/// A plane, cylinder, cone, sphere or torus as a value.
///
/// On a plane, (u, v) are the coordinates of its frame. The others turn about the frame's normal,
/// with u the angle from its first direction, and their normals point away from the axis, the
/// centre or the tube's centre. A radius that is not positive, or a value that is not finite,
/// raises a `VKMError`.
class VKM_EXPORT AnalyticSurface final : public ParametricSurface {
public:
  enum class Kind { Plane, Cylinder, Cone, Sphere, Torus };

  static AnalyticSurface Plane(const VKMMathPlane& frame);

  /// v is the height above the frame.
  static AnalyticSurface Cylinder(const VKMMathPlane& frame, double radius);

  /// v is the length along a ruling from the frame, where the radius is `radius`, which may be 0.
  /// The cone widens with v for a half-angle in (0, pi/2) and narrows for one in (-pi/2, 0).
  static AnalyticSurface Cone(const VKMMathPlane& frame, double radius, double halfAngle);

  /// v is the latitude.
  static AnalyticSurface Sphere(const VKMMathPlane& frame, double radius);

  /// v is the angle about the tube, from the outer equator towards the frame's normal.
  static AnalyticSurface Torus(const VKMMathPlane& frame, double majorRadius, double minorRadius);

  Kind GetKind() const { return _kind; }
  const VKMMathPlane& GetFrame() const { return _frame; }

  /// The major radius of a torus.
  double GetRadius() const { return _radius; }
  double GetMinorRadius() const { return _minorRadius; }
  double GetHalfAngle() const { return _halfAngle; }

  /// The whole surface, cut `size` from the frame where it has no end. A cone ends at its apex.
  VKMSurLimits GetNaturalLimits(double size) const;

  SurfaceJet Eval(const VKMSurParam& at) const override;
  VKMMathPoint EvalPoint(const VKMSurParam& at) const override;
  VKMMathVector EvalNormal(const VKMSurParam& at) const override;
  double GetPeriod(int direction) const override;
  const AnalyticSurface* GetAnalyticSurface() const override { return this; }

  /// Whether the limits stay on the sheet that `Project` serves: not past a cone's apex or a
  /// sphere's pole, and not on a torus whose tube overlaps itself.
  bool IsSingleSheet(const VKMSurLimits& limits) const;

  /// The nearest point of the whole surface. `near` chooses among the periods, and gives the
  /// angles that the point leaves open, as it does on the axis.
  VKMSurParam Project(const VKMMathPoint& point, const VKMSurParam& near) const;

private:
  AnalyticSurface(Kind kind, const VKMMathPlane& frame, double radius, double minorRadius,
                  double halfAngle);

  struct Meridian;
  Meridian MeridianAt(double v) const;
  double ApexParameter() const { return -_radius / std::sin(_halfAngle); }

  Kind _kind;
  VKMMathPlane _frame;
  double _radius;
  double _minorRadius;
  double _halfAngle;
};

}  // namespace vkm
