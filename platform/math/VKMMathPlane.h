#pragma once

#include <optional>

#include "platform/base/VKMStatus.h"
#include "platform/math/VKMMathLine.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathPoint2D.h"

/// A plane with an orthonormal frame, whose normal is first x second. The default is the xy plane.
///
/// Zero, collinear or non-finite directions, or an origin that is not finite, leave a frame through
/// the point that holds what they do give, but no plane: `Set` answers E_FAIL and `IsValid` false
/// until a later `Set` succeeds, so a constructor's failure is never lost. Collinearity is judged
/// by angle, not by size.
class VKM_EXPORT VKMMathPlane {
public:
  VKMMathPlane() = default;

  /// The normal has any length. The directions are repeatable, and axis-aligned if it is.
  VKMMathPlane(const VKMMathPoint& origin, const VKMMathVector& normal) { Set(origin, normal); }
  HRESULT Set(const VKMMathPoint& origin, const VKMMathVector& normal);

  /// The directions may be long and skew: the first is kept and the second made perpendicular.
  VKMMathPlane(const VKMMathPoint& origin, const VKMMathVector& first,
               const VKMMathVector& second) {
    Set(origin, first, second);
  }
  HRESULT Set(const VKMMathPoint& origin, const VKMMathVector& first, const VKMMathVector& second);

  /// The plane of a, b - a and c - a.
  VKMMathPlane(const VKMMathPoint& a, const VKMMathPoint& b, const VKMMathPoint& c) {
    Set(a, b, c);
  }
  HRESULT Set(const VKMMathPoint& a, const VKMMathPoint& b, const VKMMathPoint& c) {
    return Set(a, b - a, c - a);
  }

  void SetOrigin(const VKMMathPoint& origin) {
    _origin = origin;
    _isValid = _isValid && origin.IsFinite();
  }

  /// Whether the last `Set`, or the constructor, was given a plane. The default plane is one.
  bool IsValid() const { return _isValid; }

  const VKMMathPoint& GetOrigin() const { return _origin; }
  const VKMMathVector& GetFirstDirection() const { return _first; }
  const VKMMathVector& GetSecondDirection() const { return _second; }
  const VKMMathVector& GetNormal() const { return _normal; }
  void GetDirections(VKMMathVector& first, VKMMathVector& second) const {
    first = _first;
    second = _second;
  }

  /// From coordinates in the plane's frame to space.
  VKMMathPoint EvalPoint(double u, double v) const { return _origin + (u * _first + v * _second); }
  VKMMathPoint EvalPoint(const VKMMathPoint2D& uv) const { return EvalPoint(uv.x, uv.y); }
  VKMMathVector EvalVector(const VKMMathVector2D& uv) const {
    return uv.x * _first + uv.y * _second;
  }

  /// From space to coordinates in the plane's frame.
  VKMMathVector2D ProjectVector(const VKMMathVector& vector) const {
    return {Dot(vector, _first), Dot(vector, _second)};
  }
  VKMMathPoint2D Project(const VKMMathPoint& point) const {
    return VKMMathPoint2D(ProjectVector(point - _origin));
  }
  void Project(const VKMMathPoint& point, double& u, double& v) const {
    const VKMMathPoint2D uv = Project(point);
    u = uv.x;
    v = uv.y;
  }

  /// The nearest point of the plane.
  VKMMathPoint Foot(const VKMMathPoint& point) const {
    return point - SignedDistanceTo(point) * _normal;
  }

  /// Positive on the side of the normal.
  double SignedDistanceTo(const VKMMathPoint& point) const { return Dot(point - _origin, _normal); }
  double DistanceTo(const VKMMathPoint& point) const { return std::abs(SignedDistanceTo(point)); }

  /// The line's parameter at the plane. There is none when the sine of the angle between them is
  /// `epsilon` or less, even if the line lies in the plane.
  std::optional<double> Intersect(const VKMMathLine& line,
                                  double epsilon = vkm::kNumericalEpsilon) const;

private:
  VKMMathPoint _origin;
  VKMMathVector _first{1, 0, 0};
  VKMMathVector _second{0, 1, 0};
  VKMMathVector _normal{0, 0, 1};
  bool _isValid = true;
};

/// The coordinates of `point` in the plane's frame.
inline void Projection(const VKMMathPoint& point, const VKMMathPlane& plane, double& u, double& v) {
  plane.Project(point, u, v);
}
