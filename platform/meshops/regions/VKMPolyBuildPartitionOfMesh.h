#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/meshops/regions/VKMPolyIntegerSetPartition.h"
#include "platform/meshops/regions/VKMPolySegmentLayer.h"
#include "platform/poly/VKMIPolyMesh.h"

class VKMSoftwareConfiguration;

/// Splits a mesh into connected regions that one plane, cylinder, sphere, cone or torus fits.
///
/// It cuts at sharp edges and at tangent joins, with a tolerance that follows the mesh's noise.
/// What no form fits becomes connected regions of kind 0. A round face needs facets that turn by
/// less than 35 degrees: coarser ones are planes. The same input always gives the same result.
///
/// The segments are a property of the geometry: the same triangles, up to the motion, whatever the
/// mesh's pose and distance from the origin, the numbers of its points and triangles, their order,
/// the corner stored first and the winding. Its size is not quite so: the tolerance of an exact
/// tessellation does not fall below the library's resolution (0.001, or 1e-4 of the diagonal on a
/// smaller mesh), so an exact part scaled far up or down may cut differently. Nor is the precision
/// of the coordinates: floats far from the origin widen the tolerance to twice their step. On a
/// mesh that a turn or a reflection maps onto itself (equal spreads, or no third moment along an
/// axis), rounding picks one of the equivalent frames, and the segments may come as their image
/// under that symmetry. Triangles are ordered by their centres in steps of 1e-7 of the diagonal,
/// and rounding may carry a centre that lies at the edge of a step into the next.
///
/// Every region's form holds all its vertices within four times the tolerance, with an rms
/// distance within the tolerance, and has radii that the region's extent supports (at most
/// `vkm::kMostRadiusPerExtent` times its diagonal, see FormFit.h); a region that no form fits so
/// is of kind 0. On a noisy mesh, a few triangles that straddle a crease, and a region of six
/// triangles or fewer, join a face beside them when their corners lie within that band of it,
/// rather than stand as a region of their own.
class VKM_EXPORT VKMPolyBuildPartitionOfMesh {
public:
  /// Holds a reference on the mesh, and never changes it. The configuration has no effect.
  explicit VKMPolyBuildPartitionOfMesh(VKMIPolyMesh* mesh,
                                       const VKMSoftwareConfiguration* configuration = nullptr);

  /// Both answer 0 when done, and fail for a null mesh or a corner that is not finite. A selection
  /// may repeat triangles; removed and unknown ones are skipped.
  int Run();
  int RunOnSelectedTriangles(const VKMRawCollint& triangles);

  /// Both belong to the operator, and are null unless the last run was done. Subsets come in the
  /// order of their lowest triangles, each in increasing order. Planes face as their triangles do.
  void GetResult(VKMPolyIntegerSetPartition*& partition, VKMPolySegmentLayer*& layer);

  /// Replaces the list by the triangles of no subset: slivers that no neighbouring region accepts.
  void GetSmallAngleTriangles(VKMRawCollint& triangles) const;

private:
  struct Result {
    VKMPolyIntegerSetPartition partition{0};
    VKMPolySegmentLayer layer{};
    std::vector<int> slivers{};
  };

  int RunOn(std::vector<int> triangles);

  VKMRef<VKMIPolyMesh> _mesh;
  std::optional<Result> _result;
};
