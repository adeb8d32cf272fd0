/*
 * Checks that ComputeCurveTangency bends edges that meet at a slight kink until they share a
 * tangent. It needs an angular tolerance, and its results have one slot for each input edge.
 * Tangents are then read back from the engine at the node where the kink was.
 */
#include <cmath>

#include "tests/network/engine/EngineTest.h"

namespace vkm::test {
namespace {

class NetworkTangency : public EngineTest {
protected:
  /// Edges 1 and 2 meet with a kink of 4 degrees; edge 5 hangs from there, straight on from edge 1.
  VKMListPtrVKMEdge KinkedRing() {
    const double kink = 4 * VKMDegreeToRadian;
    return Lines({{-10, 0, 0},
                  {0, 0, 0},
                  {10 * std::cos(kink), 10 * std::sin(kink), 0},
                  {0, 20, 0},
                  {30, 0, 0}},
                 {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}});
  }
};

TEST_F(NetworkTangency, FreeEndsMeetHalfWayOrFollowAConstrainedOne) {
  for (const int code : {0, 1}) {
    const VKMListPtrVKMEdge inputs = KinkedRing();
    VKMBvqBaseNetworkAlgoV2 engine(factory, &data, kG0);
    Add(engine, inputs);
    engine.SetCNConstraints({code, 0, 0, 0, 0});
    // The tolerance has to exceed the kink of 4 degrees for the edges to be bent.
    engine.SetTolAngulaire(5);
    engine.ComputeNoeud();
    const int reportsBefore = CountReports(VKMHWBJournalList::kModification);
    VKMListPtrVKMEdge results;
    engine.ComputeCurveTangency(results);

    ASSERT_EQ(results.Size(), 5);
    EXPECT_EQ(results[1] == inputs[1], code != 0);
    EXPECT_EQ(results[5], inputs[5]);
    // All five edges are reported, even those handed back unchanged.
    EXPECT_EQ(CountReports(VKMHWBJournalList::kModification) - reportsBefore, 5);
    // Two free edges each turn by 2 degrees. With edge 1 fixed, edge 2 turns by the full 4 and
    // ends up at heading 0.
    const double heading = code == 0 ? 2 * VKMDegreeToRadian : 0;
    const auto expected = kSkewMotion * VKMMathVector(std::cos(heading), std::sin(heading), 0);
    for (const int edge : {1, 2}) {
      VKMMathVector tangent;
      ASSERT_EQ(engine.ComputeTangentAtEdgeNode(edge, NodeAt(engine, {0, 0, 0}), tangent), 0);
      // Tangents point from the node into the edge, so that of edge 1, which arrives here, is
      // negated.
      EXPECT_TRUE(Near(edge == 1 ? -tangent : tangent, expected, 1e-6)) << code;
    }
  }
}

TEST_F(NetworkTangency, GivesNothingWithoutAToleranceAndNullsForASingleEdge) {
  VKMBvqBaseNetworkAlgo engine(factory, kG0);
  VKMListPtrVKMEdge edges{Line({0, 0, 0}, {10, 0, 0})};
  Add(engine, edges);
  engine.ComputeCurveTangency(edges);
  // With no tolerance set, the list passed in is emptied.
  EXPECT_TRUE(edges.IsEmpty());
  engine.SetTolAngulaire(5);
  engine.ComputeCurveTangency(edges);
  engine.GetDebugEdgesContinuity(edges);
  EXPECT_EQ(edges, VKMListPtrVKMEdge{nullptr});
}

}  // namespace
}  // namespace vkm::test
