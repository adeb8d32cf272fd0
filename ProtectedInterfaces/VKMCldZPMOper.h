#pragma once

#include <array>
#include <map>
#include <vector>

#include "VKMCldConvexHull3DOper.h"
#include "VKMCldPlanarTolZone.h"

/// Minimum planar zone: the two nearest parallel planes that enclose a set of points. Their
/// distance is the flatness of the points.
///
/// The thinnest slab touches the convex hull with a face and a vertex, or with two edges (Houle and
/// Toussaint, 1988). Both kinds are searched on the Gauss sphere of the hull: a face's vertex by a
/// climb along the hull's edges, pairs of edges through a grid of cells on the sphere that holds
/// their arcs. The time is about n log n in the hull's size n on scans, whose hulls have short arcs
/// (50,000 vertices of an ellipsoid in under a second); a hull of many long arcs that all cross,
/// as few real parts have, still costs up to n^2.
///
/// Facets count as one face only when they are exactly coplanar, and every slab that the searches
/// find is measured on the hull's vertices, so the zone holds every point and is the thinnest one
/// for faces of any size and any flatness down to the rounding of the coordinates.
///
///     VKMCldConvexHull3DOper hull(&points);
///     if (!hull.ComputeConvexHull3D()) ...  // no volume: the points are flat, or not finite
///     VKMCldZPMOper zone(&points, hull.GetNbPointConvexHull3D(), &hull.GetIndexConvexHull3D(),
///                        &hull.GetFacetsConvexHull(), &hull.GetFacetGestion());
///     zone.Run();
class VKM_EXPORT VKMCldZPMOper {
public:
  /// Copies the points and their hull, of whose vertices the first `count` are used. Null stands
  /// for an empty list, and entries that name a missing point or facet are skipped.
  VKMCldZPMOper(const std::vector<VKMMathPoint>* points, int count,
                const std::vector<int>* hullVertices, const std::map<int, FacetVisible>* facets,
                const FacetGestion* facetGestion);

  /// True when a slab was found. Otherwise writes a line to `VKMHWBOutput`, changes nothing and
  /// answers false: **both widths stay `VKMdoubleMax`, and the zone's width of
  /// 0 is then no measure.**
  bool Run();

  /// The thinner of the two slabs below; the face and vertex win a tie.
  VKMCldPlanarTolZone GetPlanarTolZone() const { return _zone; }
  VKMMathPlane GetTopPlane() const { return _topPlane; }
  VKMMathPlane GetBelowPlane() const { return _belowPlane; }
  /// Null is ignored.
  void SetPlanarTolZone(const VKMCldPlanarTolZone* zone);
  void SetTopPlane(const VKMMathPlane* plane);
  void SetBelowPlane(const VKMMathPlane* plane);

  /// The thinnest slab on two edges. Slabs between parallel faces are of this kind.
  double& GetMinimumWidthEE() { return _edgeEdge.width; }
  VKMMathVector& GetNormalEE() { return _edgeEdge.normal; }
  EdgeKey& GetEdge1() { return _firstEdge; }
  EdgeKey& GetEdge2() { return _secondEdge; }

  /// The thinnest slab on a face and a vertex. Without one the vertex is -1.
  double& GetMinimumWidthFV() { return _faceVertex.width; }
  VKMMathVector& GetNormalFV() { return _faceVertex.normal; }
  int& GetVertex() { return _vertex; }
  /// The face's three point indices, ascending, or -1. The operator owns them.
  int*& GetFace() { return _facePointer = _face.data(); }

private:
  struct Slab {
    double width = VKMdoubleMax;
    VKMMathVector normal;
  };

  void MinimumWidthAntipodalPairEE();
  void MinimumWidthAntipodalPairFV();
  bool Narrow(Slab& slab, double pairWidth, const VKMMathVector& normal) const;
  void ParallelPlaneIncludingPoints(const VKMMathPoint& anchor, const VKMMathVector& normal);

  bool IsPoint(int index) const;
  VKMMathVector FacetNormal(int facet) const;
  std::vector<int> CreateLoop(int vertex, const EdgeKey& firstEdge) const;
  std::vector<VKMMathVector> DistinctNormals(const std::vector<int>& facets) const;
  bool AreCoplanar(int facet, int other) const;

  std::vector<VKMMathPoint> _points;
  std::vector<int> _hullVertices;
  std::map<int, FacetVisible> _facets;
  FacetGestion _edges;

  Slab _edgeEdge;
  EdgeKey _firstEdge;
  EdgeKey _secondEdge;
  Slab _faceVertex;
  int _vertex = -1;
  std::array<int, 3> _face{-1, -1, -1};
  int* _facePointer = nullptr;  // set anew by each GetFace, so a copy never hands out another's

  VKMCldPlanarTolZone _zone;
  VKMMathPlane _topPlane;
  VKMMathPlane _belowPlane;
};
