/*
 * `_face` is set anew on each run, and becomes null when the surface has no factory.
 */
#include "platform/modeler/building/VKMTopSkin.h"

#include "platform/geometry/VKMSurface.h"
#include "platform/topology/Builders.h"

VKMBody* VKMTopSkin::Build() {
  _face = _surface->GetFactory() ? vkm::BuildPatchFace(*_surface, _limits) : nullptr;
  return _face ? vkm::BuildShellBody(*GetFactory(), {{_face, vkm::kForward}}) : nullptr;
}
