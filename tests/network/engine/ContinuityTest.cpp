/*
 * Checks how the network engines judge smoothness across edges: crease codes per edge, the sectors
 * those codes cut around a node, and the continuity type between the two sides of an edge. Each
 * test builds edges, has nodes and loops computed, and only then queries the engine, since the
 * answers rest on the loops. Expected directions are carried through kSkewMotion, so they match a
 * network that is not aligned with the axes.
 */
#include "VKMBvqAlgoServices.h"
#include "VKMCldEdgeFaceServices.h"
#include "tests/network/engine/EngineTest.h"
#include "tests/support/BrepShapes.h"

namespace vkm::test {
namespace {

class NetworkContinuity : public EngineTest {
protected:
  // Codes come back in edge order, so entry i belongs to edge i + 1; the edge list filled
  // alongside is dropped.
  static VKMRawCollint CreaseCodes(const VKMBvqNetworkEngine& engine) {
    VKMListPtrVKMEdge edges;
    VKMRawCollint codes;
    engine.GetConstraintsEdges(edges, codes);
    return codes;
  }

  // Sets make the order of edges within a group irrelevant, while the multiset still counts a
  // group reported twice.
  static std::multiset<std::set<int>> Sectors(const VKMBvqNetworkEngine& engine, int node) {
    std::vector<std::vector<int>> groups;
    engine.GetMedianPlanes(node, groups);
    std::multiset<std::set<int>> sectors;
    for (const auto& group : groups) sectors.emplace(group.begin(), group.end());
    return sectors;
  }
};

TEST_F(NetworkContinuity, CornersTellTheBorderFromTheInsideAndCreasesCutANodeIntoSectors) {
  VKMListPtrVKMEdge edges = Grid(2, 2);
  edges[3] = MakeReversedEdge(edges[3]);
  // This thirteenth edge leaves a corner and ends in the open, so it bounds no cell; its expected
  // code is -1.
  edges.Append(Line({0, 0, 0}, {-9, -9, 0}));
  VKMBvqBaseNetworkAlgoV2 engine(factory, &data, kG0);
  Trace(engine, edges);
  const int centre = NodeAt(engine, {10, 10, 0});

  EXPECT_EQ(engine.UpdateCNConstraint(), 0);
  EXPECT_EQ(CreaseCodes(engine), (VKMRawCollint{1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, -1}));
  // Edges 3, 4, 8 and 11 are the ones coded 0 and meet at the centre; with no crease among them
  // they form one sector.
  EXPECT_EQ(Sectors(engine, centre), (std::multiset<std::set<int>>{{3, 4, 8, 11}}));

  // Creasing edges 3 and 4 cuts the centre in two. Both creases bound both sectors, so 3 and 4
  // appear twice, and 8 and 11 once each.
  engine.SetCNConstraints({0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  engine.UpdateCNConstraint();
  EXPECT_EQ(Sectors(engine, centre), (std::multiset<std::set<int>>{{3, 8, 4}, {3, 11, 4}}));

  int loop0 = 0, loop1 = 0;
  engine.GetLoopPartageEdge(4, loop0, loop1);
  VKMMathVector normal;
  ASSERT_EQ(engine.ComputeNormalAtLoopNode(4, loop0, centre, normal), 0);
  EXPECT_TRUE(Near(normal, kSkewMotion * VKMMathVector(0, 0, 1)));
  // The corner is not an end of edge 4, so the call must return 1 instead of 0.
  EXPECT_EQ(engine.ComputeNormalAtLoopNode(4, loop0, NodeAt(engine, {0, 0, 0}), normal), 1);
}

TEST_F(NetworkContinuity, CannotBeToldWithoutTwoLoops) {
  VKMBvqBaseNetworkAlgo first(factory, kG0);
  VKMBvqBaseNetworkAlgoV2 second(factory, &data, kG0);
  // Grid(1, 1) has a single cell, so the update returns 1 both before and after the loops exist;
  // codes stay 1 and node 1 keeps one sector.
  for (VKMBvqNetworkEngine* engine : std::vector<VKMBvqNetworkEngine*>{&first, &second}) {
    Add(*engine, Grid(1, 1));
    engine->ComputeNoeud();
    EXPECT_EQ(engine->UpdateCNConstraint(), 1);
    engine->ComputeLoops();
    EXPECT_EQ(engine->UpdateCNConstraint(), 1);
    EXPECT_EQ(CreaseCodes(*engine), (VKMRawCollint{1, 1, 1, 1}));
    EXPECT_EQ(Sectors(*engine, 1).size(), 1u);
  }
}

TEST_F(NetworkContinuity, ChainsAreJudgedAtTheJunctionWhicheverWayTheyWereDrawn) {
  // Edge 1 runs on into an arc. That meets the junction (-10, 10) heading along y, as the border
  // does from there, and leaves edge 1 heading along -x, as no border edge does.
  const Points points{{0, 0, 0},    {20, 0, 0},    {20, 30, 0}, {-10, 30, 0},
                      {-10, 10, 0}, {-30, -10, 0}, {20, -10, 0}};
  for (const bool isArcTurned : {false, true}) {
    for (const double bend : {0.0, 10.0}) {
      Points moved = points;
      // A bend of 10 moves the corner to (-20, 30), so the border leaves (-10, 10) about 27
      // degrees off y and the expected type falls from 3 to 1.
      moved[3].x -= bend;
      auto edges = Lines(moved, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}});
      const VKMMathVector left = kSkewMotion * VKMMathVector(-1, 0, 0);
      const VKMMathVector down = kSkewMotion * VKMMathVector(0, -1, 0);
      // Swapping the axes keeps the same quarter circle but reverses its run: (-10, 10) to (0, 0),
      // or back.
      const VKMMathPlane frame(kSkewMotion * VKMMathPoint(0, 10, 0), isArcTurned ? down : left,
                               isArcTurned ? left : down);
      edges.Append(MakeArcEdge(factory, frame, 10, 0, VKMPI / 2));
      VKMBvqBaseNetworkAlgo engine(factory, kG0);
      Trace(engine, edges);
      int type = 0;
      VKMMathVector direction;
      ASSERT_EQ(engine.ComputeLoopsContinuity(1, type, direction), 0);
      EXPECT_EQ(type, bend == 0 ? 3 : 1) << isArcTurned;
    }
  }

  // A path from the top border turns at (10, 3) and meets the bottom border at (20, 0), where that
  // border bends by 27 degrees: the path arrives 17 degrees off the border on its left, within an
  // angular tolerance of 20 degrees, whichever end of the path's first edge the walk starts from.
  for (const bool isReversed : {false, true}) {
    const Points corners{{0, 0, 0},   {20, 0, 0}, {30, 5, 0}, {30, 10, 0},
                         {10, 10, 0}, {0, 10, 0}, {10, 3, 0}};
    auto edges = Ring({corners.begin(), corners.begin() + 6});
    edges.Append(isReversed ? Line(corners[6], corners[4]) : Line(corners[4], corners[6]));
    // This last piece drops 3 over 10, about 17 degrees. Against the border edge towards (30, 5)
    // it would be about 43 degrees off, beyond the tolerance, so only the left side can give type
    // 3.
    edges.Append(Line(corners[6], corners[1]));
    VKMBvqBaseNetworkAlgo engine(factory, kG0);
    engine.SetTolAngulaire(20);
    Trace(engine, edges);
    int type = 0;
    VKMMathVector direction;
    ASSERT_EQ(engine.ComputeLoopsContinuity(7, type, direction), 0);
    EXPECT_EQ(type, 3) << isReversed;
  }

  VKMBvqBaseNetworkAlgo engine(factory, kG0);
  Trace(engine, Grid(2, 2));
  int type = 0;
  VKMMathVector direction;
  ASSERT_EQ(engine.ComputeLoopsContinuity(3, type, direction), 0);
  EXPECT_EQ(type, 3);
  EXPECT_TRUE(NearUpToSign(direction, kSkewMotion * VKMMathVector(0, 1, 0)));
}

TEST_F(NetworkContinuity, AnEdgeOfAFaceIsSmoothWhenTheNetworkLeavesInThatFacesPlane) {
  const VKMMathPlane frame(kSkewMotion * VKMMathPoint(), kSkewMotion * VKMMathVector(1, 2, 3));
  const VKMListPtrVKMFace faces =
      VKMBvqAlgoServices::GetFaceListFromBody(MakeBrepBlock(factory, frame, 10, 10, 10));
  VKMListPtrVKMEdge border;
  VKMCldEdgeFaceServices().ExtractEdgeFace(faces[1], border);
  VKMEdge* shared = border[1];
  VKMMathVector up;
  VKMCldEdgeFaceServices().GetNormalOnEdgeFace(shared, shared->GetStartParam(), faces[1], up);
  const VKMMathPoint start = shared->EvalPoint(shared->GetStartParam());
  const VKMMathPoint end = shared->EvalPoint(shared->GetEndParam());

  for (const double rise : {0.0, 8.0}) {
    // The tip lies off the edge in the face's plane when rise is 0. With a unit normal and an edge
    // of length 10, a rise of 8 tilts the triangle by about 39 degrees, well over the tolerance of
    // 16.
    const VKMMathPoint tip = shared->EvalMiddle() + Cross(up, end - start) + rise * up;
    VKMBvqBaseNetworkAlgo engine(factory, kG0);
    VKMRawCollint numbers;
    engine.AddEdge({shared, MakeLineEdge(factory, end, tip), MakeLineEdge(factory, tip, start)},
                   {faces[1]}, numbers);
    engine.SetTolAngulaire(16);  // more than snapping turns a normal
    engine.ComputeNoeud();
    engine.ComputeLoops();
    int type = 0;
    VKMMathVector direction;
    // The triangle is the only loop, so the face has to serve as the other side of edge 1.
    ASSERT_EQ(engine.ComputeLoopsContinuity(1, type, direction), 0);
    EXPECT_EQ(type, rise == 0 ? 3 : 1);
    // Edge 2 is one of the free lines, not an edge of the face, hence the return of 1.
    EXPECT_EQ(engine.ComputeEdgeFaceContinuity(2, type, direction), 1);
  }
}

}  // namespace
}  // namespace vkm::test
