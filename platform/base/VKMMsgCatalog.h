#pragma once

#include <map>

#include "platform/base/VKMString.h"

/// Texts for people, by key. The catalog NAME is the UTF-8 file `resources/NAME.catalog`:
///
///     # A comment.
///     Plane.Text = "Plane"
///     Report.Header = "  Defects:\n"
///
/// Blanks and line breaks between the quotes are kept; `\n`, `\t`, `\"` and `\\` are the escapes.
/// Catalogs are looked for in `../share/varnholt/resources`, seen from the platform's own binary.
class VKM_EXPORT VKMMsgCatalog {
public:
  /// Replaces the contents, from `directory` if one is given. Answers 1; or 0, leaving the catalog
  /// empty, when the file is missing or malformed or the name holds a path separator.
  int LoadMsgCatalog(const VKMString& name, const VKMUnicodeString& directory = {});

  /// Empty for a missing key.
  VKMUnicodeString GetCatalogMsg(const VKMString& key) const;

  /// The text of a key, or `fallback` when the catalog or the key is missing. Each catalog is read
  /// once. Safe from any thread.
  static VKMUnicodeString BuildMessage(const VKMString& catalogName, const VKMString& key,
                                       const VKMUnicodeString& fallback = {});

private:
  std::map<VKMString, VKMUnicodeString> _texts;
};
