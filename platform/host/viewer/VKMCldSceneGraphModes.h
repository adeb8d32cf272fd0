#pragma once

#include "platform/base/VKMExport.h"

/// Process-wide display modes of the scene graph of clouds.
class VKM_EXPORT VKMCldSceneGraphModes {
public:
  /// False at first.
  static bool GetSceneGraphZx4Mode();
  static void SetSceneGraphZx4Mode(bool on);
};
