/*
 * Builds the error as a `VKMError` and registers its meta object under that of `VKMError`.
 */
#include "VKMCldTessellatorError.h"

#include <utility>

#include "platform/base/VKMMetaObject.h"

VKMCldTessellatorError::VKMCldTessellatorError(std::string key, std::string catalog)
    : VKMError(std::move(key), std::move(catalog)) {}

VKMCldTessellatorError::~VKMCldTessellatorError() = default;

const VKMMetaObject* VKMCldTessellatorError::MetaObject() {
  // The static local makes the declaration run once, on the first call; later calls return the
  // same pointer.
  static const VKMMetaObject* const meta = VKMMetaObject::Declare(
      "VKMCldTessellatorError", VKMError::MetaObject(), "VKMVarnholtResources");
  return meta;
}
