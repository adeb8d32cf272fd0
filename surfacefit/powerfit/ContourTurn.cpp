#include "surfacefit/powerfit/ContourTurn.h"

#include "platform/math/VKMMathPoint.h"

namespace vkm::powerfit {

VKMMathVector VectorAreaOf(const std::vector<double>& polyline) {
  const size_t count = polyline.size() / 3;
  if (count < 3) return {};
  const auto pointAt = [&](size_t i) { return VKMMathPoint(polyline.data() + 3 * i); };
  VKMMathVector sum;
  for (size_t i = 0; i < count; ++i) sum += pointAt(i).AsVector();
  const VKMMathPoint centroid(sum / static_cast<double>(count));
  VKMMathVector area;
  for (size_t i = 0; i < count; ++i)
    area += Cross(pointAt(i) - centroid, pointAt((i + 1) % count) - centroid);
  return 0.5 * area;
}

}  // namespace vkm::powerfit
