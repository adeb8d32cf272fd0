#pragma once

#include <memory>
#include <span>

#include "platform/geometry/plain/NurbsCurveData.h"
#include "platform/geometry/plain/ParametricSurface.h"

namespace vkm {

/// A NURBS surface as an immutable value outside any factory. Copies are cheap.
///
/// Bad data or arguments raise a `VKMError`. The edits are those of `NurbsCurveData`, in one
/// direction.
class VKM_EXPORT NurbsSurfaceData final : public ParametricSurface {
public:
  /// Pole (i, j), counted from 0 along u and v, is entry `i * GetPoleCount(1) + j`. The weights
  /// are positive and in the same order, or absent.
  NurbsSurfaceData(VKMKnotVector knotsU, VKMKnotVector knotsV, std::vector<VKMMathPoint> poles,
                   std::vector<double> weights = {});

  const VKMKnotVector& GetKnotVector(int direction) const;
  int GetPoleCount(int direction) const {
    return GetKnotVector(direction).GetNumberOfControlPoints();
  }
  const std::vector<VKMMathPoint>& GetPoles() const;

  /// Empty unless the surface is rational, which equal weights do not make it.
  const std::vector<double>& GetWeights() const;
  bool IsRational() const { return !GetWeights().empty(); }
  VKMSurLimits GetRange() const {
    return {GetKnotVector(0).GetRange(), GetKnotVector(1).GetRange()};
  }

  SurfaceJet Eval(const VKMSurParam& at) const override;
  VKMMathPoint EvalPoint(const VKMSurParam& at) const override;
  VKMMathVector EvalNormal(const VKMSurParam& at) const override;
  double GetPeriod(int direction) const override;
  std::vector<double> GetBreaks(int direction, const VKMCrvLimits& within) const override;

  [[nodiscard]] NurbsSurfaceData WithKnots(int direction, std::span<const double> values,
                                           int multiplicity = 1) const;
  [[nodiscard]] NurbsSurfaceData WithDegree(int direction, int degree) const;
  [[nodiscard]] NurbsSurfaceData Segment(const VKMSurLimits& range) const;
  [[nodiscard]] NurbsSurfaceData Reversed(int direction) const;

private:
  struct State;
  std::shared_ptr<const State> _state;
};

}  // namespace vkm
