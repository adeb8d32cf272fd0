#include "platform/base/VKMRecord.h"

#include <atomic>

namespace {

constinit std::atomic<VKMRecord*> mainRecord = nullptr;

}  // namespace

VKMRecord::~VKMRecord() {
  VKMRecord* self = this;
  mainRecord.compare_exchange_strong(self, nullptr);
}

VKMRecord* VKMRecord::GetMain() { return mainRecord; }

void VKMRecord::SetMain(VKMRecord* record) { mainRecord = record; }

bool VKMRecord::GetSoftwareRecordLevel(const std::string& name, int& level) const {
  const auto found = _levels.find(name);
  if (found == _levels.end()) return false;
  level = found->second;
  return true;
}
