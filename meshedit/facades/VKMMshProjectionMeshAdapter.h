#pragma once

#include "platform/cloud/projection/PolyMeshHandle.h"

/// A polyhedral mesh as the platform's projection and comparison see it.
using VKMMshProjectionMeshAdapter = vkm::PolyMeshHandle;
