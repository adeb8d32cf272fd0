#pragma once

#include <memory>

#include "VKMCldOctree.h"
#include "platform/model/VKMHWBStreamAttribute.h"

/// Owns the octree of a cloud body. It is a cache: nothing is streamed, and reading back drops it.
class VKM_EXPORT VKMCldOctreeStreamAttr : public VKMHWBStreamAttribute {
public:
  VKM_DECLARE_ATTRIBUTE()

  explicit VKMCldOctreeStreamAttr(std::unique_ptr<VKMCldOctree> octree = nullptr)
      : _octree(std::move(octree)) {}

  /// The attribute's octree, or null.
  VKMCldOctree* GetOctree() const { return _octree.get(); }
  /// Hands the octree to the caller, and leaves the attribute without one.
  std::unique_ptr<VKMCldOctree> TakeOctree() { return std::move(_octree); }

  void Stream(VKMHWBStream&) const override {}
  void UnStream(VKMHWBStream&) override { _octree.reset(); }

private:
  std::unique_ptr<VKMCldOctree> _octree;
};
