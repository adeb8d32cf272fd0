/*
 * Sums the cross products of successive points about their centroid; a flat list of doubles is
 * first gathered into points.
 */
#include "surfacefit/powerfit/ContourTurn.h"

namespace vkm::powerfit {

VKMMathVector VectorAreaOf(const std::vector<VKMMathPoint>& polyline) {
  const size_t count = polyline.size();
  if (count < 3) return {};
  VKMMathVector sum;
  for (const VKMMathPoint& point : polyline) sum += point.AsVector();
  const VKMMathPoint centroid(sum / static_cast<double>(count));
  VKMMathVector area;
  for (size_t i = 0; i < count; ++i)
    area += Cross(polyline[i] - centroid, polyline[(i + 1) % count] - centroid);
  // For a unit square the four cross products have length 0.5 each, so the result has length 1.
  return 0.5 * area;
}

VKMMathVector VectorAreaOf(const std::vector<double>& polyline) {
  std::vector<VKMMathPoint> points;
  // Trailing doubles that do not fill a point are dropped.
  for (size_t i = 0; i + 2 < polyline.size(); i += 3)
    points.emplace_back(polyline[i], polyline[i + 1], polyline[i + 2]);
  return VectorAreaOf(points);
}

}  // namespace vkm::powerfit
