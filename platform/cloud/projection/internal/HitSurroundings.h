#pragma once

#include <array>
#include <vector>

#include "platform/cloud/projection/VKMCloudProjection.h"
#include "platform/math/BoxTree.h"

namespace vkm {

/// The triangles that share the edge or the vertex of a hit on a mesh, as the mesh is now.
class HitSurroundings {
public:
  /// Where the mesh is in the engine's tree: triangle k, up to `capacity`, has number `base + k`.
  struct Index {
    const BoxTree& tree;
    int base;
    int capacity;
  };

  HitSurroundings(const VKMCloudProjection::Hit& hit, const Index& index);

  /// The mean normal, weighted by angle around a vertex. Where no triangle there has one, that of
  /// the triangles next to them; zero when there is none.
  VKMMathVector Normal() const;

  /// Whether the hit is on a border and `query` is not straight above it.
  bool Overhangs(const VKMMathPoint& query) const;

private:
  struct Triangle {
    int number;
    std::array<int, 3> corners;
    std::array<int, 3> neighbours;
    bool isUsable;
  };

  void Take(int triangle);
  void TakeNeighbours();
  bool SideHoldsHit(const Triangle& triangle, int side) const;
  bool IsOnBorder() const;
  bool IsStraightAbove(int triangle, const VKMMathPoint& query) const;
  double AngleAtVertex(const Triangle& triangle) const;
  VKMMathVector BorrowedNormal() const;
  /// The triangles that share a side with `triangle`, linked or not.
  std::vector<int> TrianglesAcrossSides(int triangle) const;

  const VKMCloudProjection::T_Mesh& _mesh;
  Index _index;
  VKMMathPoint _point;
  std::array<int, 2> _ends{};  ///< Of the edge, or the vertex twice.
  std::vector<Triangle> _triangles;
  std::size_t _visitedCount = 0;  ///< The triangles whose neighbours are taken.
};

}  // namespace vkm
