#pragma once

#include "platform/base/VKMBaseUnknown.h"
#include "platform/math/VKMMathPoint.h"

/// What a filling must meet along one boundary curve: its points, and a tangent plane at each.
///
/// The object is counted. Every query answers 0 when it has written its outputs.
class VKM_EXPORT VKMCContactDerivative : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMCContactDerivative, VKMBaseUnknown)

  /// The range of the parameter `t` of the other queries.
  virtual int Bounds(double* low, double* high) const = 0;

  /// Whether a contact of that order is provided, and whether it is geometric.
  virtual int HasContact(short order, unsigned char* answer) const = 0;
  virtual int IsGeometricalContact(short order, unsigned char* answer) const = 0;

  virtual int D0(double t, VKMMathPoint* point) = 0;

  /// `u` and `v` span the tangent plane; their cross product has either sign.
  virtual int D1(double t, VKMMathPoint* point, VKMMathVector* u, VKMMathVector* v) = 0;
  virtual int D2(double t, VKMMathPoint* point, VKMMathVector* u, VKMMathVector* v,
                 VKMMathVector* uu, VKMMathVector* uv, VKMMathVector* vv) = 0;

  /// The derivative of the curve of that order.
  virtual int D0Derivative(int order, double t, VKMMathVector* derivative) = 0;

  /// The parameters at which the contact is less smooth. The base has none.
  virtual int GetNbKnots(int* count) const;
  virtual int GetKnots(double* knots) const;

  /// A length, and an angle in degrees.
  virtual int ToleranceG0(double t, double* tolerance) const = 0;
  virtual int ToleranceG1(double t, double* tolerance) const = 0;
  virtual int ToleranceG2(double t, double* tolerance) const = 0;
  virtual void SetToleranceG2(const double& tolerance) = 0;

  /// The base measures a fine polyline of `D0`.
  virtual int GetLength(double* length);

  /// The base does nothing.
  virtual void SetToleranceG0(const double& tolerance);

protected:
  VKMCContactDerivative() = default;
};
