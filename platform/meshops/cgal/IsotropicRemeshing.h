#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace vkm {

/// What a remeshing keeps, as indices of points.
struct RemeshingFeatures {
  std::vector<std::array<int, 2>> edges;  ///< Their lines stay lines of edges.
  std::vector<int> corners;               ///< They stay where they are.
};

struct RemeshedSurface {
  std::vector<std::array<double, 3>> points;
  std::vector<std::array<int, 3>> triangles;
  /// For each point. Such a point may lie on a chord of its feature line.
  std::vector<bool> isOnFeature;
};

/// Remeshes a consistently wound surface towards one edge length (Botsch and Kobbelt, 2004). The
/// points are finite and all used, and every patch between features has an area. Nothing is
/// answered when the surface is not a manifold.
std::optional<RemeshedSurface> RemeshIsotropically(std::span<const std::array<double, 3>> points,
                                                   std::span<const std::array<int, 3>> triangles,
                                                   const RemeshingFeatures& features,
                                                   double edgeLength);

/// The cleanup that ends `RemeshIsotropically`, alone, on the same terms: a triangle with a corner
/// under 5 degrees has an edge flipped, its shortest edge merged, or its apex snapped onto a border
/// or feature edge under it, where that raises the smallest corner around and turns no triangle
/// over; folds past 120 degrees and triangles facing against the surface are flipped or merged
/// away where what replaces them faces the surface; where neither can, a free edge of such a
/// triangle is split at its middle or on the surface under it, if the four triangles then fold
/// nowhere and face the surface. Last, where an edge bends by more than 120 degrees and the surface
/// does not turn so within half the mean edge length, through one edge or several
/// (`SurfaceTurning`, platform/meshops/remeshing/RemeshingFaults.h), or a triangle faces against
/// the surface, edges there are flipped or split at points of the surface or of its lines, where
/// that leaves fewer such faults around and adds no sliver. A fault still left is mended by a move
/// of two steps judged as one (a split at the surface or its lines, or a merge, then a flip, split
/// or merge at the point it touches), or else by remeshing the triangles around it once from points
/// of the surface, where that leaves fewer faults there and at most one new sliver, with no corner
/// under 1 degree, for each fault undone. Merged points go back onto the surface as it was given.
/// `RemeshIsotropically` then remeshes what faults are left within a ball of an edge length at a
/// quarter of it, and cleans up again, up to three rounds; from the second, the feature edges and
/// corners of the faults' own triangles, but for borders, are no longer held.
std::optional<RemeshedSurface> MendSlivers(std::span<const std::array<double, 3>> points,
                                           std::span<const std::array<int, 3>> triangles,
                                           const RemeshingFeatures& features);

}  // namespace vkm
