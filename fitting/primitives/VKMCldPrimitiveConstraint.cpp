/*
 * Decides whether a point lies within bounds learnt from earlier points, kept either as an
 * interval of signed squared distances along a direction or as an arc round it. For both types
 * Reset starts from one point, Init widens the bounds to take in another, and Respect tests
 * without changing them. Reset has to come first, and the same reference should be passed
 * throughout.
 */
#include "VKMCldPrimitiveConstraint.h"

#include <algorithm>

#include "VKMCldPrimitive.h"

void VKMCldExtentConstraint::Reset(const VKMMathVector& vector, const VKMMathVector& reference) {
  _minimum = _maximum = VKMCldPrimitive::SignedSqDistOnLineNormalized(reference, vector);
}

void VKMCldExtentConstraint::Init(const VKMMathVector& vector, const VKMMathVector& reference) {
  const double value = VKMCldPrimitive::SignedSqDistOnLineNormalized(reference, vector);
  _minimum = std::min(_minimum, value);
  _maximum = std::max(_maximum, value);
}

bool VKMCldExtentConstraint::Respect(const VKMMathVector& vector,
                                     const VKMMathVector& reference) const {
  const double value = VKMCldPrimitive::SignedSqDistOnLineNormalized(reference, vector);
  return _minimum <= value && value <= _maximum;
}

void VKMCldExtentConstraint::Shift(double signedSquare) {
  _minimum += signedSquare;
  _maximum += signedSquare;
}

void VKMCldSectorConstraint::Reset(const VKMMathVector& vector, const VKMMathVector&) {
  _zeroDirection = vector;
  _gapStart = 0;
  _gapEnd = VKM2PI;
}

void VKMCldSectorConstraint::Init(const VKMMathVector& vector, const VKMMathVector& reference) {
  const double angle = AngleOf(vector, reference);
  const bool isInGap = _gapStart < angle && angle < _gapEnd;
  // The nearer bound of the gap moves to the angle. From (0, 2 pi), angle 1 gives (1, 2 pi) and
  // angle 6 then gives (1, 6), so Respect accepts 0.5 and refuses 3.
  if (isInGap) (angle - _gapStart <= _gapEnd - angle ? _gapStart : _gapEnd) = angle;
}

bool VKMCldSectorConstraint::Respect(const VKMMathVector& vector,
                                     const VKMMathVector& reference) const {
  const double angle = AngleOf(vector, reference);
  return angle <= _gapStart || angle >= _gapEnd;
}

double VKMCldSectorConstraint::AngleOf(const VKMMathVector& vector,
                                       const VKMMathVector& reference) const {
  return _zeroDirection.Across(reference).GetAngleTo(vector.Across(reference), reference);
}
