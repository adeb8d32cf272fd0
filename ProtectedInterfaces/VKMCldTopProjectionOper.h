#pragma once

#include "platform/base/VKMExport.h"
#include "platform/cloud/VKMCldGenEntity.h"
#include "platform/math/VKMMathVector.h"
#include "platform/topology/TopologyLists.h"

class VKMCldBody;
class VKMGeoFactory;

/// Projects curves on the meshes, or on the bare points, of a cloud body.
///
/// A run answers a new body of scans, which is the caller's, or null for invalid input and when no
/// polyline comes out. A direction has any length but 0, and serves both ways.
///
/// With `onMeshes`, `byIntersection` and the mode 1, the curves are swept along the direction and
/// intersected with the meshes. That gives their lines on **every** sheet that the direction
/// crosses, cut where they cross each other. The other methods take the nearest sheet. They answer
/// one scan, or a set of scans in which **the last polyline comes first**.
///
/// Without `onMeshes` the points of each curve go along the direction to the surface that the
/// target's points sample, within the limits of `VKMCloudProjectPtOnCloud`. Points of cloud cells
/// projected on meshes, without intersection, go to the meshes as `VKMCldProjectionOper` takes
/// them. Either way, points that find nothing are left out, and **a scan ends at the gap**; it also
/// ends where the projection jumps from one sheet to another, past a silhouette: the step between
/// two points is halved while half-way the hit strays from the middle of their images by more than
/// two widths; after 8 halvings it strays by more than a quarter of their distance besides, and
/// the middle of the piece between the images lies more than two widths off its own projection.
/// The width is the tube's half-width on points and the tolerance on meshes, so jumps under about
/// 8 widths go unseen, and so do those under about a 400th of the step between two points. So no
/// piece of a scan crosses the air, and a cloud sampled more sparsely than the half-width gives
/// many short scans, some of a single point.
class VKM_EXPORT VKMCldTopProjectionOper {
public:
  /// Results are created in `factory`.
  explicit VKMCldTopProjectionOper(VKMGeoFactory* factory) : _factory(factory) {}

  /// Projects the points of cloud cells: along the direction in the mode 1, and otherwise, with
  /// `onMeshes` only, to the nearest point. `tolerance` is the half-width of the tube in which bare
  /// points are searched. It must be positive, and the direction not zero, whatever the method.
  ///
  /// With `onMeshes` and no intersection each curve gives one scan for each stretch on one surface,
  /// and one empty scan when no point projects.
  VKMCldBody* Run(int mode, double tolerance, unsigned char onMeshes, unsigned char byIntersection,
                  VKMCldBody* target, const VKMMathVector& direction,
                  const VKMListPtrVKMCldCell& curves);

  /// Projects edges; other cells are skipped. `chordalError` must be positive, and so must the
  /// half-width of the tube except for an intersection.
  ///
  /// With `onMeshes` and no intersection, `VKMCloudProjDirCrvOnPolygon` gives a scan for each
  /// stretch of each edge on each mesh: orthogonally in the mode 0, otherwise along the direction.
  /// **An edge that would need more than 20 stretches on a mesh gives none there.**
  /// Except in an intersection, an error of the platform ends the run with the scans made so far.
  VKMCldBody* Run(int mode, double chordalError, double halfWidth, unsigned char onMeshes,
                  unsigned char byIntersection, VKMCldBody* target, const VKMMathVector& direction,
                  const VKMListPtrVKMCell& edges);

private:
  VKMGeoFactory* _factory;
};
