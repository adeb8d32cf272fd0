#pragma once

#include "platform/host/commands/VKMCmdAccess.h"
#include "platform/host/commands/VKMRadioHeaders.h"

/// The user's choice among the selection modes "CopyPaste", "Allow" and "Forbid".
///
/// Their headers are "CldCopyPasteHdr", "CldAllowHdr" and "CldForbidHdr". Each names the host's
/// command "VKMCldSelectionModeCmd" of "VKMCldUIServices", with a pointer to the constant
/// `VKMString` of its mode as argument. All that is created here belongs to the application frame.
class VKM_EXPORT VKMCldFeatureSelection {
public:
  /// Create the three headers and one of the two forms of their radio group. It opens on the stored
  /// mode, or on the first when the stored text is none of the three.
  static VKMAfrRadioGroup* InitAfrHeader(const VKMString& name);
  static VKMFrmRadioHeader* InitHeader(const VKMString& name);

  /// Appends a starter for each mode. Does nothing without a container.
  static void InsertHeaders(VKMCmdContainer** container);

  /// The key "Mode" of the preference repository "VKMCldFeatureSelection", or the empty text.
  static void ReadSelectionMode(VKMString& mode);

  /// Stores the mode and saves the repository. Does nothing for null.
  static void WriteSelectionMode(const VKMString* mode);
};
