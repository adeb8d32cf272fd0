#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathBox.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathVector.h"

/// The nearest-element engine: projects points on meshes, scans and clouds, to the nearest point or
/// along a direction.
///
/// It searches the usable triangles of meshes, the segments of scans and the points of clouds,
/// degenerate ones too. Ties go to the first target, then to the lowest element number.
class VKM_EXPORT VKMCloudProjection {
public:
  /// A target as the engine sees it. Points and triangles count from 1.
  class VKM_EXPORT T_Mesh {
  public:
    virtual ~T_Mesh();

    /// A target that is none of the three is ignored.
    virtual bool IsCloud() const = 0;
    virtual bool IsScan() const = 0;
    virtual bool IsMesh() const = 0;

    /// The highest point number.
    virtual int GetPointCount() const = 0;
    /// Nothing for a hole, which is skipped with its segments and triangles.
    virtual std::optional<VKMMathPoint> GetPoint(int point) const = 0;

    /// The highest triangle number.
    virtual int GetTriangleCount() const = 0;
    /// In stored order.
    virtual std::array<int, 3> GetTriangleCorners(int triangle) const = 0;
    /// Neighbour k lies across the edge from corner k to the next; 0 where there is none.
    virtual std::array<int, 3> GetTriangleNeighbours(int triangle) const = 0;
    virtual bool IsTriangleUsable(int triangle) const = 0;

    virtual VKMMathBox GetBoundingBox() const = 0;

    /// Unit, or zero for a triangle without area. By default it follows the stored corners.
    virtual VKMMathVector GetTriangleNormal(int triangle) const;

    /// Whether the points are held in doubles. By default the engine cannot tell, and takes corners
    /// that floats hold exactly as rounded to floats.
    virtual bool HoldsDoubles() const { return false; }

    /// The corners as a whole; nothing when one of them is a hole.
    std::optional<std::array<VKMMathPoint, 3>> GetTrianglePoints(int triangle) const;
  };

  /// Callers exchange the values of these three.
  enum Mode { kNearest = 0, kAlongDirection = 1, kAlongLine = 2 };
  enum Position { kNoProjection = 0, kNotOrthogonal = 1, kOrthogonal = 2 };
  enum Kind { kNoElement = 0, kVertex = 2, kEdge = 3, kInside = 4 };

  /// What the last run found; all zeros and null after one that failed.
  struct Hit {
    VKMMathPoint point;
    /// Not orthogonal on the first or last point of a scan and, in a search for the nearest point,
    /// when the point overhangs the border of a mesh.
    Position position = kNoProjection;
    T_Mesh* target = nullptr;
    Kind kind = kNoElement;
    /// The triangle; or point k of a scan or cloud; or the segment from point k to point k + 1.
    int element = 0;
    /// The corner hit, or the one where the edge hit starts; 0 inside, and on scans and clouds.
    int index = 0;
    /// Barycentric, in stored corner order. On a scan the first is the weight of point k.
    std::array<double, 3> weights{};
    /// The triangle's, or the mean of those on the edge or, weighted by angle, around the vertex.
    /// Zero on scans and clouds and where no triangle has one.
    VKMMathVector normal;
  };

  VKMCloudProjection();
  ~VKMCloudProjection();
  VKMCloudProjection(const VKMCloudProjection&) = delete;
  VKMCloudProjection& operator=(const VKMCloudProjection&) = delete;

  /// `radius` is how far from the line a directional search hits scans and clouds; it is no limit
  /// on the distance. The other values have no effect. The settings may come at any time.
  void SetParameters(bool firstFlag, bool secondFlag, double radius, double sag);
  /// Modes 1 and 2 alike search the whole line, both ways, for the hit nearest to the point. Any
  /// other finds the nearest point at any distance.
  void SetProjectionMode(int mode);
  /// Of any length. A zero direction means the nearest point.
  void SetProjectionDirection(const VKMMathVector& direction);
  void SetProjectionDirection(double x, double y, double z) { SetProjectionDirection({x, y, z}); }

  /// Drops the earlier targets and the last result, then reads these; points that move later need
  /// a new load. The targets are not owned and must outlive the runs. The flag has no effect.
  /// Answers false when there is nothing to search.
  bool LoadTargets(std::span<T_Mesh* const> targets, bool flag = false);

  /// Follow the edits of a loaded mesh without a new load. `AddTriangle` reads the triangle anew,
  /// also one on new points; `RemoveTriangle` comes before or after the mesh drops it. They answer
  /// false for an unknown target, and for a triangle that is not usable, or not loaded.
  bool AddTriangle(const T_Mesh* target, int triangle);
  bool RemoveTriangle(const T_Mesh* target, int triangle);

  /// Answers whether the point has a projection. A line that misses has none: it never snaps. Nor
  /// has a point so far from the targets that its squared distance to them overflows a double
  /// (about 1e150 away), nor one that is not finite.
  bool Run(const VKMMathPoint& point);

  const Hit& GetHit() const { return _hit; }
  /// Leaves `point` as it is after a failed run.
  Position GetResult(VKMMathPoint& point) const;
  /// Answers false, with a zero normal, where there is none.
  bool GetNormal(VKMMathVector& normal) const;
  void GetInfos(int& index, int& element, T_Mesh*& target, int& kind) const;

private:
  class Targets;

  std::unique_ptr<Targets> _targets;
  int _mode = kNearest;
  VKMMathVector _direction;
  double _radius = 0.0;
  Hit _hit;
};
