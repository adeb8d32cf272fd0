#pragma once

#include "platform/host/commands/VKMCommandHeader.h"

/// The header of the library's commands. It belongs to the application frame.
class VKM_EXPORT VKMCldCommandHeader : public VKMCommandHeader {
public:
  VKM_DECLARE_CLASS(VKMCldCommandHeader, VKMCommandHeader, "VKMVarnholtResources")

  /// The command is the class `className` of the library `loadName`, started with `argument`.
  VKMCldCommandHeader(const VKMString& identifier, const VKMString& loadName,
                      const VKMString& className, void* argument);

  /// Always null: a header cannot be made without its arguments.
  static VKMBaseUnknown* CreateItself();

  /// True at first, false after `CancelCB`, and true again after `Reset`.
  bool IsCmdAvailable() const { return _commandAvailable; }
  void Reset();
  void CancelCB(const char* event, void* sender, VKMNotification* notification, void* data,
                int callback) override;

  /// "VKMCldCommandHeader" for a level of 0 or less, otherwise the base's file of one level less.
  VKMString GetResourceFile(int level) const override;

  /// "VKMVarnholtResources".
  const char* GetFW() const override;

private:
  bool _commandAvailable = true;
};
