/*
 * Provides a command header that starts out available, with the library's availability kinds
 * switched on; a cancel callback makes it unavailable until the next reset.
 */
#include "VKMCldCommandHeader.h"

#include "foundation/CommandAvailability.h"

namespace {

constexpr int kAvailable = 1;

}  // namespace

VKMCldCommandHeader::VKMCldCommandHeader(const VKMString& identifier, const VKMString& loadName,
                                         const VKMString& className, void* argument)
    : VKMCommandHeader(identifier, loadName, className, argument, kAvailable) {
  vkm::EnableAvailabilityKinds(*this);
}

VKMBaseUnknown* VKMCldCommandHeader::CreateItself() { return nullptr; }

void VKMCldCommandHeader::Reset() { _commandAvailable = true; }

void VKMCldCommandHeader::CancelCB(const char*, void*, VKMNotification*, void*, int) {
  _commandAvailable = false;
}

// Level 0 names this class's own file. Level 1 asks the base class for its level 0, so each level
// climbs one class.
VKMString VKMCldCommandHeader::GetResourceFile(int level) const {
  return level <= 0 ? "VKMCldCommandHeader" : VKMCommandHeader::GetResourceFile(level - 1);
}

const char* VKMCldCommandHeader::GetFW() const { return MetaObject()->GetFramework(); }
