/*
 * Wraps the platform's point and polyline operators, returning null for null arguments. The two
 * differ on failure: `CreateTopPoint` lets a `VKMError` reach its caller, while
 * `CreateTopPolyline` turns it into null.
 */
#include "VKMCldTopPortage.h"

#include "platform/base/VKMError.h"
#include "platform/modeler/building/VKMTopVertex.h"
#include "platform/modeler/building/VKMTopWire.h"

VKMBody* VKMCldTopPortage::CreateTopPoint(VKMGeoFactory* factory, VKMTopData* data,
                                          const double* xyz) {
  if (!factory || !xyz) return nullptr;
  VKMTopVertex builder(*factory, data, nullptr);
  builder.SetPoint(VKMMathPoint(xyz));
  builder.Run();
  return builder.GetResult();
}

VKMBody* VKMCldTopPortage::CreateTopPolyline(VKMGeoFactory* factory, const int& count,
                                             VKMMathPoint** points) {
  if (!factory || !points) return nullptr;
  std::vector<VKMMathPoint> corners;
  for (int i = 0; i < count; ++i) {
    // One null entry refuses the whole polyline instead of dropping a corner and changing its
    // shape.
    if (!points[i]) return nullptr;
    corners.push_back(*points[i]);
  }
  try {
    VKMWirePolyline builder(*factory, corners);
    builder.Run();
    return builder.GetResult();
  } catch (const VKMError&) {
    return nullptr;
  }
}
