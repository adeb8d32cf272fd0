#pragma once

#include "platform/base/VKMExport.h"
#include "platform/poly/VKMPolyBody.h"

class VKMBody;
class VKMCldBody;
class VKMCldConverterDiagnosis;
class VKMGeoFactory;
class VKMTolerance;

/// Turns the scans and meshes of a cloud body into polyhedral bodies, and those into B-rep bodies.
///
/// What fails is left out, never returned half-made. The defects found are added to `diagnosis`,
/// which may be null.
class VKM_EXPORT VKMCldConverters {
public:
  /// Fills the list with a body for each scan and for each connected zone of each mesh, made of
  /// copies of the active points and triangles. Answers whether there is one. Release each body;
  /// those that the list held are dropped without a release, unless `cloud` is null.
  ///
  /// A zone gives one face, with two edges on each border loop: its domain dimension is 2, or 3
  /// when it is closed. The face's triangles are written in one winding, whatever the stored
  /// winding of the zone (`vkm::OrientOutwards`): a closed zone faces outwards; an open zone keeps
  /// a consistent winding as stored, and one of mixed winding takes the store's reading
  /// (`TriangleStore::OrientationFlag`), the sense of the triangles that hold the larger stored
  /// area, since nothing in the geometry of an open surface chooses a side. So copies of an open
  /// zone that differ in which triangles are turned may give faces of opposite sense. A zone that
  /// no winding makes agree, such as a Moebius band, keeps its own and fails the check. A scan
  /// gives one edge, or two when it is closed or its ends meet within the resolution: its
  /// dimension is 1. A body that fails `CheckPolyBody` is left out.
  ///
  /// With `facesOnly` scans are skipped, faces get no edges and nothing is checked. An open body
  /// made so cannot become a B-rep body.
  static bool ConvertCldToPolyBody(VKMCldBody* cloud, VKMListPtrVKMPolyBody& bodies,
                                   VKMCldConverterDiagnosis* diagnosis, bool facesOnly);

  /// A new wire, shell or solid with mesh faces and polyline edges, which is the caller's. The
  /// triangles keep their winding, even in a solid that is inside out. Null when the body fails
  /// `CheckPolyBody` or has a defect that `VKMIPGMPolyBodyImporter` refuses.
  static VKMBody* ConvertPolyToVKMBody(VKMGeoFactory* factory, VKMPolyBody* body,
                                       VKMCldConverterDiagnosis* diagnosis);

  /// Whether `VKMPolyBodyToVKMBodyChecker` finds the body sound; false for null. Its tests are
  /// exact, so the tolerance has no effect.
  static bool CheckPolyBody(VKMPolyBody* body, const VKMTolerance& tolerance,
                            VKMCldConverterDiagnosis* diagnosis);

  /// Whether the body has points, and no coordinate exceeds the factory's model size either way.
  static bool IsInRange(VKMCldBody* cloud, VKMGeoFactory* factory);
};
