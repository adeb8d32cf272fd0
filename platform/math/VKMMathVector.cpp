/*
 * Computes directions, rotations, angles and curvature for double vectors of widely differing
 * lengths. `Rescaled` calls `NearUnitScale` when a squared length is extreme, and the angle
 * methods rescale before multiplying components.
 */
#include "platform/math/VKMMathVector.h"

#include <algorithm>

VKMMathVector VKMMathVector::NearUnitScale() const {
  if (IsZero() || !IsFinite()) return *this;
  // Brings the largest component's magnitude into [1, 2): for (12, -4, 0) the exponent is -3,
  // giving (1.5, -0.5, 0).
  const int exponent = -std::ilogb((*this)[DominantAxis()]);
  return {std::scalbn(x, exponent), std::scalbn(y, exponent), std::scalbn(z, exponent)};
}

VKMMathVector VKMMathVector::AnyPerpendicular() const {
  if (IsZero() || !IsFinite()) return Axis(0);
  // The axis after the dominant one is at least 45 degrees away, so the difference is well formed.
  return Axis((DominantAxis() + 1) % 3).Across(*this).Normalized();
}

VKMMathVector VKMMathVector::Rotated(const VKMMathVector& axis, double angle) const {
  // Without this return, a zero axis would scale the vector by cos(angle).
  if (axis.IsZero()) return *this;
  const VKMMathVector unit = axis.Normalized();
  const VKMMathVector along = Dot(*this, unit) * unit;
  // The part along the axis stays, and the rest turns in the plane across it.
  return along + std::cos(angle) * (*this - along) + std::sin(angle) * Cross(unit, *this);
}

double VKMMathVector::GetAngleTo(const VKMMathVector& other) const {
  if (IsZero() || other.IsZero()) return 0;
  const VKMMathVector from = Rescaled();
  const VKMMathVector to = other.Rescaled();
  // Both arguments carry the same product of lengths, so no normalizing is needed.
  return std::atan2(Cross(from, to).Norm(), Dot(from, to));
}

double VKMMathVector::GetAngleTo(const VKMMathVector& other, const VKMMathVector& reference) const {
  const double angle = GetAngleTo(other);
  // The negated test sends zero and NaN to the plain angle.
  if (!(TripleProduct(reference.Rescaled(), Rescaled(), other.Rescaled()) < 0)) return angle;
  // The complement of a tiny angle rounds to a full turn, which is outside the range.
  const double complement = VKM2PI - angle;
  return complement >= VKM2PI ? 0 : complement;
}

bool VKMMathVector::IsParallel(const VKMMathVector& other, double angle) const {
  const double between = GetAngleTo(other);
  return std::min(between, VKMPI - between) <= angle;
}

double Curvature(const VKMMathVector& first, const VKMMathVector& second) {
  const double squareSpeed = first.SquareNorm();
  if (squareSpeed == 0) return VKMMathInfinite;
  // One division by the speed is in `Normalized`, two are in `squareSpeed`. A circle of radius 2
  // with derivatives (0, 2, 0) and (-2, 0, 0) gives 2 / 4 = 0.5.
  return std::min(Cross(first.Normalized(), second).Norm() / squareSpeed, VKMMathInfinite);
}
