#pragma once

#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/base/VKMMap.h"
#include "platform/topology/TopologyLists.h"

class VKMCldBody;
class VKMCldPolygon;
class VKMCldSubPolygon;
class VKMCldUniCell;
class VKMGeoFactory;
class VKMPolyBody;
class VKMPolyDetectPrimitivesInCloud;
class VKMPolyGeometricForm;
class VKMSoftwareConfiguration;
class VKMTopData;

/// Cuts meshes into segments that one primitive fits, and turns the segments into bodies.
///
/// A segment is a sub-polygon with a `VKMCldSegmentAttr`. That holds its type (0 no form, 2 plane,
/// 4 cylinder, 5 cone, 6 sphere, 7 torus, 8 fillet, 9 free surface), the values of its primitive in
/// the order of the queries of `VKMPolyGeometricForm`, and a link to a face on that primitive.
///
/// Results live in the caller's factory and belong to the caller. A null argument gives null, 0 or
/// no effect. Diagnostic lines go to `VKMHWBOutput`.
class VKM_EXPORT VKMCldMeshSegmentOper {
public:
  // Partition

  /// A new body of the mesh's segments, followed by one of type 0 if there are slivers that none
  /// accepts. Only active triangles take part; null when elements are deactivated and none is left.
  static VKMCldBody* RunPartitionOper(VKMGeoFactory* factory, VKMTopData* data,
                                      VKMCldPolygon* mesh);

  /// Makes the whole mesh one segment of that form, with its face. Kind 0 gives type 9.
  static void InitPolygonAttr(VKMGeoFactory* factory, VKMTopData* data, VKMCldPolygon* mesh,
                              const VKMPolyGeometricForm& form);

  /// A new face on the primitive of the cell's attribute, over the cell's points: a full turn about
  /// the axis when `boundsAngle` is 0. The attribute does not change.
  static VKMBody* BuildCanonicBody(VKMCldUniCell* cell, VKMGeoFactory* factory, VKMTopData* data,
                                   unsigned char boundsAngle);

  /// Takes the segment out of the body and appends a copy, with its attribute. When no copy can be
  /// made the answer is null and the segment stays.
  static VKMCldSubPolygon* DuplicateAndReplaceSubPolygon(VKMCldSubPolygon* segment,
                                                         VKMCldBody* body);

  // Recognising one segment again. A recogniser that fails leaves the attribute as it is.

  /// `options` is null or the six flags of `VKMPolyCanonicRecognizePolyFace::SetDetectOption`.
  /// `forcedKind` is 1 plane, 2 cylinder, 3 cone, 4 sphere, 5 torus or 6 fillet; else none.
  static void UpdatePolygonAttr(VKMGeoFactory* factory, VKMTopData* data, VKMCldPolygon* mesh,
                                const unsigned char* options, int forcedKind);

  /// Leaves segments of type 0 and 9 alone. **Above 10000 triangles, removed ones included, it
  /// gives up** and writes type 9.
  static void UpdatePolygonAttrAdvanced(VKMGeoFactory* factory, VKMTopData* data,
                                        VKMCldPolygon* mesh);

  /// Forces a segment type, and answers 1 when the segment then has it. Types 0 and 9 are only
  /// written, into an attribute that exists.
  static unsigned char CheckAndUpdatePolygonAttribute(VKMGeoFactory* factory, VKMTopData* data,
                                                      VKMCldPolygon* mesh, int wantedType);

  /// Fits a general quadric, and accepts a plane, sphere, cone or cylinder that strays by at most
  /// **0.2 model units**. **A cylinder needs exactly two boundary loops.** A fit that strays more
  /// gives a free surface on a segment of one loop. Anything else gives type 0.
  static void UpdatePolygonAttrWithQuadricOper(VKMCldPolygon* mesh, VKMTopData* data);

  // Bodies. The segments are those of one mesh.

  /// A polyhedral body with a face for each segment that has triangles. The caller releases it and
  /// deletes the map, which leads from face k to segment k if they are as many, and else to null.
  static VKMPolyBody* BuildPolyBody(VKMGeoFactory* factory, VKMTopData* data, VKMCldBody* body,
                                    VKMMapOfPtrToPtr*& segmentsByFace);

