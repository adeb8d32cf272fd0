#pragma once

#include <atomic>

#include "platform/base/VKMExport.h"

namespace vkm {

/// An object on the heap that its last `Release` destroys.
///
/// It starts with one reference, its creator's. A copy is a new object with its own count.
class VKM_EXPORT RefCounted {
public:
  virtual ~RefCounted();

  /// Both answer the new count.
  int AddRef() const { return _count.fetch_add(1, std::memory_order_relaxed) + 1; }
  int Release() const;

  int GetRefCount() const { return _count.load(std::memory_order_relaxed); }

protected:
  /// Selects the constructor of a class whose creator takes its reference with `AddRef`.
  struct NoReference {};

  RefCounted() = default;
  explicit RefCounted(NoReference) : _count(0) {}
  RefCounted(const RefCounted&) {}
  RefCounted& operator=(const RefCounted&) { return *this; }

  /// Runs when the count reaches zero; destroys the object unless overridden.
  virtual void OnLastRelease() const;

private:
  mutable std::atomic<int> _count = 1;
};

}  // namespace vkm

/// Counted base of the polyhedral classes.
class VKM_EXPORT VKMPolyRefCounted : public vkm::RefCounted {
protected:
  using RefCounted::RefCounted;
  VKMPolyRefCounted() = default;
};
