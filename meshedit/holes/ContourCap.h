#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/math/VKMMathPoint2D.h"
#include "platform/poly/VKMIPolyMesh.h"

namespace vkm::holes {

/// The same triangles over a hole twice: in the plane z = 0, and in space.
struct ContourCap {
  VKMRef<VKMIPolyMesh> flat;
  VKMRef<VKMIPolyMesh> curved;
};

/// Triangulates a flat contour, whose points are the images of `boundary`, and subdivides it twice.
/// With `curving` the edges in space leave the boundary square to its `normals`; when there is not
/// one for each point, the triangulation's own serve. Nothing when the contour has no triangle or
/// crosses itself.
std::optional<ContourCap> Mailler_Sub_Trou(std::span<const VKMMathPoint2D> contour,
                                           std::span<const VKMMathPoint> boundary,
                                           std::vector<VKMMathVector> normals, bool curving);

struct LiftedPoint {
  VKMMathPoint onFlatTriangle;
  VKMMathPoint lifted;
};

/// The places on the cap in space of points of its flat mesh. Nothing when one lies outside it, or
/// where the cap has no normal.
std::optional<std::vector<LiftedPoint>> Remonter3D(const ContourCap& cap,
                                                   std::span<const VKMMathPoint> flatPoints,
                                                   bool curving);

}  // namespace vkm::holes
