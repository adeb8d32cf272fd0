#pragma once

#include <array>
#include <cmath>
#include <optional>

#include "platform/cloud/VKMCldPolygon.h"

namespace vkm::isovalue {

/// Where a contour passes from one side of a triangle to another. Both sides start at the apex.
struct Crossing {
  int triangle;
  int apex;
  std::array<int, 2> ends;  ///< Of the two sides; the first has the middle value.
  /// In doubles, so that a split keeps the digits of a mesh far from the origin; the same on both
  /// triangles of a side.
  std::array<VKMMathPoint, 2> points;
};

/// Values at the vertices of a mesh, linear within each triangle.
struct ValueField {
  VKMCldPolygon* mesh = nullptr;
  int vertexCount = 0;
  int triangleCount = 0;
  const double* values = nullptr;  ///< From index 1.

  struct Range {
    double low;
    double high;
  };

  bool HasTriangle(int triangle) const { return triangle >= 1 && triangle <= triangleCount; }
  bool HasValue(int vertex) const {
    return values && vertex >= 1 && vertex <= vertexCount && std::isfinite(values[vertex]) &&
           values[vertex] != VKMdoubleMax;
  }

  /// Nothing unless the three vertices have a value.
  std::optional<Range> RangeOf(int triangle) const;

  /// Nothing unless the level crosses the triangle, which is active and not flat.
  std::optional<Crossing> SolveurUnitaire(int triangle, double level) const;
};

}  // namespace vkm::isovalue
