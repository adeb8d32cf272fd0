#pragma once

#include <string>

#include "platform/base/VKMExport.h"

namespace vkm {

/// While alive, whatever the thread that made it writes to `std::cerr` goes to the message service
/// (`VKMHWBOutput`) instead, one message a line, in one write: "label: the line"; empty lines are
/// dropped. It is meant for third-party code that writes to `std::cerr` with no way to stop it:
/// wrap the call.
///
/// Other threads' writes to `std::cerr` meanwhile pass through unchanged to the buffer that the
/// stream held when the first guard of the program came alive. Guards nest, on one thread and
/// across threads: the innermost one on a thread gives the label, and the last one to go puts the
/// stream's buffer back. A buffer that the program installs while guards are alive stays, and takes
/// the guarded threads' writes too from then on. The stream's error flags stay as the program set
/// them but for one: a stream without a buffer has its bad bit cleared while guards are alive, so
/// that the guarded lines arrive, until a write of another thread sets it again; it is back when
/// the last guard goes. A line left without its end is posted when its guard goes, exceptions
/// included. A message service that is redirected to `std::cerr` itself writes to that buffer and
/// is not captured again.
///
/// Limits: only `std::cerr` is watched, not `std::clog` nor the C stream `stderr`. The buffer is
/// swapped when the first guard comes and the last goes, which is at every call where no other
/// guard is alive; a write to `std::cerr` by another thread at that very moment races the swap of
/// the stream's buffer pointer, as any change of `rdbuf` does. A guard is a local of the scope that
/// it covers: it ends on its own thread, inner ones first.
class VKM_EXPORT StandardErrorToMessages {
public:
  /// `label` names the code whose lines these are, for the reader of the messages.
  explicit StandardErrorToMessages(std::string label);
  StandardErrorToMessages(const StandardErrorToMessages&) = delete;
  StandardErrorToMessages& operator=(const StandardErrorToMessages&) = delete;
  ~StandardErrorToMessages();

private:
  std::string _label;
  std::string _line;  ///< what the thread has written since its last line end
  const std::string* _outerLabel;
  std::string* _outerLine;
};

}  // namespace vkm
