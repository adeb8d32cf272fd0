#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMGuid.h"

/// Identifiers and newest levels of the algorithms that exist in several versions.
///
/// A `VKMSoftwareConfiguration` records under each identifier the level to run, so that an old
/// model recomputes as it was built. Level 0 runs where it records none.
class VKM_EXPORT VKMCldOperatorsConfigurations {
public:
  VKMCldOperatorsConfigurations() = delete;

  static GUID GetCurveOnSupportVersionUUID();
  static short GetCurveOnSupportLastLevel();

  static GUID GetTessellateVersionUUID();
  static short GetTessellateLastLevel();
};
