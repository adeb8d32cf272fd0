#pragma once

#include "platform/host/commands/VKMCommandHeader.h"

namespace vkm {

/// Switches on the four kinds of availability that every header of the library has.
inline void EnableAvailabilityKinds(VKMCommandHeader& header) {
  constexpr int kKinds[] = {8, 16, 0x40000, 32};
  for (const int kind : kKinds) header.SetAvailability(kind, 1);
}

}  // namespace vkm
