/*
 * Holds the data of a command for menus to query; it is a plain record whose virtual methods have
 * simple defaults for subclasses to override.
 */
#include "platform/host/commands/VKMCommandHeader.h"

VKMCommandHeader::VKMCommandHeader(const VKMString& identifier, const VKMString& loadName,
                                   const VKMString& className, void* argument, int state)
    : _identifier(identifier),
      _loadName(loadName),
      _className(className),
      _argument(argument),
      _available(state != 0) {}

void VKMCommandHeader::SetAvailability(int kind, int state) { _stateOfKind[kind] = state; }

int VKMCommandHeader::GetAvailability(int kind) const {
  // Looks the kind up with `find`, since `operator[]` would insert an entry and cannot be used in
  // a const method.
  const auto found = _stateOfKind.find(kind);
  return found == _stateOfKind.end() ? 0 : found->second;
}

VKMString VKMCommandHeader::GetResourceFile(int level) const {
  // Level 0 and below give this class's own name, level 1 and above the empty string.
  return level <= 0 ? "VKMCommandHeader" : "";
}

void VKMCommandHeader::CancelCB(const char*, void*, VKMNotification*, void*, int) {}

const char* VKMCommandHeader::GetFW() const { return MetaObject()->GetFramework(); }
