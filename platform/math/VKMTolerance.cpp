/*
 * Counts the values that are not positive once, at construction, so that each guarded read need
 * only test that count before it answers.
 */
#include "platform/math/VKMTolerance.h"

#include <initializer_list>

#include "platform/base/VKMHWBOutput.h"

VKMTolerance::VKMTolerance(const Values& values) : _values(values) {
  for (const double value :
       {values.resolution, values.scale, values.modelSize, values.angularTolerance,
        values.angularEpsilon, values.smallestLength, values.numericalEpsilon}) {
    // The negated test also counts NaN, for which `value <= 0` would be false.
    if (!(value > 0)) ++_errorCount;
  }
}

const VKMTolerance& VKMGetDefaultTolerance() {
  static constexpr VKMTolerance kDefault;
  return kDefault;
}

void VKMToleranceError(const VKMTolerance& tolerance) {
  VKMHWBOutput::GetOut() << "VKMTolerance: " << tolerance.GetErrorCount()
                         << " value(s) are not positive\n";
}
