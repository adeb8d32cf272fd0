#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/base/VKMStatus.h"
#include "platform/cloud/VKMZqTrianglesRemovalOper.h"
#include "platform/meshops/enrichment/VKMCldMeshEnrichment.h"
#include "platform/topology/TopologyLists.h"

class VKMBody;
class VKMCldBody;
class VKMCldCloud;
class VKMCldGenEntity;
class VKMCldPolygon;
class VKMCldUniCell;
class VKMGeoFactory;
class VKMGeoFactoryProtected;
class VKMIPolyMesh;
class VKMPolyBody;
class VKMTessSettings;
class VKMUnicodeString;

/// The toolbox of static services on triangle meshes.
///
/// Triangles and vertices count from 1. What a call creates lies in the factory of its input, or in
/// the one given, and is the caller's to remove.
class VKM_EXPORT VKMCldPolygonServices {
public:
  VKMCldPolygonServices() = delete;

  // Building. Each call answers null, and leaves nothing behind, when it cannot make a result.

  /// A mesh of floats in no body, from triangles that index `points` from 0. Equal points merge,
  /// unused ones are left out, and vertices are numbered in the order of their first use. An index
  /// out of range, or a corner that is not finite, gives null.
  static VKMCldPolygon* CreatePolygon(VKMGeoFactory* factory, int nbPoints, const float points[][3],
                                      int nbTriangles, const int triangles[][3]);

  /// A body with one mesh for each group of an OBJ file or, when a group is not manifold, with the
  /// whole file as one mesh; floats or doubles, as for `CreatePolygonFromOBJ`.
  static VKMCldBody* CreateCldBodyFromOBJ(VKMGeoFactoryProtected* factory,
                                          const VKMUnicodeString& path);
  /// The whole file as one mesh in no body, unused vertices included. Its points are floats when
  /// floats hold every coordinate of the file exactly, and doubles otherwise: floats would move a
  /// point near 1e6 by up to 0.03, many times the resolution, and even near 100 would change areas
  /// and volumes by 1e-8 of themselves. `IsDoublePrecision` on the mesh's point set tells which.
  /// A file that the reader refuses, or with a coordinate beyond the range of floats (about
  /// 3.4e38), gives null, and the reason goes to the message service (`VKMHWBOutput`).
  static VKMCldPolygon* CreatePolygonFromOBJ(VKMGeoFactoryProtected* factory,
                                             const VKMUnicodeString& path);

  /// A copy in no body, on the point set of `owner`, or for null on a new one of floats or of
  /// doubles, chosen as for an OBJ file. Null for a coordinate that is not finite or lies beyond
  /// the range of floats, whatever the precision.
  static VKMCldPolygon* CreatePolygonFromPolyMesh(VKMGeoFactoryProtected* factory,
                                                  VKMIPolyMesh* mesh, VKMCldGenEntity* owner);

  /// A body with one mesh for each face. With `merge`, it holds one sub-polygon for each face
  /// instead. Their common parent, which is not a cell of the body, has the points rounded to
  /// floats and merged.
  static VKMCldBody* CreateCldBodyFromPolyBody(VKMGeoFactoryProtected* factory,
                                               VKMPolyBody* polyBody, int merge,
                                               unsigned char doublePrecision);

  /// From a polyhedral B-rep body; null for any other. Wires give a set of chained scans. Faces
  /// give one mesh, and several faces are merged as `VKMCloudMeshMergeOper` does.
  static VKMCldBody* CreateCldBodyFromBodyPH(VKMGeoFactoryProtected* factory, VKMBody* body);

  /// `active` becomes a new mesh, in no body, of the active points and triangles, each wound as the
  /// whole mesh reads it. It is null, with S_OK, when all points are active (removed vertices
  /// aside) or no triangle is. E_FAIL for a null mesh.
  static HRESULT ExtractActivePolygon(VKMCldPolygon* mesh, VKMCldPolygon*& active);

