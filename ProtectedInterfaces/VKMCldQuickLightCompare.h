#pragma once

#include <memory>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"

class VKMCldPolygon;

/// Measures two cloud meshes against each other, from the vertices of one to the active triangles
/// of the other.
///
/// Every operation answers 0 when done. The queries answer 1, and write nothing, before there are
/// two meshes with such triangles, for a vertex that is not finite and for a limit that is NaN.
class VKM_EXPORT VKMCldQuickLightCompare {
public:
  VKMCldQuickLightCompare();
  /// A copy makes its own comparison of the same meshes.
  VKMCldQuickLightCompare(const VKMCldQuickLightCompare& other);
  VKMCldQuickLightCompare& operator=(const VKMCldQuickLightCompare& other);
  virtual ~VKMCldQuickLightCompare();

  /// The meshes must stay as they are until the last query. A null mesh answers 1 and changes
  /// nothing; a mesh without an active triangle answers 1 and drops the earlier meshes.
  int SetMesh_Data(VKMCldPolygon* reference, double referenceTolerance, VKMCldPolygon* source,
                   double sourceTolerance);

  /// Replaces each list by the triangles that have a corner farther from the other mesh than the
  /// sum of the two tolerances.
  int GetDiferentiateFaces(VKMRawCollint& referenceTriangles, VKMRawCollint& sourceTriangles);

  /// From the reference's vertices to the source. `pointCount` is the highest vertex number; each
  /// number has a distance, and three floats for the vector to its nearest point, all zeros for a
  /// removed vertex. Then come the vertices farther than `threshold` and the triangles with such a
  /// corner, both rising from 1. Free the arrays with `delete[]`; an empty one is null.
  int GetDistance_Ref_Src(double threshold, int& pointCount, float*& distances, float*& vectors,
                          int& farPointCount, int*& farPoints, int& farTriangleCount,
                          int*& farTriangles);
  /// The same from the source's vertices to the reference.
  int GetDistance_Src_Ref(double threshold, int& pointCount, float*& distances, float*& vectors,
                          int& farPointCount, int*& farPoints, int& farTriangleCount,
                          int*& farTriangles);

private:
  struct Comparison;
  std::unique_ptr<Comparison> _comparison;
};
