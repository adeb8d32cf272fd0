#pragma once

#include <iosfwd>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/topology/TopologyLists.h"

class VKMTopData;

/// How an operator treats an input body. The check is the same for every value.
enum VKMTopCheckJournalType { VKMTopCheckJournalInput = 32 };

/// Checks that a journal accounts for a result body: every face, and every edge of a wire, must be
/// a cell of an input body or the output of an entry.
class VKM_EXPORT VKMTopCheckJournal {
public:
  /// The journal is that of `data`; without one, only the input bodies account for cells. With a
  /// `report` stream the check is verbose: it prints the tags of the cells left over.
  VKMTopCheckJournal(const VKMTopData* data, const VKMBody* result, std::ostream* report = nullptr);

  /// Null is ignored.
  void AddInputBody(const VKMBody* body, VKMTopCheckJournalType type = VKMTopCheckJournalInput);

  void Check();

  /// 0 when the last check found the journal good; else 1, as before any check or without a result.
  int JournalIsNotGood() const { return _good ? 0 : 1; }

private:
  const VKMTopData* _data;
  const VKMBody* _result;
  std::ostream* _report;
  std::vector<const VKMBody*> _inputs;
  bool _good = false;
};
