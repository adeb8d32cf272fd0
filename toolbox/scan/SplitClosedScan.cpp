#include <algorithm>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VKMCldScanServices.h"
#include "platform/cloud/VKMCldSetOfScans.h"
#include "platform/model/ScopedGeometry.h"

namespace {

/// A closed scan of fewer point numbers is at most a triangle.
constexpr std::size_t kFewestNumbers = 5;
/// A loop that goes out to a point and back lists three numbers; one that stays on a point, two.
constexpr std::size_t kFewestLoopNumbers = 3;

/// A simple loop of a closed scan, by point numbers, the last repeating the first.
struct Loop {
  int firstPosition;  ///< In the scan, from 0: where the loop begins.
  std::vector<int> numbers;
};

/// The simple loops into which a closed scan falls at the points that it passes again, each listed
/// from where the scan first enters it, in the order in which they begin. Walking the scan, a
/// point met again closes the loop back to its last visit, which the walk then leaves as if it had
/// never gone round; this is the same decomposition wherever the scan starts. Empty when two of
/// those points interleave (a..b..a..b), since the scan then crosses itself at neither and no set
/// of simple loops retraces it.
std::vector<Loop> SimpleLoops(std::span<const int> numbers) {
  struct Visit {
    int number;
    int position;
  };
  std::vector<Visit> path;
  std::unordered_map<int, std::size_t> onPath;  // number, its index in the path
  std::unordered_set<int> left;                 // numbers of closed loops, off the path now
  std::vector<Loop> loops;
  for (int position = 0; position < std::ssize(numbers); ++position) {
    const int number = numbers[position];
    const auto visit = onPath.find(number);
    if (visit == onPath.end()) {
      if (left.contains(number)) return {};
      onPath.emplace(number, path.size());
      path.push_back({number, position});
      continue;
    }
    const std::size_t back = visit->second;
    Loop& loop = loops.emplace_back(Loop{path[back].position, {}});
    for (std::size_t index = back; index < path.size(); ++index) {
      loop.numbers.push_back(path[index].number);
      if (index > back) {
        onPath.erase(path[index].number);
        left.insert(path[index].number);
      }
    }
    loop.numbers.push_back(number);
    if (loop.numbers.size() < kFewestLoopNumbers) loops.pop_back();
    path.resize(back + 1);
    path[back].position = position;
  }
  std::ranges::sort(loops, {}, &Loop::firstPosition);
  return loops;
}

}  // namespace

VKMCldSetOfScans* VKMCldScanServices::SplitClosedScan(VKMGeoFactoryProtected* factory,
                                                      VKMCldScan* scan) {
  if (!factory || !scan) return nullptr;
  const std::vector<int> numbers = scan->GetPointNumbers();
  if (numbers.size() < kFewestNumbers || numbers.front() != numbers.back()) return nullptr;
  const std::vector<Loop> loops = SimpleLoops(numbers);
  if (loops.size() < 2) return nullptr;

  vkm::ScopedGeometry pieces(factory, factory->CreateCldSetOfScans(scan));
  if (!pieces) return nullptr;
  for (const Loop& loop : loops) {
    VKMCldScan* const piece = factory->CreateCldScan(scan);
    for (const int number : loop.numbers) piece->AddPointByNumber(number);
    piece->SetClosed(scan->IsClosed());
    pieces->AddScan(piece);
  }
  return pieces->GetCellCount() > 0 ? pieces.Keep() : nullptr;
}
