#pragma once

#include <vector>

#include "VKMCldStructCircles.h"
#include "platform/math/VKMMathPoint2D.h"

/// Minimum circumscribed circle: the smallest circle that holds a set of points. Points of space
/// are taken in their least-squares plane.
///
/// It eliminates hull vertices by decreasing circumradius (Skyum, 1991), unless the circle on the
/// hull's diameter already holds every point to within 1e-9 of its radius. Collinear points give
/// that circle. **A radius of 0 means no circle**: there were fewer than two distinct points, or
/// one was not finite.
class VKM_EXPORT VKMCldMCCircleOper {
public:
  /// Both copy the points; null stands for none.
  explicit VKMCldMCCircleOper(const std::vector<VKMMathPoint2D>* points);
  explicit VKMCldMCCircleOper(const std::vector<VKMMathPoint>* points);

  /// Computes the circle of whichever points were given.
  void InitMCCircle();
  /// The circle lies in z = 0, with the generatrix y.
  void ComputeMCCircle2D();
  void ComputeMCCircle3D();

  VKMCldStructCircles GetCircle() const { return _circle; }
  VKMMathPointf GetCenterMCCircle() const { return VKMMathPointf(_circle.GetCenter()); }
  VKMMathVectorf GetNormaleMCCircle() const { return VKMMathVectorf(_circle.GetNormale()); }
  VKMMathVectorf GetGeneratriceMCCircle() const { return VKMMathVectorf(_circle.GetGeneratrice()); }

  // These three bear the names of their counterparts in `VKMCldMICircleOper`.

  /// Writes three coordinates; null is ignored.
  void GetCenterMICircle(double* const centre) const;
  double GetRadiusMICircle(int /*unused*/) const { return _circle.GetRayon(); }
  /// Set only for a circle on a diameter: the positions of its first, second and again second end
  /// in the counter-clockwise hull.
  int* GetIndexMICircle() { return _circle.GetIndices(); }

  /// The points as given. The projections of 3D points are not kept.
  std::vector<VKMMathPoint>& GetPoint3D() { return _spacePoints; }
  std::vector<VKMMathPoint2D>& GetPoint2DOnPlane() { return _planePoints; }
  int& GetNbPoint2DOnPlane() { return _planePointCount; }

  /// Two slots for the caller's own use, which the operator neither fills nor frees.
  int*& GetTri() { return _triangles; }
  int& GetNbTri() { return _triangleCount; }

private:
  std::vector<VKMMathPoint> _spacePoints;
  int _planePointCount = 0;
  std::vector<VKMMathPoint2D> _planePoints;
  int* _triangles = nullptr;
  int _triangleCount = 0;
  VKMCldStructCircles _circle;
};
