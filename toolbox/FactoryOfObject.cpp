/*
 * Fetches the protected interface of an object's factory; a null object gives null.
 */
#include "VKMCldTopServices.h"
#include "platform/model/VKMGeoFactory.h"

VKMGeoFactoryProtected* VKMCldTopServices::GetHWBContainer(const VKMIHWBObject* object) {
  return object ? VKMGeoFactoryProtected::GetFactoryProtectedInterface(object->GetFactory())
                : nullptr;
}
