#include "platform/base/VKMMetaObject.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/base/internal/Immortal.h"

namespace {

struct MetaObjects {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<VKMMetaObject>, std::less<>> byName;
};

const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

VKMMetaObject::VKMMetaObject(const char* name, const VKMMetaObject* parent, const char* framework,
                             Kind kind, const char* extended)
    : _name(name),
      _parent(parent),
      _id(vkm::GuidFromName(name)),
      _framework(framework),
      _kind(kind),
      _extended(extended) {}

const VKMMetaObject* VKMMetaObject::Declare(const char* name, const VKMMetaObject* parent,
                                            const char* framework, Kind kind,
                                            const char* extended) {
  auto& all = vkm::Immortal<MetaObjects>();
  const std::lock_guard lock(all.mutex);
  auto& entry = all.byName[OrEmpty(name)];
  if (!entry) {
    entry.reset(
        new VKMMetaObject(OrEmpty(name), parent, OrEmpty(framework), kind, OrEmpty(extended)));
  }
  return entry.get();
}

const VKMMetaObject* VKMMetaObject::Find(const char* name) {
  auto& all = vkm::Immortal<MetaObjects>();
  const std::lock_guard lock(all.mutex);
  const auto found = all.byName.find(OrEmpty(name));
  return found == all.byName.end() ? nullptr : found->second.get();
}

bool VKMMetaObject::IsAKindOf(const char* name) const {
  for (const VKMMetaObject* meta = this; meta && name; meta = meta->_parent) {
    if (meta->_name == name) return true;
  }
  return false;
}

bool VKMMetaObject::IsAKindOf(const GUID& classId) const {
  return _id == classId || (_parent && _parent->IsAKindOf(classId));
}
