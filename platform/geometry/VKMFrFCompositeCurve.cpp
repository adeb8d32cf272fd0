/*
 * Maps the chain's parameter to an element and a parameter of its own, and maps the elements'
 * breaks back. `Eval` and `Joints` use inverse formulas over `_starts`, so a change to one needs
 * the same change in the other.
 */
#include "platform/geometry/VKMFrFCompositeCurve.h"

#include "platform/geometry/internal/Require.h"

VKMFrFCompositeCurve::VKMFrFCompositeCurve(std::vector<Element> elements)
    : _elements(std::move(elements)), _starts{0} {
  vkm::Require(!_elements.empty(), "A composite curve needs an element.");
  for (const Element& element : _elements) {
    vkm::Require(element.curve && element.limits.IsFinite(),
                 "An element of a composite curve needs a curve and finite limits.");
    // Spans of 2 and 3 give the starts 0, 2, 5.
    _starts.push_back(_starts.back() + element.limits.GetSpan());
  }
}

vkm::CurveJet VKMFrFCompositeCurve::Eval(double t) const {
  // Leaving out both ends of `_starts` sends values outside the chain to the first or last
  // element. With 0, 2, 5, a `t` of 2 already belongs to the second element.
  const auto start = std::upper_bound(_starts.begin() + 1, _starts.end() - 1, t) - 1;
  const Element& element = _elements[start - _starts.begin()];
  const VKMCrvLimits& limits = element.limits;
  const bool forward = element.orientation >= 0;
  // Backwards with limits 1 to 4 and a start of 2, a `t` of 3 gives 4 - 1 = 3.
  const double own = forward ? limits.GetLow() + (t - *start) : limits.GetHigh() - (t - *start);

  // Running backwards, the arc that starts at a knot is the one below it.
  const bool fromBelow = forward ? own == limits.GetHigh() : own > limits.GetLow();
  vkm::CurveJet jet = element.curve->Eval(fromBelow ? vkm::JustBelow({limits.GetLow(), own}) : own);
  // The derivatives come from the arc below, but the point must be the one at `own` itself.
  if (fromBelow) jet.point = element.curve->EvalPoint(own);
  // Reversal changes the sign of the first derivative; a second derivative keeps its own.
  if (!forward) jet.first = -jet.first;
  return jet;
}

std::vector<double> VKMFrFCompositeCurve::GetBreaks(const VKMCrvLimits& within) const {
  return Joints(within, false);
}

std::vector<double> VKMFrFCompositeCurve::GetCorners(const VKMCrvLimits& within) const {
  return Joints(within, true);
}

std::vector<double> VKMFrFCompositeCurve::Joints(const VKMCrvLimits& within,
                                                 bool cornersOnly) const {
  // The joints between elements count as breaks and as corners, even where the elements meet
  // smoothly.
  std::vector<double> joints(_starts.begin() + 1, _starts.end() - 1);
  for (size_t i = 0; i < _elements.size(); ++i) {
    const auto& [curve, limits, orientation] = _elements[i];
    for (const double own : cornersOnly ? curve->GetCorners(limits) : curve->GetBreaks(limits))
      joints.push_back(_starts[i] +
                       (orientation >= 0 ? own - limits.GetLow() : limits.GetHigh() - own));
  }
  std::erase_if(joints, [&](double t) { return t <= within.GetLow() || t >= within.GetHigh(); });
  std::ranges::sort(joints);
  // An element's break can fall on a joint, and an element of no span repeats one; `unique` needs
  // the sorting above to find them.
  joints.erase(std::unique(joints.begin(), joints.end()), joints.end());
  return joints;
}
