#pragma once

#include <memory>
#include <span>

#include "platform/base/VKMList.h"
#include "platform/cloud/projection/VKMCloudProjection.h"

/// Measures a reference mesh and a source mesh against each other, from the points of one to the
/// usable triangles of the other.
///
/// With several handles on a side, the numbers of points and triangles run on from one to the next.
/// Every operation answers 0 when done. It answers 1, and writes nothing, without usable triangles
/// on both sides, for a point that is not finite, and for a limit that is NaN.
class VKM_EXPORT VKMCldResMeshCompare {
public:
  using Handles = std::span<VKMCloudProjection::T_Mesh* const>;

  VKMCldResMeshCompare();
  ~VKMCldResMeshCompare();

  /// The handles are not owned, and their meshes must stay as they are until the last query.
  int SetMeshes(Handles reference, double referenceTolerance, Handles source,
                double sourceTolerance);

  /// From the reference's points to the source. `pointCount` is the highest point number; each
  /// number has a distance, and three floats for the vector to its nearest point, all zeros for a
  /// hole. Then come the points farther than `threshold` and the triangles with such a corner, both
  /// rising from 1. Free the arrays with `delete[]`; an empty one is null.
  int GetDistance_Ref_Src(double threshold, int& pointCount, float*& distances, float*& vectors,
                          int& farPointCount, int*& farPoints, int& farTriangleCount,
                          int*& farTriangles);
  /// The same from the source's points to the reference.
  int GetDistance_Src_Ref(double threshold, int& pointCount, float*& distances, float*& vectors,
                          int& farPointCount, int*& farPoints, int& farTriangleCount,
                          int*& farTriangles);

  /// Replaces each list by the triangles that have a corner farther from the other mesh than the
  /// sum of the two tolerances.
  int GetDiferentiateFaces(VKMRawCollint& referenceTriangles, VKMRawCollint& sourceTriangles);

private:
  class Side;

  std::unique_ptr<Side> _reference;  // both or neither are null
  std::unique_ptr<Side> _source;
  double _tolerance = 0.0;
};
