/*
 * Measures two mesh operations: the time to compare two height fields of the same waves, and the
 * peak resident memory of a rough offset of a sphere. The comparison reuses its two meshes but
 * makes a new operator in each pass. The memory figure is read from Linux's /proc, and infinity
 * stands for a failed run or a peak that was not found.
 */
#include <fstream>
#include <memory>
#include <string>

#include "VKMCldRoughOffsetOper.h"
#include "VKMMshQuickLightCompareOper.h"
#include "benchmarks/support/Targets.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::bench {
namespace {

using namespace vkm::test;

/// Two scans of one surface, sampled differently.
void Compare(benchmark::State& state) {
  // Cells along one side, so triangles grow with the square: 177 to 708 is 4 times the cells and
  // 16 times the triangles.
  const int cells = static_cast<int>(state.range(0));
  const auto waves = [](double x, double y) { return std::sin(x / 5) * std::cos(y / 7); };
  const auto reference = MakePolyMesh(HeightFieldMesh(cells, cells, 100, 100, waves));
  // Three cells fewer one way and three more the other keep the vertices of the two meshes from
  // lining up.
  const auto source = MakePolyMesh(
      Moved(HeightFieldMesh(cells - 3, cells + 3, 100, 100, waves), VKMMathVector(0, 0, 0.05)));
  for (auto _ : state) {
    const std::unique_ptr<VKMMshQuickLightCompareOper> oper(VKMMshQuickLightCompareOper::NewOper());
    VKMRawCollint ofReference;
    VKMRawCollint ofSource;
    oper->SetMesh_Data(reference, 0.05, source, 0.05);
    if (oper->GetDiferentiateFaces(ofReference, ofSource) != 0) state.SkipWithError("not compared");
  }
}

/// The most that the process has held in memory during the offset, in MiB.
double PeakMemoryOfOffset() {
  const ScopedFactory factory;
  VKMCldRoughOffsetOper oper(MakeMesh(factory, IcosphereMesh(10, 6)), MakeMesh(factory, {}));
  oper.SetOffsetSize(0.5);
  oper.SetVoxelSize(oper.GetVoxelAdvisedSize());
  // The temporary stream closes at the end of this statement, so the 5 is written before the
  // offset starts.
  std::ofstream("/proc/self/clear_refs") << 5;  // restarts the peak
  if (!oper.Run(0)) return INFINITY;

  std::ifstream status("/proc/self/status");
  double kibibytes = 0;
  // The value follows its label and is in kibibytes: "VmHWM: 2048 kB" answers 2 MiB.
  for (std::string word; status >> word;) {
    if (word == "VmHWM:" && status >> kibibytes) return kibibytes / 1024;
  }
  return INFINITY;
}

const GrowthTarget kCompare("mesh comparison/16x triangles", Compare, 177, 708, 32.0);
const FigureTarget kOffsetMemory("mesh offset/peak memory at level 12", PeakMemoryOfOffset, "MiB",
                                 1024);

}  // namespace
}  // namespace vkm::bench
