#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "VKMCldScanServices.h"
#include "platform/cloud/VKMCldSetOfScans.h"
#include "platform/model/ScopedGeometry.h"

namespace {

/// A closed scan of fewer point numbers is at most a triangle.
constexpr std::size_t kFewestNumbers = 5;
constexpr int kNone = -1;

/// Two positions of a scan, from 0, that list the same point.
struct Touch {
  int start;
  int end;
};

/// The two ends of the scan, then each point that it passes again.
std::vector<Touch> FindTouches(std::span<const int> numbers) {
  const int last = static_cast<int>(numbers.size()) - 1;
  std::vector<int> nextVisit(last, kNone);
  std::unordered_map<int, int> latestVisit;
  for (int position = 0; position < last; ++position) {
    const auto [visit, isFirst] = latestVisit.try_emplace(numbers[position], position);
    if (!isFirst) nextVisit[std::exchange(visit->second, position)] = position;
  }

  std::vector<Touch> touches{{0, last}};
  std::vector<bool> isEnd(last);
  for (int position = 0; position < last; ++position) {
    const int next = nextVisit[position];
    if (next == kNone || isEnd[position]) continue;
    // Position 0 starts the first loop already, so its second loop starts at the other visit.
    const Touch touch = position == 0 ? Touch{next, 0} : Touch{position, next};
    touches.push_back(touch);
    isEnd[touch.end] = true;
  }
  return touches;
}

/// For each position, where a walk that arrives there goes on. The earliest touch decides, and a
/// start goes before an end.
std::vector<int> Jumps(const std::vector<Touch>& touches, std::size_t positionCount) {
  std::vector<int> jumps(positionCount, kNone);
  for (const auto [start, end] : touches) {
    if (jumps[start] == kNone) jumps[start] = end;
  }
  for (const auto [start, end] : touches) {
    if (jumps[end] == kNone) jumps[end] = start;
  }
  return jumps;
}

/// The point numbers of the loop of one touch. It is cut short once it is as long as the scan.
std::vector<int> WalkLoop(std::span<const int> numbers, const std::vector<int>& jumps,
                          const Touch& touch) {
  std::vector<int> loop{numbers[touch.start]};
  int position = touch.start;
  do {
    ++position;
    if (jumps[position] != kNone) position = jumps[position];
    loop.push_back(numbers[position]);
  } while (position != touch.start && position != touch.end && loop.size() < numbers.size());
  return loop;
}

}  // namespace

VKMCldSetOfScans* VKMCldScanServices::SplitClosedScan(VKMGeoFactoryProtected* factory,
                                                      VKMCldScan* scan) {
  if (!factory || !scan) return nullptr;
  const std::vector<int> numbers = scan->GetPointNumbers();
  if (numbers.size() < kFewestNumbers || numbers.front() != numbers.back()) return nullptr;
  const std::vector<Touch> touches = FindTouches(numbers);
  if (touches.size() == 1) return nullptr;

  vkm::ScopedGeometry loops(factory, factory->CreateCldSetOfScans(scan));
  if (!loops) return nullptr;
  const std::vector<int> jumps = Jumps(touches, numbers.size());
  for (const Touch& touch : touches) {
    const std::vector<int> loop = WalkLoop(numbers, jumps, touch);
    if (loop.size() == numbers.size()) break;
    VKMCldScan* const piece = factory->CreateCldScan(scan);
    for (const int number : loop) piece->AddPointByNumber(number);
    piece->SetClosed(scan->IsClosed());
    loops->AddScan(piece);
  }
  return loops->GetCellCount() > 0 ? loops.Keep() : nullptr;
}
