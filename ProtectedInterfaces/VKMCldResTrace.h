#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/base/VKMString.h"
#include "platform/base/VKMTrace.h"

class VKMCldGenEntity;
class VKMMathTransformation;
class VKMVertex;

/// The library's development trace, "CloudBvqCommands", on the message service (`VKMHWBOutput`).
extern VKM_EXPORT VKMTrace VKMCldResTrace1;

/// Writes to `VKMCldResTrace1`. Outside a development stage every writer returns at once, without
/// reading its arguments. A null text counts as empty.
class VKM_EXPORT VKMCldResTrace {
public:
  /// These two leave the line open.
  static void TraPut(const char* text);
  static void TraPut(const char* label, const int& value);

  static void TraPutLN(const char* text);
  static void TraPutLN(const char* label, const int& value);
  static void TraPutLN(const char* label, const int& first, const int& second,
                       const unsigned char& flag);

  /// One line for each element, with its position.
  static void TraPutLN(const char* label, const VKMRawCollint& list);

  /// These two end the line only when `endLine` is set.
  static void TraPutLN(const char* label, const VKMUnicodeString& text,
                       const unsigned char& endLine);
  static void TraPutLN(const char* label, const double* values, const int& count,
                       const unsigned char& endLine);

  /// Five lines: the label, the rows of the matrix and the translation.
  static void TraPutLN(const char* label, const VKMMathTransformation& transformation);

  /// These two write nothing.
  static void TraPutLN(const char* label, VKMVertex* vertex);
  static void PrintObject(const VKMCldGenEntity* entity, const char* label);

  /// Whether the run is being captured as a record, or replayed from one. The first answer of each
  /// holds for the life of the process.
  static bool InRWKCaptureMode();
  static bool InRWKReplayMode();

  /// Creates "E:/dump/`subDirectory`", a relative path on Linux, and answers that path even when
  /// the creation fails. When a capture or replay is running at the first call, the variables
  /// Jhu_RWK_OUT and RWK_LOG_NAME, where set, replace the first two levels.
  static VKMUnicodeString CreateADumpDirectory(const char* subDirectory);
};
