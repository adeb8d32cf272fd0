#include "toolbox/mesh/VertexMerger.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/cloud/VKMCldPolygon.h"

namespace vkm {
namespace {

constexpr int kDoubling = 0;

}  // namespace

// Each coordinate is mixed in on its own: a key from their sum would collide all over a grid.
unsigned int VertexMerger::PointCell::KeyOf(const VKMMathPoint& point) {
  constexpr std::uint64_t kOddMultiplier = 0xd6e8feb86659fd93;
  std::uint64_t key = 0;
  for (const double coordinate : point.ToArray()) {
    // Adding +0 turns -0 into +0.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(coordinate + 0.0);
    // Both halves count: a widened float has only zeros in the low one.
    key = (key ^ bits ^ (bits >> 29)) * kOddMultiplier;
    key ^= key >> 32;
  }
  return static_cast<unsigned int>(key);
}

bool VertexMerger::PointCell::IsEqual(const VKMCloudHTabCell* other) const {
  return other && point == static_cast<const PointCell*>(other)->point;
}

VertexMerger::VertexMerger(int expectedPoints)
    : _table(expectedPoints, expectedPoints / 2, kDoubling) {}

int VertexMerger::Merge(const VKMMathPoint& point, int number) {
  // Such points would pile up in one chain, in which nothing is ever found.
  if (std::isnan(point.x) || std::isnan(point.y) || std::isnan(point.z)) return number;

  // Most points are new, and an insertion that succeeds walks their chain only once.
  if (!_table.Insert(&_cells.emplace_back(point, number))) {
    const PointCell probe = _cells.back();
    _cells.pop_back();
    return static_cast<const PointCell*>(_table.Locate(&probe))->number;
  }
  if (_table.Size() > _table.MaxKeys()) _table.IncrementTableKeys(kDoubling);
  return number;
}

void VertexMerger::Anticipate(const VKMMathPoint& point) {
  const unsigned int key = PointCell::KeyOf(point);
  _table.PrefetchHead(key);
  unsigned int& slot = _announced[_announcements % kChainDelay];
  if (_announcements >= kChainDelay) _table.PrefetchChain(slot);
  slot = key;
  ++_announcements;
}

int VertexMerger::VertexOf(VKMCldUniCell& cell, const VKMMathPoint& point) {
  const int next = cell.GetPointCount() + 1;
  const int vertex = Merge(point, next);
  return vertex == next ? cell.AddPoint(point) : vertex;
}

void VertexMerger::AppendTriangles(VKMCldPolygon& target, const VKMCldPolygon& source) {
  const std::vector<int> triangles = source.GetValidTriangles();
  AppendTriangles(
      target, triangles.size(),
      [&](std::size_t index) { return source.GetCorners(triangles[index]); },
      source.GetPointCount() + 1, [&](int position) { return source.GetPointAt(position); });
}

}  // namespace vkm
