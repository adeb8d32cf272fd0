#pragma once

#include <vector>

#include "platform/host/commands/VKMCommandHeader.h"

/// A choice of one among several headers, which it names by pointer and does not own. A header that
/// is destroyed leaves the group.
class VKM_EXPORT VKMAfrRadioGroup : public VKMCommandHeader {
public:
  explicit VKMAfrRadioGroup(const VKMString& name);

  /// Ignores null, and a header that is an item already.
  void AddItem(VKMCommandHeader* header);
  const std::vector<VKMCommandHeader*>& GetItems() const { return _items; }

  /// Ignores a header that is not an item. None is active at first.
  void SetActiveCmdHdr(VKMCommandHeader* header);
  VKMCommandHeader* GetActiveCmdHdr() const { return _active; }

private:
  void Forget(const VKMAfrElement* leaving) override;

  std::vector<VKMCommandHeader*> _items;
  VKMCommandHeader* _active = nullptr;
};

/// A choice of one among several headers, which it names by identifier.
class VKM_EXPORT VKMFrmRadioHeader : public VKMCommandHeader {
public:
  explicit VKMFrmRadioHeader(const VKMString& name);

  /// Declare the first item, which starts the list afresh, a middle one and the last one.
  void BeginItem(const VKMString& identifier);
  void AddItem(const VKMString& identifier);
  void EndItem(const VKMString& identifier);
  const std::vector<VKMString>& GetItems() const { return _items; }

  /// Positions count from 1, and one outside the items is ignored. `notify` asks a host to start
  /// the item's command; none runs here.
  void SetSelected(int position, int notify);

  /// 0 until an item is selected.
  int GetSelected() const { return _selected; }

private:
  std::vector<VKMString> _items;
  int _selected = 0;
};
