/*
 * Builds the tree of menus and toolbars, in which a container's list of children and each child's
 * parent pointer mirror each other. `AddChild` is the one place that makes such a link, and the
 * other ways of inserting go through it. Links end when either side is destroyed.
 */
#include "platform/host/commands/VKMCmdAccess.h"

#include <algorithm>

VKMCmdAccess::VKMCmdAccess(const VKMString& name, int persistence)
    : _name(name), _persistence(persistence) {}

// Inserts directly behind this component: `SetNext(B)` and then `SetNext(C)` on A give A, C, B.
bool VKMCmdAccess::SetNext(VKMCmdAccess* next) { return _parent && _parent->AddChild(next, this); }

VKMCmdStarter::VKMCmdStarter(const VKMString& name, int persistence)
    : VKMCmdAccess(name, persistence) {}

void VKMCmdStarter::SetCommand(const VKMString& headerIdentifier, int options) {
  _command = headerIdentifier;
  _options = options;
}

VKMCmdSeparator::VKMCmdSeparator(const VKMString& name, int persistence)
    : VKMCmdAccess(name, persistence) {}

VKMCmdContainer::VKMCmdContainer(const VKMString& name, int persistence)
    : VKMCmdAccess(name, persistence) {}

VKMCmdContainer::~VKMCmdContainer() {
  // The children live on without a parent, and can then be added to another container.
  for (VKMCmdAccess* child : _children) child->_parent = nullptr;
}

void VKMCmdContainer::AddView(int visibility, ComponentPosition position) {
  _views.push_back({visibility, position});
}

bool VKMCmdContainer::AddChild(VKMCmdAccess* child, const VKMCmdAccess* previous) {
  if (!child || child->_parent || (previous && previous->_parent != this)) return false;
  // The walk starts at this container itself, so adding it to itself is refused as well as adding
  // one that encloses it.
  for (const VKMCmdAccess* ancestor = this; ancestor; ancestor = ancestor->_parent) {
    if (ancestor == child) return false;
  }
  // The parent check above ensures that `previous` is found, without which the + 1 would step past
  // the end. With children A, C and `previous` A, the child goes in at index 1.
  _children.insert(previous ? std::ranges::find(_children, previous) + 1 : _children.begin(),
                   child);
  child->_parent = this;
  return true;
}

// Runs for any element that is destroyed; one that is not a child changes nothing.
void VKMCmdContainer::Forget(const VKMAfrElement* leaving) { std::erase(_children, leaving); }

VKMCmdAccess* VKMAfrAccessFactory::NewAccess(const VKMString& type, const VKMString& name) {
  constexpr int kPersistence = 0;
  if (type == "VKMCmdStarter") return new VKMCmdStarter(name, kPersistence);
  if (type == "VKMCmdSeparator") return new VKMCmdSeparator(name, kPersistence);
  if (type == "VKMCmdContainer") return new VKMCmdContainer(name, kPersistence);
  return nullptr;
}

bool VKMAfrAccessFactory::AddAccessChild(VKMCmdContainer* container, VKMCmdAccess* child) {
  if (!container) return false;
  const auto& children = container->GetChildren();
  return container->AddChild(child, children.empty() ? nullptr : children.back());
}

bool VKMAfrAccessFactory::SetAccessCommand(VKMCmdAccess* access,
                                           const VKMString& headerIdentifier) {
  auto* starter = dynamic_cast<VKMCmdStarter*>(access);
  if (starter) starter->SetCommand(headerIdentifier, 0);
  return starter != nullptr;
}
