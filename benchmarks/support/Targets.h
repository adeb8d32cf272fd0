#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

/// Speed and memory targets. Defining one at namespace scope registers its benchmarks, and the
/// program ends with one line for it:
///
///     const RatioTarget kSection("section/100 planes vs CGAL", OurSections, CgalSections, 1.0);
///     const GrowthTarget kMerge("merge/16x triangles", MergeGrid, 62'500, 1'000'000, 32.0);
namespace vkm::bench {

using Benchmark = std::function<void(benchmark::State&)>;

/// The limit of a ratio that is reported but not judged.
constexpr double kNoLimit = 0.0;

/// The time of `ours` is at most `limit` times that of `peer`.
struct RatioTarget {
  RatioTarget(const std::string& name, Benchmark ours, Benchmark peer, double limit);
};

/// The time at size `large` is at most `limit` times that at size `small`. The benchmark reads
/// its size from `state.range(0)`.
struct GrowthTarget {
  GrowthTarget(const std::string& name, const Benchmark& run, long small, long large, double limit);
};

/// The figure that `measure` answers, a count of bytes or an error say, is at most `limit`.
struct FigureTarget {
  FigureTarget(const std::string& name, std::function<double()> measure, const std::string& unit,
               double limit);
};

}  // namespace vkm::bench
