#pragma once

#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"

class VKMCldPolygon;

/// Measures how much the normal of each triangle differs from those of its neighbours.
class VKM_EXPORT VKMCldContrastMap {
public:
  /// `values` gets, at each triangle number, the length of the sum of those differences, and
  /// `triangles` the numbers by rising value. A null mesh changes nothing.
  static void TriForColorMesh(VKMCldPolygon*& mesh, std::vector<int>& triangles,
                              VKMRawColldouble& values);
};
