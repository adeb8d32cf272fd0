#pragma once

#include "platform/meshops/curvature/VKMCloudCSMCurvatures.h"

namespace vkm {

class TriangleStore;

/// Shows the triangles of a cloud mesh or a polyhedral mesh to the curvature estimator, inactive
/// ones included. The store must outlive it.
class VKM_EXPORT CurvatureMesh : public VKMCloudCSMCurvatures::T_Mesh {
public:
  explicit CurvatureMesh(const TriangleStore& store) : _store(store) {}

  int GetNbPoints() const override;
  void GetPoint(int point, double xyz[3]) const override;
  int GetNbTriangles() const override;
  void GetTriangle(int triangle, int vertices[3], bool& isOriented) const override;
  void GetOrientedTriangle(int triangle, int vertices[3], int neighbours[3]) const override;
  void GetTrianglesAround(int point, VKMRawCollint& triangles) const override;
  void GetEdgeTriangles(int pointA, int pointB, int& first, int& second) const override;
  int GetTrianglesAround(int point, int*& triangles) const override;
  void GetVertex(int point, double xyz[3]) const override { GetPoint(point, xyz); }

private:
  const TriangleStore& _store;
};

}  // namespace vkm
