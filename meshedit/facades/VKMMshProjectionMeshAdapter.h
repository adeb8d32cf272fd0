#pragma once

#include "platform/cloud/projection/PolyMeshHandle.h"

/// A polyhedral mesh as the platform's projection and comparison see it, with the normals of the
/// mesh's oriented order.
using VKMMshProjectionMeshAdapter = vkm::OrientedPolyMeshHandle;
