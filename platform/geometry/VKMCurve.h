#pragma once

#include "platform/base/VKMList.h"
#include "platform/geometry/plain/PlainCurve.h"
#include "platform/model/VKMGeometry.h"

namespace vkm {

class GeometryCloner;

/// One coordinate of a curve as a function of its parameter. The curve must outlive it.
class CoordinateFunction {
public:
  CoordinateFunction(const ParametricCurve& curve, int axis) : _curve(&curve), _axis(axis) {}

  double Eval(double t) const { return _curve->EvalPoint(t)[_axis]; }
  double EvalFirstDeriv(double t) const { return _curve->EvalFirstDeriv(t)[_axis]; }
  double EvalSecondDeriv(double t) const { return _curve->EvalSecondDeriv(t)[_axis]; }

private:
  const ParametricCurve* _curve;
  int _axis;
};

}  // namespace vkm

/// A curve in a factory, with finite limits. `vkm::ParametricCurve` has its evaluations, which
/// need no preparation.
///
/// The factory's creation calls make each kind. They answer null for a null input, and raise a
/// `VKMError` for values that describe no curve.
class VKM_EXPORT VKMCurve : public VKMGeometry, public vkm::ParametricCurve {
  VKM_DECLARE_GEOMETRY(VKMCurve, VKMGeometry, 0x3000002)

  const VKMCrvLimits& GetLimits() const { return _limits; }
  VKMCrvParam GetStartLimit() const { return _limits.GetLow(); }
  VKMCrvParam GetEndLimit() const { return _limits.GetHigh(); }

  /// Limits that are not finite raise a `VKMError`.
  void SetLimits(const VKMCrvLimits& limits);

  /// x(t), y(t) and z(t).
  std::array<vkm::CoordinateFunction, 3> GetCoordinateFunctions() const {
    return {{{*this, 0}, {*this, 1}, {*this, 2}}};
  }

  /// Only a NURBS, or an edge curve that designates one, has knots. Other curves have one arc.
  virtual const VKMKnotVector* GetKnotVector() const { return nullptr; }
  int GetNumberOfArcs() const { return GetKnotVector() ? GetKnotVector()->GetNumberOfArcs() : 1; }

  /// The same curve in space, in the same parameter, as a value. There is none for a p-curve on a
  /// curved surface.
  virtual std::optional<vkm::PlainCurve> GetPlainCurve() const = 0;

  VKMMathBox GetBoundingBox() const override;

protected:
  explicit VKMCurve(const VKMCrvLimits& limits);

private:
  friend class vkm::GeometryCloner;
  virtual VKMCurve* Clone(vkm::GeometryCloner& cloner) const = 0;

  VKMCrvLimits _limits;
};

using VKMCurve_var = VKMRef<VKMCurve>;
using VKMListPtrVKMCurve = VKMListPtr<VKMCurve>;

namespace vkm {

/// A factory curve that is a plain curve of type `Shape` and nothing more.
template <class Shape>
class CurveOfShape : public VKMCurve {
public:
  const Shape& GetShape() const { return _shape; }

  CurveJet Eval(double t) const final { return _shape.Eval(t); }
  VKMMathPoint EvalPoint(double t) const final { return _shape.EvalPoint(t); }
  double GetPeriod() const final { return _shape.GetPeriod(); }
  std::vector<double> GetBreaks(const VKMCrvLimits& within) const final {
    return _shape.GetBreaks(within);
  }
  std::vector<double> GetCorners(const VKMCrvLimits& within) const final {
    return _shape.GetCorners(within);
  }
  std::optional<PlainCurve> GetPlainCurve() const final { return _shape; }

protected:
  CurveOfShape(const Shape& shape, const VKMCrvLimits& limits) : VKMCurve(limits), _shape(shape) {}

private:
  Shape _shape;
};

}  // namespace vkm
