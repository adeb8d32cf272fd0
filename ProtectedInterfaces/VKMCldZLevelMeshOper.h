#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMStatus.h"

class VKMCldBody;
class VKMCldPolygon;
class VKMGeoFactoryProtected;

/// Meshes a terrain from its contour lines, each a scan at one height.
///
/// The points are triangulated in plan with the contours' segments as edges, and flat triangles are
/// turned towards the next level. Those that stay on one contour are removed, so **the area inside
/// an innermost contour stays open**. A point at the x and y of an earlier one, as floats measured
/// from the centre of the contours' box, is dropped whatever its height, and segments that cross in
/// plan are not kept as edges.
class VKM_EXPORT VKMCldZLevelMeshOper {
public:
  /// Heights within the factory's resolution are one level.
  explicit VKMCldZLevelMeshOper(VKMGeoFactoryProtected* factory) : _factory(factory) {}

  /// Borrows the body.
  void SetScan(const VKMCldBody* contours) { _contours = contours; }

  /// Gives a new mesh of doubles in the factory, facing +z; a single contour leaves it without
  /// triangles. E_FAIL, with `mesh` untouched, without a factory or a scan, and for points that are
  /// not finite or have no extent along x.
  HRESULT Run(VKMCldPolygon*& mesh) const;

private:
  VKMGeoFactoryProtected* _factory;
  const VKMCldBody* _contours = nullptr;
};
