/*
 * Counts an edit on the cell itself, then passes it to each holder.
 */
#include "platform/cloud/VKMCldCell.h"

#include "platform/cloud/CellHolder.h"

void VKMCldCell::Changed(const vkm::ListingChange& change) {
  VKMCldGenEntity::Changed(change);
  for (vkm::CellList* holder : _holders) holder->CellChanged(change);
}