  // Tessellating B-rep bodies; `VKMTessSettings` tells what sag, step and angle mean
  //
  // **The forms that take these three give meshes that face into a solid**, except the one for STL.
  // All wires of a body make one scan, in which a vertex between two edges stands twice and a false
  // segment joins disjoint wires. A polyhedral body is copied as it faces, without origin records;
  // of its wires only the first chain is given. A failure answers null and leaves nothing behind,
  // and errors of the tessellators pass to the caller.
  //
  // The platform meshes the faces, unless the environment variable CLD_Tessellator has the value
  // VKMCldTessellator or a record older than that choice is replayed. The library's own tessellator
  // then rounds the points to floats.

  /// A new body with a mesh or a scan for each body that has faces or wires. Without a factory it
  /// lies in that of the first body.
  static VKMCldBody* Tessellate(const VKMListPtrVKMBody& bodies, double sag, double step,
                                double angle, VKMGeoFactory* factory, bool doublePrecision);
  /// The same in floats, with meshes only. They face outwards, and are always the platform's.
  static VKMCldBody* TessellateForSTL(const VKMListPtrVKMBody& bodies, double sag, double step,
                                      double angle, VKMGeoFactory* factory);

  /// The mesh of a body with faces. It stands on the point set of `entity`, and is not added to it;
  /// for null, on a new set of doubles in the body's factory, as floats would move the points of a
  /// body far from the origin by some hundredths at 1e6.
  static VKMCldPolygon* Tessellate(VKMBody* body, VKMCldGenEntity* entity, double sag, double step,
                                   double angle);
  /// The same with the origin records asked for: `VKMCldTessTriangleInfo`, `VKMCldTessVertexInfo`.
  static VKMCldPolygon* TessellateWithInformations(VKMBody* body, VKMCldGenEntity* entity,
                                                   bool triangleRecords, bool vertexRecords,
                                                   double sag, double step, double angle);
  /// The same for faces or wires. Without `invert` a mesh faces outwards.
  static VKMCldUniCell* Tessellate(VKMBody* body, VKMCldGenEntity* entity,
                                   const VKMTessSettings& settings, bool invert,
                                   bool triangleRecords, bool vertexRecords);

  /// Three of the above under another spelling.
  static VKMCldBody* Tesselate(const VKMListPtrVKMBody& bodies, double sag, double step,
                               double angle, VKMGeoFactory* factory, bool doublePrecision) {
    return Tessellate(bodies, sag, step, angle, factory, doublePrecision);
  }
  static VKMCldPolygon* Tesselate(VKMBody* body, VKMCldGenEntity* entity, double sag, double step,
                                  double angle) {
    return Tessellate(body, entity, sag, step, angle);
  }
  static VKMCldPolygon* Tesselate(VKMBody* body, VKMCldGenEntity* entity, bool triangleRecords,
                                  bool vertexRecords, double sag, double step, double angle) {
    return TessellateWithInformations(body, entity, triangleRecords, vertexRecords, sag, step,
                                      angle);
  }

  // Merging by point number: only points that the meshes share become one vertex. A body with fewer
  // than two meshes is a success that changes nothing, not even `merged`. Null is a failure.

  /// Replaces the meshes of the body by one, whose points are all active and carry no data.
  static bool MergeAllMeshesInOne(VKMCldBody* body);
  /// Makes a new body of one mesh, with the data of the points; answers 1, or 0 on failure. A point
  /// is active when the first triangle that uses it is.
  static int MergeAllMeshesInOne(VKMCldBody* body, VKMCldBody*& merged);

  // Area and volume
  //
  // A zone is a set of triangles that shared edges connect. All zones have an area, and only closed
  // ones a volume. **The volume is negative when the normals point outwards.**

  /// The area of one triangle and, with `withVolume`, its share of a volume, taken from the origin;
  /// otherwise `volume` is left alone. Either output may be null.
  static void ComputeAreaVolume(double triangle[3][3], unsigned char withVolume, double* area,
                                double* volume);

  /// The mean of the points that the entity lists; the origin for none.
  static void ComputeBarycenter(const VKMCldGenEntity* entity, double barycenter[3]);

