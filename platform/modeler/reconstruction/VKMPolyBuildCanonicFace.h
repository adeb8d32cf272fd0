#pragma once

#include "platform/base/VKMExport.h"

class VKMBody;
class VKMGeoFactory;
class VKMIPolyMesh;
class VKMPolyGeometricForm;
class VKMTopData;

/// Makes bodies of one face on an exact surface, bounded by the parameter range of some points.
///
/// `xyz` holds three coordinates for each point. With `boundsAngle` 0 the face is a full turn about
/// the axis. Otherwise it leaves out the widest angle that holds no point, unless that is just the
/// spacing of the points. A sphere's axis runs through the middle of its points.
///
/// The answer is null for a null factory, for values that describe no surface, for points that
/// are not finite or span no area on it, and for a surface so small beside the factory's
/// resolution that the sides of the face cannot be told apart. The topological data may be null.
class VKM_EXPORT VKMPolyBuildCanonicFace {
public:
  /// A face on the plane, cylinder, cone, sphere or torus of the form; null for any other kind.
  static VKMBody* MakeFace(VKMGeoFactory* factory, const VKMPolyGeometricForm& form, int count,
                           const double* xyz, unsigned char boundsAngle);

  /// A B-spline face near a disc-shaped mesh, trimmed by its border. It aims at a thousandth of the
  /// mesh's size. Null for a mesh that cannot be flattened.
  static VKMBody* MakeFreeSurf(VKMGeoFactory* factory, VKMTopData* data, VKMIPolyMesh* mesh);
};
