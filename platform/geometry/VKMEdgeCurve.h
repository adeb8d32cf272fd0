#pragma once

#include <span>

#include "platform/geometry/VKMCurve.h"

class VKMPCurve;
class VKMSurface;

/// A curve that gathers, and uses, one or more curves that run along each other.
///
/// They all share its parameter and direction. The first is the one that it designates and
/// evaluates, and whose limits it starts with.
class VKM_EXPORT VKMEdgeCurve : public VKMCurve {
  VKM_DECLARE_GEOMETRY(VKMEdgeCurve, VKMCurve, 0x3400003)

  /// The designated curve, never null.
  VKMCurve* GetCurve() const { return _curves.front(); }
  std::span<VKMCurve* const> GetCurves() const { return _curves; }

  /// The first gathered p-curve on that surface, or null. Nothing is computed.
  VKMPCurve* GetCurveOn(const VKMSurface* surface) const;

  vkm::CurveJet Eval(double t) const final { return GetCurve()->Eval(t); }
  VKMMathPoint EvalPoint(double t) const final { return GetCurve()->EvalPoint(t); }
  double GetPeriod() const final { return GetCurve()->GetPeriod(); }
  std::vector<double> GetBreaks(const VKMCrvLimits& within) const final {
    return GetCurve()->GetBreaks(within);
  }
  std::vector<double> GetCorners(const VKMCrvLimits& within) const final {
    return GetCurve()->GetCorners(within);
  }
  std::optional<double> GetConstantSpeed() const final { return GetCurve()->GetConstantSpeed(); }
  const VKMKnotVector* GetKnotVector() const final { return GetCurve()->GetKnotVector(); }
  std::optional<vkm::PlainCurve> GetPlainCurve() const final { return GetCurve()->GetPlainCurve(); }

protected:
  /// No curve, or a null one, raises a `VKMError`.
  explicit VKMEdgeCurve(std::span<VKMCurve* const> curves);

private:
  std::vector<VKMCurve*> _curves;
};

/// The edge curve that `CreateSimCurve` makes.
class VKM_EXPORT VKMSimCurve final : public VKMEdgeCurve {
  VKM_DECLARE_GEOMETRY(VKMSimCurve, VKMEdgeCurve, 0x3430004)

  explicit VKMSimCurve(std::span<VKMCurve* const> curves) : VKMEdgeCurve(curves) {}

private:
  VKMCurve* Clone(vkm::GeometryCloner& cloner) const override;
};

/// The edge curve of borders that a host has merged. No operator makes one: hand a new one to
/// `VKMGeoFactory::Adopt`.
class VKM_EXPORT VKMMergedCurve final : public VKMEdgeCurve {
  VKM_DECLARE_GEOMETRY(VKMMergedCurve, VKMEdgeCurve, 0x3420004)

  explicit VKMMergedCurve(std::span<VKMCurve* const> curves) : VKMEdgeCurve(curves) {}

private:
  VKMCurve* Clone(vkm::GeometryCloner& cloner) const override;
};

/// Walks the curves that an edge curve gathers. A null edge curve has none.
class VKMEdgeCurveIterator {
public:
  explicit VKMEdgeCurveIterator(const VKMEdgeCurve* edgeCurve) {
    if (edgeCurve) _curves = edgeCurve->GetCurves();
  }

  /// Null after the last.
  VKMCurve* Next() { return _next < _curves.size() ? _curves[_next++] : nullptr; }

private:
  std::span<VKMCurve* const> _curves;
  size_t _next = 0;
};

using VKMEdgeCurve_var = VKMRef<VKMEdgeCurve>;
using VKMListPtrVKMEdgeCurve = VKMListPtr<VKMEdgeCurve>;
