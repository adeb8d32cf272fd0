#include <random>
#include <unordered_set>
#include <vector>

#include "VKMCldPointHTabCell.h"
#include "VKMCloudHashTab.h"
#include "benchmarks/support/Targets.h"

namespace {

constexpr long kLarge = 1'000'000;

std::vector<VKMCldPointHTabCell> RandomCells(int count) {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
  std::vector<VKMCldPointHTabCell> cells;
  for (int i = 0; i < count; ++i) {
    cells.push_back({coordinate(random), coordinate(random), coordinate(random), i});
  }
  return cells;
}

/// Times `fill` on `count` cells. The small size runs often enough to reuse its pages. Two untimed
/// runs give the large one the same start: the allocator keeps a large block only from its second
/// use.
template <class Fill>
void TimeFilling(benchmark::State& state, int count, const Fill& fill) {
  const std::vector<VKMCldPointHTabCell> cells = RandomCells(count);
  fill(cells);
  fill(cells);
  for (auto _ : state) fill(cells);
}

/// The small fixed increment would make a table that copies itself at each growth quadratic.
void FillTable(const std::vector<VKMCldPointHTabCell>& cells) {
  constexpr int kCellsIncrement = 16;
  VKMCloudHashTab table(static_cast<int>(cells.size()), 0, kCellsIncrement);
  for (const auto& cell : cells) table.Insert(&cell);
  benchmark::DoNotOptimize(table.Size());
}

/// The same look-ups and inserts, with the cells' own key and equality.
void FillStandardSet(const std::vector<VKMCldPointHTabCell>& cells) {
  const auto key = [](const VKMCldPointHTabCell* cell) -> std::size_t { return cell->GetKey(); };
  const auto equal = [](const VKMCldPointHTabCell* a, const VKMCldPointHTabCell* b) {
    return a == b || a->IsEqual(b);
  };
  std::unordered_set<const VKMCldPointHTabCell*, decltype(key), decltype(equal)> set(cells.size(),
                                                                                     key, equal);
  for (const auto& cell : cells) set.insert(&cell);
  benchmark::DoNotOptimize(set.size());
}

void Fill(benchmark::State& state) {
  TimeFilling(state, static_cast<int>(state.range(0)), FillTable);
}

const vkm::bench::GrowthTarget kFill("hash table/16x cells", Fill, 62'500, kLarge, 32.0);
const vkm::bench::RatioTarget kVersusStandard(
    "hash table/1,000,000 cells vs std::unordered_set",
    [](benchmark::State& state) { TimeFilling(state, kLarge, FillTable); },
    [](benchmark::State& state) { TimeFilling(state, kLarge, FillStandardSet); }, 1.5);

}  // namespace
