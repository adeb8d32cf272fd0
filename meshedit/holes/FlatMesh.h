#pragma once

#include <numeric>
#include <span>

#include "meshedit/holes/VKMMeshContourPlan.h"
#include "platform/poly/IndexedMesh.h"

namespace vkm::holes {

/// The numbers 1 to `count`: the boundary comes first in every mesh and point list of a fill.
inline VKMRawCollint FirstNumbers(int count) {
  std::vector<int> numbers(count);
  std::iota(numbers.begin(), numbers.end(), 1);
  return VKMRawCollint(std::move(numbers));
}

inline VKMMathPoint InSpace(const VKMMathPoint2D& point) { return {point.x, point.y, 0.0}; }

/// A successful triangulation, in the plane z = 0.
inline IndexedMesh FlatMesh(VKMMeshContourPlan& triangulator) {
  IndexedMesh mesh;
  for (int number = 1; number <= triangulator.GetNbPoints(); ++number) {
    VKMMathPoint2D point;
    triangulator.GetPoint(number, point);
    mesh.points.push_back(InSpace(point));
  }
  for (int triangle = 1; triangle <= triangulator.GetNbTriangles(); ++triangle) {
    int a = 0, b = 0, c = 0;
    triangulator.GetTriangle(triangle, a, b, c);
    mesh.triangles.push_back({a - 1, b - 1, c - 1});
  }
  return mesh;
}

}  // namespace vkm::holes
