#pragma once

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"

class VKMIPolyMesh;
class VKMPolyExactArithmetic;

/// Tells, exactly, on which side of a closed mesh a point lies.
class VKM_EXPORT VKMPolyPointInPolyhedronOper {
public:
  enum Side { kOutside = -1, kOnSurface = 0, kInside = 1 };

  /// The test is exact on doubles, whatever the context.
  explicit VKMPolyPointInPolyhedronOper(const VKMPolyExactArithmetic& /*exact*/) {}

  /// The winding does not matter: a point is inside when an odd number of shells surround it. One
  /// that is not finite is outside. It searches the box tree that the mesh keeps.
  Side IsInside(const VKMIPolyMesh& mesh, const VKMMathPoint& point) const;
};
