#pragma once

#include <array>
#include <span>

/// Each function builds its search structure over a mesh, on one thread, and answers the sum of the
/// distances from the queries to the mesh. Triangles index the points from 0.
namespace vkm::bench {

using Triples = std::span<const std::array<double, 3>>;
using Triangles = std::span<const std::array<int, 3>>;

double EmbreeDistanceSum(Triples points, Triangles triangles, Triples queries);
double CgalDistanceSum(Triples points, Triangles triangles, Triples queries);

}  // namespace vkm::bench
