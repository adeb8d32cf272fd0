#pragma once

#include "platform/base/VKMExport.h"

class VKMBody;
class VKMGeoFactory;
class VKMMathPoint;
class VKMTopData;

/// Point bodies and polyline bodies, new in the factory. Null input, or a point that is not finite,
/// gives null.
class VKM_EXPORT VKMCldTopPortage {
public:
  VKMCldTopPortage() = delete;

  static VKMBody* CreateTopPoint(VKMGeoFactory* factory, VKMTopData* data, const double* xyz);
  /// One straight edge for each segment. Null for fewer than two distinct points.
  static VKMBody* CreateTopPolyline(VKMGeoFactory* factory, const int& count,
                                    VKMMathPoint** points);
};
