/*
 * Keeps at most one entry for each algorithm: `SetLevel` erases the old one before it appends, so
 * the linear search finds the latest level.
 */
#include "platform/model/VKMSoftwareConfiguration.h"

void VKMSoftwareConfiguration::SetLevel(const GUID& algorithm, int level) {
  std::erase_if(_levels, [&](const auto& entry) { return entry.first == algorithm; });
  _levels.emplace_back(algorithm, level);
}

std::optional<int> VKMSoftwareConfiguration::GetLevelFromIID(const GUID& algorithm) const {
  for (const auto& [id, level] : _levels) {
    if (id == algorithm) return level;
  }
  return std::nullopt;
}
