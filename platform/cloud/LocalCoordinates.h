#pragma once

#include <concepts>
#include <span>
#include <vector>

#include "platform/cloud/VKMCldGenEntity.h"

namespace vkm {

/// Three floats or doubles for each point number, measured from `origin`. Floats taken from a point
/// near the points keep their spacing wherever the entity lies; from the world's origin they keep a
/// coordinate near 1e6 only to within 0.03.
template <std::floating_point Real>
std::vector<Real> CoordinatesFrom(const VKMCldGenEntity& entity, std::span<const int> numbers,
                                  const VKMMathPoint& origin) {
  std::vector<Real> xyz(3 * numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    VKMMathPoint(entity.GetPointByNumber(numbers[i]) - origin).CopyTo(&xyz[3 * i]);
  }
  return xyz;
}

}  // namespace vkm
