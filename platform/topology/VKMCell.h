#pragma once

#include <vector>

#include "platform/topology/VKMTopology.h"

/// A vertex, an edge, a face or a volume. `VKMBody` makes them.
///
/// For removal, a cell uses its boundary and its geometry. A removed cell stays readable until its
/// factory closes.
class VKM_EXPORT VKMCell : public VKMTopology {
  VKM_DECLARE_GEOMETRY(VKMCell, VKMTopology, 0x8010004)

  /// A vertex's macro point, an edge's edge curve, a face's surface; for a polyhedral edge or face
  /// its polyline or its mesh. Null for a volume.
  virtual VKMGeometry* GetGeometry() const = 0;

  /// The domains that bound the cell: a face's loops, a volume's shells. The first is outer.
  int GetNbDomains() const { return static_cast<int>(_boundary.size()); }
  VKMDomain* GetDomain(int rank) const;

protected:
  VKMCell() = default;

  /// Null is ignored.
  void AddBoundary(VKMDomain* domain);

  void GatherCells(short dimension, VKMCellHashTable& cells) const override;
  void GatherFaces(std::vector<vkm::Oriented<VKMFace>>& faces) const override;

private:
  std::vector<VKMDomain*> _boundary;
};

using VKMCell_var = VKMRef<VKMCell>;
