#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/math/VKMMathPoint2D.h"

/// Triangulates a closed contour in the plane, on its own points and on free points inside it.
///
/// Points are rounded to floats, and count from 1: those of the contour in its order, then the free
/// ones. Triangles are counter-clockwise whichever way the contour runs. A failure is kept as the
/// status, and `Triangulate` does no work after one.
class VKM_EXPORT VKMMeshContourPlan {
public:
  enum Status {
    kDone = 0,
    kNoVertex = 9997004,  ///< A point is unknown, not finite or on top of another.
    kNoBar = 9997005,
    kNoOverlay = 9997006,
    kNoTriangulation = 9997008,
    kNoTriangle = 9997010,
    kOutOfRange = 9997011,
  };

  /// `contour` numbers `points` from 1, without repeating the first. The other points are free.
  VKMMeshContourPlan(std::span<const VKMMathPoint2D> points, const VKMRawCollint& contour);

  /// Answers the status. A contour that crosses itself gains a point at each crossing.
  int Triangulate();

  /// **The status** when the construction failed.
  int GetNbPoints() const { return _isReady ? static_cast<int>(_resultPoints.size()) : _status; }
  int GetNbTriangles() const { return static_cast<int>(_triangles.size()); }
  /// -1 three times for an unknown triangle.
  void GetTriangle(int triangle, int& first, int& second, int& third) const;
  /// These two answer 0, or set the status and answer it.
  int GetPoint(int number, VKMMathPoint2D& point);
  int GetTrianglePoints(int triangle, VKMMathPoint2D& first, VKMMathPoint2D& second,
                        VKMMathPoint2D& third);

private:
  Status BuildTriangles();

  bool _isReady = false;
  Status _status = kDone;
  std::vector<VKMMathPoint2D> _points;
  int _contourSize = 0;
  std::vector<VKMMathPoint2D> _resultPoints;
  std::vector<std::array<int, 3>> _triangles;
};
