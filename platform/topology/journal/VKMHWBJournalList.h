#pragma once

#include <unordered_map>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/model/VKMGeometry.h"

class VKMSoftwareConfiguration;

/// What an operator did to cells: an ordered list of entries.
///
/// It owns no cell and never looks into one, so it outlives the operator that wrote it. It takes
/// entries as they come: a cell reported to itself, a null output, no output, a repeated deletion.
class VKM_EXPORT VKMHWBJournalList {
public:
  /// Entry types.
  static constexpr int kCreation = 21;
  static constexpr int kDeletion = 22;
  static constexpr int kModification = 23;  ///< Modified or merged.
  static constexpr int kSubdivision = 24;   ///< Split or rebuilt.

  struct Entry {
    int type = kCreation;
    VKMListPtrVKMGeometry inputs;
    VKMListPtrVKMGeometry outputs;
    int information = 0;  ///< The reporter's own number; 0 for none.

    bool operator==(const Entry&) const = default;
  };

  /// The journal is the same under every configuration.
  explicit VKMHWBJournalList(const VKMSoftwareConfiguration* configuration = nullptr);

  void Report(int type, const VKMListPtrVKMGeometry& inputs, const VKMListPtrVKMGeometry& outputs,
              int information = 0);

  /// `origins` may be empty.
  void ReportCreation(const VKMListPtrVKMGeometry& origins, VKMGeometry* created,
                      int information = 0);
  void ReportDeletion(const VKMListPtrVKMGeometry& deleted);

  /// Entries count from 1; a rank out of range raises the index error.
  int Size() const { return _entries.Size(); }
  const Entry& GetEntry(int rank) const { return _entries[rank]; }
  const VKMList<Entry>& GetEntries() const { return _entries; }

  /// Whether some entry has the cell among its outputs.
  bool HasOutput(const VKMGeometry* cell) const { return _entriesByOutput.contains(cell); }

  /// Appends all entries to `target`; a null target is ignored, and so is `mode`.
  void Duplicate(VKMHWBJournalList* target, int mode = 1) const;

  /// Drops every entry that exactly repeats an earlier one.
  void Tass();

  /// Follows the entries backwards from `cell`, and replaces `firsts` by the cells found that have
  /// no ancestor but themselves, each once. A cell that was never reported is its own first.
  /// `mode` is ignored.
  void FindFirsts(VKMGeometry* cell, VKMListPtrVKMGeometry& firsts, int mode = 2) const;

private:
  void Append(Entry entry);

  VKMList<Entry> _entries;
  std::unordered_map<const VKMGeometry*, std::vector<int>> _entriesByOutput;
};
