/*
 * Times building a curve network from n by n crossing arcs on a mesh, and reading out its edges,
 * faces and wires. Each pass makes its factory, mesh and operator anew with the clock stopped, so
 * it gains nothing from what an earlier run built.
 */
#include "VKMBvqTopCurveNetworkAlgoOper.h"
#include "benchmarks/support/Targets.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/journal/VKMHWBJournalList.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/NetworkShapes.h"

namespace vkm::bench {
namespace {

/// A run and its body, for n by n arcs on a mesh whose box tree is still to be built.
void CrossingArcs(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<double> slopes;
  // Spreads the slopes evenly from -0.4 to 0.4: a count of 5 gives steps of 0.2. The count must be
  // at least 2, or the division is by zero.
  for (int i = 0; i < count; ++i) slopes.push_back(-0.4 + 0.8 * i / (count - 1));
  // A null support and, below, a zero code for each of the 2n arcs.
  const VKMListPtrVKMCell supports(std::vector<VKMCell*>(2 * slopes.size()));
  const VKMRawCollint codes(std::vector<int>(2 * slopes.size()));
  const auto configuration = MakeRef<VKMSoftwareConfiguration>();

  for (auto _ : state) {
    state.PauseTiming();
    const ScopedFactory factory;
    VKMHWBJournalList journal;
    VKMTopData data(configuration, &journal);
    VKMBvqTopCurveNetworkAlgoOper oper(factory, &data, test::MakeArcNetwork(factory, slopes),
                                       supports, codes);
    oper.SetPolygon(test::MakeMesh(factory, test::NetworkCapMesh()));
    oper.SetToleranceG0(0.5);
    oper.SetAngleG1Max(5);
    VKMListPtrVKMEdge edges;
    VKMListPtrVKMFace faces;
    VKMListPtrVKMWire wires;
    state.ResumeTiming();

    if (oper.Run() == S_OK) oper.GetBody(edges, faces, wires);
    // 5 arcs each way need 4 * 4 + 1 = 17 wires. A failed run leaves the list empty, so it is
    // caught here too.
    if (wires.Size() != (count - 1) * (count - 1) + 1) state.SkipWithError("wrong network");
  }
}

const GrowthTarget kNetwork("curve network/20 by 20 against 5 by 5", CrossingArcs, 5, 20, 64.0);

}  // namespace
}  // namespace vkm::bench
