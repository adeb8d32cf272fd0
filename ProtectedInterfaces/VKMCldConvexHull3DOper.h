#pragma once

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "platform/math/VKMMathPoint.h"

/// A directed edge, as its two point indices in ascending order and its sense.
struct VKM_EXPORT EdgeKey {
  EdgeKey() = default;
  /// Equal ends leave both indices -1.
  EdgeKey(int from, int to);

  /// The ends in the edge's own direction.
  int From() const { return orientation > 0 ? first : second; }
  int To() const { return orientation > 0 ? second : first; }

  /// The orientation takes no part.
  bool operator<(const EdgeKey& other) const {
    return first != other.first ? first < other.first : second < other.second;
  }

  int first = -1;
  int second = -1;
  int orientation = 0;  ///< +1 from `first` to `second`, -1 the other way.
};

/// A wound triangle, as its three point indices in ascending order and its sense.
struct VKM_EXPORT TriangleKey {
  TriangleKey() = default;
  /// From the indices in winding order. Two equal ones leave all three -1.
  TriangleKey(int a, int b, int c);

  std::array<int, 3> Winding() const {
    return orientation > 0 ? std::array{first, second, third} : std::array{second, first, third};
  }

  int first = -1;
  int second = -1;
  int third = -1;
  int orientation = 0;  ///< +1 when the ascending order is the winding, else -1.
};

/// A facet of a hull.
struct FacetVisible {
  TriangleKey key;
  int marker = -1;  ///< Once the hull is computed, the facet's position in the facet index list.
};

/// The edges of a hull, each with the numbers of its two facets.
class VKM_EXPORT FacetGestion : public std::map<EdgeKey, std::pair<int, int>> {
public:
  static constexpr int kNoFacet = -1;

  /// `kNoFacet` twice for an edge without a record.
  std::pair<int, int> GetEdgeFacets(const EdgeKey& edge) const;
};

/// Convex hull of points in space, by incremental insertion with exact orientation tests.
///
/// Points are inserted in the order given, which fixes the facet numbers and which of several
/// coplanar points become vertices. Indices count from 0. The results are the input of
/// `VKMCldZPMOper`.
class VKM_EXPORT VKMCldConvexHull3DOper {
public:
  /// Copies the points; null stands for none.
  explicit VKMCldConvexHull3DOper(const std::vector<VKMMathPoint>* points);

  /// False, with empty results, when the points span no volume or one of them is not finite.
  ///
  /// May draw from `std::rand`, which affects only the numbering of the first four facets.
  bool ComputeConvexHull3D();

  int& GetNbPointConvexHull3D() { return _vertexCount; }
  /// The hull's vertices, ascending.
  std::vector<int>& GetIndexConvexHull3D() { return _vertices; }

  int& GetNbFacet() { return _facetCount; }
  /// Three point indices for each facet, wound outwards, by increasing facet number.
  std::vector<int>& GetIndexFacetConvexHull() { return _facetIndices; }
  /// The facets by number. The numbers have gaps.
  std::map<int, FacetVisible>& GetFacetsConvexHull() { return _facets; }
  FacetGestion& GetFacetGestion() { return _edges; }

  /// The three directed edges of a facet, in winding order.
  static std::array<EdgeKey, 3> MakeFacetEdgeKeys(const TriangleKey& facet);

private:
  class Builder;

  void RecordFacetOnEdge(const EdgeKey& edge, int facet);
  void ConvertToDataStructure();

  std::vector<VKMMathPoint> _points;
  int _vertexCount = 0;
  std::vector<int> _vertices;
  int _facetCount = 0;
  std::vector<int> _facetIndices;
  std::map<int, FacetVisible> _facets;
  FacetGestion _edges;
};
