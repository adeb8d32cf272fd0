#pragma once

#include <span>

namespace vkm {

struct DefectKind {
  unsigned int pattern;
  const char* key;  ///< Null for a defect without a text.
};

/// The defects that one diagnosis knows. Its keys in the catalog all begin with `keyPrefix`, which
/// the others here leave out.
struct DefectFamily {
  const char* keyPrefix;
  const char* extraLevelKey;  ///< Of the level above the body's; null when there is none.
  std::span<const DefectKind> kinds;
};

}  // namespace vkm
