#pragma once

#include <vector>

#include "platform/host/commands/VKMAfrFrame.h"

class VKMCmdContainer;

/// A component of the tree of menus and toolbars. It lies in at most one container, which it leaves
/// when it is destroyed. The persistence is the host's code, stored as it is given.
class VKM_EXPORT VKMCmdAccess : public VKMAfrElement {
public:
  const VKMString& GetName() const { return _name; }
  int GetPersistence() const { return _persistence; }
  VKMCmdContainer* GetParent() const { return _parent; }

  /// Places `next` after this component in its container. False when this one lies in none, or when
  /// `VKMCmdContainer::AddChild` refuses.
  bool SetNext(VKMCmdAccess* next);

protected:
  VKMCmdAccess(const VKMString& name, int persistence);

private:
  friend class VKMCmdContainer;

  VKMString _name;
  int _persistence;
  VKMCmdContainer* _parent = nullptr;
};

/// A button or menu line that starts the command of a header.
class VKM_EXPORT VKMCmdStarter : public VKMCmdAccess {
public:
  VKMCmdStarter(const VKMString& name, int persistence);

  /// `options` is the host's code, stored as it is given.
  void SetCommand(const VKMString& headerIdentifier, int options);
  const VKMString& GetCommand() const { return _command; }
  int GetOptions() const { return _options; }

private:
  VKMString _command;
  int _options = 0;
};

class VKM_EXPORT VKMCmdSeparator : public VKMCmdAccess {
public:
  VKMCmdSeparator(const VKMString& name, int persistence);
};

/// A menu or toolbar: an ordered list of components, which it does not own.
class VKM_EXPORT VKMCmdContainer : public VKMCmdAccess {
public:
  /// The side of the window at which a view is docked.
  enum ComponentPosition { Top = 0, Bottom = 1, Left = 2, Right = 3, UnDock = 4 };

  VKMCmdContainer(const VKMString& name, int persistence);
  ~VKMCmdContainer() override;

  struct View {
    int visibility;
    ComponentPosition position;
  };
  void AddView(int visibility, ComponentPosition position);
  const std::vector<View>& GetViews() const { return _views; }

  /// Places `child` after the component `previous`, or first when that is null. Refuses null, a
  /// component that lies in a container already, and a container that would come to hold itself.
  bool AddChild(VKMCmdAccess* child, const VKMCmdAccess* previous);
  const std::vector<VKMCmdAccess*>& GetChildren() const { return _children; }

private:
  void Forget(const VKMAfrElement* leaving) override;

  std::vector<View> _views;
  std::vector<VKMCmdAccess*> _children;
};

/// Builds components from the names of their classes.
class VKM_EXPORT VKMAfrAccessFactory {
public:
  /// `type` is "VKMCmdStarter", "VKMCmdSeparator" or "VKMCmdContainer"; null for any other.
  static VKMCmdAccess* NewAccess(const VKMString& type, const VKMString& name);

  /// Places `child` last in `container`. False for null, or when `AddChild` refuses.
  static bool AddAccessChild(VKMCmdContainer* container, VKMCmdAccess* child);

  /// False unless `access` is a starter.
  static bool SetAccessCommand(VKMCmdAccess* access, const VKMString& headerIdentifier);
};
