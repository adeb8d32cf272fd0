#pragma once

#include "platform/base/VKMExport.h"

class VKMCldPolygon;

/// Principal curvatures at the vertices of a mesh, from a quadric fitted within a radius.
///
/// A curvature is positive where the surface is convex towards the oriented normal.
class VKM_EXPORT VKMCldCSMCurvatures {
public:
  enum CurvatureType : int { Maximum = 0, Minimum = 1, Absolute = 2, Mean = 3, Gaussian = 4 };

  /// The caller deletes it.
  static VKMCldCSMCurvatures* NewOper();

  /// 0 for an unknown type. `Absolute` is the larger magnitude, or the sum of the two while
  /// `CLD_Curvature_NewAbsolute` is in the environment.
  static double EvalCurvature(CurvatureType type, double first, double second);

  virtual ~VKMCldCSMCurvatures() = default;

  /// The mesh must outlive the queries. Null changes nothing.
  virtual void LoadMesh(VKMCldPolygon* mesh) = 0;

  /// The larger curvature comes first, and each direction is a unit vector of three doubles. While
  /// `CLD_Curvature_LocalRadius` is in the environment, the longest side of the vertex's triangles
  /// replaces the radius.
  ///
  /// Answers 0 when done. Without a mesh, for a bad or isolated vertex, too few neighbours or a
  /// radius that is not positive, the curvatures are 0 and the directions stay as they are.
  virtual int GetCurvatures(int vertex, double radius, double& first, double& second,
                            double* firstDirection, double* secondDirection) = 0;
};
