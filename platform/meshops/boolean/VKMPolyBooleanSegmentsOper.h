#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/math/VKMMathLists.h"
#include "platform/meshops/boolean/VKMPolyMeshPartitionOper.h"

/// The segments along which two meshes meet, on points that count from 1.
class VKMPolyBooleanSegments1 {
public:
  int GetNbSegments() const { return static_cast<int>(_segments.size()); }

private:
  friend class VKMPolyBooleanSegmentsOper;
  friend class VKMPolyBooleanSegments2;
  friend class VKMPolyBooleanSegments2Iterator;

  VKMListValVKMMathPoint _points;
  std::vector<vkm::MeshEdge> _segments;
};

/// The same segments with their coordinates: a view of the first form, which must outlive it.
class VKMPolyBooleanSegments2 {
public:
  explicit VKMPolyBooleanSegments2(const VKMPolyBooleanSegments1& segments) : _source(segments) {}

  int GetNbSegments() const { return _source.GetNbSegments(); }
  const VKMListValVKMMathPoint& GetConstructedPoints() const { return _source._points; }

private:
  friend class VKMPolyBooleanSegments2Iterator;

  const VKMPolyBooleanSegments1& _source;
};

class VKMPolyBooleanSegments2Iterator {
public:
  explicit VKMPolyBooleanSegments2Iterator(const VKMPolyBooleanSegments2& segments)
      : _segments(segments._source._segments) {}

  /// False after the last segment.
  bool GetNextSegment(int& from, int& to) {
    if (_next == _segments.size()) return false;
    from = _segments[_next][0];
    to = _segments[_next++][1];
    return true;
  }

private:
  const std::vector<vkm::MeshEdge>& _segments;
  std::size_t _next = 0;
};

/// Intersects the triangles of two meshes pair by pair, with exact predicates.
///
/// The meshes may be empty, open, non-manifold or cross themselves. Triangles without area are
/// skipped, and coplanar pairs give nothing. A point is known by the two elements that meet there,
/// not by its coordinates, and a segment along an edge comes once. Segments run along the second
/// mesh's normal crossed with the first's, each mesh facing as the store orients it (see
/// `TriangleStore::OrientationFlag`): as wound when it is wound consistently, and along one line in
/// one sense when it is not.
class VKM_EXPORT VKMPolyBooleanSegmentsOper {
public:
  /// The meshes and the partition must outlive the operator.
  VKMPolyBooleanSegmentsOper(const VKMPolyGriddedMeshAndBarsConst& first,
                             const VKMPolyGriddedMeshAndBarsConst& second,
                             const VKMPolyMeshPartitionOper& partition)
      : _first(first.GetMesh()), _second(second.GetMesh()), _partition(partition) {}

  /// No effect: every operation has the same segments.
  void SetBooleanOperation(int) {}
  /// Meshes that do not meet are a success. Fails when a triangle has a corner that is not finite.
  HRESULT Run();
  /// Null unless a run has succeeded.
  const VKMPolyBooleanSegments1* GetIntersectionSegments() const {
    return _result ? &*_result : nullptr;
  }

private:
  const VKMIPolyMesh& _first;
  const VKMIPolyMesh& _second;
  const VKMPolyMeshPartitionOper& _partition;
  std::optional<VKMPolyBooleanSegments1> _result;
};
