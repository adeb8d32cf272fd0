#pragma once

#include <array>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/PrincipalAxes.h"

class VKMMathBox;

/// What the two triangulations of unorganised points share.
///
/// The first of equal points stands for them all. Fewer than three distinct points, or points that
/// are collinear as far as floats can tell, give no triangle and no error.
class VKM_EXPORT VKMCloudPolygonizeOper {
public:
  virtual ~VKMCloudPolygonizeOper() = default;

  /// 0 when done; 1 for a point that is not finite, or when the triangulation fails.
  int Run();

  /// The triangles of the last run. They index the given points from 0.
  const std::vector<std::array<int, 3>>& GetResult() const { return _triangles; }

protected:
  /// Copies the points; `xyz` holds three coordinates for each, and null stands for no point.
  VKMCloudPolygonizeOper(int count, const float* xyz);

  /// Both give triangles on the distinct points, and answer false when they fail.
  virtual bool Triangulate(std::vector<std::array<int, 3>>& triangles) const = 0;
  bool TriangulateIn(const VKMMathPlane& plane, std::vector<std::array<int, 3>>& triangles) const;

  /// Whether the points spread along a principal axis by more than their rounding.
  bool SpreadsAlong(int axis) const;

  std::vector<VKMMathPoint> _points;  ///< Distinct, in the order given.
  vkm::PrincipalAxes _axes;

private:
  std::vector<int> _givenIndices;
  bool _isFinite = true;
  std::vector<std::array<int, 3>> _triangles;
};

/// The Delaunay triangulation of the points as they project on a plane, counter-clockwise about
/// its normal. It covers their convex hull.
class VKM_EXPORT VKMCloudPolygonizeTo2DOper final : public VKMCloudPolygonizeOper {
public:
  VKMCloudPolygonizeTo2DOper(int count, const float* xyz);

  /// The plane of the first two principal axes, which serves until another is set.
  VKMMathPlane GetInitialProjectionPlane() const { return _axes.Plane(); }
  void SetProjectionPlane(const VKMMathPlane& plane) { _plane = plane; }

private:
  bool Triangulate(std::vector<std::array<int, 3>>& triangles) const override;

  VKMMathPlane _plane;
};

/// The surface through points that sample it, by an advancing front. Coplanar points are
/// triangulated in their plane. Each piece is wound consistently, a closed one facing out of the
/// matter that it bounds whatever the order of the points; an open one in a sense that the order
/// may choose.
class VKM_EXPORT VKMCloudPolygonizeTo3DOper final : public VKMCloudPolygonizeOper {
public:
  /// The box of the points is a hint, on which the result does not depend.
  VKMCloudPolygonizeTo3DOper(int count, const float* xyz, const VKMMathBox& box);

private:
  bool Triangulate(std::vector<std::array<int, 3>>& triangles) const override;
};