  /// Over the active triangles with `onlyActive`, otherwise the valid ones. For a null mesh or body
  /// the area and the volume are 0, and the counts are left alone.
  static void ComputePolygonAreaVolume(VKMCldPolygon* mesh, double& area, double& volume,
                                       int& nbZones, int& nbClosedZones, unsigned char onlyActive);
  static void ComputeBodyAreaVolume(VKMCldBody* body, double& area, double& volume, int& nbMeshes,
                                    int& nbMeshesWithClosedZone, unsigned char onlyActive);

  /// Over the active triangles. A centroid is the origin when its area or volume is 0, and null
  /// gives zeros throughout.
  static void ComputePolygonGeometricalProperties(VKMCldPolygon* mesh, double barycenter[3],
                                                  double areaCentroid[3], double volumeCentroid[3],
                                                  double& area, double& volume, int& nbZones,
                                                  int& nbClosedZones);
  static void ComputeBodyGeometricalProperties(VKMCldBody* body, double barycenter[3],
                                               double areaCentroid[3], double volumeCentroid[3],
                                               double& area, double& volume, int& nbMeshes,
                                               int& nbMeshesWithClosedZone);

  /// The mean length of the sides that run from a lower to a higher vertex number: each inner edge
  /// of a consistently wound mesh once, and some of the border. 0 without any, and -1 for null.
  static double GetMeanEdgeSize(VKMCldPolygon* mesh);
  static double GetMeanEdgeSize(VKMIPolyMesh* mesh);

  /// The defects of a mesh as a sum, 0 for none and -1 for a null mesh: 1 for several zones, 10 for
  /// corrupted or duplicated triangles, 100 for non-manifold edges or vertices, and 10000 for a box
  /// that is empty or smaller each way than the model's scale. `VKMCldMeshCleanerOpr` tells where.
  static int CollectCldDefaults(VKMCldPolygon* mesh, unsigned char onlyActive);

  // Orientation

  /// Whether at least 25 % of the points sampled on a body of one shell find, at the nearest point
  /// of the mesh, a normal on the side of the body's. `nbCompute` counts the samples compared.
  /// Progress and verdict go to `VKMHWBOutput`.
  static bool CheckOrientation(VKMBody* body, VKMCldPolygon* mesh, int& nbCompute);

  /// Turns the whole mesh over when its volume is positive. False, with nothing changed, unless it
  /// is closed and oriented and, with `check`, one zone.
  static bool OutwardsOrientation(VKMCldPolygon* mesh, unsigned char check);

  /// `oriented` becomes a new body of the connected pieces of the meshes. The closed ones face out
  /// of the matter: outwards, into a cavity, outwards again on an island in it, whatever mesh of
  /// the body holds each, and as the boolean orients its operands; shells that touch are told apart
  /// by their other points, and two that cross hold neither. The others are unchanged and come
  /// first; each closed piece comes right before those directly inside it, and the pieces of one
  /// level come in the order of the earliest piece that each is or holds. False for null or a body
  /// without meshes. Writes a line feed to `VKMHWBOutput`.
  static bool OutwardsOrientation(VKMCldBody* body, VKMCldBody*& oriented);

  // Searches

  /// Appends the active triangles, from `seed` outwards across edges, that touch the cylinder of
  /// `radius` about the line through `point` and face along it as the seed does. With
  /// `vertexTestOnly` only corners count as touching. Answers how many, the seed included; 0 for a
  /// null mesh, a seed that is not active or a negative radius.
  static int FindTriangles(VKMCldPolygon* mesh, int seed, double point[3], double radius,
                           VKMRawCollint& out, const VKMMathDirectionf& direction,
                           unsigned char vertexTestOnly);

  /// Replaces `out` by the triangle and, unless `onlyThis`, the active ones connected to it whose
  /// normals have a cosine above `cosLimit` with its own. Answers their number: 0 when the triangle
  /// is not active, and -1 when `point` does not project into it.
  static int GetNeighbours(VKMCldPolygon* mesh, float point[3], int triangle, double cosLimit,
                           unsigned char onlyThis, VKMRawCollint& out);

  /// The unit normal, interpolated between the vertex normals, at the nearest point of the mesh,
  /// however far that is. Answers 0; or, with a zero normal, 1 for a null mesh and 2 when there is
  /// no such point or no normal there.
  static int MeshNormal(VKMCldPolygon* mesh, const VKMMathPoint& point, VKMMathVector& normal);

