#pragma once

#include "platform/base/VKMExport.h"
#include "platform/poly/VKMIPolyMesh.h"

/// Projects points on polyhedral meshes, to the nearest point or along a direction.
///
/// A raw array holds three coordinates.
class VKM_EXPORT VKMMshProjectionOper {
public:
  /// Never null. The caller deletes it.
  static VKMMshProjectionOper* CreateProjectionOper();
  virtual ~VKMMshProjectionOper();

  /// Modes 1 and 2 search both ways along the direction; any other finds the nearest point.
  virtual void SetProjectionMode(int mode) = 0;
  /// Of any length; a zero direction finds the nearest point.
  virtual void SetProjectionDirection(double x, double y, double z) = 0;
  virtual void SetProjectionDirection(float x, float y, float z) = 0;

  /// Replaces the targets by the meshes among `surfaces`, and holds a reference on each. A tie goes
  /// to the last of the list. Answers 0 when there is nothing to search. The flag has no effect.
  virtual unsigned char LoadTargets(VKMListPtrVKMIPolySurface& surfaces, unsigned char flag) = 0;

  /// Answer whether the point has a projection.
  virtual unsigned char Run(const double* point) = 0;
  virtual unsigned char Run(const float* point) = 0;
  virtual unsigned char Run(const VKMMathPoint& point) = 0;

  /// Answer 2 for an orthogonal projection, 1 for a point that overhangs a border, and 0 when the
  /// last run found nothing: `point` then means nothing.
  virtual int GetResult(double* point) = 0;
  virtual int GetResult(float* point) = 0;
  virtual int GetResult(VKMMathPoint& point) = 0;

  /// The unit normal at the point of the **last `GetResult`**: on an edge or a vertex, the mean of
  /// the triangles there. Each connected piece of a mesh is read in one winding: its own where it
  /// has one, else outwards when it is closed, and otherwise as the triangles that hold the larger
  /// part of its area are wound (its lowest triangle at a tie). They answer 0, with zeros, when
  /// there is none or the last run found nothing.
  virtual unsigned char GetNormal(double* normal) = 0;
  virtual unsigned char GetNormal(float* normal) = 0;
  virtual unsigned char GetNormal(VKMMathVector& normal) = 0;

  /// What the last run hit: `type` is 2 for a vertex, 3 for an edge, 4 inside the triangle and 0
  /// for nothing, which leaves `mesh` as it is. `index` is the corner hit, or the one where the
  /// edge starts. The mesh is only lent. Any output may be null.
  virtual void GetInfos(int* index, int* triangle, VKMIPolyMesh** mesh, int* type) = 0;

  /// Follow the edits of a loaded mesh without a new load. They answer 0 for another mesh, and for
  /// a triangle that is not loaded or not valid.
  virtual unsigned char RemoveTriangle(VKMIPolyMesh* mesh, int triangle) = 0;
  virtual unsigned char AddTriangle(VKMIPolyMesh* mesh, int triangle) = 0;
};
