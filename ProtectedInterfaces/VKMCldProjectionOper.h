#pragma once

#include <memory>

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathVector.h"
#include "platform/model/VKMGeometry.h"

class VKMCldPolygon;
class VKMCldScan;
class VKMCldUniCell;

/// Projects points, one at a time, on meshes, scans, clouds and B-rep bodies.
///
/// Load the targets once. Then, for each point, call `Run`, `GetResult` and, when wanted,
/// `GetNormal` and `GetInfos`. Bad input never raises. Use an operator from one thread at a time.
class VKM_EXPORT VKMCldProjectionOper {
public:
  // Callers exchange the values of these four enumerations.

  enum VKMCldProjectionPosition : int {
    kNoProjection = 0,
    kNotOrthogonal = 1,  ///< The point overhangs the border of a mesh, or hits an end of a scan.
    kOrthogonal = 2,
  };

  /// How `GetResult` refines the projection. A refinement that cannot be made leaves the point on
  /// the mesh, without a normal.
  ///
  /// On cloud targets `kExact` is `kOnMesh`, while `kLinear` and `kCubic` answer `kOrthogonal` even
  /// at a border and give no normal. `kCubic` gives none inside any triangle.
  enum VKMCldPrjResultType : int {
    kRaw = 0,     ///< Like any unnamed value: the point on the mesh, without a normal.
    kOnMesh = 1,  ///< The point on the mesh, scan or cloud.
    kExact = 2,   ///< The projection on the exact face or edge.
    kLinear = 3,  ///< The exact face or edge, at parameters interpolated on the tessellation.
    kCubic = 4,   ///< The point on a cubic triangle through the vertices and their normals.
  };

  /// The last two alike search the whole line through the point, both ways, for the nearest hit.
  enum VKMCldPrjProjectionMode : int { kNearest = 0, kAlongDirection = 1, kAlongLine = 2 };

  /// The kind of element hit. A scan has vertices and edges; a cloud has vertices.
  enum VKMCldPrjProjectionType : int { kNoElement = 0, kVertex = 2, kEdge = 3, kTriangle = 4 };

  /// Finds the nearest point, and tessellates with a sag of 0.2.
  VKMCldProjectionOper();
  virtual ~VKMCldProjectionOper();
  VKMCldProjectionOper(const VKMCldProjectionOper&) = delete;
  VKMCldProjectionOper& operator=(const VKMCldProjectionOper&) = delete;

  // The operator that is shared through the geometry

  /// The operator kept on the first geometry of the list, with one more use; give it back with
  /// `ReleaseOperator`, and never delete it. Null when the first is null or nothing can be loaded.
  ///
  /// The list is loaded only when the operator is made: a later list with the same first element
  /// gets the earlier targets, and the settings of the last user. The operator goes with its
  /// geometry at the latest.
  static VKMCldProjectionOper* GetOperator(const VKMListPtrVKMGeometry& targets);
  static VKMCldProjectionOper* GetOperator(VKMGeometry* target);
  /// The last release deletes the operator. Ignored for a geometry that has none.
  static void ReleaseOperator(const VKMListPtrVKMGeometry& targets);
  static void ReleaseOperator(VKMGeometry* target);

  // Settings, which hold from the next `Run`

  /// `radius` is how far from the line a directional search hits scans and clouds. `sag` serves the
  /// next `LoadTargets`, for B-rep bodies. See `VKMCloudProjection` for the two flags.
  void SetParameters(bool firstFlag, bool secondFlag, double radius, double sag);

  /// An unnamed value means `kNearest`.
  void SetProjectionMode(int mode);
  void SetProjectionMode(VKMCldPrjProjectionMode mode);

  /// Of any length. The arrays hold three coordinates; null is ignored.
  void SetProjectionDirection(const VKMMathVector& direction);
  void SetProjectionDirection(float x, float y, float z);
  void SetProjectionDirection(double x, double y, double z);
  void SetProjectionDirection(const float* direction);
  void SetProjectionDirection(const double* direction);

  // Targets

  /// Replaces the targets by the cloud bodies, cloud cells and B-rep bodies of the list; anything
  /// else is skipped. Answers false when there is nothing to search. `flag` goes to the engine.
  ///
  /// The targets stay the caller's and must outlive the runs. Only active triangles are searched,
  /// and points that move need a new load. A B-rep body is tessellated into a cell of its factory,
  /// which goes with the targets. The wires of one body make one scan, so a false segment joins
  /// those that are disjoint. Errors of the tessellation pass to the caller.
  bool LoadTargets(const VKMListPtrVKMGeometry& targets, bool flag);

  /// Follow the edits of a loaded mesh without a new load. They answer false for a mesh that is not
  /// loaded, and for a triangle that is not active, or not searched, respectively.
  bool AddTriangle(VKMCldPolygon* mesh, int triangle);
  bool RemoveTriangle(VKMCldPolygon* mesh, int triangle);

  // Projection. Every array holds three coordinates.

  /// Answers whether the point has a projection. One that is null or not finite has none.
  bool Run(const VKMMathPoint& point);
  bool Run(const float* point);
  bool Run(const double* point);

  /// Refines the projection of the last `Run`; each call starts from the point on the mesh. After a
  /// failed run it answers `kNoProjection`, and the point is that of the last run that succeeded.
  VKMCldProjectionPosition GetResult(VKMMathPoint& point, VKMCldPrjResultType type);
  VKMCldProjectionPosition GetResult(float* point, VKMCldPrjResultType type);
  VKMCldProjectionPosition GetResult(double* point, VKMCldPrjResultType type);

  /// The unit normal of the target at the last `GetResult`. On an exact face of a B-rep body it
  /// points out of the solid. On a mesh it is the mesh's own normal, which follows its oriented
  /// order: a connected piece wound one way faces that way, so a mesh wound inwards gives inward
  /// normals; one of mixed winding faces outwards when it is closed, and otherwise the way the
  /// triangles that hold the larger part of its area are wound (its lowest triangle at a tie); the
  /// tessellation of a B-rep body faces out of it. Answers false, with zeros, where there is none,
  /// as on scans and clouds.
  bool GetNormal(VKMMathVector& normal) const;
  bool GetNormal(float* normal) const;
  bool GetNormal(double* normal) const;

  /// What the last `Run` hit. Any pointer may be null.
  ///
  /// `element` is the triangle number; on a scan or cloud it is position k, for that point or for
  /// the segment from k to k + 1. `index` (0 to 2) is the triangle's corner that is hit, or where
  /// the edge hit starts. After a failed run `cell` is untouched and the others are 0.
  void GetInfos(int* index, int* element, VKMCldUniCell** cell,
                VKMCldPrjProjectionType* type) const;

  /// Converts the edge records of a tessellated wire into those that the cubic refinement reads.
  /// Null, or a scan that is converted already, is left alone.
  void UpdateScanInfos(VKMCldScan* scan);

private:
  class State;

  std::unique_ptr<State> _state;
};
