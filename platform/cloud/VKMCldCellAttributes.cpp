/*
 * Finds or attaches the attribute record of a cell, and copies one cell's record over another's.
 */
#include "platform/cloud/VKMCldCellAttributes.h"

#include "platform/cloud/VKMCldCell.h"

VKM_DEFINE_ATTRIBUTE(VKMCldCellAttributes, VKMHWBAttribute);

VKMCldCellAttributes* VKMCldCellAttributes::GetCellAttributes(VKMCldCell* cell, bool create) {
  if (!cell) return nullptr;
  if (create && !cell->GetAttribute<VKMCldCellAttributes>()) {
    cell->PutAttribute(new VKMCldCellAttributes);
  }
  return cell->GetAttribute<VKMCldCellAttributes>();
}

void VKMCldCellAttributes::DuplicateCellAttributes(const VKMCldCell* source, VKMCldCell* target) {
  if (!source || !target || source == target) return;
  // Absent values are copied too: a source record without a name removes the target's name.
  if (const auto* attributes = source->GetAttribute<VKMCldCellAttributes>()) {
    *GetCellAttributes(target, true) = *attributes;
  }
}
