#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMStatus.h"
#include "platform/topology/TopologyLists.h"

class VKMCldBody;
class VKMCldCell;
class VKMCldPolygon;
class VKMCldSetOfScans;
class VKMFrFCompositeCurve;
class VKMGeoFactory;
class VKMGeoFactoryProtected;
class VKMIHWBObject;
class VKMMathPoint;
class VKMMathVector;
class VKMSurface;
class VKMTopData;

using VKMListPtrVKMCldCell = VKMListPtr<VKMCldCell>;

/// Static services on the objects of a model, and between clouds and B-rep topology.
///
/// What a call creates lies in the factory and is the caller's to remove. Null input gives null,
/// false or E_FAIL. `xyz` holds three coordinates for each point.
class VKM_EXPORT VKMCldTopServices {
public:
  /// The factory that holds an object, without a new reference. Null for a null object and for one
  /// that no factory holds.
  static VKMGeoFactoryProtected* GetHWBContainer(const VKMIHWBObject* object);

  // Wires. A point that is not finite gives null.

  /// One straight edge for each segment of at least two points, or three when `closed`. A point
  /// within the resolution of the last one kept, in each coordinate, is dropped.
  static VKMBody* CreatePolyline(VKMGeoFactory* factory, const int& count, double* xyz,
                                 const unsigned char& closed);
  /// One edge on a NURBS of degree 1 through 2 to 9999 points. `closed` adds a straight edge
  /// between ends that do not meet.
  static VKMBody* CreateTopWire(VKMGeoFactory* factory, const int& count, double* xyz,
                                const unsigned char& closed);
  /// The open polylines of the scans, assembled when there are several; their own bodies then stay
  /// in the factory too.
  static VKMBody* BuildBodyFromScans(VKMGeoFactory* factory, VKMTopData* data,
                                     VKMListPtrVKMCldCell& scans);

  // Faces

  /// A body of one face, over the current limits of the surface.
  static VKMBody* CreateFaceFromSurface(VKMGeoFactory* factory, VKMSurface* surface,
                                        VKMFace*& face);
  /// The same, or over the maximal limits when `limitsChoice` is 0. **`face` is also an input**,
  /// null or live: the journal of `data` is told that the new face and its edges come from the
  /// edges of that one. It is null after a failed skin.
  static VKMBody* CreateFaceFromSurface(VKMGeoFactory* factory, VKMTopData* data,
                                        VKMSurface* surface, VKMFace*& face, int limitsChoice);

  // Clouds

  /// A mesh in a new body, on a new point set of the same precision, with the survey marks. Every
  /// closed part of the copy faces outwards, **a cavity too**. The source does not change.
  static VKMCldPolygon* CopyMesh(VKMCldPolygon* mesh, VKMCldBody*& newBody);
  /// The same for a body of exactly one mesh.
  static VKMCldPolygon* CopyMesh(VKMCldBody* body, VKMCldBody*& newBody);

  /// A body with a copy of every cell. It **shares the source's point set**, and the statuses of
  /// the source's points are reset to 0.
  static VKMCldBody* SmartFullDuplicateCldBody(VKMCldBody* body);

  /// The borders of the active triangles, as `VKMCldPolygon::CreateFreeBorders` gives them; null
  /// when there is none.
  static VKMCldSetOfScans* GetFreeEdgesFromActivePolygon(VKMCldPolygon* mesh);

  /// Whether a cloud entity stands on a point set of doubles.
  static bool IsSoPInDoublePrecision(VKMIHWBObject* object);

  // Queries. A failure writes zeros.

  /// The position of a point body.
  static HRESULT GetPoint(VKMBody* body, double* xyz);
  /// The nearest point of the curve, and its unit tangent there.
  static HRESULT GetProjAndTangentAtPoint(VKMGeoFactory* factory, VKMFrFCompositeCurve* curve,
                                          VKMMathPoint& point, VKMMathPoint& projection,
                                          VKMMathVector& tangent);

  /// These two are those of `VKMTopTools`.
  static int GetBorderedFaces(VKMBody* body, VKMCell* cell, VKMListPtrVKMCell& faces,
                              VKMRawCollVKMLONG32& orientations, short mode);
  static int GetBnddFacesOnShell(VKMEdge* edge, VKMShell* shell, VKMBody* body, VKMFace** faces,
                                 int capacity);
};
