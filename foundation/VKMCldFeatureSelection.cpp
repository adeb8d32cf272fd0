/*
 * Offers the three selection modes in two kinds of radio control and keeps the chosen mode in a
 * preference repository. One table ties each command header to its mode and its access name, and
 * both controls, the container commands and the lookup of the stored mode walk it. The controls
 * read the stored mode as they are built, so a mode written later does not move the selection of a
 * control that already exists.
 */
#include "VKMCldFeatureSelection.h"

#include <array>

#include "VKMCldCommandHeader.h"
#include "foundation/CommandAvailability.h"
#include "foundation/Module.h"
#include "platform/base/VKMSysRepository.h"

namespace {

// The mode is a pointer to a shared string, so the table compares and passes on that object and
// holds no text of its own.
struct Entry {
  const char* header;
  const VKMString* mode;
  const char* access;
};

constexpr std::array kEntries{
    Entry{"CldCopyPasteHdr", &vkm::kCopyPasteMode, "VKMDtmSelectionModeCopyPasteStr"},
    Entry{"CldAllowHdr", &vkm::kAllowMode, "VKMDtmSelectionModeAllowStr"},
    Entry{"CldForbidHdr", &vkm::kForbidMode, "VKMDtmSelectionModeForbidStr"},
};

constexpr int kItemBehavior = 1;

VKMCommandHeader* NewItemHeader(const Entry& entry) {
  return new VKMCldCommandHeader(entry.header, "VKMCldUIServices", "VKMCldSelectionModeCmd",
                                 const_cast<VKMString*>(entry.mode));
}

template <class Radio>
Radio* NewRadio(const VKMString& name) {
  auto* radio = new Radio(name);
  radio->BecomeAvailable();
  radio->SetApplicativeAvailability(0);
  vkm::EnableAvailabilityKinds(*radio);
  return radio;
}

/// Counts from 0.
int StoredEntry() {
  // An unknown mode gives 0, so the first table entry is also the default choice.
  VKMString mode;
  VKMCldFeatureSelection::ReadSelectionMode(mode);
  for (int index = 0; index < std::ssize(kEntries); ++index) {
    if (*kEntries[index].mode == mode) return index;
  }
  return 0;
}

VKMSysPreferenceRepository* Repository() {
  return VKMSysPreferenceRepository::GetPreferenceRepository(
      vkm::kSelectionRepositoryName.ConvertToChar());
}

}  // namespace

VKMAfrRadioGroup* VKMCldFeatureSelection::InitAfrHeader(const VKMString& name) {
  auto* group = NewRadio<VKMAfrRadioGroup>(name);
  for (const Entry& entry : kEntries) {
    VKMCommandHeader* item = NewItemHeader(entry);
    item->SetBehavior(kItemBehavior);
    group->AddItem(item);
  }
  group->SetActiveCmdHdr(group->GetItems()[StoredEntry()]);
  return group;
}

VKMFrmRadioHeader* VKMCldFeatureSelection::InitHeader(const VKMString& name) {
  auto* radio = NewRadio<VKMFrmRadioHeader>(name);
  for (const Entry& entry : kEntries) NewItemHeader(entry);
  // The binding names exactly three entries, so a fourth one in the table stops this from
  // compiling until the calls below are extended.
  const auto& [first, middle, last] = kEntries;
  radio->BeginItem(first.header);
  radio->AddItem(middle.header);
  radio->EndItem(last.header);
  // Items count from 1 here: a stored forbid mode is entry 2 and selects item 3.
  radio->SetSelected(StoredEntry() + 1, 0);
  return radio;
}

void VKMCldFeatureSelection::InsertHeaders(VKMCmdContainer** container) {
  if (!container || !*container) return;
  for (const Entry& entry : kEntries) {
    VKMCmdAccess* access = VKMAfrAccessFactory::NewAccess("VKMCmdStarter", entry.access);
    VKMAfrAccessFactory::AddAccessChild(*container, access);
    VKMAfrAccessFactory::SetAccessCommand(access, entry.header);
  }
}

void VKMCldFeatureSelection::ReadSelectionMode(VKMString& mode) {
  // Cleared first, so without a repository the caller gets an empty mode and not its old text.
  mode = VKMString();
  if (auto* repository = Repository())
    repository->ReadPreference(vkm::kSelectionModeKey.ConvertToChar(), &mode);
}

void VKMCldFeatureSelection::WriteSelectionMode(const VKMString* mode) {
  auto* repository = mode ? Repository() : nullptr;
  if (!repository) return;
  repository->WritePreference(vkm::kSelectionModeKey.ConvertToChar(), mode);
  repository->SaveRepository(nullptr);
}
