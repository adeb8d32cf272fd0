/*
 * Turns two points or a direction into an origin, a unit direction and a scale, and finds where
 * two such lines meet. The scale converts parameters to lengths, so that gaps are compared as
 * lengths. `Intersect` solves for the crossing of the whole lines first, then fits it to the two
 * ranges.
 */
#include "platform/math/VKMMathLine.h"

#include <algorithm>

void VKMMathLine::Set(const VKMMathPoint& start, const VKMMathPoint& end) {
  const VKMMathVector chord = end - start;
  Set(start, chord);
  // The other overload leaves a scale of 1. The chord's length replaces it: a chord (3, 4, 0)
  // gives 5, so parameter 1 lands on `end`.
  if (_scale > 0) _scale = Dot(chord, _direction);
}

void VKMMathLine::Set(const VKMMathPoint& origin, const VKMMathVector& direction) {
  _origin = origin;
  _direction = direction.IsFinite() ? direction.Normalized() : VKMMathVector();
  _scale = _direction.IsZero() ? 0 : 1;
}

bool VKMMathLine::Intersect(const VKMMathLine& other, double otherMin, double otherMax,
                            double thisMin, double thisMax, double gap, double& otherParameter,
                            double& thisParameter) const {
  if (_direction.IsParallel(other._direction)) return false;
  // `std::clamp` needs ordered bounds. The negated form also rejects NaN.
  if (!(otherMin <= otherMax && thisMin <= thisMax)) return false;

  const VKMMathVector across = Cross(_direction, other._direction);
  const VKMMathVector offset = other._origin - _origin;
  if (!(std::abs(Dot(offset, across.Normalized())) <= gap)) return false;

  // Triple products with this vector give lengths along each line. For the x axis and a line along
  // y from (3, -2, 0), they are 3 and 2.
  const VKMMathVector dual = across / across.SquareNorm();
  const double thisCrossing = TripleProduct(offset, other._direction, dual) / _scale;
  const double otherCrossing = TripleProduct(offset, _direction, dual) / other._scale;
  double onThis = std::clamp(thisCrossing, thisMin, thisMax);
  double onOther = std::clamp(otherCrossing, otherMin, otherMax);

  const bool crossesInReach = std::abs(onThis - thisCrossing) * _scale <= gap &&
                              std::abs(onOther - otherCrossing) * other._scale <= gap;
  if (!crossesInReach) {
    // At a shallow angle the two ranges can still pass within the gap, far from the crossing.
    onOther = std::clamp(other.Project(EvalPoint(onThis)), otherMin, otherMax);
    // Projects the point just clamped on `other`, so both parameters are in range when the
    // distance is tested.
    onThis = std::clamp(Project(other.EvalPoint(onOther)), thisMin, thisMax);
    if (!(EvalPoint(onThis).DistanceTo(other.EvalPoint(onOther)) <= gap)) return false;
  }
  otherParameter = onOther;
  thisParameter = onThis;
  return true;
}
