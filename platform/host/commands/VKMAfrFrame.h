#pragma once

#include <vector>

#include "platform/base/VKMBaseUnknown.h"
#include "platform/base/VKMString.h"

class VKMCommandHeader;

/// Base of the command headers and accesses. An element joins the application frame when it is
/// constructed and leaves it when it is destroyed. The frame deletes those that are left, so an
/// element from `new` needs no other owner.
class VKM_EXPORT VKMAfrElement : public VKMBaseUnknown {
public:
  ~VKMAfrElement() override;
  VKMAfrElement(const VKMAfrElement&) = delete;
  VKMAfrElement& operator=(const VKMAfrElement&) = delete;

protected:
  VKMAfrElement();

private:
  /// Drops every link to an element that is being destroyed.
  virtual void Forget(const VKMAfrElement* /*leaving*/) {}
};

/// The application frame: what a program has built of its menus and toolbars. It only records them;
/// no command runs. It is used from one thread.
class VKM_EXPORT VKMAfrFrame {
public:
  /// Makes a header, with `new`, that has the given identifier. May answer null.
  using HeaderCreator = VKMCommandHeader* (*)(const VKMString& identifier);

  /// Lets `VKMAfrCreateCommandHeader` make the header of that name: through `creator`, or as a
  /// plain header when there is none.
  static void DeclareCommandHeader(const VKMString& name, HeaderCreator creator = nullptr);

  /// The living elements, oldest first.
  static std::vector<VKMAfrElement*> GetElements();

  /// Deletes every element and forgets the declarations, as happens at the end of the process.
  static void Clear();
};

/// The oldest living header with that identifier, or null.
VKM_EXPORT VKMCommandHeader* VKMAfrGetCommandHeader(const VKMString& identifier);

/// Makes the header that the program has declared under that name. E_FAIL when it has not.
VKM_EXPORT HRESULT VKMAfrCreateCommandHeader(const VKMString& name);
