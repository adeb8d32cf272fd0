#pragma once

#include <vector>

class VKMCldPolygon;

namespace vkm {

/// What `VKMCldMeshCleanerOpr::GetConnectedTriangles` gives for each of the connected zones, in one
/// pass over the mesh.
std::vector<std::vector<int>> TrianglesOfZones(const VKMCldPolygon& mesh, bool onlyActive);

}  // namespace vkm