  /// Null when the body has no mesh.
  static VKMCldPolygon* GetFirstPolygon(VKMCldBody* body);

  /// A new array of the `count` active triangle numbers, rising; free it with `delete[]`. **Null,
  /// with a count of 0, means that all triangles are active**, or that there is no mesh.
  static int* GetTrianglesMap(VKMCldPolygon* mesh, int& count);

  // Points and triangles

  /// The weights of the three corners at the projection of `point`, and whether that is inside.
  /// Up to 0.001 outside, in weight, counts as on the edge. A triangle without area gives false and
  /// (1, 0, 0).
  static bool GetBarycentricCoordinates(const double point[3], const double a[3], const double b[3],
                                        const double c[3], double weights[3]);
  /// The same for a segment, without a margin. One without length gives false and (1, 0).
  static bool GetBarycentricCoordinates(const double point[3], const double a[3], const double b[3],
                                        double weights[2]);
  /// The weight of `b`, not clamped; 0 for a segment without length.
  static double GetBarycentricCoordinates(const float point[3], const float a[3], const float b[3]);

  /// The corners in stored order. False, writing nothing, unless the triangle is active.
  static bool GetTriCoords(VKMCldPolygon* mesh, int triangle, double a[3], double b[3],
                           double c[3]);
  /// Whether the triangle is active and `point` projects into it, from any distance.
  static bool PointOnTri(VKMCldPolygon* mesh, int triangle, float point[3]);

  // Curved triangles: from a flat facet onto the smooth surface that its unit corner normals stand
  // for, by Nielson's side-vertex scheme. Corners stay fixed.

  /// The point at `parameter`, from 0 to 1, of the cubic from `a` to `b` that is square to both
  /// normals.
  static void CorrectionPointOnSegment(const float a[3], const float b[3], const float normalA[3],
                                       const float normalB[3], const double& parameter,
                                       float out[3]);
  /// `point` lies in the triangle. It comes back unchanged when the ray from `a` through it misses
  /// the opposite edge by more than 0.001.
  static void CorrectionPointOnPolygon(const float a[3], const float b[3], const float c[3],
                                       const float normalA[3], const float normalB[3],
                                       const float normalC[3], const float point[3], float out[3]);
  static void CorrectionPointOnPolygon(const float a[3], const float b[3], const float c[3],
                                       const float normalA[3], const float normalB[3],
                                       const float normalC[3], double weightA, double weightB,
                                       float out[3]);
  /// With the corners and vertex normals of a mesh. Without a valid triangle the first gives the
  /// origin and the second `point`.
  static void CorrectionPointOnPolygon(VKMCldPolygon* mesh, int triangle, double weightA,
                                       double weightB, float out[3]);
  static void CorrectionPointOnPolygon(VKMCldPolygon* mesh, int triangle, const float point[3],
                                       float out[3]);

  // Handles for the platform's algorithms: null for null. What they read must outlive them.

  /// Over the points that are active now, cell by cell. Give it back with `Remove`.
  static VKMCldMeshEnrichment::T_Cloud* CreateBasicCloud(VKMCldBody* body);
  static void Remove(VKMCldMeshEnrichment::T_Cloud* cloud);
  /// Over the point numbers of the cloud's point set. The caller deletes it.
  static VKMZqTrianglesRemovalOper::T_Cloud* CreateBasicCloud(VKMCldCloud* cloud);
  /// Over the active triangles. The caller deletes it.
  static VKMCldMeshEnrichment::T_Mesh* CreateBasicMesh(VKMCldPolygon* mesh);

private:
  /// Four times the squared area.
  static double DoubleSquareArea(const double a[3], const double b[3], const double c[3]);
  static double SquareDistance(const float a[3], const float b[3]);
  static double SquareDistance(const double a[3], const double b[3]);

  /// One lift, from `apex` through `point` onto the curved edge from `start` to `end`.
  static void CorrectionPointOnPolygonWithoutTest(const float apex[3], const float start[3],
                                                  const float end[3], const float apexNormal[3],
                                                  const float startNormal[3],
                                                  const float endNormal[3], const float point[3],
                                                  float out[3]);
};
