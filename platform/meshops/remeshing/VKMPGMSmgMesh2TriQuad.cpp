#include "platform/meshops/remeshing/VKMPGMSmgMesh2TriQuad.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

#include "platform/math/BoxTree.h"
#include "platform/meshops/cgal/IsotropicRemeshing.h"
#include "platform/meshops/internal/MeshExchange.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace vkm {
namespace {

/// The triangles in their oriented order, less the pieces that have no area to project on.
IndexedMesh OrientedSurface(const TriangleStore& store) {
  std::vector<VKMMathPoint> points;
  for (int vertex = 0; vertex <= store.Vertices().MaxVertexNumber(); ++vertex) {
    points.push_back(store.Vertices().VertexPosition(vertex));
  }
  std::vector<TriangleCorners> triangles;
  const auto isFlat = [&](int triangle) {
    const auto [a, b, c] = store.CornerPositions(triangle);
    return Simplex(a, b, c).IsFinite() && store.TriangleNormal(triangle).IsZero();
  };
  for (const std::vector<int>& piece : store.ConnectedPieces()) {
    if (std::ranges::all_of(piece, isFlat)) continue;
    for (const int triangle : piece) triangles.push_back(store.OrientedCorners(triangle));
  }
  return OnUsedPoints(points, std::move(triangles));
}

/// Sharp edges that meet at their ends form lines; a line, branches included, shorter than this
/// many edge lengths is the noise of a scan rather than a feature, and would only pin slivers.
constexpr double kShortestSharpLine = 3.0;

/// Drops the sharp edges of every line whose total length is under `shortest`.
void DropShortLines(const IndexedMesh& surface, std::vector<std::array<int, 2>>& sharp,
                    double shortest) {
  std::vector<int> lineOf(surface.points.size());
  std::iota(lineOf.begin(), lineOf.end(), 0);
  const auto root = [&](int point) {
    while (lineOf[point] != point) point = lineOf[point] = lineOf[lineOf[point]];
    return point;
  };
  for (const auto& [from, to] : sharp) lineOf[root(from)] = root(to);
  std::map<int, double> lengthOf;
  for (const auto& [from, to] : sharp) {
    lengthOf[root(from)] += (surface.points[to] - surface.points[from]).Norm();
  }
  std::erase_if(sharp, [&](const auto& edge) { return lengthOf[root(edge[0])] < shortest; });
}

RemeshingFeatures FindFeatures(const IndexedMesh& surface, double sharpDegrees, double edgeLength) {
  const VKMRef<VKMIPolyMesh> mesh = MakePolyMesh(surface);
  const TriangleStore& store = mesh->Store();
  RemeshingFeatures features;
  std::vector<std::array<int, 2>> sharp;
  for (const int triangle : store.Triangles()) {
    const std::array<int, 3> neighbours = store.Neighbours(triangle);
    for (int side = 0; side < 3; ++side) {
      const int other = neighbours[side];
      const bool isSharp = other > triangle && store.TriangleNormal(triangle).AngleTo(
                                                   store.TriangleNormal(other)) > sharpDegrees;
      if (other != 0 && !isSharp) continue;
      const int from = surface.triangles[triangle - 1][side];
      const int to = surface.triangles[triangle - 1][NextCorner(side)];
      (other == 0 ? features.edges : sharp).push_back({from, to});
    }
  }
  DropShortLines(surface, sharp, kShortestSharpLine * edgeLength);
  features.edges.insert(features.edges.end(), sharp.begin(), sharp.end());
  std::map<int, std::vector<VKMMathVector>> branches;
  for (const auto& [from, to] : features.edges) {
    branches[from].push_back(surface.points[to] - surface.points[from]);
    branches[to].push_back(surface.points[from] - surface.points[to]);
  }
  for (const auto& [point, ways] : branches) {
    if (ways.size() != 2 || ways[0].AngleTo(-ways[1]) > sharpDegrees) {
      features.corners.push_back(point);
    }
  }
  return features;
}

/// Splitting a chord of a curved feature line leaves the new point beside that line.
IndexedMesh WithFeaturesRestored(RemeshedSurface remeshed, const IndexedMesh& surface,
                                 const RemeshingFeatures& features) {
  std::vector<BoxTree::Element> segments;
  for (const auto& [from, to] : features.edges) {
    segments.push_back({static_cast<int>(segments.size()), {from, to, to}, 2});
  }
  const BoxTree lines(surface.points, segments);
  std::vector<VKMMathPoint> points = ToPoints(remeshed.points);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!remeshed.isOnFeature[i]) continue;
    if (const auto hit = lines.Nearest(points[i])) points[i] = hit->point;
  }
  return OnUsedPoints(points, std::move(remeshed.triangles));
}

}  // namespace
}  // namespace vkm

void VKMPGMSmgMesh2TriQuad::SetSizes(double longest, double shortest, double, bool) {
  _edgeLength = shortest > 0 ? std::sqrt(longest * shortest) : 0.0;
  _density = 0;
}

void VKMPGMSmgMesh2TriQuad::SetDensity(int density, int) {
  _edgeLength = 0.0;
  _density = density;
}

HRESULT VKMPGMSmgMesh2TriQuad::Run() {
  using namespace vkm;
  _result = nullptr;
  if (!_input) return E_INVALIDARG;
  const IndexedMesh surface = OrientedSurface(_input->Store());
  const double edgeLength =
      _density > 0 ? VKMMathBox(surface.points).GetDiagonal().Norm() / _density : _edgeLength;
  // A corner that is not finite makes every length infeasible.
  if (surface.triangles.empty() || !IsFeasibleEdgeLength(surface, edgeLength)) return E_INVALIDARG;

  const RemeshingFeatures features = FindFeatures(surface, _sharpAngle, edgeLength);
  auto remeshed =
      RemeshIsotropically(ToCoordinates(surface.points), surface.triangles, features, edgeLength);
  if (!remeshed) return E_FAIL;
  const IndexedMesh result = WithFeaturesRestored(std::move(*remeshed), surface, features);
  if (result.triangles.empty() || !std::ranges::all_of(result.points, &VKMMathPoint::IsFinite)) {
    return E_FAIL;
  }
  _result = MakePolyMesh(result);
  return S_OK;
}

VKMRef<VKMPGMSmgMesh2TriQuad> VKMPGMSmgCreateMesh2TriQuad(VKMSoftwareConfiguration*,
                                                          const VKMTolerance&,
                                                          const VKMIPolyMesh* input, int) {
  return vkm::MakeRef<VKMPGMSmgMesh2TriQuad>(input);
}
