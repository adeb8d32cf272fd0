#pragma once

#include <span>
#include <vector>

#include "platform/geometry/VKMKnotVector.h"
#include "platform/geometry/VKMSurParam.h"
#include "platform/math/VKMMathPoint.h"

namespace vkm {

struct PoleTerm {
  int pole;  ///< From 0.
  double factor;
};

/// A weighted sum of poles, by rising pole: a spline's point or derivative at one parameter.
using PoleForm = std::vector<PoleTerm>;

/// The value of a form for given poles.
VKM_EXPORT VKMMathVector Apply(const PoleForm& form, std::span<const VKMMathPoint> poles);

/// A place and its weight in a quadrature rule.
struct QuadratureNode {
  double at;
  double weight;
};

/// The Gauss rule of `count` nodes, 1 to 32, on each interval between rising `bounds`.
VKM_EXPORT std::vector<QuadratureNode> GaussNodes(std::span<const double> bounds, int count);

/// A knot vector that is not periodic, over rising distinct `knots`. Its inner knots have the given
/// continuity, as far as the degree allows.
VKM_EXPORT VKMKnotVector ClampedKnots(int degree, std::vector<double> knots, int continuity);

/// The B-spline functions of a knot vector. A periodic one raises a `VKMError`.
class VKM_EXPORT SplineBasis {
public:
  explicit SplineBasis(VKMKnotVector knots);

  const VKMKnotVector& GetKnotVector() const { return _knots; }
  int GetDegree() const { return _knots.GetDegree(); }
  int GetPoleCount() const { return static_cast<int>(_flat.size()) - GetDegree() - 1; }

  /// The largest difference between two poles of one form.
  int GetBandwidth() const { return GetDegree(); }

  /// The derivative of that order at `t`; order 0 is the point. An inner knot starts its arc, and
  /// the end arcs continue beyond the range.
  PoleForm Form(double t, int order = 0) const;

  /// The same into `form`, whose storage serves again.
  void Form(double t, int order, PoleForm& form) const;

private:
  VKMKnotVector _knots;
  std::vector<double> _flat;
};

/// The functions of a tensor-product surface, with the poles in the order of `NurbsSurfaceData`.
class VKM_EXPORT TensorBasis {
public:
  TensorBasis(VKMKnotVector knotsU, VKMKnotVector knotsV);

  /// Direction 0 is u and 1 is v.
  const SplineBasis& operator[](int direction) const { return direction == 0 ? _u : _v; }
  int GetPoleCount() const { return _u.GetPoleCount() * _v.GetPoleCount(); }
  int GetBandwidth() const { return _u.GetDegree() * _v.GetPoleCount() + _v.GetDegree(); }

  /// The partial derivative of those orders.
  PoleForm Form(const VKMSurParam& at, int orderU = 0, int orderV = 0) const;

private:
  SplineBasis _u;
  SplineBasis _v;
};

}  // namespace vkm
