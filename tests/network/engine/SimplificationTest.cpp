/*
 * Checks how edges that meet smoothly at a node are merged into one. ComputeNoeud has to run
 * before TopologySimplification, and the result is then read into lists with one slot for each
 * input edge. A merged edge leaves a null in its slot, and its code names the edge that took it
 * in.
 */
#include <cmath>

#include "tests/network/engine/EngineTest.h"

namespace vkm::test {
namespace {

class NetworkSimplification : public EngineTest {
protected:
  void Simplify(VKMBvqNetworkEngine& engine) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(engine.ComputeNoeud(), 0);
    ASSERT_EQ(engine.TopologySimplification(), 0);
    engine.GetTopologySimplificationResult(edges, faces, codes, groups);
  }

  VKMListPtrVKMEdge edges;
  VKMListPtrVKMFace faces;
  VKMRawCollint codes;
  std::vector<std::vector<int>> groups;
};

TEST_F(NetworkSimplification, MergesASmallKinkBetweenUnconstrainedEdges) {
  // A tolerance of -1 leaves a built-in limit that lets 4 degrees through but not 8. Code 1 on the
  // first edge still allows a merge, while codes 2 and 3 prevent it.
  const struct {
    double kink, tolerance;
    int code;
    bool merges;
  } cases[] = {{4, -1, 0, true}, {8, -1, 0, false}, {8, 10, 0, true}, {12, 10, 0, false},
               {4, 10, 1, true}, {4, 10, 2, false}, {4, 10, 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kink << ' ' << c.tolerance << ' ' << c.code);
    const Points points{
        {0, 0, 0}, {10, 0, 0}, {20, 10 * std::tan(c.kink * VKMDegreeToRadian), 0}, {0, 20, 0}};
    VKMBvqBaseNetworkAlgo engine(factory, kG0);
    // The second edge is drawn against the first, so the merge must also cope with opposite
    // directions.
    Add(engine, Lines(points, {{0, 1}, {2, 1}, {2, 3}, {3, 0}}));
    EXPECT_EQ(engine.TopologySimplification(), 1);
    engine.SetTolAngulaire(c.tolerance);
    engine.SetCNConstraints({c.code, 0, 0, 0});
    Simplify(engine);
    EXPECT_EQ(codes, (VKMRawCollint{1, c.merges ? 1 : 2, 3, 4}));
    EXPECT_NEAR(edges[1]->CalcLength(), c.merges ? 20 : 10, 0.2);
  }
}

TEST_F(NetworkSimplification, AChainBecomesOneEdgeThatOutlivesTheEngine) {
  const auto inputs = Ring({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {0, 20, 0}});
  {
    VKMBvqBaseNetworkAlgoV2 engine(factory, &data, kG0);
    Add(engine, inputs);
    engine.SetCNConstraints({0, 0, 1, 0, 0});
    Simplify(engine);
  }
  // Codes can form a chain: edge 2 went into 1, and 1 into 3, the constrained edge that keeps its
  // slot. Each group lists all the members directly.
  EXPECT_EQ(codes, (VKMRawCollint{3, 1, 3, 4, 5}));
  EXPECT_EQ(groups, (std::vector<std::vector<int>>{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {4}, {5}}));
  ASSERT_EQ(edges, (VKMListPtrVKMEdge{nullptr, nullptr, edges[3], inputs[4], inputs[5]}));
  EXPECT_FALSE(edges[3]->IsGone());
  EXPECT_NEAR(edges[3]->CalcLength(), 30, 1e-6);
  for (const VKMEdge* input : inputs) EXPECT_FALSE(input->IsGone());

  EXPECT_EQ(journal.Size(), 2);
  VKMListPtrVKMGeometry firsts;
  journal.FindFirsts(edges[3], firsts);
  EXPECT_EQ(std::set<VKMGeometry*>(firsts.begin(), firsts.end()),
            (std::set<VKMGeometry*>{inputs[1], inputs[2], inputs[3]}));
}

TEST_F(NetworkSimplification, ASmoothRingKeepsTwoEdgesBetweenTwoNodes) {
  VKMBvqBaseNetworkAlgo engine(factory, kG0);
  for (int i = 0; i < 3; ++i) {
    Add(engine,
        {MakeArcEdge(factory, SkewFrame({4, -3, 2}), 10, VKM2PI * i / 3, VKM2PI * (i + 1) / 3)});
  }
  Simplify(engine);
  double length = 0;
  int kept = 0;
  for (const VKMEdge* edge : edges) {
    if (!edge) continue;
    ++kept;
    length += edge->CalcLength();
    const VKMCrvLimits limits = edge->GetLimits();
    // One merge of the three arcs leaves 240 and 120 degrees, both with a chord of about 17.3. A
    // closed edge would give 0 here.
    EXPECT_GT(edge->EvalPoint(limits.GetLow()).DistanceTo(edge->EvalPoint(limits.GetHigh())), 10);
  }
  EXPECT_EQ(kept, 2);
  EXPECT_NEAR(length, VKM2PI * 10, 0.01);
}

}  // namespace
}  // namespace vkm::test
