#pragma once

#include "platform/base/VKMExport.h"

// What the constraint solver works on. Callers derive from these classes to supply their own data.

/// A point, or an unbounded line or plane. Directions have any length but zero.
class VKM_EXPORT VKMCSGeometry {
public:
  virtual ~VKMCSGeometry() = default;
};

class VKM_EXPORT VKMCSPoint : public VKMCSGeometry {
public:
  virtual void GetCoord(double& x, double& y, double& z) const = 0;
};

class VKM_EXPORT VKMCSLine : public VKMCSGeometry {
public:
  virtual void GetOrigin(double& x, double& y, double& z) const = 0;
  virtual void GetDirection(double& x, double& y, double& z) const = 0;
};

class VKM_EXPORT VKMCSPlane : public VKMCSGeometry {
public:
  virtual void GetOrigin(double& x, double& y, double& z) const = 0;
  virtual void GetNormal(double& x, double& y, double& z) const = 0;
};

/// Geometries that move together.
class VKM_EXPORT VKMCSRigidSet {
public:
  virtual ~VKMCSRigidSet() = default;

  /// Receives the total motion x' = R x + t, never an increment. R comes by rows.
  virtual void ApplyTransformation(const double (*rotation)[3], const double* translation) = 0;
};

/// How the directions of two lines, or of two planes, must agree. Callers pass these values.
enum VKMCAlignment : int { VKMCEitherSense = 0, VKMCSameSense = 2, VKMCOppositeSense = 3 };

/// Asks the simpler of two geometries to lie in the other.
class VKM_EXPORT VKMCSCoincidence {
public:
  virtual ~VKMCSCoincidence() = default;
  virtual VKMCAlignment GetAlignment() const = 0;
};
