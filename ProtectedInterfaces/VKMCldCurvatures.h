#pragma once

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"

/// Principal curvatures at the first of some points, from a quadric fitted to them all.
class VKM_EXPORT VKMCldCurvatures {
public:
  /// Three floats for each point. The array is not copied: every run reads it.
  VKMCldCurvatures(int count, const float* xyz);

  /// The larger curvature comes first; it is positive where the surface is convex towards `normal`.
  /// **The fitted normal opposes the given one.**
  ///
  /// Answers 1 when done. It answers 0, and writes nothing, for fewer than 8 points, a zero normal,
  /// values that are not finite or a singular fit. **Points that lie exactly in the plane of the
  /// normal make it singular.**
  unsigned char Run(const VKMMathVector& normal, double& first, double& second,
                    VKMMathVector& firstDirection, VKMMathVector& secondDirection,
                    VKMMathVector& fittedNormal);

private:
  const float* _xyz;
  int _count;
  VKMMathPoint _center;
};
