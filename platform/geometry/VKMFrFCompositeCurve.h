#pragma once

#include "platform/geometry/plain/ParametricCurve.h"

/// A chain of limited curves, outside any factory. The curves must outlive it.
///
/// Its parameter starts at 0, and each element takes up as much of it as its own limits span.
class VKM_EXPORT VKMFrFCompositeCurve final : public vkm::ParametricCurve {
public:
  struct Element {
    const vkm::ParametricCurve* curve;
    VKMCrvLimits limits;

    /// -1 runs the element from its high limit to its low one.
    short orientation = 1;
  };

  /// No element, a null curve or limits that are not finite raise a `VKMError`.
  explicit VKMFrFCompositeCurve(std::vector<Element> elements);

  const std::vector<Element>& GetElements() const { return _elements; }
  VKMCrvLimits GetLimits() const { return {0, _starts.back()}; }

  vkm::CurveJet Eval(double t) const override;
  std::vector<double> GetBreaks(const VKMCrvLimits& within) const override;
  std::vector<double> GetCorners(const VKMCrvLimits& within) const override;

private:
  std::vector<double> Joints(const VKMCrvLimits& within, bool cornersOnly) const;

  std::vector<Element> _elements;

  /// Where each element starts, then where the last one ends.
  std::vector<double> _starts;
};
