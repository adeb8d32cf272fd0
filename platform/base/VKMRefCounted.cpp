#include "platform/base/VKMRefCounted.h"

namespace vkm {

RefCounted::~RefCounted() = default;

int RefCounted::Release() const {
  const int left = _count.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left > 0) return left;

  // An object that outlives its references, as a factory's geometry does, may be released too
  // often.
  _count.store(0, std::memory_order_relaxed);
  OnLastRelease();
  return 0;
}

void RefCounted::OnLastRelease() const { delete this; }

}  // namespace vkm
