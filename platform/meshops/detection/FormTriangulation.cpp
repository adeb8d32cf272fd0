#include "platform/meshops/detection/FormTriangulation.h"

#include <algorithm>
#include <cmath>

#include "platform/math/PrincipalAxes.h"
#include "platform/math/VKMMathConstants.h"
#include "platform/meshops/cgal/Delaunay2D.h"

namespace vkm {
namespace {

using Triangle = std::array<int, 3>;
using Triangles = std::vector<Triangle>;
using Place = std::array<double, 2>;
using PointSpan = std::span<const VKMMathPoint>;

constexpr double kLongestSideInMedians = 3;
/// A triangle lower than this share of its longest side lies on a line, to rounding.
constexpr double kFlatHeightInSides = 1e-9;
/// The share of a period that is repeated beyond each side of a seam.
constexpr double kOverlap = 0.25;
constexpr int kPlaceBits = 30;

/// Places in which small circles on the surface stay round, or nearly. A period of 0 is none.
struct Chart {
  std::vector<Place> places;
  Place periods{};
};

/// On this grid a shift by a period is exact, so that both sides of a seam settle a tie alike.
double Snapped(double angle) {
  return std::ldexp(std::round(std::ldexp(angle, kPlaceBits)), -kPlaceBits);
}

/// The first parameter is the angle about the frame's normal. `meridian` gives the second, in the
/// same unit, from the distance to the axis and the height along it.
template <class Meridian>
Chart RevolvedChart(const VKMMathPlane& frame, PointSpan points, double meridianPeriod,
                    const Meridian& meridian) {
  Chart chart{{}, {Snapped(VKM2PI), Snapped(meridianPeriod)}};
  for (const VKMMathPoint& point : points) {
    const VKMMathVector2D radial = frame.ProjectVector(point - frame.GetOrigin());
    chart.places.push_back({Snapped(std::atan2(radial.y, radial.x)),
                            Snapped(meridian(radial.Norm(), frame.SignedDistanceTo(point)))});
  }
  return chart;
}

Chart ChartOf(const VKMPolyGeometricForm& form, PointSpan points) {
  VKMMathPoint center, smallCenter;
  VKMMathVector axis;
  double radius = 0, smallRadius = 0;
  if (form.IsCylinder()) {
    form.GetCylinderParameters(center, axis, radius);
    return RevolvedChart({center, axis}, points, 0,
                         [&](double, double height) { return height / radius; });
  }
  if (form.IsCone()) {
    form.GetConeParameters(center, smallCenter, axis, radius, smallRadius);
    const double halfAngle = std::atan2(radius - smallRadius, center.DistanceTo(smallCenter));
    const double sine = std::sin(halfAngle), cosine = std::cos(halfAngle);
    return RevolvedChart({center, axis}, points, 0, [&](double reach, double height) {
      const double slant = (reach - radius) * sine + height * cosine;
      return std::log(std::max(1 + slant * sine / radius, kNumericalEpsilon)) / sine;
    });
  }
  if (form.IsTorus()) {
    form.GetTorusParameters(center, axis, radius, smallRadius);
    const double scale = smallRadius / std::max(radius, smallRadius);
    return RevolvedChart({center, axis}, points, scale * VKM2PI, [&](double reach, double height) {
      return scale * std::atan2(height, reach - radius);
    });
  }
  form.GetPlaneParameters(center, axis);
  const VKMMathPlane plane(center, axis);
  Chart chart;
  for (const VKMMathPoint& point : points) chart.places.push_back(plane.Project(point).ToArray());
  return chart;
}

/// Of the copies of a triangle, the one whose centroid lies within half a period of the origin is
/// kept: the chart there is at least a quarter of a period from the ends of the copies, where
/// their triangles are not those of the surface.
Triangles TriangulateChart(Chart chart) {
  const int count = static_cast<int>(chart.places.size());
  std::vector<int> originals(count);
  for (int i = 0; i < count; ++i) originals[i] = i;
  for (int axis = 0; axis < 2; ++axis) {
    const double period = chart.periods[axis];
    for (std::size_t i = 0, end = period > 0 ? chart.places.size() : 0; i < end; ++i) {
      Place copy = chart.places[i];
      if (std::abs(copy[axis]) < (0.5 - kOverlap) * period) continue;
      copy[axis] -= std::copysign(period, copy[axis]);
      chart.places.push_back(copy);
      originals.push_back(int{originals[i]});
    }
  }
  const auto delaunay = TriangulateDelaunay(chart.places);
  if (!delaunay) return {};

  Triangles triangles;
  for (const Triangle& copy : delaunay->triangles) {
    const Triangle triangle{originals[copy[0]], originals[copy[1]], originals[copy[2]]};
    // Places lie on a grid of 2^-30 and a shift is a whole period, so these sums are exact.
    const auto isCentral = [&](int axis) {
      const double period = chart.periods[axis];
      const double sum =
          chart.places[copy[0]][axis] + chart.places[copy[1]][axis] + chart.places[copy[2]][axis];
      return period <= 0 || (-1.5 * period <= sum && sum < 1.5 * period);
    };
    if (!isCentral(0) || !isCentral(1)) continue;
    const auto spansOverlap = [&](int axis) {
      const auto [low, high] = std::minmax(
          {chart.places[copy[0]][axis], chart.places[copy[1]][axis], chart.places[copy[2]][axis]});
      return chart.periods[axis] > 0 && high - low > kOverlap * chart.periods[axis];
    };
    if (!spansOverlap(0) && !spansOverlap(1)) triangles.push_back(triangle);
  }
  return triangles;
}

/// The stereographic projection keeps circles. Its pole is one of the points, and joins the hull.
Triangles TriangulateSphere(const VKMPolyGeometricForm& form, PointSpan points) {
  const VKMMathPoint centroid = FindPrincipalAxes(points).center;
  const auto pole = std::ranges::max_element(
      points, {}, [&](const VKMMathPoint& point) { return point.SquareDistanceTo(centroid); });
  const VKMMathVector up = form.NormalAt(*pole);
  const VKMMathPlane equator({}, -up);
  std::vector<Place> places;
  std::vector<int> originals;
  for (int i = 0; i < std::ssize(points); ++i) {
    const VKMMathVector direction = form.NormalAt(points[i]);
    const double depth = (direction - up).SquareNorm() / 2;
    if (depth < Square(kAngularEpsilon)) continue;
    places.push_back((equator.ProjectVector(direction) / depth).ToArray());
    originals.push_back(i);
  }
  const auto delaunay = TriangulateDelaunay(places);
  if (!delaunay) return {};

  Triangles triangles;
  for (const auto& [a, b, c] : delaunay->triangles) {
    triangles.push_back({originals[a], originals[b], originals[c]});
  }
  const std::vector<int>& hull = delaunay->hull;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    triangles.push_back({static_cast<int>(pole - points.begin()),
                         originals[hull[(i + 1) % hull.size()]], originals[hull[i]]});
  }
  return triangles;
}

void DropLongTriangles(Triangles& triangles, PointSpan points) {
  if (triangles.empty()) return;
  const auto longestSide = [&](const Triangle& triangle) {
    const auto& [a, b, c] = triangle;
    return std::max({points[a].DistanceTo(points[b]), points[b].DistanceTo(points[c]),
                     points[c].DistanceTo(points[a])});
  };
  std::vector<double> lengths(triangles.size());
  std::ranges::transform(triangles, lengths.begin(), longestSide);
  const auto median = lengths.begin() + std::ssize(lengths) / 2;
  std::ranges::nth_element(lengths, median);
  // Points along a straight border are rounded off their line on either side, and the side on
  // which the triangulation then lays a triangle of no area depends on the pose.
  const auto isFlat = [&](const Triangle& triangle) {
    const auto& [a, b, c] = triangle;
    const double twiceArea = Cross(points[b] - points[a], points[c] - points[a]).Norm();
    return twiceArea <= kFlatHeightInSides * Square(longestSide(triangle));
  };
  std::erase_if(triangles, [&](const Triangle& triangle) {
    return longestSide(triangle) > kLongestSideInMedians * *median || isFlat(triangle);
  });
}

}  // namespace

Triangles TriangulateOnForm(const VKMPolyGeometricForm& form, PointSpan points) {
  const auto isFinite = [](const VKMMathPoint& point) { return point.IsFinite(); };
  if (!form.IsSurface() || points.empty() || !std::ranges::all_of(points, isFinite)) return {};
  Triangles triangles =
      form.IsSphere() ? TriangulateSphere(form, points) : TriangulateChart(ChartOf(form, points));
  DropLongTriangles(triangles, points);
  return triangles;
}

}  // namespace vkm
