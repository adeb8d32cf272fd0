#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/poly/TriangleStore.h"

/// The one orientation of a mesh that its geometry decides, which the boolean, the split and the
/// distance analysis share.
///
/// Every connected piece is wound consistently, as the store reads it (see
/// `TriangleStore::OrientationFlag`). A closed piece then faces out of the matter that it bounds:
/// outwards, into a cavity when it lies inside another closed piece, outwards again on an island in
/// that cavity. Its side is told by its signed volume, and the nesting by the winding number about
/// each other piece of the first of its triangles' centroids, largest triangles first, that lies
/// off that piece: pieces may touch. A closed piece without volume, and an open piece, keep the
/// store's orientation. Nothing here depends on the stored winding of the triangles, on the order
/// of the faces, on the start corner of a triangle or on the pose, but where the store meets a tie
/// of an open piece's areas.
namespace vkm {

/// One closed connected piece of an oriented store, read in the store's orientation.
struct Shell {
  const TriangleStore* store;
  std::span<const int> triangles;
};

/// Where a shell lies among others, and whether it is to be turned to face out of its matter.
struct ShellPlacement {
  int depth = 0;       // how many of the shells hold it
  int enclosing = -1;  // the innermost of them, numbered from 0; -1 for none
  bool turns = false;  // false too for a shell without volume
};

/// One shell holds another when a point of the other lies inside it and a point of it lies outside
/// the other, so that two that cross hold neither. The shells may come from different stores.
VKM_EXPORT std::vector<ShellPlacement> PlaceShells(std::span<const Shell> shells);

/// For each store, whether each triangle, by its number, faces into the matter in the store's
/// orientation; the closed pieces of all the stores nest together, as the meshes of one body do.
/// Only the triangles of `scope` make pieces, and a piece with a side that no triangle of the scope
/// joins is open: with `Active`, hidden triangles neither bound nor hold matter. Nothing for a
/// store that has no valid triangle or cannot be oriented, whose pieces then hold no other.
VKM_EXPORT std::vector<std::optional<std::vector<bool>>> InwardTriangles(
    std::span<const TriangleStore* const> stores,
    TriangleStore::Scope scope = TriangleStore::Scope::Valid);

/// The valid triangles whose stored winding is to be reversed, in increasing order. Nothing when
/// the mesh has no valid triangle or cannot be oriented, as a Moebius band cannot.
VKM_EXPORT std::optional<std::vector<int>> OutwardTurns(const TriangleStore& store);

/// Reverses those triangles. False, with nothing changed, when there are none to be found.
VKM_EXPORT bool OrientOutwards(TriangleStore& store);

/// The angle-weighted pseudonormal of a surface at the point of it that is nearest to `point`
/// (Baerentzen and Aanaes, 2005), unit or zero. Nothing when that point is further than
/// `maxDistance`, or the surface has no triangle.
VKM_EXPORT std::optional<VKMMathVector> NormalAtNearest(const TriangleStore& surface,
                                                        const VKMMathPoint& point,
                                                        double maxDistance);

/// Which side of an oriented surface some points lie on, by the pseudonormal at the nearest point,
/// judged at the sample furthest from the surface:
/// 1 in front, -1 behind, 0 when every sample lies on it or the surface has no triangle.
VKM_EXPORT int SideOfSurface(const TriangleStore& surface, std::span<const VKMMathPoint> samples);

}  // namespace vkm
