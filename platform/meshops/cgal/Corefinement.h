#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace vkm {

/// Where a triangle lies with respect to another surface.
enum class SurfaceSide {
  Unknown,
  Front,
  Behind,
  Along,   ///< on it, and facing the same way
  Against  ///< on it, and facing it
};

/// Two surfaces, split so that they meet only in common vertices, edges and areas.
struct Corefinement {
  /// A part of a given triangle, wound like it.
  struct Part {
    /// Indices of the given points, then of the new ones. Points that coincide have the index that
    /// the first surface gives them.
    std::array<int, 3> corners{};
    int parent = 0;               ///< The index of the given triangle.
    std::array<bool, 3> isCut{};  ///< Whether the edge from each corner is in both surfaces.
    /// The side of the other surface on which the part leaves each such edge.
    std::array<SurfaceSide, 3> sides{};
  };

  std::vector<std::array<double, 3>> newPoints;  ///< Rounded, after all decisions were made.
  std::array<std::vector<Part>, 2> parts;
};

/// Corefines two consistently wound surfaces on one array of finite points, in exact arithmetic.
///
/// No edge has more than two triangles, and fans of triangles may share a vertex only away from
/// the other surface. Nothing is answered when a surface crosses or touches itself elsewhere, or
/// has a triangle without area.
std::optional<Corefinement> Corefine(
    std::span<const std::array<double, 3>> points,
    const std::array<std::vector<std::array<int, 3>>, 2>& surfaces);

}  // namespace vkm
