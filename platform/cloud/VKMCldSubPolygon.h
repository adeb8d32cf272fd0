#pragma once

#include <span>
#include <unordered_map>

#include "platform/cloud/VKMCldPolygon.h"

/// A mesh of its own, made of triangles of a parent mesh: a segment, or a triangle group.
///
/// Positions, triangle numbers, neighbours, borders and the polyhedral view are its own. It uses
/// its parent, which may be in another body or in none.
class VKM_EXPORT VKMCldSubPolygon final : public VKMCldPolygon {
  VKM_DECLARE_GEOMETRY(VKMCldSubPolygon, VKMCldPolygon, 0xd214106)

  VKMCldPolygon* GetParent() const { return _parent; }
  /// The parent's number for a valid triangle, or 0. It follows the compaction of either mesh.
  int GetParentTriangle(int triangle) const {
    return IsTriangleValid(triangle) ? _parentTriangles.Get(triangle) : 0;
  }

  /// Appends a triangle of the parent, and with their data those corners that are new here.
  /// Answers its own number for it, or 0 when the parent has no such valid triangle.
  int AddParentTriangle(int parentTriangle);
  void AddParentTriangles(std::span<const int> parentTriangles);
  /// Replaces parent, vertices and triangles by those of `source`, closing its holes. Ignored for
  /// a source of another factory or one that descends from this sub-polygon.
  void CopyFrom(const VKMCldSubPolygon& source);

private:
  friend class VKMGeoFactory;
  friend class VKMCldPolygon;

  VKMCldSubPolygon(VKMCldSetOfPoints& pointSet, VKMCldPolygon& parent);
  void FreeContents() override;
  void SetParent(VKMCldPolygon* parent);
  void MeshRenumbered(std::span<const int> newVertices, std::span<const int> newTriangles) override;
  void ParentRenumbered(std::span<const int> newVertices, std::span<const int> newTriangles);

  VKMCldPolygon* _parent = nullptr;
  vkm::SlotTable<int> _parentTriangles;
  std::unordered_map<int, int> _vertexOfParentVertex;
};
