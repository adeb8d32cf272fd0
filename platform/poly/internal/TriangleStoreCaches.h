#pragma once

#include <optional>
#include <vector>

#include "platform/math/BoxTree.h"
#include "platform/poly/TriangleStore.h"
#include "platform/poly/internal/Adjacency.h"

namespace vkm {

/// Which triangles must be read backwards to agree with the lowest triangle of their piece.
struct Orientation {
  std::vector<bool> reversed;  ///< By triangle; those beyond its end are not reversed.
  bool isConsistent = true;
};

struct TriangleStore::Caches {
  explicit Caches(const TriangleStore& owner) : store(owner) {}

  const Adjacency& GetAdjacency() {
    if (!adjacency) adjacency.emplace(store._corners);
    return *adjacency;
  }
  const Orientation& GetOrientation();
  const BoxTree& GetTree();

  const TriangleStore& store;
  std::optional<Adjacency> adjacency;
  std::optional<Orientation> orientation;
  bool isOrientationFrozen = false;
  std::optional<BoxTree> tree;
  int treeEditsSinceSearch = 0;
};

}  // namespace vkm
