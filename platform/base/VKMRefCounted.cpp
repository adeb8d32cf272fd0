#include "platform/base/VKMRefCounted.h"

namespace vkm {

RefCounted::~RefCounted() = default;

int RefCounted::Release() const {
  const int left = _count.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) OnLastRelease();
  return left;
}

void RefCounted::OnLastRelease() const { delete this; }

}  // namespace vkm
