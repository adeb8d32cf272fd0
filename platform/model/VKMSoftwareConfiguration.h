#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/base/VKMBaseUnknown.h"

/// The version at which each algorithm runs, so that an old model recomputes as it once did.
/// It starts with no levels.
class VKM_EXPORT VKMSoftwareConfiguration : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMSoftwareConfiguration, VKMBaseUnknown)

  void SetLevel(const GUID& algorithm, int level);
  /// Empty for an algorithm whose level has not been set.
  std::optional<int> GetLevelFromIID(const GUID& algorithm) const;

private:
  std::vector<std::pair<GUID, int>> _levels;
};
