#pragma once

#include "platform/base/VKMExport.h"

class VKMGeoFactoryProtected;
class VKMIHWBObject;

/// Static services on the objects of a model.
class VKM_EXPORT VKMCldTopServices {
public:
  /// The factory that holds an object, without a new reference. Null for a null object and for one
  /// that no factory holds.
  static VKMGeoFactoryProtected* GetHWBContainer(const VKMIHWBObject* object);
};
