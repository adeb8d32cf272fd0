#pragma once

#include <memory>

#include "platform/base/VKMExport.h"

class VKMCldBody;
class VKMCldPolygon;

/// Traces the contours along which a value, given at the vertices of a mesh, has a level, and
/// splits the mesh along them.
///
/// Call `SetPoids`, `InitRun` and `Run`, then read the results, which belong to the mesh's factory
/// and share its point set. Calls answer 1 when done and 0 otherwise.
///
/// The level is raised by 1.2345e-7, so a vertex on it counts as below. Points of a polyline that
/// are closer than 0.0005 merge. The contours are traced in doubles: the scans of the results keep
/// those points in the precision of the mesh's point set, and the parts of a split are cut at them;
/// only `GetPolyline` and `IsLongEnough` hand them out as floats. A closed polyline
/// ends where it starts, up to rounding. A contour ends at a triangle that is inactive, flat within
/// 1e-6, or has a vertex without value.
class VKM_EXPORT VKMBvqIntersectOperator {
public:
  /// The mesh may be null. It must outlive the operator, and stay as it is.
  explicit VKMBvqIntersectOperator(VKMCldPolygon* mesh);
  VKMBvqIntersectOperator(const VKMBvqIntersectOperator&) = delete;
  VKMBvqIntersectOperator& operator=(const VKMBvqIntersectOperator&) = delete;
  ~VKMBvqIntersectOperator();

  /// One value for each vertex, **from index 1**; `VKMdoubleMax`, or one that is not finite, stands
  /// for none. The array is not copied. Fails when it is null or no vertex has a value.
  unsigned char SetPoids(double* values);
  double GetMinWeight() const;
  double GetMaxWeight() const;

  /// Starts over with new results. Polylines of fewer than `minPoints` points are dropped from
  /// the scans; a split still cuts along them, so that its parts are the two sides of the level.
  /// `symmetric` also traces the opposite level, unless that is 0. Fails without a mesh or values,
  /// and for a level that is not finite.
  unsigned char InitRun(double level, int minPoints, unsigned char split, unsigned char symmetric);
  unsigned char Run();

  /// A new body that holds the set of the `count` scans, one for each polyline. Fails without any.
  unsigned char GetResult(int& count, VKMCldBody*& body);
  /// A new body for each scan, in an array that the caller gives to `free`. **The array that comes
  /// in is freed**, so a first call passes null.
  unsigned char GetResult(int& count, VKMCldBody**& bodies);

  /// The two parts of a split run, wound like the mesh; null for one without triangles.
  ///
  /// For one level the first lies below it and the second above, cut along every contour, those
  /// dropped from the scans included. They grow from the contours, so **a piece of the mesh that
  /// none crosses is in neither**. For two levels the second has the triangles between them and the
  /// first those beyond; **those that straddle a level are in neither**.
  unsigned char GetSplitResult(VKMCldBody*& first, VKMCldBody*& second);

  /// Prepares the tracing of one level without a run.
  void InitGetPolyline(double level, int minPoints);
  /// The next polyline, as `count` points of three floats, or null after the last. The array is the
  /// operator's, and lasts until the next call of this or of `IsLongEnough`.
  float* GetPolyline(int& count);
  /// The same from a second, independent pass over the level, which drops no polyline.
  float* IsLongEnough(int& count);

  // Stages of the split, which `Run` and `GetSplitResult` go through by themselves.
  /// Marks the vertices from which the parts grow.
  void InitializeFlag();
  /// Grows both parts from those.
  void ZoneExtension();
  /// Grows the first part, or the second, from one vertex.
  void ExtendZonePlus(int vertex);
  void ExtendZoneMoins(int vertex);

private:
  class Impl;
  std::unique_ptr<Impl> _impl;
};
