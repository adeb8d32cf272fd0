#pragma once

#include "platform/base/VKMList.h"
#include "platform/base/VKMRefCounted.h"

class VKMBody;
class VKMHWBJournalList;

/// What a host hands to an operator before replaying it: the results of the previous run and the
/// journals written with them, by rank from 1. It owns none of them.
///
/// It starts with no reference: its first holder calls `AddRef`.
class VKM_EXPORT VKMOprTopologicalOperatorContextForFastRun : public vkm::RefCounted {
public:
  /// Keeps the first `count` ranks.
  virtual void SetNbOldResults(int count) = 0;

  /// The setters extend the ranks as needed, and raise the index error for a rank below 1.
  virtual void SetOldResult(int rank, VKMBody* result) = 0;
  virtual void SetOldJournal(int rank, VKMHWBJournalList* journal) = 0;

  /// Null until set.
  virtual VKMBody* GetOldResult(int rank) const = 0;
  virtual VKMHWBJournalList* GetOldJournal(int rank) const = 0;

protected:
  VKMOprTopologicalOperatorContextForFastRun() : RefCounted(NoReference{}) {}
  VKMOprTopologicalOperatorContextForFastRun(const VKMOprTopologicalOperatorContextForFastRun&)
      : RefCounted(NoReference{}) {}
  VKMOprTopologicalOperatorContextForFastRun& operator=(
      const VKMOprTopologicalOperatorContextForFastRun&) = default;
};

/// The fast-run context that operators derive theirs from.
class VKM_EXPORT VKMContextForFastRunExt : public VKMOprTopologicalOperatorContextForFastRun {
public:
  void SetNbOldResults(int count) override;
  void SetOldResult(int rank, VKMBody* result) override;
  void SetOldJournal(int rank, VKMHWBJournalList* journal) override;
  VKMBody* GetOldResult(int rank) const override;
  VKMHWBJournalList* GetOldJournal(int rank) const override;

private:
  struct OldRun {
    VKMBody* result = nullptr;
    VKMHWBJournalList* journal = nullptr;
  };

  OldRun& Slot(int rank);
  OldRun At(int rank) const;

  VKMList<OldRun> _runs;
};
