#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/math/VKMMathPoint.h"

/// Principal curvatures at the vertices of a mesh, from a quadric fitted to the vertices around.
///
/// A curvature is positive where the surface is convex towards the oriented normal. The first is
/// the larger, and the directions are unit vectors. A query costs as much as its neighbourhood.
class VKM_EXPORT VKMCloudCSMCurvatures {
public:
  /// How the estimator reads a mesh. Numbers count from 1; an unknown one gives zeros or nothing.
  class T_Mesh {
  public:
    /// The highest numbers.
    virtual int GetNbPoints() const = 0;
    virtual void GetPoint(int point, double xyz[3]) const = 0;
    virtual int GetNbTriangles() const = 0;
    /// In stored order. That is the oriented order when the flag is true; else it is (0, 2, 1).
    virtual void GetTriangle(int triangle, int vertices[3], bool& isOriented) const = 0;
    /// In oriented order. Neighbour k lies across the side from corner k to the next.
    virtual void GetOrientedTriangle(int triangle, int vertices[3], int neighbours[3]) const = 0;
    /// The list is emptied first.
    virtual void GetTrianglesAround(int point, VKMRawCollint& triangles) const = 0;
    /// The first two triangles of an edge; 0 is none.
    virtual void GetEdgeTriangles(int pointA, int pointB, int& first, int& second) const = 0;
    /// Answers the count and a new array, to free with `delete[]`, or 0 and null.
    virtual int GetTrianglesAround(int point, int*& triangles) const = 0;
    /// The same as `GetPoint`.
    virtual void GetVertex(int point, double xyz[3]) const = 0;
    virtual ~T_Mesh() = default;
  };

  enum Status : int {
    Done = 0,
    BadArgument = 1,  ///< No mesh, no positive finite reach, or a vertex unknown or isolated.
    Undetermined = 2  ///< The vertices reached are too few or degenerate, or no height field:
                      ///< another sheet of them passes over or under some of them.
  };

  /// The mesh stays the caller's, and must outlive the queries.
  void LoadMesh(const T_Mesh* mesh) { _mesh = mesh; }

  /// Fits the vertices within the radius that triangles facing within a quarter turn of the
  /// vertex's normal connect to it, widened by such rings until they determine a fit. The fit is
  /// of the implicit quadric h = q(u, v) + g h^2 over the tangent plane, exact on a sphere or a
  /// cylinder across the normal at any radius. Answers a `Status`, and writes only when done. Each
  /// direction is three doubles, or null.
  int GetCurvatures(int vertex, double radius, double& first, double& second,
                    double* firstDirection, double* secondDirection);
  /// The same from the vertices at most `rings` edges away.
  int GetCurvaturesOverRings(int vertex, int rings, double& first, double& second,
                             double* firstDirection, double* secondDirection);

private:
  bool Start(int vertex);
  bool Mark(int vertex);
  bool FacesAsTheVertex(const int corners[3], bool isOriented) const;
  void MarkRim(int vertex);
  bool AddRing(double radius);
  bool IsWithinThePatch(int vertex) const;
  bool IsCoveredTwice() const;
  int Fit(double& first, double& second, double* firstDirection, double* secondDirection);
  VKMMathPoint PointOf(int vertex) const;

  const T_Mesh* _mesh = nullptr;
  VKMRawCollint _around;
  std::vector<std::uint64_t> _stamps;
  std::uint64_t _stamp = 0;
  /// The vertices of the current query that a triangle facing away from its vertex has.
  std::vector<std::uint64_t> _rimStamps;

  // The neighbourhood of the current query, its own vertex first.
  VKMMathPoint _center;
  VKMMathVector _normal;
  std::vector<int> _vertices;
  std::vector<VKMMathVector> _offsets;
  std::size_t _expandedCount = 0;
  std::vector<int> _beyondRadius;
  /// Those that face within a quarter turn of the vertex's normal, some more than once.
  std::vector<int> _patchTriangles;
};
