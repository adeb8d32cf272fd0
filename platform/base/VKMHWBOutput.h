#pragma once

#include <ostream>

#include "platform/base/VKMExport.h"

/// The stream to which operators write their diagnostics.
class VKM_EXPORT VKMHWBOutput {
public:
  /// Standard output, unless redirected.
  static std::ostream& GetOut();
  /// The stream stays the caller's; null returns to standard output. Answers the previous setting.
  static std::ostream* Redirect(std::ostream* stream);
};
