/*
 * Remeshes one thin, bent blade with our remesher and with CGAL's, and compares their time and the
 * quality of their meshes. The timings remesh in each iteration, while the quality figures share
 * one stored result from each side. A quality figure is a count of bad triangles or edges, taken
 * as a ratio of ours to the peer's.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "benchmarks/peers/Remeshing.h"
#include "benchmarks/support/Targets.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/math/VKMMathBox.h"
#include "platform/math/VKMTolerance.h"
#include "platform/meshops/remeshing/VKMPGMSmgMesh2TriQuad.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::bench {
namespace {

using namespace vkm::test;

/// A closed blade 100 long, 30 wide and 0.8 thick, bent along its length and turned: thinner than
/// an edge of a hundredth of its diagonal.
IndexedMesh Blade() {
  IndexedMesh blade = SphereMesh(1, 128, 64);
  for (VKMMathPoint& point : blade.points) {
    // The right side is evaluated in full before the assignment, so x and y in the bend are still
    // those of the unit sphere. The bend 3y²x reaches about 1.15 there, more than the thickness of
    // 0.8.
    point = {50 * point.x, 15 * point.y, 0.4 * point.z + 3 * point.y * point.y * point.x};
  }
  return Moved(blade, kSkewMotion);
}

const IndexedMesh kBlade = Blade();
// Must stay below kBlade: constants of one file are initialised in the order they are written, and
// this one reads the blade's points.
const double kEdgeLength = DiagonalAlongPrincipalAxes(kBlade.points) / 100;

IndexedMesh Ours() {
  const VKMRef<VKMIPolyMesh> input = MakePolyMesh(kBlade);
  const VKMRef<VKMPGMSmgMesh2TriQuad> remesher =
      VKMPGMSmgCreateMesh2TriQuad(nullptr, VKMTolerance(), input);
  remesher->SetDensity(100);
  remesher->SetAngle(20.0);
  // Only negative codes count as failure. The empty mesh then makes Time report an error.
  if (remesher->Run() < 0) return {};
  return ArraysOf(*remesher->GetResult());
}

IndexedMesh Peer() {
  std::vector<std::array<double, 3>> points;
  for (const VKMMathPoint& point : kBlade.points) points.push_back({point.x, point.y, point.z});
  const peers::RemeshedArrays remeshed =
      peers::CgalIsotropicRemeshing(points, kBlade.triangles, kEdgeLength);
  IndexedMesh mesh;
  for (const auto& [x, y, z] : remeshed.points) mesh.points.emplace_back(x, y, z);
  mesh.triangles = remeshed.triangles;
  return mesh;
}

void Time(benchmark::State& state, IndexedMesh (*remesh)()) {
  for (auto _ : state) {
    const IndexedMesh result = remesh();
    if (result.triangles.empty()) state.SkipWithError("not remeshed");
    state.counters["triangles"] = static_cast<double>(result.triangles.size());
  }
}

/// Triangles with a corner under 5 degrees.
double Slivers(const IndexedMesh& mesh) {
  int slivers = 0;
  for (const auto& triangle : mesh.triangles) {
    double smallest = 180;
    for (int corner = 0; corner < 3; ++corner) {
      const VKMMathPoint& apex = mesh.points[triangle[corner]];
      // Each corner is measured between the edges to the other two: corner 2 looks at corners 0
      // and 1.
      smallest = std::min(smallest, (mesh.points[triangle[(corner + 1) % 3]] - apex)
                                        .AngleTo(mesh.points[triangle[(corner + 2) % 3]] - apex));
    }
    // Adds 0 or 1, so a triangle with two corners under 5 degrees still counts once.
    slivers += smallest < 5;
  }
  return slivers;
}

/// Edges whose two triangles bend by more than 120 degrees.
double Folds(const IndexedMesh& mesh) {
  // Holds, for each edge, the normal of the first triangle met on it. Later triangles on the edge
  // are compared with that one, so an edge shared by three triangles can count twice.
  std::map<std::pair<int, int>, VKMMathVector> firstNormal;
  int folds = 0;
  for (const auto& [a, b, c] : mesh.triangles) {
    // The test relies on a consistent winding: two coplanar neighbours wound alike are 0 degrees
    // apart, but 180 if one of them is reversed.
    const VKMMathVector normal = TriangleCross(mesh.points[a], mesh.points[b], mesh.points[c]);
    for (const auto& [from, to] : {std::pair(a, b), std::pair(b, c), std::pair(c, a)}) {
      // The ends are sorted, because neighbours wound alike run along their common edge in
      // opposite directions: (4, 9) and (9, 4) share one entry.
      const auto [entry, isNew] = firstNormal.try_emplace(std::minmax(from, to), normal);
      // A triangle without area has no direction to compare.
      if (!isNew && !normal.IsZero() && !entry->second.IsZero()) {
        folds += entry->second.AngleTo(normal) > 120;
      }
    }
  }
  return folds;
}

/// Ours over CGAL's, each counted one more, so that none of them is zero.
double OverPeer(double (*figure)(const IndexedMesh&)) {
  // Statics, so each remesher runs once, at the first call, and both figures judge the same two
  // meshes.
  static const IndexedMesh ours = Ours();
  static const IndexedMesh peer = Peer();
  // With 3 against 7 the answer is 4 / 8 = 0.5; with none on either side it is 1.
  return (figure(ours) + 1) / (figure(peer) + 1);
}

const RatioTarget kTime(
    "remeshing/thin blade at a hundredth of its diagonal vs CGAL's isotropic remeshing alone",
    [](benchmark::State& state) { Time(state, Ours); },
    [](benchmark::State& state) { Time(state, Peer); }, kNoLimit);
const FigureTarget kSlivers(
    "remeshing/thin blade, triangles under 5 degrees over CGAL's", [] { return OverPeer(Slivers); },
    "", 1.0);
const FigureTarget kFolds(
    "remeshing/thin blade, edges folded past 120 degrees over CGAL's",
    [] { return OverPeer(Folds); }, "", 1.0);
// Shows how many folds the blade has before any remeshing, as a reference without a limit.
const FigureTarget kInputFolds(
    "remeshing/thin blade, edges folded past 120 degrees in the input",
    [] { return Folds(kBlade); }, "", kNoLimit);

}  // namespace
}  // namespace vkm::bench
