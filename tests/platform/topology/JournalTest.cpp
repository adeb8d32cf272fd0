/*
 * Checks the journal that records which cells an operation made from which, together with two of
 * its users. Entries link old cells to new ones, and a search follows them back to the cells that
 * nothing else led to. The checker compares a result body with its inputs and the journal, and the
 * fast-run context just keeps old results and journals by rank.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/model/VKMTopData.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "platform/topology/journal/VKMHWBJournalList.h"
#include "platform/topology/journal/VKMTopCheckJournal.h"
#include "platform/topology/operators/VKMContextForFastRunExt.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

class Journal : public testing::Test {
protected:
  VKMListPtrVKMGeometry FirstsOf(VKMGeometry* cell) const {
    // The null put in beforehand must be gone from the result, which shows that the search clears
    // the list it is given.
    VKMListPtrVKMGeometry firsts{nullptr};
    journal.FindFirsts(cell, firsts, 2);
    return firsts;
  }

  ScopedFactory factory;
  VKMBody* block = MakeBrepBlock(factory, SkewFrame(), 1, 2, 3);
  // Members are built in this order: the edges need the block, and the block needs the factory.
  const std::vector<VKMEdge*> edges = block->GetAllEdges();
  VKMHWBJournalList journal;
};

TEST_F(Journal, FindsFirstsThroughMergesSelfReportsAndCycles) {
  journal.Report(23, {edges[0]}, {edges[0]});
  journal.Report(24, {edges[0]}, {edges[1], edges[2], nullptr});
  journal.Report(23, {edges[1], edges[3]}, {edges[4]});
  journal.Report(23, {edges[4], edges[2], nullptr}, {edges[5]});
  journal.Report(23, {edges[5]}, {edges[4]});
  journal.ReportDeletion({edges[5]});
  // Edge 5 comes from 4 and 2, and 4 from 1, 3 and 5 again, which closes the cycle. Both 1 and 2
  // come from 0, which is named once and, having only itself as a source, counts as a first.
  EXPECT_EQ(FirstsOf(edges[5]), (VKMListPtrVKMGeometry{edges[3], edges[0]}));
  EXPECT_EQ(FirstsOf(edges[0]), VKMListPtrVKMGeometry{edges[0]});
  EXPECT_EQ(FirstsOf(edges[9]), VKMListPtrVKMGeometry{edges[9]});
}

TEST_F(Journal, DropsOnlyExactRepeats) {
  VKMHWBJournalList own;
  own.ReportCreation({}, edges[0], 1);
  own.ReportCreation({}, edges[0], 2);
  own.Report(23, {edges[1], edges[2]}, {});
  own.Report(23, {edges[1]}, {edges[2]});
  // Copying a list into itself must double its four entries and then stop.
  own.Duplicate(&own);
  own.Duplicate(&journal, 1);
  EXPECT_EQ(journal.Size(), 8);
  journal.Tass();
  // Entries that differ just in the number, or in which side a cell stands on, are kept.
  ASSERT_EQ(journal.Size(), 4);
  EXPECT_EQ(journal.GetEntry(2).information, 2);
  EXPECT_EQ(FirstsOf(edges[2]), VKMListPtrVKMGeometry{edges[1]});
}

TEST_F(Journal, IsGoodOnceItAccountsForFacesAndTheEdgesOfWires) {
  VKMFace* face = MakeBrepSphere(factory, SkewFrame(), 1)->GetAllFaces()[0];
  VKMEdge* edge = BuildStraightEdge(*BuildVertex(*factory, {0, 0, 0}), *edges[0]->GetEndVertex());
  VKMBody* result = BuildShellBody(*factory, {{face}, {block->GetAllFaces()[0]}});
  AddWire(*result, {{edge}, {edges[0]}});
  journal.ReportCreation({}, face);

  const VKMTopData data(nullptr, &journal);
  std::ostringstream report;
  VKMTopCheckJournal checker(&data, result, &report);
  checker.AddInputBody(block);
  checker.Check();
  EXPECT_TRUE(checker.JournalIsNotGood());
  // The block's own face and edge need no entry, being part of an input. The sphere's edge is not
  // named either, as it bounds a face and is in no wire.
  EXPECT_EQ(report.str(),
            "Edge " + std::to_string(edge->GetPersistentTag()) + " is not in the journal\n");
  journal.Report(24, {edges[0]}, {edge});
  // A second check starts afresh and sees the new entry, since the data points to the live
  // journal.
  checker.Check();
  EXPECT_FALSE(checker.JournalIsNotGood());
}

TEST_F(Journal, IsHandedToAFastRunByRank) {
  const VKMRef context(new VKMContextForFastRunExt);
  EXPECT_EQ(context->GetRefCount(), 1);
  context->SetOldResult(2, block);
  context->SetOldJournal(1, &journal);
  EXPECT_EQ(context->GetOldResult(1), nullptr);
  EXPECT_EQ(context->GetOldResult(2), block);
  // Lowering the count drops the results above it and leaves the journals alone.
  context->SetNbOldResults(1);
  EXPECT_EQ(context->GetOldResult(2), nullptr);
  EXPECT_EQ(context->GetOldJournal(1), &journal);
}

}  // namespace
}  // namespace vkm::test
