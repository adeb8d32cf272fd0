#pragma once

#include <ostream>

#include "platform/base/VKMExport.h"

/// The message service: the stream to which operators write their diagnostics and readers their
/// reasons for refusing a file.
///
/// Nothing reaches standard output or error by itself: until a caller redirects the service, what
/// is written to it is dropped. A program that wants the messages passes its own stream, such as
/// `std::cerr` or a string stream.
class VKM_EXPORT VKMHWBOutput {
public:
  /// The redirected stream, or one that drops everything.
  static std::ostream& GetOut();
  /// The stream stays the caller's; null drops the messages again. Answers the previous setting.
  static std::ostream* Redirect(std::ostream* stream);
};
