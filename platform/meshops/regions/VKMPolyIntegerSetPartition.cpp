/*
 * Keeps each subset in its own vector, at the index one below its number.
 */
#include "platform/meshops/regions/VKMPolyIntegerSetPartition.h"

#include <utility>

int VKMPolyIntegerSetPartition::MakeSubSet(std::vector<int> elements) {
  _subsets.push_back(std::move(elements));
  // The size after the push, so the first subset gets 1.
  return GetNbSubSets();
}

bool VKMPolyIntegerSetPartition::AddElement(int subset, int element) {
  if (subset < 1 || subset > GetNbSubSets()) return false;
  _subsets[subset - 1].push_back(element);
  return true;
}

std::span<const int> VKMPolyIntegerSetPartition::GetSubSet(int subset) const {
  if (subset < 1 || subset > GetNbSubSets()) return {};
  // A later `AddElement` to this subset may reallocate and invalidate the span.
  return _subsets[subset - 1];
}
