/*
 * Wave is the true surface: Sides samples it exactly along the border, NoisyPoints disturbs its
 * height inside, and LargestWaveError scores a fill against it. PeerPlate makes its input within
 * the call, so timing it includes that work.
 */
#pragma once

// The square over a wave, with exact sides and noisy points, on which fills are timed against the
// kernel's plate.

#include <cmath>

#include "benchmarks/peers/KernelPlate.h"
#include "platform/math/VKMMathPoint.h"
#include "tests/support/Random.h"

namespace vkm::bench {

inline constexpr double kPlateSide = 100, kPlateNoise = 0.05;
inline constexpr double kPlatePointTolerance = 0.05, kPlateCurveTolerance = 0.01;
inline constexpr int kPlatePointCount = 1000, kPlateSideSteps = 50;

inline double Wave(double x, double y) { return 8 * std::sin(x / 25) * std::cos(y / 30); }

inline PlatePoints NoisyPoints() {
  test::Random random;
  PlatePoints points;
  for (int i = 0; i < kPlatePointCount; ++i) {
    const double x = random.Uniform(0, kPlateSide), y = random.Uniform(0, kPlateSide);
    points.push_back({x, y, Wave(x, y) + random.Gaussian(kPlateNoise)});
  }
  return points;
}

// The sides run round the square, each ending where the next begins, with 51 points apiece. At the
// last step t is exactly 100, so a corner gets the same coordinates from both its sides.
inline std::array<PlatePoints, 4> Sides() {
  std::array<PlatePoints, 4> sides;
  for (int step = 0; step <= kPlateSideSteps; ++step) {
    const double t = kPlateSide * step / kPlateSideSteps;
    int side = 0;
    for (const auto& [x, y] :
         {std::pair{t, 0.0}, {kPlateSide, t}, {kPlateSide - t, kPlateSide}, {0.0, kPlateSide - t}})
      sides[side++].push_back({x, y, Wave(x, y)});
  }
  return sides;
}

inline std::vector<VKMMathPoint> ToPoints(const PlatePoints& triples) {
  std::vector<VKMMathPoint> points;
  for (const auto& [x, y, z] : triples) points.emplace_back(x, y, z);
  return points;
}

/// The largest distance from the wave of the grid points over the square.
inline double LargestWaveError(const PlatePoints& grid) {
  // Errors are measured along z. An empty grid scores 0, the best possible, so a failed fill must
  // be handed in as a bad point instead.
  double largest = 0;
  for (const auto& [x, y, z] : grid)
    if (std::min(x, y) >= 0 && std::max(x, y) <= kPlateSide)
      largest = std::max(largest, std::abs(z - Wave(x, y)));
  return largest;
}

inline PlatePoints PeerPlate() {
  return KernelPlate(Sides(), NoisyPoints(), kPlateCurveTolerance, kPlatePointTolerance);
}

}  // namespace vkm::bench