  /// The solid whose faces lie on the primitives of the segments, sewn within 0.1 model units.
  /// Segments of type 0 take no part. When the faces do not close, the answer is their shell, and
  /// `openEdges` lists its free edges.
  ///
  /// Each attribute keeps the trimmed faces of its segment. With `localUpdate` these serve again,
  /// and only the segments that have lost theirs, as by a new recognition, are rebuilt.
  static VKMBody* BuildBody(VKMGeoFactory* factory, VKMTopData* data, VKMCldBody* body,
                            VKMListPtrVKMCell& openEdges, int localUpdate);

  /// Recognises the form of each face. With `close` the answer is a solid, if the faces close.
  static VKMBody* CreateBodyFromPolyBody(VKMGeoFactory* factory, VKMTopData* data,
                                         VKMPolyBody* polyBody, int close);

  /// Called before each body, with its position from 1. A non-zero answer stops the conversion.
  using Interruption = unsigned char (*)(void* context, const int& position, const int& total);

  /// Appends the closed conversions of the polyhedral bodies that have 2 to 500 faces. **It
  /// releases every one of them**, skipped ones too: the caller hands its references over.
  static void CreateBodyList(VKMGeoFactory* factory, VKMTopData* data,
                             const VKMRawCollPV& polyBodies, VKMListPtrVKMBody& bodies,
                             void* context, Interruption interrupt);

  /// A new polyhedral body, which the caller releases, in which faces of several pieces are split
  /// and empty ones dropped.
  static VKMPolyBody* ComputeModifiedPolyBody(VKMGeoFactory* factory, VKMPolyBody* polyBody);

  // Primitives in a cloud. The caller makes the detector on the cloud's points. Entry k of a
  // correspondence, from 0, is the cloud's number for the detector's point k + 1; a point whose
  // entry is missing or names no point of the cloud is left out.

  /// Sets the detector up and runs it; nothing for a negative tolerance. A length outside the
  /// factory's resolution and model size, or a count below 1, leaves the detector's own value.
  /// A null detector is fatal.
  static void AutoDetectPrimitiveInCloud(VKMCldBody* cloud, VKMGeoFactory* factory,
                                         VKMSoftwareConfiguration* configuration,
                                         VKMPolyDetectPrimitivesInCloud*& detector,
                                         double tolerance, int searchMode, double minRadius,
                                         double maxRadius, int minPoints);

  /// A cloud in a colour from `std::rand` for each primitive that has `minPoints` and whose kind
  /// is in the mask (1 plane, 2 cylinder, 8 torus, 16 sphere, 32 cone), and a black one of all
  /// other points. It empties `clouds` and `forms`, but **appends to the two lists of distances**.
  ///
  /// With `CLD_AutoPrimitive_Debug` in the environment, each point's text is its number.
  static void GetAutoPrimitiveSegmentation(
      VKMGeoFactory* factory, VKMSoftwareConfiguration* configuration, VKMCldBody* cloud,
      std::vector<int> correspondence, VKMPolyDetectPrimitivesInCloud*& detector, int kindMask,
      int minPoints, std::vector<VKMCldBody*>& clouds, std::vector<VKMPolyGeometricForm>& forms,
      std::vector<double>& largestDistances, std::vector<double>& meanDistances,
      VKMCldBody*& remainder);

  /// Appends a bounded face, or null where there is none, for each primitive that has `minPoints`.
  /// The data need a configuration. The cloud is not read.
  static void GetDatums(VKMGeoFactory* factory, VKMTopData* data,
                        VKMPolyDetectPrimitivesInCloud* detector, int minPoints, VKMCldBody* cloud,
                        std::vector<VKMBody*>& datums);

  /// Appends a body of one mesh, on the cloud's point set, for each such primitive. The
  /// correspondence reaches the reconstructor with **keys from 0**, as it reads them.
  static void GetMeshes(VKMGeoFactory* factory, VKMTopData* data,
                        VKMPolyDetectPrimitivesInCloud* detector, int minPoints,
                        std::vector<int> correspondence, VKMCldBody* cloud,
                        std::vector<VKMCldBody*>& meshes);

  // Patches of a mesh. The list of triangles is emptied first.

  /// The patch of that kind of form that grows from the triangle, into which the point must
  /// project. Answers the number of its triangles; with 0, the form stays as it is.
  static int GetNeighbours(VKMCldPolygon* mesh, float point[3], int triangle, int kind,
                           VKMRawCollint& triangles, VKMPolyGeometricForm& form);

  /// The triangles on the left of the shortest path along edges between two vertices, if that cuts
  /// the mesh into exactly two pieces. The mesh does not change.
  static void GetSplitZone(VKMGeoFactory* factory, VKMCldPolygon* mesh, int start, int end,
                           VKMRawCollint& triangles);
};
