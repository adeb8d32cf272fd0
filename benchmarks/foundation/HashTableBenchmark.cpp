#include <random>
#include <vector>

#include "VKMCldPointHTabCell.h"
#include "VKMCloudHashTab.h"
#include "benchmarks/support/Targets.h"

namespace {

/// The small fixed increment would make a table that copies itself at each growth quadratic.
void Fill(benchmark::State& state) {
  constexpr int kCellsIncrement = 16;
  const int count = static_cast<int>(state.range(0));
  std::mt19937 random(1);
  std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
  std::vector<VKMCldPointHTabCell> cells;
  for (int i = 0; i < count; ++i) {
    cells.push_back({coordinate(random), coordinate(random), coordinate(random), i});
  }

  const auto fill = [&] {
    VKMCloudHashTab table(count, 0, kCellsIncrement);
    for (const auto& cell : cells) table.Insert(&cell);
    benchmark::DoNotOptimize(table.Size());
  };
  // The small size runs often enough to reuse its pages. Two untimed runs give the large one the
  // same start: the allocator keeps a large block only from its second use.
  fill();
  fill();
  for (auto _ : state) fill();
}

const vkm::bench::GrowthTarget kFill("hash table/16x cells", Fill, 62'500, 1'000'000, 32.0);

}  // namespace
