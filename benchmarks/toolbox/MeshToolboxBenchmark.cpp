/*
 * Times the mesh toolbox in two ways: growth from 62,500 to 1,000,000 triangles, and ratios
 * against CGAL or a standard map at the large size. Timed and TimedWith wrap a detector's function
 * pointer as a benchmark and run it through TimeDetector, which builds the mesh and its neighbours
 * before the clock starts. Functions with another signature or another mesh have a benchmark of
 * their own. Linear turns any of these into a growth target.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "VKMCldGeoServices.h"
#include "VKMCldMeshCleanerOpr.h"
#include "VKMCldPolygonServices.h"
#include "VKMCloudMeshMergeOper.h"
#include "benchmarks/peers/ConnectedComponents.h"
#include "benchmarks/support/Targets.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/model/ScopedGeometry.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"

namespace vkm::bench {
namespace {

using Detect = VKMCldMeshCleanerOpr;

constexpr long kLarge = 1'000'000;

IndexedMesh GridOf(long triangles) {
  // Rounding gives 177 cells a side for 62,500 triangles and 707 for 1,000,000, so the real counts
  // are 62,658 and 999,698.
  const int side = static_cast<int>(std::lround(std::sqrt(triangles / 2.0)));
  return test::GridMesh(side, side);
}

// The limit of 32 is twice the growth in size. Time in proportion to n log n grows about 20 times
// and passes; quadratic time grows 256 times and fails.
GrowthTarget Linear(const std::string& name, const Benchmark& run) {
  return {"mesh toolbox/" + name + ", 16x triangles", run, kLarge / 16, kLarge, 32.0};
}

void CreatePolygon(benchmark::State& state) {
  const IndexedMesh grid = GridOf(state.range(0));
  const std::vector<float> xyz = test::Flattened<float>(grid.points);
  const ScopedFactory factory;
  for (auto _ : state) {
    // The casts read the flat coordinates and the triangle list as rows of three, so both must be
    // tightly packed. Each polygon is removed within the round, and that removal is timed.
    factory->Remove(VKMCldPolygonServices::CreatePolygon(
        factory, static_cast<int>(grid.points.size()),
        reinterpret_cast<const float(*)[3]>(xyz.data()), static_cast<int>(grid.triangles.size()),
        reinterpret_cast<const int(*)[3]>(grid.triangles.data())));
  }
}

// The size is a parameter because a ratio target registers its benchmarks without an argument, so
// there is no state.range(0) to read. Merge passes the range on for the growth target.
void MergeGrid(benchmark::State& state, long triangles) {
  const IndexedMesh grid = GridOf(triangles);
  for (auto _ : state) {
    // A fresh input each time, since the result adds its points to the input's point set.
    state.PauseTiming();
    const ScopedFactory factory;
    VKMCloudMeshMergeOper merge({test::MakeMeshBody(factory, grid)});
    state.ResumeTiming();
    merge.Run();
  }
}

void Merge(benchmark::State& state) { MergeGrid(state, state.range(0)); }

/// Float points keyed coordinate by coordinate, -0 as +0, the way the library keys them.
struct PointKey {
  std::size_t operator()(const VKMMathPointf& point) const {
    constexpr std::uint64_t kOddMultiplier = 0xd6e8feb86659fd93;
    std::uint64_t key = 0;
    for (const float coordinate : point.ToArray()) {
      // The bits of -0 and +0 differ, and adding +0 turns -0 into +0, so both give the same key.
      // Multiplying by an odd number modulo 2^64 can be undone, so the step merges no two keys.
      key = (key ^ std::bit_cast<std::uint32_t>(coordinate + 0.0f)) * kOddMultiplier;
      // The low bits of a product depend only on the low bits of its factors; this folds the high
      // half into them.
      key ^= key >> 32;
    }
    return key;
  }
};
using StandardPointMap = std::unordered_map<VKMMathPointf, int, PointKey>;

/// The merge's look-ups and inserts in a standard map, building the same mesh.
void StandardMerge(benchmark::State& state) {
  const IndexedMesh grid = GridOf(kLarge);
  for (auto _ : state) {
    state.PauseTiming();
    const ScopedFactory factory;
    VKMCldBody* const input = test::MakeMeshBody(factory, grid);
    state.ResumeTiming();
    VKMCldBody* const body = factory->CreateCldBody(input);
    VKMCldPolygon* const merged = factory->CreateCldPolygon(body);
    int triangleCount = 0;
    for (const VKMCldPolygon* mesh : input->GetMeshes()) {
      triangleCount += mesh->GetValidTriangleCount();
    }
    merged->GetPolyMesh()->Store().Reserve(triangleCount);
    // A grid has about half as many points as triangles, here 708 x 708 = 501,264 for 999,698, so
    // the map starts with nearly enough buckets.
    StandardPointMap vertexOf(triangleCount / 2 + 1);
    for (const VKMCldPolygon* mesh : input->GetMeshes()) {
      // Indexed by the input's point positions, which start at 1; a 0 marks a point not met yet.
      // Each point is looked up in the map once per mesh, and its other corners read the answer
      // here.
      std::vector<int> vertexOfCorner(mesh->GetPointCount() + 1);
      for (const int triangle : mesh->GetValidTriangles()) {
        TriangleCorners corners = mesh->GetCorners(triangle);
        for (int& corner : corners) {
          // This reference has to be taken before the corner is overwritten below, since the old
          // corner is the index.
          int& vertex = vertexOfCorner[corner];
          if (vertex == 0) {
            const VKMMathPointf point(mesh->GetPointAt(corner));
            // The offered number is the position the point will take if it is new. If its
            // coordinates are already known, the entry keeps the earlier number and no point is
            // added, so coinciding points share one vertex.
            const auto [entry, isNew] = vertexOf.try_emplace(point, merged->GetPointCount() + 1);
            if (isNew) merged->AddPoint(point);
            vertex = entry->second;
          }
          corner = vertex;
        }
        merged->AddTriangle(corners);
      }
    }
    body->AddCell(merged);
  }
}

/// The confused points' look-ups and inserts in a standard map, with the same list of pairs.
void StandardConfusedPoints(benchmark::State& state) {
  const ScopedFactory factory;
  VKMCldPolygon* const mesh = test::MakeMesh(factory, GridOf(kLarge));
  // Not needed by the map, but it gives this side the same prepared mesh as TimeDetector gives the
  // detector.
  mesh->GetNeighbours(1);
  for (auto _ : state) {
    StandardPointMap firstOf(mesh->GetPointCount());
    std::vector<std::array<int, 2>> confused;
    for (const int point : mesh->GetActivePositions()) {
      const auto [entry, isNew] =
          firstOf.try_emplace(VKMMathPointf(mesh->GetPointAt(point)), point);
      // Each later point is paired with the first one at its place: coinciding points 4, 9 and 12
      // give {9, 4} and {12, 4}.
      if (!isNew) confused.push_back({point, entry->second});
    }
    benchmark::DoNotOptimize(confused.size());
  }
}

/// Times `detect(mesh, out)` on a grid whose neighbours are built.
template <class Record, class Detector>
void TimeDetector(benchmark::State& state, long triangles, const Detector& detect) {
  const ScopedFactory factory;
  VKMCldPolygon* const mesh = test::MakeMesh(factory, GridOf(triangles));
  // Building the neighbours ahead of the loop keeps their cost out of the detector's time.
  mesh->GetNeighbours(1);
  for (auto _ : state) {
    // A new container for each round, so that records do not pile up; freeing it is timed.
    VKMHWBBuckets<Record> out;
    benchmark::DoNotOptimize(detect(mesh, out));
  }
}

// With triangles left at 0 the size comes from the benchmark's argument, as growth targets need. A
// positive count fixes it, as ratio targets need, having no argument. Cell and Record are deduced
// from the detector's signature.
template <class Cell, class Record>
Benchmark Timed(int (*detect)(Cell*, VKMHWBBuckets<Record>&, unsigned char), long triangles = 0) {
  // Captured by copy, because the benchmark runs long after this function has returned. The inner
  // lambda may capture by reference, as TimeDetector is done with it before it returns.
  return [=](benchmark::State& state) {
    TimeDetector<Record>(state, triangles > 0 ? triangles : state.range(0),
                         [&](auto* mesh, auto& out) { return detect(mesh, out, true); });
  };
}

/// For the detectors that take a seed or a limit.
template <class Value>
Benchmark TimedWith(int (*detect)(VKMCldPolygon*, Value, VKMHWBBuckets<int>&, unsigned char),
                    Value value) {
  return [=](benchmark::State& state) {
    TimeDetector<int>(state, state.range(0),
                      [&](auto* mesh, auto& out) { return detect(mesh, value, out, true); });
  };
}

/// On an orientable grid the detector has nothing to do, so it is timed on a one-sided band.
void NonOrientable(benchmark::State& state) {
  const ScopedFactory factory;
  // Each segment of the band has two triangles, so 1,000,000 triangles take 500,000 segments.
  const int segments = static_cast<int>(state.range(0) / 2);
  VKMCldPolygon* const mesh = test::MakeMesh(factory, test::MoebiusMesh(100.0, 10.0, segments));
  mesh->GetNeighbours(1);
  for (auto _ : state) {
    Detect::VKMHWBBucketsOfEdges out;
    benchmark::DoNotOptimize(Detect::GetNonOrientableTriangles(mesh, out, true));
  }
}

void MaxEdgeLength(benchmark::State& state) {
  const ScopedFactory factory;
  VKMCldPolygon* const mesh = test::MakeMesh(factory, GridOf(state.range(0)));
  mesh->GetNeighbours(1);
  for (auto _ : state) benchmark::DoNotOptimize(Detect::GetMaxEdgeLength(mesh, true));
}

/// Separate closed pieces, which the volume nests among one another: tetrahedra in a square grid.
IndexedMesh TetrahedraOf(long triangles) {
  const IndexedMesh tetrahedron = test::TetrahedronMesh(1.0);
  // With four triangles to a tetrahedron both sizes come out exact: 125 x 125 pieces for 62,500
  // triangles and 500 x 500 for 1,000,000. Comparing every piece with every other would show as
  // 256-fold growth.
  const int side = static_cast<int>(std::lround(std::sqrt(triangles / 4.0)));
  IndexedMesh mesh;
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      // Taken before this piece's points are added, it shifts the corners to them: for the second
      // piece it is 4, so corners 0, 1, 2 become 4, 5, 6.
      const int first = static_cast<int>(mesh.points.size());
      for (const VKMMathPoint& point : tetrahedron.points) {
        mesh.points.push_back(point + VKMMathVector(2.0 * column, 2.0 * row, 0));
      }
      for (const auto& [a, b, c] : tetrahedron.triangles) {
        mesh.triangles.push_back({first + a, first + b, first + c});
      }
    }
  }
  return mesh;
}

void SeparatePiecesVolume(benchmark::State& state) {
  const ScopedFactory factory;
  VKMCldPolygon* const mesh = test::MakeMesh(factory, TetrahedraOf(state.range(0)));
  mesh->GetNeighbours(1);
  for (auto _ : state) {
    double volume = 0, area = 0, centre[3];
    int dimension = 0;
    benchmark::DoNotOptimize(
        VKMCldGeoServices::GetVolumeAreaCOfG(mesh, volume, area, centre, dimension));
  }
}

void CgalZones(benchmark::State& state) {
  const IndexedMesh grid = GridOf(kLarge);
  // The counter is made once outside the loop, just as our side has its neighbours ready, so both
  // time only the search for components.
  const auto count = CgalComponentCounter(static_cast<int>(grid.points.size()), grid.triangles);
  for (auto _ : state) benchmark::DoNotOptimize(count());
}

const RatioTarget kZones("mesh toolbox/connected zones vs CGAL",
                         Timed(Detect::GetConnectedZones, kLarge), CgalZones, 1.5);

// Both sides build the grid with the clock stopped and merge it into a new mesh, so the ratio
// compares the look-ups, inserts and mesh building.
const RatioTarget kMergeVersusStandard(
    "mesh toolbox/merge vs std::unordered_map",
    [](benchmark::State& state) { MergeGrid(state, kLarge); }, StandardMerge, 1.5);
const RatioTarget kConfusedVersusStandard("mesh toolbox/confused points vs std::unordered_map",
                                          Timed(Detect::GetConfusedPoints, kLarge),
                                          StandardConfusedPoints, 1.5);

// Each element registers its benchmarks as it is constructed, so a new detector needs only a line
// here.
const GrowthTarget kGrowth[] = {
    Linear("CreatePolygon", CreatePolygon),
    Linear("merge", Merge),
    Linear("connected triangles", TimedWith(Detect::GetConnectedTriangles, 1)),
    Linear("oriented triangles", TimedWith(Detect::GetOrientedTriangles, 1)),
    Linear("connected zones", Timed(Detect::GetConnectedZones)),
    Linear("oriented zones", Timed(Detect::GetOrientedZones)),
    Linear("confused points", Timed(Detect::GetConfusedPoints)),
    Linear("corrupted triangles", Timed(Detect::GetCorruptedTriangles)),
    Linear("duplicated triangles", Timed(Detect::GetDuplicatedTriangles)),
    Linear("non-manifold edges", Timed(Detect::GetNonManifoldEdges)),
    Linear("non-manifold vertices", Timed(Detect::GetNonManifoldVertices)),
    Linear("non-orientable triangles", NonOrientable),
    Linear("long edges", TimedWith(Detect::GetLongEdgesTriangles, 1.0)),
    Linear("small angles", TimedWith(Detect::GetSmallAnglesTriangles, 5.0)),
    Linear("longest edge", MaxEdgeLength),
    Linear("volume of separate closed pieces", SeparatePiecesVolume),
};

}  // namespace
}  // namespace vkm::bench
