/*
 * Keeps the old results and journals in one list of pairs by rank, which the setters grow and the
 * getters leave alone.
 */
#include "platform/topology/operators/VKMContextForFastRunExt.h"

void VKMContextForFastRunExt::SetNbOldResults(int count) { _runs.Resize(count, OldRun()); }

void VKMContextForFastRunExt::SetOldResult(int rank, VKMBody* result) {
  Slot(rank).result = result;
}

void VKMContextForFastRunExt::SetOldJournal(int rank, VKMHWBJournalList* journal) {
  Slot(rank).journal = journal;
}

VKMBody* VKMContextForFastRunExt::GetOldResult(int rank) const { return At(rank).result; }

VKMHWBJournalList* VKMContextForFastRunExt::GetOldJournal(int rank) const {
  return At(rank).journal;
}

VKMContextForFastRunExt::OldRun& VKMContextForFastRunExt::Slot(int rank) {
  // On an empty list, rank 3 makes ranks 1 to 3, the first two holding null pointers.
  if (rank > _runs.Size()) SetNbOldResults(rank);
  return _runs[rank];
}

VKMContextForFastRunExt::OldRun VKMContextForFastRunExt::At(int rank) const {
  return rank >= 1 && rank <= _runs.Size() ? _runs[rank] : OldRun();
}
