#pragma once

#include <span>
#include <vector>

#include "platform/base/VKMExport.h"

/// Subsets of integers, as a rule triangle numbers.
///
/// Subsets count from 1. They and their elements stay in the order of insertion, and iterating
/// over the partition gives each subset as a vector. Keeping them disjoint is up to the caller.
class VKM_EXPORT VKMPolyIntegerSetPartition {
public:
  /// The count is only a hint: it bounds neither the subsets nor the elements.
  explicit VKMPolyIntegerSetPartition(int /*expectedCount*/ = 0) {}

  /// Opens a subset and answers its number.
  int MakeSubSet(std::vector<int> elements = {});
  /// False for an unknown subset.
  bool AddElement(int subset, int element);

  int GetNbSubSets() const { return static_cast<int>(_subsets.size()); }
  /// Empty for an unknown subset.
  std::span<const int> GetSubSet(int subset) const;

  auto begin() const { return _subsets.begin(); }
  auto end() const { return _subsets.end(); }

private:
  std::vector<std::vector<int>> _subsets;
};
