#pragma once

#include <vector>

#include "platform/math/VKMMathPoint.h"

/// Samples the surface of an axis-aligned primitive, in as many points as a regular pattern allows
/// without exceeding the count asked for.
class VKM_EXPORT VKMZqCloudPrimitivesOper {
public:
  enum VKMZqCloudPrimitiveType : int {
    /// A grid from the origin; the dimensions are its extents along x and y.
    Plane = 0,
    /// The faces of a box from the origin; the dimensions are its edges.
    Box = 1,
    /// About the origin; the first dimension is the radius.
    Sphere = 2,
    /// Rises from the origin along z; the dimensions are radius and height. It has one circle for
    /// each unit of height, and none at the top.
    Cylinder = 3,
  };

  /// Starts as a plane without extent. `origin` holds three coordinates; null stands for zeros.
  VKMZqCloudPrimitivesOper(int count, const float* origin);

  void SetPrimitiveType(VKMZqCloudPrimitiveType type) { _type = type; }
  void SetDimensions(float first, float second, float third);

  /// Replaces the result. It is empty for settings that cannot be sampled, such as a grid or a box
  /// too thin for two points along each edge. Far too few points for a box give its origin alone.
  void Run();

  /// Copies the result, three floats for each point, into `points`. If that is null it receives a
  /// new array: free it with `delete[]`. An empty result sets only the count.
  void GetResult(float*& points, int& count) const;

private:
  VKMZqCloudPrimitiveType _type = Plane;
  int _count;
  VKMMathPointf _origin;
  VKMMathVectorf _dimensions;
  std::vector<VKMMathPointf> _result;
};
