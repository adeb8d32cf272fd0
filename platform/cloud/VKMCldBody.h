#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/cloud/CellHolder.h"

/// Cells on one point set. The body's points are those that its cells list, not the whole set.
class VKM_EXPORT VKMCldBody final : public vkm::CellHolder<VKMCldGenEntity> {
  VKM_DECLARE_GEOMETRY(VKMCldBody, VKMCldGenEntity, 0xd100003)

  struct Projection {
    VKMMathPoint point;
    double distance = 0.0;
    VKMCldUniCell* cell = nullptr;
  };

  ~VKMCldBody() override;

  /// Appends a cell, unless the body holds it already. False for null, for a freed cell and for
  /// one of another factory.
  ///
  /// A cell of another point set has its points copied into the body's, so its point numbers
  /// change. Its positions, triangles and data stay, and it leaves its holders on the old set.
  bool AddCell(VKMCldCell* cell) { return _list.Add(cell); }

  /// The nearest point on the active triangles of the meshes, the active segments of the scans and
  /// the active points of the scans, clouds and grids; no further than `maxDistance` unless that
  /// is 0. A tie goes to the first cell.
  std::optional<Projection> Project(const VKMMathPoint& point, double maxDistance = 0.0) const;

  /// The numbers of the `count` nearest active points by rising distance, then zeros if the body
  /// has fewer.
  std::vector<int> GetNearestPointNumbers(const VKMMathPoint& point, int count) const;

private:
  friend class VKMGeoFactory;
  struct Searches;

  explicit VKMCldBody(VKMCldSetOfPoints& pointSet);
  void FreeContents() override;
  Searches& GetSearches() const;

  mutable std::unique_ptr<Searches> _searches;
};

using VKMListPtrVKMCldBody = VKMListPtr<VKMCldBody>;
