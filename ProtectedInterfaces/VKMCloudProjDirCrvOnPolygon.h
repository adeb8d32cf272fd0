#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"

class VKMCldCell;
class VKMCldPolygon;
class VKMCrvLimits;
class VKMCurve;

namespace vkm {
struct CurveProjectionAccess;
}

/// Projects points and curves on one mesh, along a direction or to the nearest point.
///
/// A point is three floats; a curve is projected in double precision. Along a direction it goes to
/// the nearest crossing of its whole line, on either side, with the valid triangles; whether the
/// line meets a triangle, its border included, is decided exactly, so a line along a side of two
/// triangles meets one of them, however the coordinates round. Orthogonally it goes to the nearest
/// point of the active triangles. Exhausted memory raises `VKMCloudOperError`.
class VKM_EXPORT VKMCloudProjDirCrvOnPolygon {
public:
  /// A null `direction` asks for the orthogonal mode. `tolerance` refines and thins the projection
  /// of a curve. The mesh is borrowed: it outlives this object and does not change. Nothing
  /// projects on a cell that is no mesh, nor along a direction that is zero.
  VKMCloudProjDirCrvOnPolygon(VKMCldCell* mesh, VKMMathVector* direction, double tolerance);
  VKMCloudProjDirCrvOnPolygon(const VKMCloudProjDirCrvOnPolygon&) = default;
  VKMCloudProjDirCrvOnPolygon& operator=(const VKMCloudProjDirCrvOnPolygon&) = default;
  ~VKMCloudProjDirCrvOnPolygon();

  /// An object made without a direction projects nothing along one.
  void SetTypeProj(unsigned char orthogonal) { _isOrthogonal = orthogonal != 0; }

  // Curves

  /// Replaces the result by the projection of the curve, within `limits` unless they are null.
  ///
  /// The curve is sampled 500 times, or 100 times in the orthogonal mode, so a stretch or a gap
  /// shorter than a step may go unseen. Each stretch that projects gives a polyline. A stretch also
  /// ends where its projection jumps from one sheet to another, so that no piece of a polyline
  /// bridges the two: along a direction past a silhouette, where refining a chord to the tolerance
  /// runs out of halvings; to the nearest point where the nearest sheet changes: the step between
  /// two samples is halved while half-way the projection strays from the middle of theirs by more
  /// than two tolerances; after 8 halvings it strays by more than a quarter of their distance
  /// besides, and the piece between them leaves the surface by more than two tolerances (not so
  /// where the nearest point leaps across a fold seen from inside it). Jumps under about 8
  /// tolerances, or under about a 400th of the step between two samples, go unseen. **A curve of
  /// more than 20 stretches gives none**, since 20 would not lay it wholly.
  void Run(VKMCurve* curve, VKMCrvLimits* limits);

  /// The next polyline, of `count` points, or null and 0 when none is left. Its inner points are
  /// more than twice the tolerance apart. The array stays this object's, until the next `Run`.
  float* GetResult(int& count);

  // Points. `status` is 1 with the projection and its triangle; otherwise all outputs are zeros.

  /// In the current mode.
  void Proj_Pnt_Polygon(float* point, float* projection, int& status, int& triangle);
  /// Also gives the triangle's nearest vertex, and the ends of the side whose line is nearest. A
  /// tie gives zeros, except that the third corner wins one with the second.
  void Proj_Pnt_Polygon(float* point, float* projection, int& status, int& triangle, int& vertex,
                        int& edgeStart, int& edgeEnd);
  /// The same operation, in the current mode too.
  void Proj_Dire_Proj_Pnt(float* point, float* projection, int& status, int& triangle, int& vertex,
                          int& edgeStart, int& edgeEnd) {
    Proj_Pnt_Polygon(point, projection, status, triangle, vertex, edgeStart, edgeEnd);
  }

  /// Along the direction, whatever the mode. A tie goes to the lowest triangle.
  void Proj_Dire_Proj_Pnt(float* point, float* projection, int& status, int& triangle);
  /// To the nearest point, whatever the mode.
  void Proj_Orth_Proj_Pnt(float* point, float* projection, int& status, int& triangle);

  /// Crosses the line through `point` with the plane of a triangle. Answers 0 inside the triangle
  /// or on its border, and -1 outside; `weights` are then those of b, c and a. Answers 1, and
  /// writes nothing, for a null argument, a degenerate triangle or a parallel line.
  static int Proj_Dire_Point_Tri(float* point, VKMMathVector* direction, float* a, float* b,
                                 float* c, float* crossing, double* weights);
  static int Proj_Dire_Point_Tri(VKMMathPoint* point, VKMMathVector* direction, VKMMathPoint* a,
                                 VKMMathPoint* b, VKMMathPoint* c, VKMMathPoint& crossing,
                                 double* weights);

private:
  friend struct vkm::CurveProjectionAccess;  // the library's own reading in double precision
  class PixelGrid;
  struct Hit {
    VKMMathPoint point;
    int triangle = 0;
  };

  std::optional<Hit> Project(const float* point, bool isOrthogonal) const;
  std::optional<Hit> Project(const VKMMathPoint& point, bool isOrthogonal) const;
  std::optional<Hit> ProjectAlongDirection(const VKMMathPoint& point) const;
  static void Write(const std::optional<Hit>& hit, float* projection, int& status, int& triangle);

  VKMCldPolygon* _mesh;
  VKMMathVector _direction;
  double _tolerance;
  bool _isOrthogonal;
  std::shared_ptr<const PixelGrid> _grid;
  std::vector<std::vector<VKMMathPoint>> _polylines;
  std::size_t _nextPolyline = 0;
  std::vector<float> _floats;  // the polyline last handed out by `GetResult`
};
