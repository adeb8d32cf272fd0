#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMStatus.h"
#include "platform/base/VKMString.h"

class VKMMsgCatalog;

/// Numbers as texts, catalog messages with fixed fallbacks, and file paths. Nothing here fails.
class VKM_EXPORT VKMCldMsgServices {
public:
  /// The formats are "%d" and "%g".
  static VKMUnicodeString BuildFromNum(const int& value);
  static VKMUnicodeString BuildFromNum(const double& value);

  /// The message of a key, or "Not defined in catalog" when it is missing or empty.
  static VKMUnicodeString GetMessageW(const VKMMsgCatalog& catalog, const VKMString& key);

  /// The same in the catalog of that name, or "Catalog file not found".
  static VKMUnicodeString GetMessageW(const VKMString& catalogName, const VKMString& key);

  /// Joins a directory and a file name. With `unique` set, the lowest number from 1 for which no
  /// file exists goes before the first dot, even when the plain name is free: "a.b.c" becomes
  /// "a1.b.c". A name without a dot counts as an extension: "readme" becomes "1.readme".
  static HRESULT MakePath(const VKMUnicodeString& directory, const VKMUnicodeString& name,
                          VKMUnicodeString& path, const unsigned char& unique);
  static VKMUnicodeString MakePath(const VKMUnicodeString& directory, const VKMUnicodeString& name,
                                   const unsigned char& unique);

  /// Cuts the file name at its first dot. Where that leaves no stem, the rest is the stem:
  /// ".profile" has the stem "profile" and no extension.
  static HRESULT SplitPath(const VKMUnicodeString& path, VKMUnicodeString& directory,
                           VKMUnicodeString& stem, VKMUnicodeString& extension);
};
