/*
 * Writes trace text, numbers, lists and matrices through one trace object, and tells whether a
 * capture or replay record is running. Output depends on the development stage, which each writing
 * method asks for on every call. The longer forms are built from the shorter ones and check first,
 * so that no text is put together when tracing is off. The record state is instead read once and
 * kept, and it also decides where dump directories are made.
 */
#include "VKMCldResTrace.h"

#include <array>
#include <string>

#include "platform/base/VKMEnvironment.h"
#include "platform/base/VKMPath.h"
#include "platform/base/VKMRecord.h"
#include "platform/math/VKMMathTransformation.h"

namespace {

bool IsTracing() { return VKMDevelopmentStage() != 0; }

// Does not check the stage itself, so callers must have done so.
void PutPair(const char* label, int first, int second, int flag) {
  const std::string text =
      VKMString(label).AsStdString() + std::to_string(first) + "   " + std::to_string(second);
  VKMCldResTrace1.TraPutLN(text.c_str(), flag);
}

bool IsCapturing() {
  const VKMRecord* record = VKMRecord::GetMain();
  return record && record->IsCapture();
}

bool IsReplaying() {
  const VKMRecord* record = VKMRecord::GetMain();
  return record && record->IsReplay();
}

}  // namespace

void VKMCldResTrace::TraPut(const char* text) {
  if (IsTracing()) VKMCldResTrace1.TraPut(text);
}

void VKMCldResTrace::TraPut(const char* label, const int& value) {
  if (IsTracing()) VKMCldResTrace1.TraPut(label, value);
}

void VKMCldResTrace::TraPutLN(const char* text) {
  if (IsTracing()) VKMCldResTrace1.TraPutLN(text);
}

void VKMCldResTrace::TraPutLN(const char* label, const int& value) {
  if (IsTracing()) VKMCldResTrace1.TraPutLN(label, value);
}

void VKMCldResTrace::TraPutLN(const char* label, const int& first, const int& second,
                              const unsigned char& flag) {
  if (IsTracing()) PutPair(label, first, second, flag);
}

// The list is read from position 1 to its size: the values 7 and 9 under the label "L" give "L1
// 7" and "L2   9".
void VKMCldResTrace::TraPutLN(const char* label, const VKMRawCollint& list) {
  if (!IsTracing()) return;
  for (int position = 1; position <= list.Size(); ++position)
    PutPair(label, position, list[position], 1);
}

void VKMCldResTrace::TraPutLN(const char* label, const VKMUnicodeString& text,
                              const unsigned char& endLine) {
  if (!IsTracing()) return;
  // Joined first, so that label and text go out in a single call.
  const VKMUnicodeString line = VKMUnicodeString(label) + text;
  if (endLine) {
    TraPutLN(line.ConvertToChar());
  } else {
    TraPut(line.ConvertToChar());
  }
}

void VKMCldResTrace::TraPutLN(const char* label, const double* values, const int& count,
                              const unsigned char& endLine) {
  if (!IsTracing()) return;
  TraPut(label);
  // Null values print the label alone, and the line can still be ended.
  for (int i = 0; values && i < count; ++i) VKMCldResTrace1.TraPutF("  ", values[i]);
  if (endLine) TraPutLN(" ");
}

void VKMCldResTrace::TraPutLN(const char* label, const VKMMathTransformation& transformation) {
  if (!IsTracing()) return;
  constexpr const char* kIndent = "                  ";
  constexpr std::array kRowLabels{" Rotation Part 1 :", kIndent, kIndent, " Translation Part1 : "};
  constexpr int kRowLength = 3;

  // Kept in a local because the row pointer below walks through its data.
  const auto coefficients = transformation.GetCoef();
  TraPutLN(label);
  const double* row = coefficients.data();
  // Four labels with three values each consume twelve coefficients: the first nine as rotation,
  // the last three as translation.
  for (const char* rowLabel : kRowLabels) {
    TraPutLN(rowLabel, row, kRowLength, true);
    row += kRowLength;
  }
}

void VKMCldResTrace::TraPutLN(const char*, VKMVertex*) {}

void VKMCldResTrace::PrintObject(const VKMCldGenEntity*, const char*) {}

bool VKMCldResTrace::InRWKCaptureMode() {
  // Settled on the first call; a record that starts or ends later does not change the answer.
  static const bool capturing = IsCapturing();
  return capturing;
}

bool VKMCldResTrace::InRWKReplayMode() {
  static const bool replaying = IsReplaying();
  return replaying;
}

VKMUnicodeString VKMCldResTrace::CreateADumpDirectory(const char* subDirectory) {
  // Static, so the lambda can use it without a capture, and fixed at the first call like the two
  // modes above.
  static const bool recorded = IsCapturing() || IsReplaying();
  // The environment is asked only under capture or replay; otherwise, or if the variable is not
  // set, the fallback holds.
  const auto level = [](const char* variable, const char* fallback) {
    const char* value = recorded ? VKMGetEnv(variable) : nullptr;
    return value ? value : fallback;
  };

  VKMUnicodeString path = level("Jhu_RWK_OUT", "E:");
  // Each level is created before the next is joined to it, since a directory needs its parent.
  // Without a record, "mesh" ends up below "dump" on "E:".
  for (const char* name : {level("RWK_LOG_NAME", "dump"), subDirectory}) {
    path = VKMMakePath(path, name);
    _VKMCreateDirectory(path);
  }
  return path;
}
