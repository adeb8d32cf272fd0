/*
 * Stores one display flag for the whole process, with a getter and setter.
 */
#include "platform/host/viewer/VKMCldSceneGraphModes.h"

namespace {

bool zx4Mode = false;

}  // namespace

bool VKMCldSceneGraphModes::GetSceneGraphZx4Mode() { return zx4Mode; }

void VKMCldSceneGraphModes::SetSceneGraphZx4Mode(bool on) { zx4Mode = on; }
