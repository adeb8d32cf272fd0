#pragma once

#include <cstdint>
#include <optional>
#include <span>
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
  /// What a local edit of one triangle needs so that the orientation flags survive it.
  struct OrientationEdit {
    enum class Outcome { Untouched, Derive, Keep };
    Outcome outcome = Outcome::Untouched;
    std::vector<int> affected;  ///< Triangles whose pairings the edit may change.
  };

  explicit Caches(const TriangleStore& owner) : store(owner) {}

  const Adjacency& GetAdjacency() {
    if (!adjacency) adjacency.emplace(store._corners);
    return *adjacency;
  }
  const Orientation& GetOrientation();
  const BoxTree& GetTree();

  /// Called before the corners of `triangle` change, and after, with what the first call answered.
  /// The flags are kept when the edit provably leaves every piece whole with its lowest triangle,
  /// and neighbours agreeing; otherwise they are derived again at the next query.
  OrientationEdit PrepareOrientationEdit(int triangle);
  void FinishOrientationEdit(int triangle, OrientationEdit edit);
  /// After an edit that kept the pieces and the flags of `triangles`: whether their neighbours
  /// still agree with them. If not, the flags are derived again at the next query.
  void CheckOrientationAround(std::span<const int> triangles);

  const TriangleStore& store;
  std::optional<Adjacency> adjacency;
  std::optional<Orientation> orientation;
  bool isOrientationFrozen = false;
  std::vector<std::uint32_t> walkMarks;  // by triangle: the walk that reached it last
  std::uint32_t walkCount = 0;
  std::optional<BoxTree> tree;
  int treeEditsSinceSearch = 0;

private:
  void CollectAround(int triangle, std::vector<int>& affected) const;
  template <class IsDone>
  bool WalkPieceUntil(int start, IsDone isDone);
};

}  // namespace vkm
