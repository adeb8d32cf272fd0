#pragma once

#include "platform/base/VKMBaseUnknown.h"

/// Copyable base of the objects through which a host sends its notifications. None is sent here.
class VKM_EXPORT VKMCallbackManager : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMCallbackManager, VKMBaseUnknown)
};
