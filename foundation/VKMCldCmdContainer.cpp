/*
 * Builds a chain of command starters, separators and nested containers inside one container, which
 * is created by the first addition. Each addition ends in Link, which remembers the end of the
 * chain, so the order of the calls is the order of the components.
 */
#include "VKMCldCmdContainer.h"

#include <utility>

namespace {

constexpr int kPersistence = 2;
constexpr int kVisible = 1;
constexpr auto kDefaultPosition = VKMCmdContainer::Right;

}  // namespace

VKMCldCmdContainer::VKMCldCmdContainer(VKMString name) : _name(std::move(name)) {}

void VKMCldCmdContainer::CreateContainer(VKMCmdContainer::ComponentPosition position) {
  // The first call settles the position; later ones change nothing.
  if (_container) return;
  _container = new VKMCmdContainer(_name, kPersistence);
  _container->AddView(kVisible, position);
}

HRESULT VKMCldCmdContainer::CreateCommand(VKMString name) {
  // A header that is already registered under this name is reused.
  return VKMAfrGetCommandHeader(name) ? S_OK : VKMAfrCreateCommandHeader(name);
}

void VKMCldCmdContainer::AddCommand(VKMString name) {
  CreateContainer(kDefaultPosition);
  if (FAILED(CreateCommand(name))) return;
  auto* starter = new VKMCmdStarter(name, kPersistence);
  starter->SetCommand(name, 0);
  Link(starter);
}

void VKMCldCmdContainer::AddSeparator() {
  CreateContainer(kDefaultPosition);
  Link(new VKMCmdSeparator("Separator", kPersistence));
}

void VKMCldCmdContainer::AddContainer(VKMCldCmdContainer* other,
                                      VKMCmdContainer::ComponentPosition position) {
  if (!other || !other->_container) return;
  CreateContainer(position);
  Link(other->_container);
}

void VKMCldCmdContainer::Link(VKMCmdAccess* component) {
  // The first component becomes the container's child, and later ones follow the last. The end
  // moves only on success, so a refused component does not break the chain.
  if (_last ? _last->SetNext(component) : _container->AddChild(component, nullptr))
    _last = component;
}
