/*
 * Shares ownership of the current layout, so it stays alive at least until it is replaced.
 */
#include "platform/host/viewer/VKMFrmLayout.h"

namespace {

constinit std::shared_ptr<VKMFrmLayout> currentLayout;

}  // namespace

VKMFrmLayout* VKMFrmLayout::GetCurrentLayout() { return currentLayout.get(); }

void VKMFrmLayout::SetCurrentLayout(std::shared_ptr<VKMFrmLayout> layout) {
  currentLayout = std::move(layout);
}
