/*
 * Colours a mesh by the mean curvature at its vertices. VKMCldCurvatureMap runs the curvature
 * operator, passes the means to a colorizer and returns the colours or writes them to a mesh.
 * MyCurvatureColoredMesh uses it to store three corner colours for each active triangle, and
 * Compute must succeed before GetTriangleColor has any to give.
 */
#include "VKMCldCurvatureMap.h"

#include <utility>

#include "MyCurvatureColoredMesh.h"
#include "VKMCldTolerance.h"
#include "platform/base/VKMError.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/meshops/curvature/VKMPolyScalarColorizer.h"
#include "platform/meshops/curvature/VKMPolyVertexCurvatureAttributeOpe.h"

namespace {

using ColorMap = std::map<int, std::array<double, 3>>;

constexpr std::uint8_t kFull = 255;

VKMCldColor ToBytes(const std::array<double, 3>& color) {
  // Truncates, so 0.5 gives 127. Shares must lie from 0 to 1 to fit a byte.
  const auto byte = [](double share) { return static_cast<std::uint8_t>(share * kFull); };
  return {byte(color[0]), byte(color[1]), byte(color[2]), kFull};
}

double MeanCurvature(const VKMPolyVertexCurvatureAttributeOpe& curvatures, int vertex) {
  try {
    double first = 0, second = 0;
    curvatures.GetCurvatures(vertex, first, second);
    return (first + second) / 2;
  } catch (const VKMHWBIndexOutOfRangeError&) {
    // A vertex that the operator does not cover counts as flat, so that it does not stop the whole
    // map.
    return 0;
  }
}

}  // namespace

VKMCldCurvatureMap::VKMCldCurvatureMap(VKMCldPolygon* mesh) {
  // The operator stays empty for a null mesh, and computing then answers false.
  if (!mesh) return;
  _mesh = mesh->GetPolyMesh();
  _curvatures = std::make_shared<VKMPolyVertexCurvatureAttributeOpe>(
      _mesh.Get(), VKMCldTolerance::GetTolerance(mesh), 1);
}

bool VKMCldCurvatureMap::ComputeMapAndGetColor(ColorMap& colors) {
  if (!_curvatures || _curvatures->Run() != S_OK) {
    // A failure is final: with the operator gone, later calls on this object answer false at once.
    _curvatures.reset();
    _mesh.Reset();
    return false;
  }
  const std::vector<int> vertices = _mesh->GetVertices();
  std::map<int, double> means;
  for (const int vertex : vertices) means[vertex] = MeanCurvature(*_curvatures, vertex);
  VKMPolyScalarColorizer colorizer(std::move(means));
  colorizer.Run();
  // Adds to or overwrites the caller's map, and entries for other vertices stay.
  for (const int vertex : vertices) colors[vertex] = colorizer.GetColor(vertex);
  return true;
}

bool VKMCldCurvatureMap::ComputeMapAndColorize(VKMCldPolygon* mesh) {
  ColorMap colors;
  if (!mesh || !ComputeMapAndGetColor(colors)) return false;
  // Colours go by vertex number, so this mesh must number its vertices like the one given to the
  // constructor.
  for (const auto& [vertex, color] : colors) mesh->SetColorAt(vertex, ToBytes(color));
  return true;
}

bool VKMCldCurvatureMap::DeleteColors(VKMCldPolygon* mesh) {
  if (!mesh) return false;
  // An empty value takes the colour away, rather than setting a default one.
  for (const int vertex : mesh->GetPositions()) mesh->SetColorAt(vertex, std::nullopt);
  return true;
}

unsigned char MyCurvatureColoredMesh::Compute() {
  VKMCldPolygon* mesh = GetMesh();
  ColorMap colors;
  if (!VKMCldCurvatureMap(mesh).ComputeMapAndGetColor(colors)) return 0;
  // Sized for all triangles, since numbers start at 1 and index the table directly. Inactive ones
  // keep zeros.
  _cornerColors.assign(mesh->GetTriangleCount(), {});
  for (const int triangle : mesh->GetActiveTriangles()) {
    const auto [a, b, c] = mesh->GetCorners(triangle);
    // A corner missing from the map gets a zero entry from the lookup, and so opaque black.
    _cornerColors[triangle - 1] = {ToBytes(colors[a]), ToBytes(colors[b]), ToBytes(colors[c])};
  }
  return 1;
}

void MyCurvatureColoredMesh::GetTriangleColor(int triangle, unsigned int* red, unsigned int* green,
                                              unsigned int* blue, unsigned int* alpha,
                                              const int* /*extra*/) {
  const VKMCldPolygon* mesh = GetMesh();
  // Outputs stay as they were for an inactive triangle or one beyond the stored colours.
  if (!mesh || !mesh->IsTriangleActive(triangle) || triangle > std::ssize(_cornerColors)) return;
  for (int corner = 0; corner < 3; ++corner) {
    const Color& color = _cornerColors[triangle - 1][corner];
    red[corner] = color[0];
    green[corner] = color[1];
    blue[corner] = color[2];
    alpha[corner] = color[3];
  }
}
