#pragma once

#include "platform/base/VKMExport.h"

class VKMIPolyMesh;

/// Principal curvatures at the vertices of a polyhedral mesh, from a quadric fitted within a
/// radius. A curvature is positive where the surface is convex towards the oriented normal.
class VKM_EXPORT VKMMshCSMCurvatures {
public:
  /// Never null. The caller deletes it.
  static VKMMshCSMCurvatures* NewOper();
  virtual ~VKMMshCSMCurvatures();

  /// Holds a reference on the mesh. Null changes nothing.
  virtual void SetMesh(VKMIPolyMesh* mesh) = 0;

  /// The larger curvature comes first; each direction is a unit vector of three doubles, or null.
  ///
  /// Answers 0 when done; 1 without a mesh, for a bad or isolated vertex or a radius that is not
  /// positive; 2 for too few neighbours. The curvatures are then 0 and the directions untouched.
  virtual int GetCurvatures(int vertex, double radius, double& first, double& second,
                            double* firstDirection, double* secondDirection) = 0;
};
