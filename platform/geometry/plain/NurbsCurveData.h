#pragma once

#include <memory>
#include <span>

#include "platform/geometry/VKMKnotVector.h"
#include "platform/geometry/plain/ParametricCurve.h"

namespace vkm {

/// A NURBS curve as an immutable value outside any factory. Copies are cheap.
///
/// Bad data or arguments raise a `VKMError`.
class VKM_EXPORT NurbsCurveData final : public ParametricCurve {
public:
  /// As many finite poles as the knots ask for, and as many positive weights, or none.
  NurbsCurveData(VKMKnotVector knots, std::vector<VKMMathPoint> poles,
                 std::vector<double> weights = {});

  const VKMKnotVector& GetKnotVector() const;
  const std::vector<VKMMathPoint>& GetPoles() const;

  /// Empty unless the curve is rational, which equal weights do not make it.
  const std::vector<double>& GetWeights() const;
  bool IsRational() const { return !GetWeights().empty(); }
  VKMCrvLimits GetRange() const { return GetKnotVector().GetRange(); }

  CurveJet Eval(double t) const override;
  VKMMathPoint EvalPoint(double t) const override;
  double GetPeriod() const override;
  std::vector<double> GetBreaks(const VKMCrvLimits& within) const override;
  std::vector<double> GetCorners(const VKMCrvLimits& within) const override;

  /// The same curve with a knot of at least that multiplicity, at most the degree, at each value.
  /// The values lie within the range.
  [[nodiscard]] NurbsCurveData WithKnots(std::span<const double> values,
                                         int multiplicity = 1) const;

  /// The same curve in a degree that is no lower.
  [[nodiscard]] NurbsCurveData WithDegree(int degree) const;

  /// The part over `range`, with the same parameters and never periodic. Beyond the curve's own
  /// range it holds the continued end arcs; of a periodic curve it covers at most one period.
  [[nodiscard]] NurbsCurveData Segment(const VKMCrvLimits& range) const;

  /// Run backwards over the same range.
  [[nodiscard]] NurbsCurveData Reversed() const;

  /// With its parameter moved linearly onto another range.
  [[nodiscard]] NurbsCurveData Reparametrized(const VKMCrvLimits& range) const;

private:
  struct State;
  std::shared_ptr<const State> _state;
};

}  // namespace vkm
