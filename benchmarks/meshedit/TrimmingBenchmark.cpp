/*
 * Times three ways of trimming a square grid, by a face with a hole, by a limit line and by a
 * curve, and measures how closely a morphed mesh reaches its targets. The three trims share one
 * template, which gives each pass a new factory and mesh with the clock stopped. Their callbacks
 * answer whether the trim worked, and a false answer marks the benchmark as failed.
 */
#include "VKMCldMeshTrimmer.h"
#include "VKMCldPolyTrimOper.h"
#include "VKMCldTopMeshMorphingOper.h"
#include "VKMCldVertexTrimmer.h"
#include "benchmarks/support/Targets.h"
#include "platform/math/VKMMathSetOfPoints.h"
#include "platform/topology/VKMBody.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/TerrainShapes.h"

namespace vkm::bench {
namespace {

using namespace vkm::test;

// Slightly off the middle of the grids, and off their lines at both sizes: 50.2 lies 88.35 cells
// along at 176 cells a side, and 353.41 along at 704.
constexpr VKMMathPoint kCentre(50.2, 49.7, 0);

/// Times `trim` on fresh grids of side 100, so that building their searches counts.
template <class Trim>
void OnGrids(benchmark::State& state, Trim trim) {
  const int cells = static_cast<int>(state.range(0));
  const IndexedMesh grid = GridMesh(cells, cells, 100.0 / cells);
  // Held in an optional so that emplace destroys the last pass's factory while the clock is
  // stopped.
  std::optional<ScopedFactory> factory;
  for (auto _ : state) {
    state.PauseTiming();
    factory.emplace();
    VKMCldPolygon* mesh = MakeMesh(*factory, grid);
    state.ResumeTiming();
    // The contour is made with the clock running, and its number of points follows the cells along
    // a side.
    if (!trim(factory->Get(), mesh, ContourPoints(kCentre, 35, cells, 0.1))) {
      state.SkipWithError("nothing trimmed");
    }
  }
}

void ByFace(benchmark::State& state) {
  OnGrids(state, [](VKMGeoFactory* factory, VKMCldPolygon* mesh, const auto&) {
    const VKMMathPlane frame(kCentre, VKMMathVector(1, 0, 0), VKMMathVector(0, 1, 0));
    VKMCldMeshTrimmer trimmer;
    trimmer.LoadMesh(mesh);
    trimmer.LoadFace(MakeBrepFaceWithHole(factory, frame, 80, 15)->GetAllFaces().front());
    // The interior mesh is asked for only after a successful run, and an empty one counts as a
    // failure.
    return trimmer.Run() && trimmer.GetInteriorMesh(1.0)->GetPointCount() > 0;
  });
}

void ByLimitLine(benchmark::State& state) {
  OnGrids(state, [](VKMGeoFactory* factory, VKMCldPolygon* mesh, const auto& line) {
    VKMCldVertexTrimmer trimmer(factory);
    trimmer.LoadMesh(mesh);
    trimmer.LoadLimitLine(MakeScanBody(factory, line));
    // The flattened array is a temporary, so its pointer is good only until this call returns.
    trimmer.LoadTargetPoints(1, Flattened({kCentre}).data());
    return trimmer.Run();
  });
}

void ByCurve(benchmark::State& state) {
  OnGrids(state, [](VKMGeoFactory*, VKMCldPolygon* mesh, const auto& line) {
    VKMCldPolyTrimOper oper(mesh, nullptr);
    oper.AddTrimPoints(VKMMathSetOfPoints(line));
    // A contour wholly within the grid parts it in two, the inside and the outside.
    return oper.Run() == 0 && oper.GetNbComponents() == 2;
  });
}

/// With the 2000 targets that are the most allowed: how far the result passes from them.
double MorphingMiss() {
  const ScopedFactory factory;
  const auto waves = [](double x, double y) { return std::sin(x / 3) * std::cos(y / 4); };
  // 49 by 39 cells have 50 * 40 = 2000 points. Moved, they span 25 to 74 in x and 30 to 69 in y,
  // within the contour of radius 45.
  const auto targets =
      Moved(HeightFieldMesh(49, 39, 49, 39, waves), VKMMathVector(25, 30, 2)).points;
  VKMCldTopMeshMorphingOper oper(factory, nullptr, MakeMeshBody(factory, GridMesh(200, 200, 0.5)),
                                 VKMFDFSmoothPropagation,
                                 {MakeScanBody(factory, ContourPoints(kCentre, 45, 200, 0))},
                                 {MakeCloudBody(factory, targets)}, true, nullptr);
  oper.Run();
  const VKMCldBody* result = oper.GetResult();
  // Infinity keeps a missing result from passing for a perfect fit.
  if (!result) return INFINITY;
  double miss = 0.0;
  for (const VKMMathPoint& target : targets)
    miss = std::max(miss, result->Project(target)->distance);
  return miss;
}

const GrowthTarget kByFace("trimming/face, 16x triangles", ByFace, 176, 704, 32);
const GrowthTarget kByLimitLine("trimming/limit line, 16x triangles", ByLimitLine, 176, 704, 32);
const GrowthTarget kByCurve("trimming/curve, 16x triangles", ByCurve, 176, 704, 32);
const FigureTarget kMorphing("morphing/miss of 2000 targets", MorphingMiss, "mm", 1e-3);

}  // namespace
}  // namespace vkm::bench
