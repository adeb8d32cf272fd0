#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "platform/poly/IndexedMesh.h"

class VKMIPolyMesh;

// The way in and out of the operators that build a new surface from an old one.
namespace vkm {

/// The triangles that have an area, on one point for each position. Nothing is answered when a
/// triangle has a corner that is not finite.
std::optional<IndexedMesh> WeldedSurface(const VKMIPolyMesh& mesh);

/// Removes every vertex and triangle of the mesh, then appends `contents`.
void ReplaceContents(VKMIPolyMesh& mesh, const IndexedMesh& contents);

/// Whether edges of that length are positive, finite and long enough to cover the surface with a
/// number of triangles that a mesh can hold.
bool IsFeasibleEdgeLength(const IndexedMesh& surface, double edgeLength);

std::vector<std::array<double, 3>> ToCoordinates(std::span<const VKMMathPoint> points);
std::vector<VKMMathPoint> ToPoints(std::span<const std::array<double, 3>> coordinates);

}  // namespace vkm
