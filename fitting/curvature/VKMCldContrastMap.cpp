/*
 * Shades each triangle by how sharply it bends away from its neighbours. TriForColorMesh scores
 * and sorts the triangles, Compute walks them in that order to assign greys, and GetTriangleColor
 * reads the greys back.
 */
#include "VKMCldContrastMap.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "MyContrastColoredMesh.h"
#include "platform/cloud/VKMCldPolygon.h"

namespace {

/// The classes divide this range of contrasts on a logarithmic scale.
constexpr double kLeastContrast = 0.001;
constexpr double kContrastSpan = 0.079;
// Levels 0 to 9 give greys from 250 down to 25.
constexpr int kSharpestClass = 9;
constexpr int kSmoothestGrey = 250;
constexpr int kGreyStep = 25;
constexpr unsigned int kOpaque = 255;

// The length of the summed differences of normals, zero on a flat patch. Numbers below 1 are no
// neighbour.
double Contrast(const VKMCldPolygon& mesh, int triangle) {
  const VKMMathVector normal = mesh.GetTriangleNormal(triangle);
  VKMMathVector sum;
  for (const int neighbour : mesh.GetNeighbours(triangle)) {
    if (neighbour > 0) sum += normal - mesh.GetTriangleNormal(neighbour);
  }
  // A NaN would break the ordering that the sort relies on.
  return sum.IsFinite() ? sum.Norm() : 0;
}

}  // namespace

void VKMCldContrastMap::TriForColorMesh(VKMCldPolygon*& mesh, std::vector<int>& triangles,
                                        VKMRawColldouble& values) {
  if (!mesh) return;
  triangles.resize(mesh->GetTriangleCount());
  std::iota(triangles.begin(), triangles.end(), 1);
  values.RemoveAll();
  // Appended in number order before the sort, so values[triangle] stays right afterwards.
  for (const int triangle : triangles) values.Append(Contrast(*mesh, triangle));
  std::ranges::stable_sort(triangles, {}, [&](int triangle) { return values[triangle]; });
}

unsigned char MyContrastColoredMesh::Compute() {
  VKMCldPolygon* mesh = GetMesh();
  std::vector<int> triangles;
  VKMRawColldouble values;
  VKMCldContrastMap::TriForColorMesh(mesh, triangles, values);
  _greys.resize(triangles.size());
  int level = 0;
  for (const int triangle : triangles) {
    const double share = (values[triangle] - kLeastContrast) / kContrastSpan;
    // The level never falls and rises by at most one per triangle, which is why ascending order
    // matters. A contrast of 0.03 has a share of 0.367, above log10(2) = 0.301, so it lifts level
    // 1 to 2, grey 200.
    if (level < kSharpestClass && share > std::log10(level + 1)) ++level;
    _greys[triangle - 1] = static_cast<std::uint8_t>(kSmoothestGrey - kGreyStep * level);
  }
  return 1;
}

void MyContrastColoredMesh::GetTriangleColor(int triangle, unsigned int* red, unsigned int* green,
                                             unsigned int* blue, unsigned int* alpha,
                                             const int* /*extra*/) {
  if (triangle < 1 || triangle > std::ssize(_greys)) return;
  // One value per corner, all equal.
  for (unsigned int* channel : {red, green, blue}) std::fill_n(channel, 3, _greys[triangle - 1]);
  std::fill_n(alpha, 3, kOpaque);
}
