#pragma once

#include "platform/math/VKMMathPlane.h"
#include "platform/math/VKMMathSetOfPointsND.h"

/// The (u, v) coordinates of points in the frame of a plane, computed by the constructor.
///
/// `points` holds three coordinates for each; it is borrowed, and read again by `SetPlane`. Null
/// stands for no point. Exhausted memory raises `VKMCloudOperError`. Copies are deep.
class VKM_EXPORT VKMCloudProjectCloudOnPlane {
public:
  VKMCloudProjectCloudOnPlane(const float* points, int count, const VKMMathPlane& plane);
  VKMCloudProjectCloudOnPlane(const double* points, int count, const VKMMathPlane& plane);

  /// A set of dimension 2, in the order of the points. It is the object's; `SetPlane` changes it.
  const VKMMathSetOfPointsND* GetResult() const { return &_result; }
  /// The largest u and the largest v of the finite points; (0, 0) without one.
  VKMMathPoint2D GetMaxima() const { return _maxima; }
  VKMMathPlane GetPlane() const { return _plane; }

  /// Projects again, unless the origin moves, and each direction turns, by at most `tolerance`
  /// (a length, and radians): the old plane then stays.
  void SetPlane(const VKMMathPlane& plane, double tolerance);

private:
  void Run();

  const float* _floats = nullptr;
  const double* _doubles = nullptr;
  int _count;
  VKMMathPlane _plane;
  VKMMathSetOfPointsND _result{2};
  VKMMathPoint2D _maxima;
};
