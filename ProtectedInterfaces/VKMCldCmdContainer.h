#pragma once

#include "platform/host/commands/VKMCmdAccess.h"

/// Assembles a named menu or toolbar. Its components appear in the order of the calls.
///
/// What it creates belongs to the application frame: it outlives this object, and must stay alive
/// for as long as components are added.
class VKM_EXPORT VKMCldCmdContainer : public VKMBaseUnknown {
public:
  explicit VKMCldCmdContainer(VKMString name);
  VKMCldCmdContainer(const VKMCldCmdContainer&) = delete;
  VKMCldCmdContainer& operator=(const VKMCldCmdContainer&) = delete;

  /// Creates the platform's container unless it exists: the first call decides the position.
  void CreateContainer(VKMCmdContainer::ComponentPosition position);

  /// Has the frame create the header of that name unless it exists. Negative when it refuses.
  static HRESULT CreateCommand(VKMString name);

  /// These two create the container on the right. A command without a header is left out.
  void AddCommand(VKMString name);
  void AddSeparator();

  /// Adds the container of `other` as a component; `position` is for creating this one's own. Does
  /// nothing when `other` is null or has no container. A container lies in one place only, and
  /// never inside itself.
  void AddContainer(VKMCldCmdContainer* other, VKMCmdContainer::ComponentPosition position);

  /// Null before the first addition.
  VKMCmdContainer* GetContainer() const { return _container; }

private:
  void Link(VKMCmdAccess* component);

  VKMCmdContainer* _container = nullptr;
  VKMCmdAccess* _last = nullptr;
  VKMString _name;
};
