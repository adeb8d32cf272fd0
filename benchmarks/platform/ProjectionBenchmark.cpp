/*
 * Sets the projection engine against Embree and CGAL on meshes and queries made by the same
 * generators, and measures how the cost of local edits grows with the mesh. Ours and Peer answer
 * closures that prepare their input before the timed loop, then time the building of the search
 * structure together with the queries. In the edit benchmark the mesh and the engine change in
 * step: the engine is told of each triangle removed or added before the next query.
 */
#include <string>
#include <vector>

#include "benchmarks/peers/NearestPoints.h"
#include "benchmarks/support/ProjectionWorkload.h"
#include "benchmarks/support/Targets.h"
#include "platform/cloud/projection/PolyMeshHandle.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace vkm::bench {
namespace {

constexpr int kSmallMesh = 70'000;
constexpr int kLargeMesh = 1'100'000;
constexpr int kEditCount = 10'000;

/// Shows that all three compute the same.
void ReportMeanDistance(benchmark::State& state, double sum) {
  state.SetLabel("mean distance " + std::to_string(sum / kQueryCount));
}

/// The mesh is new each time, so building its neighbours counts as part of the load.
Benchmark Ours(int triangleCount) {
  return [triangleCount](benchmark::State& state) {
    const IndexedMesh arrays = CurvedMesh(triangleCount);
    const std::vector<VKMMathPoint> queries = QueriesNear(arrays);
    for (auto _ : state) {
      state.PauseTiming();
      PolyMeshHandle handle(*MakePolyMesh(arrays));
      state.ResumeTiming();
      // Constructing and loading the engine are timed, to match the peers, which build their
      // structure inside the timed call. The engine is declared after the handle it points to, so
      // it is destroyed first.
      VKMCloudProjection engine;
      VKMCloudProjection::T_Mesh* const targets[] = {&handle};
      engine.LoadTargets(targets);
      double sum = 0.0;
      for (const VKMMathPoint& query : queries) {
        engine.Run(query);
        sum += query.DistanceTo(engine.GetHit().point);
      }
      ReportMeanDistance(state, sum);
    }
  };
}

std::vector<std::array<double, 3>> ToTriples(const std::vector<VKMMathPoint>& points) {
  std::vector<std::array<double, 3>> triples;
  for (const VKMMathPoint& point : points) triples.push_back(point.ToArray());
  return triples;
}

// The closure runs after this function has returned, so it captures the count and the function
// pointer by value.
Benchmark Peer(int triangleCount, double (*distanceSum)(Triples, Triangles, Triples)) {
  return [=](benchmark::State& state) {
    const IndexedMesh mesh = CurvedMesh(triangleCount);
    const auto points = ToTriples(mesh.points);
    // Converted before the loop, so the change of format is not charged to the peer.
    const auto queries = ToTriples(QueriesNear(mesh));
    for (auto _ : state) ReportMeanDistance(state, distanceSum(points, mesh.triangles, queries));
  };
}

/// Splits one triangle after another at a new point, tells the engine and projects the point.
void EditAndQuery(benchmark::State& state) {
  const IndexedMesh arrays = CurvedMesh(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The timer is paused both on entering and on leaving the block below, so neither the set-up
    // nor the destruction of mesh, handle and engine is counted.
    state.PauseTiming();
    {
      const VKMRef<VKMIPolyMesh> mesh = MakePolyMesh(arrays);
      PolyMeshHandle handle(*mesh);
      VKMCloudProjection engine;
      VKMCloudProjection::T_Mesh* const targets[] = {&handle};
      engine.LoadTargets(targets);
      // One query ahead of the timer, so that work put off until a first query would not be
      // charged to the edits.
      engine.Run(arrays.points.front());
      // For 70,000 triangles the loop splits 35,000 to 44,999. Each number is visited once, so no
      // split meets a triangle that an earlier one removed.
      const int first = mesh->GetNbTriangles() / 2;
      state.ResumeTiming();
      for (int triangle = first; triangle < first + kEditCount; ++triangle) {
        // Corners and positions are read before the removal, while the triangle still exists.
        const TriangleCorners corners = mesh->GetTriangleVertices(triangle);
        const auto [a, b, c] = mesh->Store().CornerPositions(triangle);
        const int middle = mesh->AddVertex(Centroid(a, b, c));
        mesh->RemoveTriangle(triangle);
        engine.RemoveTriangle(&handle, triangle);
        // The three parts are (0, 1, middle), (1, 2, middle) and (2, 0, middle), which keep the
        // winding of the triangle they replace.
        for (int side = 0; side < 3; ++side) {
          engine.AddTriangle(&handle,
                             mesh->AddTriangle(corners[side], corners[(side + 1) % 3], middle));
        }
        // The query is the new vertex itself, so the engine has to find the triangles it has just
        // been given.
        benchmark::DoNotOptimize(engine.Run(Centroid(a, b, c)));
      }
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

const RatioTarget kSmallEmbree("engine/70,000 triangles vs Embree", Ours(kSmallMesh),
                               Peer(kSmallMesh, EmbreeDistanceSum), 1.0);
const RatioTarget kLargeEmbree("engine/1,100,000 triangles vs Embree", Ours(kLargeMesh),
                               Peer(kLargeMesh, EmbreeDistanceSum), 1.0);
const RatioTarget kSmallCgal("engine/70,000 triangles vs CGAL", Ours(kSmallMesh),
                             Peer(kSmallMesh, CgalDistanceSum), 0.4);
const RatioTarget kLargeCgal("engine/1,100,000 triangles vs CGAL", Ours(kLargeMesh),
                             Peer(kLargeMesh, CgalDistanceSum), 0.4);
// The number of edits is the same at both sizes, so growth comes from the cost of each one. The
// sizes are 1,100,000 / 70,000 = 15.7 times apart.
const GrowthTarget kEdits("engine/10,000 edits and queries, 16x triangles", EditAndQuery,
                          kSmallMesh, kLargeMesh, 3.0);

}  // namespace
}  // namespace vkm::bench
