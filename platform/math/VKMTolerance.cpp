#include "platform/math/VKMTolerance.h"

#include <cstdio>
#include <initializer_list>

VKMTolerance::VKMTolerance(const Values& values) : _values(values) {
  for (const double value :
       {values.resolution, values.scale, values.modelSize, values.angularTolerance,
        values.angularEpsilon, values.smallestLength, values.numericalEpsilon}) {
    if (!(value > 0)) ++_errorCount;
  }
}

const VKMTolerance& VKMGetDefaultTolerance() {
  static constexpr VKMTolerance kDefault;
  return kDefault;
}

void VKMToleranceError(const VKMTolerance& tolerance) {
  std::fprintf(stderr, "VKMTolerance: %d value(s) are not positive\n", tolerance.GetErrorCount());
}
