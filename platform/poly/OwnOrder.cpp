#include "platform/poly/OwnOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "platform/math/PrincipalAxes.h"

namespace vkm {
namespace {

/// Of the diagonal: places closer than this sort as one.
constexpr double kPlaceGrain = 1e-7;

/// A key of a place, rounded to a grain far above that of the coordinates.
std::array<double, 3> PlaceKey(const VKMMathPoint& place, double grain) {
  return {std::round(place.x / grain), std::round(place.y / grain), std::round(place.z / grain)};
}

}  // namespace

OwnFrame FindOwnFrame(std::vector<VKMMathPoint> points) {
  std::ranges::sort(points, [](const VKMMathPoint& a, const VKMMathPoint& b) {
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
  });
  const PrincipalAxes principal = FindPrincipalAxes(points);
  std::array<VKMMathVector, 3> axes = principal.axes;
  for (VKMMathVector& axis : std::span(axes).first(2)) {
    double moment = 0;
    double reach = 0;
    for (const VKMMathPoint& point : points) {
      const double coordinate = Dot(point - principal.center, axis);
      moment += coordinate * coordinate * coordinate;
      if (std::abs(coordinate) > std::abs(reach)) reach = coordinate;
    }
    // A mesh that is symmetric across the plane has only rounding to go by. It looks the same
    // either way up, but its triangles come in another order, which may turn its segments into
    // their mirror images.
    if (moment < 0 || (moment == 0 && reach < 0)) axis = -axis;
  }
  axes[2] = Cross(axes[0], axes[1]);
  const VKMMath3x3Matrix toFrame = VKMMath3x3Matrix::FromRows(axes[0], axes[1], axes[2]);
  return {{toFrame, -(toFrame * principal.center.AsVector())},
          {toFrame.Transposed(), principal.center.AsVector()}};
}

std::vector<PlacedTriangle> OrderByPlace(std::span<const VKMMathPoint> places,
                                         std::span<const TriangleCorners> triangles) {
  VKMMathPoint low, high;
  for (size_t i = 0; i < places.size(); ++i) {
    low = i == 0 ? places[i] : ComponentMin(low, places[i]);
    high = i == 0 ? places[i] : ComponentMax(high, places[i]);
  }
  const double grain =
      kPlaceGrain * std::max(low.DistanceTo(high), std::numeric_limits<double>::min());
  const auto lexicographic = [&](int a, int b) {
    return PlaceKey(places[a], grain) < PlaceKey(places[b], grain);
  };
  struct Entry {
    std::array<double, 3> key;
    PlacedTriangle triangle;
  };
  std::vector<Entry> entries;
  entries.reserve(triangles.size());
  for (int index = 0; index < std::ssize(triangles); ++index) {
    TriangleCorners corners = triangles[index];
    std::ranges::sort(corners, lexicographic);
    // The centre is summed in the order of the corners' places, so that it keeps every bit.
    const VKMMathPoint center =
        Centroid(places[corners[0]], places[corners[1]], places[corners[2]]);
    entries.push_back({PlaceKey(center, grain), {index, corners}});
  }
  std::ranges::stable_sort(entries, {}, &Entry::key);
  std::vector<PlacedTriangle> placed;
  placed.reserve(entries.size());
  for (const Entry& entry : entries) placed.push_back(entry.triangle);
  return placed;
}

std::vector<int> OrderPointsByPlace(std::span<const VKMMathPoint> places) {
  std::vector<TriangleCorners> single;
  single.reserve(places.size());
  for (int index = 0; index < std::ssize(places); ++index) single.push_back({index, index, index});
  std::vector<int> order;
  order.reserve(places.size());
  for (const PlacedTriangle& placed : OrderByPlace(places, single)) order.push_back(placed.index);
  return order;
}

std::vector<int> NumbersByFirstUse(std::span<const TriangleCorners> triangles, int pointCount) {
  std::vector<int> numberOf(pointCount, -1);
  int next = 0;
  for (const TriangleCorners& corners : triangles) {
    for (const int corner : corners) {
      if (numberOf[corner] < 0) numberOf[corner] = next++;
    }
  }
  return numberOf;
}

}  // namespace vkm
