#pragma once

#include <map>

#include "platform/host/commands/VKMAfrFrame.h"

class VKMNotification;

/// Stands for a command in menus and toolbars: its identifier, where its code lives and when it may
/// be started. Kinds, states and behaviours are the host's codes, stored as they are given.
class VKM_EXPORT VKMCommandHeader : public VKMAfrElement {
public:
  VKM_DECLARE_CLASS(VKMCommandHeader, VKMBaseUnknown)

  /// The header is available when `state` is not 0. `argument` stays the caller's.
  explicit VKMCommandHeader(const VKMString& identifier, const VKMString& loadName = {},
                            const VKMString& className = {}, void* argument = nullptr,
                            int state = 0);

  const VKMString& GetIdentifier() const { return _identifier; }
  const VKMString& GetLoadName() const { return _loadName; }
  const VKMString& GetClassName() const { return _className; }
  void* GetArgument() const { return _argument; }

  void BecomeAvailable() { _available = true; }
  bool IsAvailable() const { return _available; }

  /// A kind that was never set has the state 0.
  void SetAvailability(int kind, int state);
  int GetAvailability(int kind) const;

  /// 1 at first.
  void SetApplicativeAvailability(int state) { _applicativeAvailability = state; }
  int GetApplicativeAvailability() const { return _applicativeAvailability; }

  /// 0 at first.
  void SetBehavior(int behavior) { _behavior = behavior; }
  int GetBehavior() const { return _behavior; }

  /// The resource file of the class `level` generations above this one; empty past the last.
  virtual VKMString GetResourceFile(int level) const;

  /// The host calls this when the command is cancelled.
  virtual void CancelCB(const char* event, void* sender, VKMNotification* notification, void* data,
                        int callback);

  /// The framework that holds the resources.
  virtual const char* GetFW() const;

private:
  VKMString _identifier;
  VKMString _loadName;
  VKMString _className;
  void* _argument;
  bool _available;
  int _applicativeAvailability = 1;
  int _behavior = 0;
  std::map<int, int> _stateOfKind;
};
