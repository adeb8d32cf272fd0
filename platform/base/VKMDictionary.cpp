/*
 * Maps pairs of class name and interface identifier to the factories that make extensions.
 * Constructing a module only queues it; the next look-up runs its registration functions, which
 * fill the table through Register, and destroying the module withdraws its entries. One recursive
 * mutex guards the table, the queue and the module now running, while the factory found is called
 * after the look-up has given up its lock.
 */
#include "platform/base/VKMDictionary.h"

#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <utility>

#include "platform/base/internal/Immortal.h"

namespace {

struct Dictionary {
  struct Entry {
    VKMExtensionFactory factory;
    const VKMOMModule* module;
  };

  // Recursive, because a look-up runs registration functions.
  std::recursive_mutex mutex;
  std::map<std::pair<std::string, IID>, Entry> entries;
  std::deque<const VKMOMModule*> pending;
  const VKMOMModule* running = nullptr;

  // The caller holds the mutex. A module leaves the queue before its functions run, so a look-up
  // made by one of them can enter here again without running that module twice; it runs those
  // still waiting, and `running` then goes back to the outer module.
  void RunPendingModules() {
    while (!pending.empty()) {
      const VKMOMModule* const outer = std::exchange(running, pending.front());
      pending.pop_front();
      const VKMOMModuleInfo& table = running->GetInfo();
      for (const VKMOMRegistration registration : std::span(table.begin, table.end)) {
        if (registration) registration();
      }
      running = outer;
    }
  }

  VKMExtensionFactory Find(const char* className, const IID& iid) {
    const std::lock_guard lock(mutex);
    RunPendingModules();
    const auto found = entries.find({className, iid});
    return found == entries.end() ? nullptr : found->second.factory;
  }
};

}  // namespace

HRESULT VKMFillDictionary::Register(const VKMMetaObject* implementation,
                                    const VKMMetaObject* interface, VKMExtensionFactory factory) {
  if (!implementation || !interface || !factory) return E_INVALIDARG;
  std::string className = implementation->GetExtendedName();
  if (className.empty()) className = implementation->IsA();

  auto& dictionary = vkm::Immortal<Dictionary>();
  const std::lock_guard lock(dictionary.mutex);
  // An entry already there stays, so a second factory for the same pair is dropped and the answer
  // is still S_OK. The module is null when no module's functions are running, and such an entry
  // outlives every module.
  dictionary.entries.try_emplace({className, interface->GetClassId()},
                                 Dictionary::Entry{factory, dictionary.running});
  // A host asks for a late type by its own name.
  if (implementation->GetKind() == VKMMetaObject::Kind::LateType) {
    dictionary.entries.try_emplace({implementation->IsA(), interface->GetClassId()},
                                   Dictionary::Entry{factory, dictionary.running});
  }
  return S_OK;
}

VKMBaseUnknown_var VKMFillDictionary::CreateExtension(const char* className, const IID& iid,
                                                      VKMBaseUnknown* object) {
  if (!className) return nullptr;
  const VKMExtensionFactory factory = vkm::Immortal<Dictionary>().Find(className, iid);
  return VKMBaseUnknown_var::Adopt(factory ? factory(object, nullptr) : nullptr);
}

VKMBaseUnknown* ToCreateBOA(VKMBaseUnknown*, VKMBaseUnknown*, const VKMMetaObject* extension,
                            const IID& iid, VKMBaseUnknown* (*creator)()) {
  return extension && creator && extension->IsAKindOf(iid) ? creator() : nullptr;
}

VKMOMModule::VKMOMModule(const VKMOMModuleInfo& info) : _info(info) {
  auto& dictionary = vkm::Immortal<Dictionary>();
  const std::lock_guard lock(dictionary.mutex);
  dictionary.pending.push_back(this);
}

VKMOMModule::~VKMOMModule() {
  auto& dictionary = vkm::Immortal<Dictionary>();
  const std::lock_guard lock(dictionary.mutex);
  // A module destroyed before any look-up is still queued, and its pointer would dangle there.
  std::erase(dictionary.pending, this);
  std::erase_if(dictionary.entries,
                [this](const auto& pair) { return pair.second.module == this; });
}

HRESULT VKMCreateInstanceByName(const char* className, void** instance) {
  if (!instance) return E_INVALIDARG;
  *instance = nullptr;
  const auto creator = VKMFillDictionary::CreateExtension<VKMICreateInstance>(className);
  return creator ? creator->CreateInstance(instance) : E_NOINTERFACE;
}
