#pragma once

#include "platform/base/VKMString.h"

/// Joins with one "/". An empty directory adds nothing.
[[nodiscard]] VKM_EXPORT VKMUnicodeString VKMMakePath(const VKMUnicodeString& directory,
                                                      const VKMUnicodeString& name);

/// Cuts at the last "/", which only the root directory keeps. A bare name has an empty directory.
/// Either output may be `path` itself.
VKM_EXPORT void VKMSplitPath(const VKMUnicodeString& path, VKMUnicodeString& directory,
                             VKMUnicodeString& name);

/// S_OK when a file or directory of that path exists, else negative.
VKM_EXPORT HRESULT _VKMFileAccess(const VKMUnicodeString& path);

/// Creates a directory and its missing parents. S_OK when it exists afterwards, else negative.
VKM_EXPORT HRESULT _VKMCreateDirectory(const VKMUnicodeString& path);
