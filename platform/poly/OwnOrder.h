#pragma once

#include <span>
#include <vector>

#include "platform/math/VKMMathTransformation.h"
#include "platform/poly/MeshElements.h"

/// An order of a mesh's triangles and points that follows its geometry alone, which the partition
/// and the remesher share: whatever the mesh's pose, the order of its faces, the corner that each
/// face stores first or the numbers of its points, the same triangles come in the same order, with
/// the same corners first, on points numbered alike.
namespace vkm {

/// A rigid motion into a mesh's own frame and back, the way back being the transpose and the
/// centre.
struct OwnFrame {
  VKMMathTransformation fromWorld;
  VKMMathTransformation toWorld;
};

/// The mesh's own frame: its centroid and principal axes, the first two signed towards the side on
/// which the vertices reach farther (the sign of their third moment), the third making the frame
/// right-handed, so that facets face in it as they do in the world. Coordinates in it do not
/// depend on where the mesh lies or how it is turned, and stay small far from the origin. The sums
/// run over the vertices in lexicographic order, so that their numbering changes no bit.
VKM_EXPORT OwnFrame FindOwnFrame(std::vector<VKMMathPoint> points);

/// One triangle in the order of places: which of the given triangles it is, from 0, and its
/// corners in the order of their places, the least first. That order of corners says nothing of
/// the triangle's winding.
struct PlacedTriangle {
  int index;
  TriangleCorners corners;
};

/// The triangles ordered by the places of their centres in the frame of `places`, which the
/// corners index. Places, of corners and of centres, are rounded to a ten-millionth of the
/// diagonal of the box of `places`, so that a turned or moved copy sorts alike; only triangles
/// that fall on one place, which coincide, keep their given order.
VKM_EXPORT std::vector<PlacedTriangle> OrderByPlace(std::span<const VKMMathPoint> places,
                                                    std::span<const TriangleCorners> triangles);

/// The indices of some places in the order of those places, rounded as above; only places that
/// fall on one keep their given order.
VKM_EXPORT std::vector<int> OrderPointsByPlace(std::span<const VKMMathPoint> places);

/// The point that each of `pointCount` points becomes, from 0, numbered as the triangles first
/// use them, corner by corner; -1 for a point that none uses.
VKM_EXPORT std::vector<int> NumbersByFirstUse(std::span<const TriangleCorners> triangles,
                                              int pointCount);

}  // namespace vkm
