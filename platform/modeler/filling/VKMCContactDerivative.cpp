#include "platform/modeler/filling/VKMCContactDerivative.h"

#include "platform/geometry/VKMCrvLimits.h"

int VKMCContactDerivative::GetNbKnots(int* count) const {
  if (!count) return 1;
  *count = 0;
  return 0;
}

int VKMCContactDerivative::GetKnots(double*) const { return 0; }

int VKMCContactDerivative::GetLength(double* length) {
  constexpr int kSteps = 512;
  double low = 0, high = 0, sum = 0;
  VKMMathPoint previous, point;
  if (!length || Bounds(&low, &high) != 0 || D0(low, &previous) != 0) return 1;
  for (int step = 1; step <= kSteps; ++step, previous = point) {
    if (D0(std::lerp(low, high, static_cast<double>(step) / kSteps), &point) != 0) return 1;
    sum += previous.DistanceTo(point);
  }
  *length = sum;
  return 0;
}

void VKMCContactDerivative::SetToleranceG0(const double&) {}
