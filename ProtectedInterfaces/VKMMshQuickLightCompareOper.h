#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"

class VKMIPolyMesh;

/// `VKMCldQuickLightCompare`, which describes every operation, for polyhedral meshes. It holds a
/// reference on each of the two.
class VKM_EXPORT VKMMshQuickLightCompareOper {
public:
  /// Never null. The caller deletes it.
  static VKMMshQuickLightCompareOper* NewOper();
  virtual ~VKMMshQuickLightCompareOper();

  virtual int SetMesh_Data(VKMIPolyMesh* reference, double referenceTolerance, VKMIPolyMesh* source,
                           double sourceTolerance) = 0;
  virtual int GetDiferentiateFaces(VKMRawCollint& referenceTriangles,
                                   VKMRawCollint& sourceTriangles) = 0;
  virtual int GetDistance_Src_Ref(double threshold, int& pointCount, float*& distances,
                                  float*& vectors, int& farPointCount, int*& farPoints,
                                  int& farTriangleCount, int*& farTriangles) = 0;
  virtual int GetDistance_Ref_Src(double threshold, int& pointCount, float*& distances,
                                  float*& vectors, int& farPointCount, int*& farPoints,
                                  int& farTriangleCount, int*& farTriangles) = 0;
};
