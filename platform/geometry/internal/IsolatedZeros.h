#pragma once

#include <vector>

#include "platform/geometry/internal/Roots.h"

namespace vkm {

/// A parameter of a curve with its signed distance from a surface. Between two stations that
/// follow each other, the curve crosses the surface at most once.
struct Station {
  double t;
  double height;

  /// It belongs to a stretch that lies in the surface.
  bool lying = false;
};

/// One parameter for each crossing, touch and end on the surface, stretches aside. `function` has
/// the sign of the height.
template <class Function>
std::vector<double> IsolatedZeros(const std::vector<Station>& stations, double tolerance,
                                  const Function& function) {
  const auto isOff = [&](const Station& station) { return std::abs(station.height) > tolerance; };
  std::vector<double> zeros;
  auto before = stations.end();
  for (auto first = stations.begin();;) {
    // The stations from `first` up to `after` are on the surface; often there are none.
    const auto after = std::find_if(first, stations.end(), isOff);
    const bool inner = before != stations.end() && after != stations.end();
    if (std::ranges::none_of(first, after, &Station::lying)) {
      if (inner && (before->height < 0) != (after->height < 0))
        zeros.push_back(
            SolveBracketed(function, {before->t, after->t}, before->height, after->height));
      else if (first != after)
        zeros.push_back(std::ranges::min_element(first, after, {}, [](const Station& station) {
                          return std::abs(station.height);
                        })->t);
    }
    if (after == stations.end()) return zeros;
    before = after;
    first = after + 1;
  }
}

}  // namespace vkm
