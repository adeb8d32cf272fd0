#include "meshedit/holes/Fairing.h"

#include <algorithm>
#include <tuple>

namespace vkm::holes {
namespace {

constexpr int kFairingTurns = 300;
constexpr int kMostSplitRounds = 64;
constexpr double kSameLength = 1e-9;

struct Side {
  int lower, upper, triangle;
};

}  // namespace

IndexedMesh Refined(IndexedMesh patch, int loopSize, double longest, int mostPoints) {
  const auto isRim = [loopSize](int lower, int upper) {
    return upper < loopSize && (upper == lower + 1 || (lower == 0 && upper == loopSize - 1));
  };
  // Edges are ordered by length, those within rounding of each other by their vertex numbers, so
  // that each triangle has one longest edge whatever the pose of the patch.
  const auto lengthOf = [&](int a, int b) { return patch.points[a].DistanceTo(patch.points[b]); };
  const auto isLonger = [&](int a, int b, int c, int d) {
    const double first = lengthOf(a, b);
    const double second = lengthOf(c, d);
    if (std::abs(first - second) > kSameLength * std::max(first, second)) return first > second;
    return std::pair(std::min(a, b), std::max(a, b)) > std::pair(std::min(c, d), std::max(c, d));
  };
  const auto isLongestOf = [&](int triangle, int lower, int upper) {
    const std::array<int, 3>& corners = patch.triangles[triangle];
    for (int corner = 0; corner < 3; ++corner) {
      const int from = corners[corner];
      const int to = corners[(corner + 1) % 3];
      if (std::min(from, to) == lower && std::max(from, to) == upper) continue;
      if (isLonger(from, to, lower, upper)) return false;
    }
    return true;
  };
  for (int round = 0; round < kMostSplitRounds; ++round) {
    std::vector<Side> sides;
    for (int triangle = 0; triangle < std::ssize(patch.triangles); ++triangle) {
      for (int corner = 0; corner < 3; ++corner) {
        const int from = patch.triangles[triangle][corner];
        const int to = patch.triangles[triangle][(corner + 1) % 3];
        sides.push_back({std::min(from, to), std::max(from, to), triangle});
      }
    }
    std::ranges::sort(sides, {}, [](const Side& side) {
      return std::tuple(side.lower, side.upper, side.triangle);
    });
    // Inner edges with two triangles, in the order of their vertices.
    std::vector<std::tuple<int, int, int, int>> longEdges;
    for (std::size_t first = 0; first + 1 < sides.size(); ++first) {
      const Side& one = sides[first];
      const Side& other = sides[first + 1];
      if (one.lower != other.lower || one.upper != other.upper) continue;
      if (first + 2 < sides.size() && sides[first + 2].lower == one.lower &&
          sides[first + 2].upper == one.upper) {
        continue;
      }
      if (isRim(one.lower, one.upper)) continue;
      const double length = patch.points[one.lower].DistanceTo(patch.points[one.upper]);
      // Only an edge that is the longest of both its triangles is split, so that the triangles
      // keep their shapes and the splits end.
      if (length > longest && isLongestOf(one.triangle, one.lower, one.upper) &&
          isLongestOf(other.triangle, one.lower, one.upper)) {
        longEdges.emplace_back(one.lower, one.upper, one.triangle, other.triangle);
      }
    }
    if (longEdges.empty()) break;
    // Each triangle has one longest edge, so the splits of a round touch different triangles.
    for (const auto& [lower, upper, one, other] : longEdges) {
      if (std::ssize(patch.points) >= mostPoints) return patch;
      const int middle = static_cast<int>(patch.points.size());
      patch.points.push_back(Midpoint(patch.points[lower], patch.points[upper]));
      for (const int triangle : {one, other}) {
        std::array<int, 3>& corners = patch.triangles[triangle];
        // The corner that starts the split edge, in the triangle's own direction.
        int start = 0;
        while (!(corners[start] == lower || corners[start] == upper) ||
               !(corners[(start + 1) % 3] == lower || corners[(start + 1) % 3] == upper)) {
          ++start;
        }
        const int a = corners[start];
        const int b = corners[(start + 1) % 3];
        const int c = corners[(start + 2) % 3];
        corners = {a, middle, c};
        patch.triangles.push_back({middle, b, c});
      }
    }
  }
  return patch;
}

IndexedMesh Faired(IndexedMesh patch, int loopSize) {
  std::vector<std::vector<int>> neighbours(patch.points.size());
  for (const auto& corners : patch.triangles) {
    for (int corner = 0; corner < 3; ++corner) {
      neighbours[corners[corner]].push_back(corners[(corner + 1) % 3]);
      neighbours[corners[(corner + 1) % 3]].push_back(corners[corner]);
    }
  }
  for (std::vector<int>& around : neighbours) {
    std::ranges::sort(around);
    around.erase(std::unique(around.begin(), around.end()), around.end());
  }
  for (int turn = 0; turn < kFairingTurns; ++turn) {
    for (std::size_t point = loopSize; point < patch.points.size(); ++point) {
      if (neighbours[point].empty()) continue;
      VKMMathVector sum;
      for (const int other : neighbours[point]) sum += patch.points[other].AsVector();
      patch.points[point] = VKMMathPoint(sum / static_cast<double>(neighbours[point].size()));
    }
  }
  return patch;
}

}  // namespace vkm::holes
