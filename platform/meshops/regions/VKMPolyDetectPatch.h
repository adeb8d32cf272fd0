#pragma once

#include <span>

#include "platform/meshops/regions/VKMPolyIntegerSetPartition.h"
#include "platform/meshops/regions/VKMPolySegmentLayer.h"

class VKMIPolyMesh;
class VKMTolerance;

/// Grows one connected patch of a given kind of form from a seed triangle, with the growth and the
/// tolerance of `VKMPolyBuildPartitionOfMesh`.
class VKM_EXPORT VKMPolyDetectPatch {
public:
  /// The tolerance on the vertices follows the mesh's noise, so this object has no effect.
  explicit VKMPolyDetectPatch(const VKMTolerance* /*tolerance*/ = nullptr) {}

  /// `kind` is a `VKMPolyGeometricForm::Kind`, and the patch keeps to `facets`, as a rule all of
  /// `mesh->GetTriangles()`. Adds one subset, in increasing order, with its form, and answers 0.
  ///
  /// Answers a negative value, and adds nothing, when that kind does not fit at the seed, when the
  /// seed is not among the facets, and for a null mesh or a corner that is not finite.
  int Run(int kind, int seedTriangle, const VKMIPolyMesh* mesh, std::span<const int> facets,
          VKMPolyIntegerSetPartition& partition, VKMPolySegmentLayer& layer) const;
};
