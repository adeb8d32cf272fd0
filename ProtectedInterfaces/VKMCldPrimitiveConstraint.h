#pragma once

#include "platform/math/VKMMathVector.h"

/// Limits how far a primitive extends, to what a set of vectors spans relative to a direction.
class VKM_EXPORT VKMCldPrimitiveConstraint {
public:
  virtual ~VKMCldPrimitiveConstraint() = default;

  /// Restarts from one vector.
  virtual void Reset(const VKMMathVector& vector, const VKMMathVector& reference) = 0;
  /// Widens to take in one more.
  virtual void Init(const VKMMathVector& vector, const VKMMathVector& reference) = 0;
  virtual bool Respect(const VKMMathVector& vector, const VKMMathVector& reference) const = 0;
};

/// An interval of the signed squared projection on a unit reference, [0, 0] at first.
class VKM_EXPORT VKMCldExtentConstraint : public VKMCldPrimitiveConstraint {
public:
  void Reset(const VKMMathVector& vector, const VKMMathVector& reference) override;
  void Init(const VKMMathVector& vector, const VKMMathVector& reference) override;
  bool Respect(const VKMMathVector& vector, const VKMMathVector& reference) const override;

  /// Adds a signed square to both ends.
  void Shift(double signedSquare);

private:
  double _minimum = 0;
  double _maximum = 0;
};

/// An interval of angles about the reference, which widens on the nearer side.
class VKM_EXPORT VKMCldSectorConstraint : public VKMCldPrimitiveConstraint {
public:
  void Reset(const VKMMathVector& vector, const VKMMathVector& reference) override;
  void Init(const VKMMathVector& vector, const VKMMathVector& reference) override;
  bool Respect(const VKMMathVector& vector, const VKMMathVector& reference) const override;

private:
  double AngleOf(const VKMMathVector& vector, const VKMMathVector& reference) const;

  /// Angles run from here over a full turn; those between the two gap ends are outside.
  VKMMathVector _zeroDirection;
  double _gapStart = 0;
  double _gapEnd = VKM2PI;
};
