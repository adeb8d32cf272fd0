/*
 * Joins triangles that share sides into strips and fans, greedily. Grouper first records what lies
 * on the left of each directed side; Run then goes through the triangles in order, grows strips
 * and fans from each one still free, and keeps the longest. The marks in _isTaken are shared: Grow
 * sets them while it walks and clears them again, and Run sets them for good.
 */
#include "platform/modeler/tessellation/internal/Strips.h"

#include <cstdint>
#include <unordered_map>

namespace vkm {
namespace {

/// A strip or a fan, and the triangles that it is made of.
struct Group {
  bool isFan = false;
  TessFaceData::Run points;
  std::vector<int> triangles;
};

class Grouper {
public:
  explicit Grouper(std::span<const std::array<int, 3>> triangles)
      : _triangles(triangles), _isTaken(triangles.size()) {
    _beyond.reserve(3 * triangles.size());
    for (int triangle = 0; triangle < std::ssize(triangles); ++triangle) {
      const auto& corners = triangles[triangle];
      for (int k = 0; k < 3; ++k)
        _beyond[Key(corners[k], corners[(k + 1) % 3])] = {triangle, corners[(k + 2) % 3]};
    }
  }

  void Run(TessFaceData& data) {
    for (int seed = 0; seed < std::ssize(_triangles); ++seed) {
      if (_isTaken[seed]) continue;
      Group best;
      for (const bool isFan : {false, true}) {
        for (int corner = 0; corner < 3; ++corner) {
          Group group = Grow(seed, corner, isFan);
          // On a tie the earlier candidate stays, so a strip wins over a fan of the same length.
          if (group.triangles.size() > best.triangles.size()) best = std::move(group);
        }
      }
      for (const int triangle : best.triangles) _isTaken[triangle] = true;
      if (best.triangles.size() == 1)
        data.triangles.push_back(_triangles[seed]);
      else
        (best.isFan ? data.fans : data.strips).push_back(std::move(best.points));
    }
  }

private:
  struct Beyond {
    int triangle;
    int point;
  };

  // The cast to unsigned keeps a sign from spreading into the upper half, which holds `from`.
  static std::uint64_t Key(int from, int to) { return std::uint64_t(from) << 32 | unsigned(to); }

  Group Grow(int seed, int corner, bool isFan) {
    const auto& corners = _triangles[seed];
    Group group{
        isFan, {corners[corner], corners[(corner + 1) % 3], corners[(corner + 2) % 3]}, {seed}};
    _isTaken[seed] = true;
    for (;;) {
      const std::size_t count = group.points.size();
      int from = group.points[isFan ? 0 : count - 2], to = group.points.back();
      // A strip turns at every other triangle. Points 0, 1, 2 continue across 2 to 1; with 3
      // added, across 2 to 3.
      if (!isFan && count % 2 == 1) std::swap(from, to);
      const auto next = _beyond.find(Key(from, to));
      // A triangle of this group counts as taken too, so a fan that closes on itself ends.
      if (next == _beyond.end() || _isTaken[next->second.triangle]) break;
      _isTaken[next->second.triangle] = true;
      group.triangles.push_back(next->second.triangle);
      group.points.push_back(next->second.point);
    }
    for (const int triangle : group.triangles) _isTaken[triangle] = false;
    return group;
  }

  std::span<const std::array<int, 3>> _triangles;
  std::vector<bool> _isTaken;
  std::unordered_map<std::uint64_t, Beyond> _beyond;  // what each directed side has on its left
};

}  // namespace

void GroupTriangles(std::span<const std::array<int, 3>> triangles, TessFaceData& data) {
  Grouper(triangles).Run(data);
}

}  // namespace vkm
