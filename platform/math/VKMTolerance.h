#pragma once

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathConstants.h"

/// The numbers against which a model compares lengths (in model units) and angles (in radians).
class VKM_EXPORT VKMTolerance {
public:
  /// Change some with designated initialisers: `VKMTolerance({.resolution = 0.01})`.
  struct Values {
    double resolution = 0.001;  ///< the smallest distance that the model distinguishes (G0)
    double scale = 1;
    double modelSize = 10000;
    double angularTolerance = 0.5 * VKMDegreeToRadian;  ///< the largest kink of a smooth joint
    double angularEpsilon = vkm::kAngularEpsilon;
    double smallestLength = 1e-6;  ///< a shorter vector has no significant direction
    double numericalEpsilon = vkm::kNumericalEpsilon;
  };

  constexpr VKMTolerance() = default;
  explicit VKMTolerance(const Values& values);

  /// The number of values that are not positive.
  int GetErrorCount() const { return _errorCount; }

  /// These two reads report a faulty tolerance through `VKMToleranceError`, then answer.
  double GetResolution() const { return Guarded(_values.resolution); }
  double GetScale() const { return Guarded(_values.scale); }

  double GetModelSize() const { return _values.modelSize; }
  double GetAngularTolerance() const { return _values.angularTolerance; }
  double GetAngularEpsilon() const { return _values.angularEpsilon; }
  double GetSmallestLength() const { return _values.smallestLength; }
  double GetSquareSmallestLength() const { return vkm::Square(_values.smallestLength); }
  double GetNumericalEpsilon() const { return _values.numericalEpsilon; }

private:
  double Guarded(double value) const;

  Values _values;
  int _errorCount = 0;
};

/// The tolerance that holds where there is no factory.
VKM_EXPORT const VKMTolerance& VKMGetDefaultTolerance();

/// Reports a faulty tolerance on the message service (`VKMHWBOutput`), and returns.
VKM_EXPORT void VKMToleranceError(const VKMTolerance& tolerance);

inline double VKMTolerance::Guarded(double value) const {
  if (_errorCount > 0) VKMToleranceError(*this);
  return value;
}
