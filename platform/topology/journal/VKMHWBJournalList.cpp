#include "platform/topology/journal/VKMHWBJournalList.h"

#include <cstdint>
#include <set>
#include <unordered_set>
#include <utility>

namespace {

/// Equal for two entries exactly when they are equal.
std::vector<std::uintptr_t> KeyOf(const VKMHWBJournalList::Entry& entry) {
  std::vector<std::uintptr_t> key;
  for (const int value : {entry.type, entry.information, entry.inputs.Size()}) key.push_back(value);
  for (const VKMListPtrVKMGeometry* cells : {&entry.inputs, &entry.outputs}) {
    for (const VKMGeometry* cell : *cells) key.push_back(reinterpret_cast<std::uintptr_t>(cell));
  }
  return key;
}

}  // namespace

VKMHWBJournalList::VKMHWBJournalList(const VKMSoftwareConfiguration*) {}

void VKMHWBJournalList::Report(int type, const VKMListPtrVKMGeometry& inputs,
                               const VKMListPtrVKMGeometry& outputs, int information) {
  Append({type, inputs, outputs, information});
}

void VKMHWBJournalList::ReportCreation(const VKMListPtrVKMGeometry& origins, VKMGeometry* created,
                                       int information) {
  Report(kCreation, origins, {created}, information);
}

void VKMHWBJournalList::ReportDeletion(const VKMListPtrVKMGeometry& deleted) {
  Report(kDeletion, deleted, {});
}

void VKMHWBJournalList::Append(Entry entry) {
  for (const VKMGeometry* output : entry.outputs) {
    if (output) _entriesByOutput[output].push_back(Size() + 1);
  }
  _entries.Append(std::move(entry));
}

void VKMHWBJournalList::Duplicate(VKMHWBJournalList* target, int) const {
  if (!target) return;
  const int count = Size();  // The target may be this journal.
  for (int rank = 1; rank <= count; ++rank) target->Append(_entries[rank]);
}

void VKMHWBJournalList::Tass() {
  VKMList<Entry> entries = std::exchange(_entries, {});
  _entriesByOutput.clear();
  std::set<std::vector<std::uintptr_t>> seen;
  for (Entry& entry : entries) {
    if (seen.insert(KeyOf(entry)).second) Append(std::move(entry));
  }
}

void VKMHWBJournalList::FindFirsts(VKMGeometry* cell, VKMListPtrVKMGeometry& firsts, int) const {
  firsts.RemoveAll();
  if (!cell) return;
  std::vector<VKMGeometry*> lineage{cell};
  std::unordered_set<const VKMGeometry*> seen{cell};
  for (std::size_t next = 0; next < lineage.size(); ++next) {
    VKMGeometry* const current = lineage[next];
    bool hasAncestor = false;
    if (const auto found = _entriesByOutput.find(current); found != _entriesByOutput.end()) {
      for (const int rank : found->second) {
        for (VKMGeometry* input : _entries[rank].inputs) {
          if (!input || input == current) continue;
          hasAncestor = true;
          if (seen.insert(input).second) lineage.push_back(input);
        }
      }
    }
    if (!hasAncestor) firsts.Append(current);
  }
}
