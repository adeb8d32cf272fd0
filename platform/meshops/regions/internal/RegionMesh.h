#pragma once

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/math/VKMMathTransformation.h"
#include "platform/meshops/recognition/internal/Facet.h"

namespace vkm {

class TriangleStore;

/// Connected triangles of a `RegionMesh`, and the vertices that they use.
struct Patch {
  std::vector<int> triangles;
  std::vector<VKMMathPoint> points;
  double area = 0;
};

/// Some triangles of a mesh, indexed from 0 and cut apart at their sharp edges, with their noise.
///
/// Points, facets and forms are in the mesh's own frame (its centroid and principal axes), and
/// triangles, corners and vertices come in an order of their places in that frame: whatever the
/// mesh's pose, numbering or winding, the same triangles get the same indices. `InWorld` gives a
/// form back in the store's coordinates.
class RegionMesh {
public:
  static constexpr int kNone = -1;

  /// Skips repeated and invalid numbers. Nothing when a corner is not finite.
  static std::optional<RegionMesh> Of(const TriangleStore& store, std::vector<int> numbers);

  int Size() const { return static_cast<int>(_numbers.size()); }
  /// The number in the store, and back.
  int NumberOf(int triangle) const { return _numbers[triangle]; }
  int IndexOf(int number) const;
  /// A form of this mesh's frame in the store's coordinates.
  VKMPolyGeometricForm InWorld(const VKMPolyGeometricForm& form) const;

  const Facet& FacetOf(int triangle) const { return _facets[triangle]; }
  /// Whether the facet's normal is that of the store's oriented corners, or its opposite.
  bool FacesAsStored(int triangle) const { return _facesAsStored[triangle]; }
  /// `kNone` across a border or a sharp edge.
  const std::array<int, 3>& Neighbours(int triangle) const { return _neighbours[triangle]; }
  /// `kNone` only across a border.
  const std::array<int, 3>& UncutNeighbours(int triangle) const { return _uncut[triangle]; }
  /// Too thin to have a direction.
  bool IsSliver(int triangle) const;

  /// The standard deviation of the vertices; never 0 for a mesh with any extent.
  double Noise() const { return _noise; }
  double Tolerance() const { return _tolerance; }
  /// A residual up to this is that of a tessellation, whose vertices are exact.
  double Rounding() const;
  bool IsNoisy() const { return _noise > Rounding(); }

  /// The corners lie within `tolerance` of the form, and the facet follows it.
  bool Fits(int triangle, const VKMPolyGeometricForm& form, double tolerance) const;
  /// The corners lie within `tolerance` of the form, however the facet leans.
  bool Holds(int triangle, const VKMPolyGeometricForm& form, double tolerance) const;
  /// The sum of the corners' squared distances.
  double Misfit(int triangle, const VKMPolyGeometricForm& form) const;

  /// Floods of the mesh share one set of marks, so only the latest can go on.
  void BeginFlood() { ++_flood; }
  /// False when this flood has been there.
  bool Visit(int triangle);
  bool IsVisited(int triangle) const { return _triangleMarks[triangle] == _flood; }
  /// Appends the triangle, and the vertices that this flood has not added yet.
  void Add(Patch& patch, int triangle);

  /// Breadth first from `seed` over the triangles that `admits`, until there are enough vertices.
  template <class Predicate>
  Patch Flood(int seed, const Predicate& admits, size_t enoughPoints = ~size_t{0}) {
    BeginFlood();
    Patch patch;
    Visit(seed);
    Add(patch, seed);
    for (size_t i = 0; i < patch.triangles.size() && patch.points.size() < enoughPoints; ++i) {
      for (const int next : _neighbours[patch.triangles[i]]) {
        if (next != kNone && Visit(next) && admits(next)) Add(patch, next);
      }
    }
    return patch;
  }

  Patch PatchOf(std::span<const int> triangles);
  /// The distinct vertices of the triangles, whatever the floods have marked.
  std::vector<VKMMathPoint> VerticesOf(std::span<const int> triangles) const;
  /// Those of a bounded number of the triangles.
  std::vector<NormalSample> NormalsOf(const Patch& patch) const;

private:
  RegionMesh() = default;

  void EstimateTolerance();
  double NoiseBoundFromFlatPairs() const;
  void CutSharpEdges(double slackTolerance);

  std::vector<int> _numbers;
  std::vector<std::pair<int, int>> _indices;  // number, index, by number
  VKMMathTransformation _fromWorld;
  VKMMathTransformation _toWorld;
  std::vector<VKMMathPoint> _points;
  std::vector<std::array<int, 3>> _corners;
  std::vector<std::array<int, 3>> _neighbours;
  std::vector<std::array<int, 3>> _uncut;
  std::vector<Facet> _facets;
  std::vector<bool> _facesAsStored;
  double _coordinateStep = 0;  // of the store's coordinates, before they enter the frame
  double _noise = 0;
  double _tolerance = 0;
  std::vector<unsigned> _triangleMarks;
  std::vector<unsigned> _pointMarks;
  unsigned _flood = 0;
};

}  // namespace vkm
