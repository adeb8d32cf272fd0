/*
 * Deletes a chain in a loop, reading each next record before its predecessor goes.
 */
#include "platform/cloud/VKMCldAttribute.h"

#include <utility>

VKMCldAttribute::~VKMCldAttribute() = default;

void VKMCldAttribute::DeleteChain(VKMCldAttribute* head) {
  while (head) delete std::exchange(head, head->GetNextRecord());
}
