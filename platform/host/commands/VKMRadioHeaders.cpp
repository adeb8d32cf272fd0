/*
 * Implements two exclusive choices: one tracks living headers by pointer, the other keeps
 * identifiers and a position counted from 1.
 */
#include "platform/host/commands/VKMRadioHeaders.h"

#include <algorithm>

VKMAfrRadioGroup::VKMAfrRadioGroup(const VKMString& name) : VKMCommandHeader(name) {}

void VKMAfrRadioGroup::AddItem(VKMCommandHeader* header) {
  if (header && std::ranges::count(_items, header) == 0) _items.push_back(header);
}

void VKMAfrRadioGroup::SetActiveCmdHdr(VKMCommandHeader* header) {
  // Null is never an item, so passing it keeps the active header instead of clearing it.
  if (std::ranges::count(_items, header) > 0) _active = header;
}

void VKMAfrRadioGroup::Forget(const VKMAfrElement* leaving) {
  std::erase(_items, leaving);
  if (_active == leaving) _active = nullptr;
}

VKMFrmRadioHeader::VKMFrmRadioHeader(const VKMString& name) : VKMCommandHeader(name) {}

void VKMFrmRadioHeader::BeginItem(const VKMString& identifier) {
  _items = {identifier};
  // The old position referred to the list just replaced.
  _selected = 0;
}

void VKMFrmRadioHeader::AddItem(const VKMString& identifier) { _items.push_back(identifier); }

void VKMFrmRadioHeader::EndItem(const VKMString& identifier) { AddItem(identifier); }

void VKMFrmRadioHeader::SetSelected(int position, int /*notify*/) {
  // With three items, 1 to 3 are accepted, while 0 or 4 keep the earlier selection.
  if (position >= 1 && position <= std::ssize(_items)) _selected = position;
}
