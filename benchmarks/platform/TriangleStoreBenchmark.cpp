#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "benchmarks/support/Targets.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"

namespace vkm::bench {
namespace {

/// A torus of about that many triangles, with every cache built.
VKMRef<VKMIPolyMesh> PreparedTorus(long triangleCount) {
  const int minorSegments = static_cast<int>(std::lround(std::sqrt(triangleCount / 8.0)));
  auto mesh = MakePolyMesh(test::TorusMesh(40, 10, 4 * minorSegments, minorSegments));
  benchmark::DoNotOptimize(mesh->Store().VertexNormal(1));
  benchmark::DoNotOptimize(mesh->Store().NearestLocation({}));
  return mesh;
}

double HeapBytes() {
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<double>(heap.uordblks + heap.hblkhd);
}

double BytesPerTriangle() {
  const double before = HeapBytes();
  const auto mesh = PreparedTorus(1'000'000);
  return (HeapBytes() - before) / mesh->GetNbTriangles();
}

/// Flips an edge or splits a triangle, then asks for a location and a normal there.
void EditAndQuery(VKMIPolyMesh& mesh, int triangle, bool isFlip) {
  TriangleStore& store = mesh.Store();
  const auto [a, b, c] = store.Corners(triangle);
  const auto [first, second, third] = store.CornerPositions(triangle);
  const VKMMathPoint centre = Centroid(first, second, third);
  if (isFlip) {
    store.FlipEdge(a, b);
  } else {
    const int added = mesh.AddVertex(centre);
    store.SetTriangle(triangle, {a, b, added});
    store.AddTriangle({b, c, added});
    store.AddTriangle({c, a, added});
  }
  benchmark::DoNotOptimize(store.TriangleNormal(store.NearestLocation(centre)->triangle));
}

void LocalEdits(benchmark::State& state) {
  constexpr int kEditCount = 10'000;
  VKMRef<VKMIPolyMesh> mesh;
  for (auto _ : state) {
    state.PauseTiming();
    mesh = PreparedTorus(state.range(0));
    test::Random random;
    state.ResumeTiming();
    for (int edit = 0; edit < kEditCount; ++edit) {
      EditAndQuery(*mesh, random.Integer(1, mesh->GetMaxTriangleNumber()), edit % 2 == 0);
    }
  }
}

/// A torus of a million triangles whose winding is consistent or, with `isShuffled`, reversed on
/// half of its triangles at random, with its normals and box tree built.
VKMRef<VKMIPolyMesh> TorusForEdits(bool isShuffled, test::Random& random) {
  VKMRef<VKMIPolyMesh> mesh = PreparedTorus(1'000'000);
  TriangleStore& store = mesh->Store();
  for (int triangle = 1; isShuffled && triangle <= store.MaxTriangleNumber(); ++triangle) {
    if (random.Integer(0, 1) == 1) store.ReverseTriangle(triangle);
  }
  // The same caches in both runs: the box tree too, which a long run of edits lets go.
  benchmark::DoNotOptimize(store.TriangleNormal(1));
  benchmark::DoNotOptimize(store.NearestLocation({}));
  return mesh;
}

/// Flips edges one at a time and asks for a normal after each, on a torus whose winding is
/// consistent or, with `isShuffled`, reversed on half of its triangles at random.
void FlipsAndNormals(benchmark::State& state, bool isShuffled) {
  constexpr int kFlipCount = 2'000;
  VKMRef<VKMIPolyMesh> mesh;
  for (auto _ : state) {
    state.PauseTiming();
    test::Random random;
    mesh = TorusForEdits(isShuffled, random);
    TriangleStore& store = mesh->Store();
    state.ResumeTiming();
    for (int flip = 0; flip < kFlipCount; ++flip) {
      const int triangle = random.Integer(1, store.MaxTriangleNumber());
      const auto [a, b, c] = store.Corners(triangle);
      store.FlipEdge(a, b);
      benchmark::DoNotOptimize(store.TriangleNormal(triangle));
    }
  }
}

/// The orders of removal measured on a torus.
enum class Removals {
  /// Triangles 1 to 2,000, each the lowest, which anchors the winding of its piece: the worst
  /// order for flags that follow the lowest triangle.
  Lowest,
  /// The first ring of the torus in stored order. The last one leaves its sides joined only
  /// around the tube.
  Ring,
  /// The same ring in random order. The gaps that it opens leave neighbours that meet only through
  /// parts of the ring further along, or around the tube.
  RingShuffled,
};

/// Removes triangles one at a time, and after each asks for the normal of a triangle that is left:
/// the next one, or the largest neighbour that the triangle had.
void RemovalsAndNormals(benchmark::State& state, bool isShuffled, Removals order) {
  VKMRef<VKMIPolyMesh> mesh;
  for (auto _ : state) {
    state.PauseTiming();
    test::Random random;
    mesh = TorusForEdits(isShuffled, random);
    TriangleStore& store = mesh->Store();
    const int ringSize = 8 * static_cast<int>(std::lround(std::sqrt(1'000'000 / 8.0)));
    std::vector<int> triangles(order == Removals::Lowest ? 2'000 : ringSize);
    std::iota(triangles.begin(), triangles.end(), 1);
    // Both windings see the same order.
    test::Random shuffle(2);
    for (std::size_t index = triangles.size(); order == Removals::RingShuffled && index > 1;
         --index) {
      std::swap(triangles[index - 1], triangles[shuffle.Integer(0, static_cast<int>(index) - 1)]);
    }
    state.ResumeTiming();
    for (const int triangle : triangles) {
      const std::array<int, 3> around = store.Neighbours(triangle);
      store.RemoveTriangle(triangle);
      benchmark::DoNotOptimize(store.TriangleNormal(
          order == Removals::Lowest ? triangle + 1 : std::ranges::max(around)));
    }
  }
}

/// Pages about one edge, each a triangle on both of its ends, with a flap on its outer edge: those
/// two vertices have a triangle for each page, or two, and every page touches both. The pages come
/// first.
IndexedMesh Book(int pageCount) {
  IndexedMesh book{.points = {{0.2, -0.1, 0.3}, {0.3, 0.1, 1.3}}, .triangles = {}};
  for (int page = 0; page < pageCount; ++page) {
    const double angle = 2 * M_PI * page / pageCount;
    book.points.push_back({0.25 + std::cos(angle), std::sin(angle), 0.8});
    book.points.push_back({0.25 + 2 * std::cos(angle), 2 * std::sin(angle), 1.8});
    book.triangles.push_back({0, 1, 2 + 2 * page});
  }
  for (int page = 0; page < pageCount; ++page) {
    book.triangles.push_back({2 + 2 * page, 1, 3 + 2 * page});
  }
  return book;
}

enum class Valence { Six, OfAHundredThousand };

/// Removes 2,000 triangles one at a time, newest or oldest first, and after each asks for the
/// normal of the next one, from a mesh of 200,000 triangles with its normals and box tree built:
/// a torus, whose vertices each have 6, or the pages of a book of 100,000 pages. With
/// `isShuffled`, half of the triangles are reversed at random first.
void RemovalsBesideHubs(benchmark::State& state, Valence valence, bool isShuffled,
                        bool isNewestFirst) {
  constexpr int kPageCount = 100'000;
  constexpr int kRemovalCount = 2'000;
  VKMRef<VKMIPolyMesh> mesh;
  for (auto _ : state) {
    state.PauseTiming();
    mesh = valence == Valence::Six ? PreparedTorus(2 * kPageCount) : MakePolyMesh(Book(kPageCount));
    TriangleStore& store = mesh->Store();
    test::Random random;
    for (int triangle = 1; isShuffled && triangle <= store.MaxTriangleNumber(); ++triangle) {
      if (random.Integer(0, 1) == 1) store.ReverseTriangle(triangle);
    }
    benchmark::DoNotOptimize(store.VertexNormal(1));
    benchmark::DoNotOptimize(store.NearestLocation({}));
    const int last = valence == Valence::Six ? store.MaxTriangleNumber() : kPageCount;
    state.ResumeTiming();
    for (int removal = 0; removal < kRemovalCount; ++removal) {
      const int triangle = isNewestFirst ? last - removal : 1 + removal;
      store.RemoveTriangle(triangle);
      benchmark::DoNotOptimize(store.TriangleNormal(isNewestFirst ? triangle - 1 : triangle + 1));
    }
  }
}

/// A disc of triangles about one vertex of valence `count`, whose rim is its border.
IndexedMesh ClosedFan(int count) {
  IndexedMesh fan{.points = {{0.2, -0.1, 0.3}}, .triangles = {}};
  for (int spoke = 0; spoke < count; ++spoke) {
    const double angle = 2 * M_PI * spoke / count;
    fan.points.push_back({0.2 + std::cos(angle), -0.1 + std::sin(angle), 0.3 + 0.1 * angle});
    fan.triangles.push_back({0, 1 + spoke, 1 + (spoke + 1) % count});
  }
  return fan;
}

/// Removes 2,000 triangles in random order, and after each asks for the normal of the largest
/// neighbour that the triangle had, from a mesh of 100,000 triangles half of which are reversed at
/// random: a torus, or a closed fan, whose pieces only the way round the hub holds together.
void RandomRemovalsAboutAHub(benchmark::State& state, Valence valence) {
  constexpr int kTriangleCount = 100'000;
  constexpr int kRemovalCount = 2'000;
  VKMRef<VKMIPolyMesh> mesh;
  for (auto _ : state) {
    state.PauseTiming();
    mesh = valence == Valence::Six ? PreparedTorus(kTriangleCount)
                                   : MakePolyMesh(ClosedFan(kTriangleCount));
    TriangleStore& store = mesh->Store();
    test::Random random;
    for (int triangle = 1; triangle <= store.MaxTriangleNumber(); ++triangle) {
      if (random.Integer(0, 1) == 1) store.ReverseTriangle(triangle);
    }
    benchmark::DoNotOptimize(store.VertexNormal(1));
    benchmark::DoNotOptimize(store.NearestLocation({}));
    std::vector<int> triangles(store.MaxTriangleNumber());
    std::iota(triangles.begin(), triangles.end(), 1);
    for (int index = 0; index < kRemovalCount; ++index) {
      std::swap(triangles[index],
                triangles[random.Integer(index, static_cast<int>(triangles.size()) - 1)]);
    }
    state.ResumeTiming();
    for (int removal = 0; removal < kRemovalCount; ++removal) {
      const std::array<int, 3> around = store.Neighbours(triangles[removal]);
      store.RemoveTriangle(triangles[removal]);
      benchmark::DoNotOptimize(store.TriangleNormal(std::ranges::max(around)));
    }
  }
}

const FigureTarget kMemory("mesh/memory with all caches", BytesPerTriangle, "bytes a triangle",
                           200);
const RatioTarget kShuffledFlips(
    "mesh/2,000 flips and normals, shuffled vs common winding",
    [](benchmark::State& state) { FlipsAndNormals(state, true); },
    [](benchmark::State& state) { FlipsAndNormals(state, false); }, 2.0);
const RatioTarget kShuffledRemovals(
    "mesh/2,000 removals of the lowest triangle and normals, shuffled vs common winding",
    [](benchmark::State& state) { RemovalsAndNormals(state, true, Removals::Lowest); },
    [](benchmark::State& state) { RemovalsAndNormals(state, false, Removals::Lowest); }, 3.0);
// Of the orders of a ring's removal measured (stored order, newest first, at random, a staircase
// that winds about the tube), stored order and random order are the dearest: each has its own
// line.
const RatioTarget kShuffledRingRemovals(
    "mesh/removal of a ring in stored order and normals, shuffled vs common winding",
    [](benchmark::State& state) { RemovalsAndNormals(state, true, Removals::Ring); },
    [](benchmark::State& state) { RemovalsAndNormals(state, false, Removals::Ring); }, 3.0);
const RatioTarget kShuffledRandomRingRemovals(
    "mesh/removal of a ring in random order and normals, shuffled vs common winding",
    [](benchmark::State& state) { RemovalsAndNormals(state, true, Removals::RingShuffled); },
    [](benchmark::State& state) { RemovalsAndNormals(state, false, Removals::RingShuffled); }, 3.0);
/// Removals beside two hubs against the same on a torus, on one winding and in one order.
RatioTarget RemovalsBesideHubsTarget(bool isShuffled, bool isNewestFirst) {
  const std::string name =
      std::string("mesh/2,000 removals and normals beside two vertices of valence 100,000 vs 6, ") +
      (isShuffled ? "shuffled" : "common") + " winding, " + (isNewestFirst ? "newest" : "oldest") +
      " first";
  return RatioTarget(
      name,
      [=](benchmark::State& state) {
        RemovalsBesideHubs(state, Valence::OfAHundredThousand, isShuffled, isNewestFirst);
      },
      [=](benchmark::State& state) {
        RemovalsBesideHubs(state, Valence::Six, isShuffled, isNewestFirst);
      },
      3.0);
}

const RatioTarget kRemovalsBesideHubs[] = {
    RemovalsBesideHubsTarget(false, true), RemovalsBesideHubsTarget(false, false),
    RemovalsBesideHubsTarget(true, true), RemovalsBesideHubsTarget(true, false)};
// Whether a removal leaves a piece whole is shown by a walk round its corners, which round a hub
// is as long as the hub's valence, and past a bounded walk by a search over the piece in clusters
// of triangles: this line is not judged.
const RatioTarget kRandomRemovalsAboutAHub(
    "mesh/2,000 removals at random and normals about a vertex of valence 100,000 vs 6, shuffled "
    "winding",
    [](benchmark::State& state) { RandomRemovalsAboutAHub(state, Valence::OfAHundredThousand); },
    [](benchmark::State& state) { RandomRemovalsAboutAHub(state, Valence::Six); }, kNoLimit);
const GrowthTarget kEdits("mesh/10,000 local edits, 16x triangles", LocalEdits, 70'000, 1'100'000,
                          3.0);

}  // namespace
}  // namespace vkm::bench
