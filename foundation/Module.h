#pragma once

#include "platform/base/VKMDictionary.h"
#include "platform/base/VKMString.h"

// The static objects of ModuleTable.cpp that no exported header declares.
namespace vkm {

/// The descriptor through which the object model finds the library's registration functions.
extern VKM_EXPORT VKMOMModule libraryModule;

/// Where the feature-selection mode is stored, and its three values.
extern const VKMString kSelectionRepositoryName;
extern const VKMString kSelectionModeKey;
extern const VKMString kCopyPasteMode;
extern const VKMString kAllowMode;
extern const VKMString kForbidMode;

}  // namespace vkm
