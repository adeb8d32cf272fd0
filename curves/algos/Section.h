#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "VKMCldPolygonPlanarSectionOper.h"
#include "platform/math/VKMMathPlane.h"

namespace vkm {

using SectionPolyline = std::vector<VKMMathPoint>;

/// Two points of a section that stand apart by no more than rounding: a plane through a vertex
/// crosses it once for each edge that meets it there, and the crossings agree to the last digits of
/// the vertex's coordinates. How many of them there are follows the numbering and the pose.
inline bool AreRoundingApart(const VKMMathPoint& a, const VKMMathPoint& b) {
  constexpr double kDigits = 64 * std::numeric_limits<double>::epsilon();
  const double size = 1 + std::max({std::abs(a.x), std::abs(a.y), std::abs(a.z)});
  return a.SquareDistanceTo(b) <= (kDigits * size) * (kDigits * size);
}

/// The polylines in which a plane cuts the operator's meshes, in its order, in double precision,
/// each point that stands within rounding of the one before it left out; a closed polyline keeps
/// its first point last. There are none when the point and the normal give no plane.
inline std::vector<SectionPolyline> SectionOf(VKMCldPolygonPlanarSectionOper& cutter,
                                              const VKMMathPoint& point,
                                              const VKMMathVector& normal) {
  if (!point.IsFinite() || !normal.IsFinite() || normal.IsZero()) return {};
  VKMMathPlane plane(point, normal);
  cutter.Run(&plane);
  cutter.InitGetResult();
  std::vector<SectionPolyline> polylines;
  int count = 0;
  while (const double* xyz = cutter.GetResultInDouble(count)) {
    SectionPolyline& polyline = polylines.emplace_back();
    const bool isClosed = count > 1 && VKMMathPoint(xyz) == VKMMathPoint(xyz + 3 * (count - 1));
    for (int i = 0; i < count; ++i) {
      const VKMMathPoint next(xyz + 3 * i);
      if (polyline.empty() || !AreRoundingApart(polyline.back(), next)) {
        polyline.push_back(next);
      } else if (isClosed && i == count - 1 && polyline.size() > 1) {
        polyline.back() = next;
      }
    }
  }
  return polylines;
}

/// The point of the segment from `inner`, nearer to `centre` than `radius`, to `outer`, not
/// nearer, that lies at `radius` from the centre.
inline VKMMathPoint PointAtDistance(const VKMMathPoint& inner, const VKMMathPoint& outer,
                                    const VKMMathPoint& centre, double radius) {
  const VKMMathVector segment = outer - inner;
  const VKMMathVector offset = inner - centre;
  const double a = segment.SquareNorm();
  const double b = Dot(offset, segment);
  const double c = offset.SquareNorm() - radius * radius;
  if (!(a > 0)) return outer;
  // The larger root of a s^2 + 2 b s + c, in (0, 1] as c < 0; taken in the form that loses no
  // digits when b is positive.
  const double root = std::sqrt(std::max(b * b - a * c, 0.0));
  const double along = b > 0 ? -c / (b + root) : (root - b) / a;
  return inner + std::clamp(along, 0.0, 1.0) * segment;
}

/// From 0, the first of equals. The polyline is not empty.
inline int NearestIndex(const SectionPolyline& polyline, const VKMMathPoint& point) {
  int nearest = 0;
  for (int i = 1; i < std::ssize(polyline); ++i) {
    if (polyline[i].SquareDistanceTo(point) < polyline[nearest].SquareDistanceTo(point))
      nearest = i;
  }
  return nearest;
}

/// The points met walking along a polyline from `start`, in the sense `sense` (1 or -1), that point
/// first, and no point repeating the one before it. A closed polyline, whose last point repeats
/// its first, is walked round once, each of its points met once wherever it is stored to begin.
inline SectionPolyline Walk(const SectionPolyline& polyline, int start, int sense) {
  const bool isClosed = polyline.size() > 1 && polyline.front() == polyline.back();
  const int count = static_cast<int>(polyline.size()) - (isClosed ? 1 : 0);
  start %= count;
  SectionPolyline walk{polyline[start]};
  for (int steps = 1; steps < count; ++steps) {
    const int index = start + sense * steps;
    if (!isClosed && (index < 0 || index >= count)) break;
    const VKMMathPoint& point = polyline[(index + count) % count];
    if (point != walk.back()) walk.push_back(point);
  }
  return walk;
}

/// The polyline that holds the point nearest to `point`, the first of equals, and that point's
/// index; null when the section has no point.
inline std::pair<const SectionPolyline*, int> NearestOf(
    const std::vector<SectionPolyline>& polylines, const VKMMathPoint& point) {
  const SectionPolyline* nearest = nullptr;
  int index = 0;
  double square = 0;
  for (const SectionPolyline& polyline : polylines) {
    if (polyline.empty()) continue;
    const int i = NearestIndex(polyline, point);
    if (!nearest || polyline[i].SquareDistanceTo(point) < square) {
      nearest = &polyline;
      index = i;
      square = polyline[i].SquareDistanceTo(point);
    }
  }
  return {nearest, index};
}

}  // namespace vkm
