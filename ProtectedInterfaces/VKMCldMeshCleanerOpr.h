#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMHWBBuckets.h"

class VKMCldPolygon;
class VKMCldUniCell;

/// Static detectors of the defects of a mesh. None of them changes it.
///
/// A detector appends its records to `out`, after those that are there, and answers how many it
/// appended: 0 for a null mesh. It looks at the *usable* triangles: the active ones with
/// `onlyActive`, otherwise the valid ones. Points are the mesh's vertex numbers, from 1.
class VKM_EXPORT VKMCldMeshCleanerOpr {
public:
  struct ConfPoint {
    int Point = 0;       ///< The point that repeats a position.
    int FirstPoint = 0;  ///< The first one found there.
    friend bool operator==(const ConfPoint&, const ConfPoint&) = default;
  };

  struct Edge {
    static constexpr int kConflictingTriangles = 0;  ///< Two triangle numbers, rising.
    static constexpr int kNonManifold = 1;           ///< Two vertex numbers, rising.

    int Kind = 0;
    int First = 0;
    int Second = 0;
    friend bool operator==(const Edge&, const Edge&) = default;
  };

  struct Zone {
    /// Twice the number of the connected component, from 1 in each call, plus the orientation flag
    /// for an oriented zone.
    int Key = 0;
    int Reserved = 0;
    int NbTriangles = 0;
    int FirstTriangle = 0;  ///< The triangle from which the zone was grown.
    friend bool operator==(const Zone&, const Zone&) = default;
  };

  using VKMHWBBucketsOfInt = VKMHWBBuckets<int>;
  using VKMHWBBucketsOfEdges = VKMHWBBuckets<Edge>;
  using VKMHWBBucketsOfZones = VKMHWBBuckets<Zone>;
  using VKMHWBBucketsOfConfusedPoints = VKMHWBBuckets<ConfPoint>;

  VKMCldMeshCleanerOpr() = delete;

  // Zones. Triangles come breadth first from the seed; a seed that is not usable gives none.

  /// The triangles that shared edges connect to `seed`.
  static int GetConnectedTriangles(VKMCldPolygon* mesh, int seed, VKMHWBBucketsOfInt& out,
                                   unsigned char onlyActive);
  /// The same, through triangles whose normal has a cosine above `cosLimit` with the seed's.
  static int GetConnectedTriangles(VKMCldPolygon* mesh, int seed, double cosLimit,
                                   VKMHWBBucketsOfInt& out, unsigned char onlyActive);
  /// The same, through triangles that have the seed's orientation flag.
  static int GetOrientedTriangles(VKMCldPolygon* mesh, int seed, VKMHWBBucketsOfInt& out,
                                  unsigned char onlyActive);

  /// One zone for each connected component, grown from its lowest triangle.
  static int GetConnectedZones(VKMCldPolygon* mesh, VKMHWBBucketsOfZones& out,
                               unsigned char onlyActive);
  /// One zone for each connected set of triangles with the same orientation flag.
  static int GetOrientedZones(VKMCldPolygon* mesh, VKMHWBBucketsOfZones& out,
                              unsigned char onlyActive);

  // Local defects

  /// The points whose coordinates, as the cell stores them, equal those of an earlier point. When
  /// memory runs out, `out` is left as it was and the error goes on to the caller:
  /// `std::bad_alloc`, or the insufficient-memory `VKMCloudOperError` of the hash table.
  static int GetConfusedPoints(VKMCldUniCell* cell, VKMHWBBucketsOfConfusedPoints& out,
                               unsigned char onlyActive);

  /// The triangles that repeat a corner or a neighbour, that a neighbour does not list back, or
  /// that have a corner that is not finite.
  static int GetCorruptedTriangles(VKMCldPolygon* mesh, VKMHWBBucketsOfInt& out,
                                   unsigned char onlyActive);

  /// For each later copy of a triangle, on the same points in any order, the **first** triangle.
  static int GetDuplicatedTriangles(VKMCldPolygon* mesh, VKMHWBBucketsOfInt& out,
                                    unsigned char onlyActive);

  /// The edges of three or more triangles, a collapsed triangle (a, a, b) counting on its edge.
  static int GetNonManifoldEdges(VKMCldPolygon* mesh, VKMHWBBucketsOfEdges& out,
                                 unsigned char onlyActive);

  /// The points whose triangles, active or not, do not form one fan. The ends of a non-manifold
  /// edge are among them. `onlyActive` skips the inactive points.
  static int GetNonManifoldVertices(VKMCldPolygon* mesh, VKMHWBBucketsOfInt& out,
                                    unsigned char onlyActive);

  /// The neighbours whose oriented orders conflict, as some must on a one-sided surface.
  static int GetNonOrientableTriangles(VKMCldPolygon* mesh, VKMHWBBucketsOfEdges& out,
                                       unsigned char onlyActive);

  /// The triangles with an edge of at least `maxLength`.
  static int GetLongEdgesTriangles(VKMCldPolygon* mesh, double maxLength, VKMHWBBucketsOfInt& out,
                                   unsigned char onlyActive);

  /// The triangles with an angle whose sine is at most that of `angleDeg`, in degrees: the sharp
  /// ones, the nearly flat ones and those without area.
  static int GetSmallAnglesTriangles(VKMCldPolygon* mesh, double angleDeg, VKMHWBBucketsOfInt& out,
                                     unsigned char onlyActive);

  /// 0 for a null mesh or one without a usable triangle.
  static double GetMaxEdgeLength(VKMCldPolygon* mesh, unsigned char onlyActive);

private:
  static bool IsACorruptedTriangle(VKMCldPolygon* mesh, int triangle);
  static bool IsANonManifoldVertex(VKMCldPolygon* mesh, int vertex);

  static int _Next(int corner) { return (corner + 1) % 3; }
  static int _Prev(int corner) { return (corner + 2) % 3; }
  static int _OppositeEdge(int corner) { return _Next(corner); }
  static int _OppositeVertex(int edge) { return _Prev(edge); }
};
