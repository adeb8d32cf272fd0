#pragma once

#include "platform/math/VKMMathPoint.h"

namespace vkm {

/// From three coordinates; null stands for zeros.
inline VKMMathVector VectorOrZero(const double* xyz) {
  return xyz ? VKMMathVector(xyz) : VKMMathVector();
}
inline VKMMathPoint PointOrOrigin(const double* xyz) { return VKMMathPoint(VectorOrZero(xyz)); }

}  // namespace vkm
