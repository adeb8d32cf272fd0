/*
 * Builds the texts and file paths used around messages: numbers as text, catalog messages with a
 * readable substitute, and paths joined or taken apart. Building a numbered path and splitting a
 * path share one cut at the first dot, and each handles a name without a dot in its own way.
 */
#include "VKMCldMsgServices.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/base/VKMMsgCatalog.h"
#include "platform/base/VKMPath.h"

namespace {

struct FileName {
  VKMUnicodeString stem;
  VKMUnicodeString extension;
};

/// A name without a dot is all extension.
FileName CutAtFirstDot(const VKMUnicodeString& name) {
  const std::string& text = name.AsStdString();
  const auto dot = text.find('.');
  if (dot == std::string::npos) return {"", name};
  return {VKMUnicodeString(text.substr(0, dot)), VKMUnicodeString(text.substr(dot + 1))};
}

}  // namespace

VKMUnicodeString VKMCldMsgServices::BuildFromNum(const int& value) {
  return VKMUnicodeString(std::to_string(value));
}

// Gives at most six significant digits, so 1234567.0 becomes "1.23457e+06"; the buffer is ample
// for that form.
VKMUnicodeString VKMCldMsgServices::BuildFromNum(const double& value) {
  constexpr int kAmpleLength = 32;
  char text[kAmpleLength];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

VKMUnicodeString VKMCldMsgServices::GetMessageW(const VKMMsgCatalog& catalog,
                                                const VKMString& key) {
  const VKMUnicodeString message = catalog.GetCatalogMsg(key);
  // An empty message counts as missing, so callers get text to show either way.
  return message.IsEmpty() ? "Not defined in catalog" : message;
}

VKMUnicodeString VKMCldMsgServices::GetMessageW(const VKMString& catalogName,
                                                const VKMString& key) {
  VKMMsgCatalog catalog;
  return catalog.LoadMsgCatalog(catalogName) ? GetMessageW(catalog, key) : "Catalog file not found";
}

HRESULT VKMCldMsgServices::MakePath(const VKMUnicodeString& directory, const VKMUnicodeString& name,
                                    VKMUnicodeString& path, const unsigned char& unique) {
  path = MakePath(directory, name, unique);
  return S_OK;
}

// With unique set, a number from 1 upwards follows the stem until the access check answers below
// zero: "scan.txt" gives "scan2.txt" if "scan1.txt" is there. The plain name is never tried. No
// file is created, so the caller must create it before asking for another.
VKMUnicodeString VKMCldMsgServices::MakePath(const VKMUnicodeString& directory,
                                             const VKMUnicodeString& name,
                                             const unsigned char& unique) {
  if (!unique) return VKMMakePath(directory, name);
  const auto [stem, extension] = CutAtFirstDot(name);
  for (int number = 1;; ++number) {
    VKMUnicodeString path = VKMMakePath(directory, stem + BuildFromNum(number) + "." + extension);
    if (_VKMFileAccess(path) < 0) return path;
  }
}

HRESULT VKMCldMsgServices::SplitPath(const VKMUnicodeString& path, VKMUnicodeString& directory,
                                     VKMUnicodeString& stem, VKMUnicodeString& extension) {
  VKMUnicodeString name;
  VKMSplitPath(path, directory, name);
  FileName cut = CutAtFirstDot(name);
  // "scan" was cut as all extension; the swap makes it the stem and leaves the extension empty.
  if (cut.stem.IsEmpty()) std::swap(cut.stem, cut.extension);
  stem = cut.stem;
  extension = cut.extension;
  return S_OK;
}
