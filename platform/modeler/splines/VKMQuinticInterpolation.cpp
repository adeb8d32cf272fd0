/*
 * Builds a single Bézier arc of degree 5 from the position and derivatives at its two ends. The
 * creating function checks the input and packs it into two jets; Run scales the derivatives to a
 * unit parameter, fills in free second derivatives and places the six poles. GetResult needs a
 * successful Run before it.
 */
#include "platform/modeler/splines/VKMQuinticInterpolation.h"

#include <algorithm>

#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/model/VKMGeoFactory.h"

int VKMQuinticInterpolation::Run() {
  constexpr int kDegree = 5;
  _result.reset();
  // Works on a copy, so that a second Run does not scale the derivatives again.
  auto [start, end] = _ends;
  const VKMMathVector chord = end.point - start.point;
  const double meanSpeed = (start.first.Norm() + end.first.Norm()) / 2;
  // A chord of length 10 with first derivatives of length 4 and 6 gives a span of 10 / 5 = 2.
  const double span = chord.Norm() > 0 && meanSpeed > 0 ? chord.Norm() / meanSpeed : 1;

  // From here on the derivatives are those for a parameter from 0 to 1.
  start.first *= span;
  end.first *= span;
  // By the chain rule a second derivative scales with the square of the span. The formula for a
  // free one needs both first derivatives scaled already, so this has to follow the two lines
  // above.
  start.second = _codes[0] == kBothDerivatives ? span * span * start.second
                                               : 6 * chord - 4 * start.first - 2 * end.first;
  end.second = _codes[1] == kBothDerivatives ? span * span * end.second
                                             : 2 * start.first + 4 * end.first - 6 * chord;

  // A Bézier arc of degree 5 has the end derivatives 5 (P1 - P0) and 20 (P2 - 2 P1 + P0); the
  // poles come from solving these for P1 and P2, and likewise at the other end.
  constexpr double kFirst = kDegree, kSecond = kDegree * (kDegree - 1);
  std::vector<VKMMathPoint> poles{start.point,
                                  start.point + start.first / kFirst,
                                  start.point + 2 * start.first / kFirst + start.second / kSecond,
                                  end.point - 2 * end.first / kFirst + end.second / kSecond,
                                  end.point - end.first / kFirst,
                                  end.point};
  // The span can still round to zero when the chord is tiny against the derivatives, and an arc
  // needs a positive one.
  if (!(span > 0) || !std::ranges::all_of(poles, &VKMMathPoint::IsFinite)) return 1;
  _result.emplace(VKMKnotVector(kDegree, false, 1, {0, span}), std::move(poles));
  return 0;
}

VKMNurbsCurve* VKMQuinticInterpolation::GetResult(VKMGeoFactory* factory) const {
  return _result && factory ? factory->CreateNurbsCurve(*_result) : nullptr;
}

VKMQuinticInterpolation* VKMCreateCrvQuinticInterpolation(
    VKMGeoFactory* factory, const VKMSoftwareConfiguration*, const VKMMathSetOfPointsND* points,
    const VKMMathSetOfPointsND* firstDerivatives, const VKMMathSetOfPointsND* secondDerivatives,
    const std::array<int, 2>& codes) {
  const auto isPair = [](const VKMMathSetOfPointsND* set) {
    return set && set->GetNumberOfPoints() == 2;
  };
  if (!factory || !isPair(points) || !isPair(firstDerivatives)) return nullptr;

  std::array<vkm::CurveJet, 2> ends;
  for (const int end : {0, 1}) {
    ends[end].point = points->GetPoint(end);
    ends[end].first = firstDerivatives->GetPoint(end).AsVector();
    // The second derivative may stay unset here, since Run replaces it for this code.
    if (codes[end] == VKMQuinticInterpolation::kFirstDerivative) continue;
    if (codes[end] != VKMQuinticInterpolation::kBothDerivatives || !isPair(secondDerivatives))
      return nullptr;
    ends[end].second = secondDerivatives->GetPoint(end).AsVector();
  }
  return new VKMQuinticInterpolation(ends, codes);
}
