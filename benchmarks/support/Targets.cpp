#include "benchmarks/support/Targets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace vkm::bench {
namespace {

constexpr double kMinSeconds = 0.1;
// The best of a few repetitions is the figure least disturbed by the rest of the machine. The two
// sides of a target take turns, so that both meet the machine in the same state: the speed of a
// shared machine drifts over seconds, and side by side one would see a quiet spell the other
// missed.
constexpr int kRepetitions = 3;
constexpr const char* kFigure = "figure";

struct Target {
  std::string name;
  std::string ours;  // benchmark names
  std::string peer;  // empty for a plain figure
  std::string unit;
  double limit;
};

std::vector<Target>& Targets() {
  static std::vector<Target> targets;
  return targets;
}

benchmark::internal::Benchmark* RegisterTimed(const std::string& name, const Benchmark& run) {
  return benchmark::RegisterBenchmark(name.c_str(), run)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(kMinSeconds);
}

/// Keeps the best figure of each benchmark while the usual table is printed.
class FigureCollector : public benchmark::ConsoleReporter {
public:
  FigureCollector() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> measured;
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      measured.push_back(run);
      const auto counter = run.counters.find(kFigure);
      double figure =
          counter != run.counters.end() ? counter->second.value : run.GetAdjustedCPUTime();
      if (run.error_occurred) figure = std::numeric_limits<double>::quiet_NaN();
      // A side that failed in any of its turns keeps the failure, whichever turn it was.
      const auto [entry, isNew] = _figures.try_emplace(run.run_name.function_name, figure);
      if (!isNew && !std::isnan(entry->second) && !(entry->second <= figure)) {
        entry->second = figure;
      }
    }
    if (!measured.empty()) ConsoleReporter::ReportRuns(measured);
  }

  const double* Find(const std::string& name) const {
    const auto entry = _figures.find(name);
    return entry == _figures.end() ? nullptr : &entry->second;
  }

private:
  std::map<std::string, double> _figures;
};

void PrintVerdict(double figure, double limit) {
  if (limit == kNoLimit) {
    std::printf(" %8s  ok\n", "-");
  } else {
    std::printf(" %8.4g  %s\n", limit, figure <= limit ? "ok" : "MISS");
  }
}

void PrintSummary(const FigureCollector& figures) {
  std::ranges::sort(Targets(), {}, &Target::name);
  std::printf("\n%-60s %14s %14s %8s %8s\n", "target", "ours", "peer", "ratio", "at most");
  for (const Target& target : Targets()) {
    const double* ours = figures.Find(target.ours);
    const double* peer = figures.Find(target.peer);
    if (!ours || (!peer && !target.peer.empty())) continue;  // filtered out
    const char* unit = target.unit.c_str();
    std::printf("%-60s %10.4g %-3s", target.name.c_str(), *ours, unit);
    if (peer) {
      std::printf(" %10.4g %-3s %8.3f", *peer, unit, *ours / *peer);
    } else {
      std::printf(" %14s %8s", "-", "-");
    }
    PrintVerdict(peer ? *ours / *peer : *ours, target.limit);
  }
}

}  // namespace

RatioTarget::RatioTarget(const std::string& name, Benchmark ours, Benchmark peer, double limit) {
  const Target& target =
      Targets().emplace_back(Target{name, name + "/ours", name + "/peer", "ms", limit});
  for (int repetition = 0; repetition < kRepetitions; ++repetition) {
    RegisterTimed(target.ours, ours);
    RegisterTimed(target.peer, peer);
  }
}

GrowthTarget::GrowthTarget(const std::string& name, const Benchmark& run, long small, long large,
                           double limit) {
  const Target& target =
      Targets().emplace_back(Target{name, name + "/large", name + "/small", "ms", limit});
  for (int repetition = 0; repetition < kRepetitions; ++repetition) {
    RegisterTimed(target.peer, run)->Arg(small);
    RegisterTimed(target.ours, run)->Arg(large);
  }
}

FigureTarget::FigureTarget(const std::string& name, std::function<double()> measure,
                           const std::string& unit, double limit) {
  Targets().push_back({name, name, "", unit, limit});
  const auto run = [measure = std::move(measure)](benchmark::State& state) {
    for (auto _ : state) state.counters[kFigure] = measure();
  };
  benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->Iterations(1);
}

}  // namespace vkm::bench

/// Usage: varnholt_benchmarks [Google Benchmark options] [FILTER], a regular expression. Without
/// FILTER, `--benchmark_filter` chooses.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vkm::bench::FigureCollector figures;
  // Without a FILTER argument, `--benchmark_filter` decides, and by default everything runs.
  const std::size_t ran = argc > 1 ? benchmark::RunSpecifiedBenchmarks(&figures, argv[1])
                                   : benchmark::RunSpecifiedBenchmarks(&figures);
  if (ran == 0) return 1;
  vkm::bench::PrintSummary(figures);
  benchmark::Shutdown();
}
