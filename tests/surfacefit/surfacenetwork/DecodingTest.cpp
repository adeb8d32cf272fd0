/*
 * Checks how a network of curve loops is decoded into shared edges and nodes, constrained,
 * validated and put in filling order. A typical case gives the loops with AddMesh, has DecodeTopo
 * number their edges and nodes from 1, sets node normals and edge constraints by those numbers,
 * and only then calls ValidCurveNetwork, whose results the remaining queries read. Most cases use
 * four quads laid two by two, so twelve edges and nine nodes. The fixture's edges and nodes lists
 * hold the latest decoding, and a status of 0 means success.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VKMBvqSurfaceNetworkAlgo.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/math/VKMMathPlane.h"
#include "tests/support/Near.h"
#include "tests/surfacefit/surfacenetwork/SurfaceNetworkTest.h"

namespace vkm::test {
namespace {

using Decoding = SphereQuads;

// Loop 1 brings edges 1 to 4 and nodes 1 to 4. Loop 2 shares xArcs[1][0] with it and adds three
// edges and two nodes, loop 3 does the same across yArcs[1][0], and loop 4 adds two edges and one
// node: 4 + 3 + 3 + 2 = 12 edges and 4 + 2 + 2 + 1 = 9 nodes. Constraint codes and normals are
// given by these numbers, so a change of numbering would shift them to other edges.
TEST_F(Decoding, NumbersEdgesAndNodesAsTheCellsFirstMeetThem) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  Decode(network);
  const VKMListPtrVKMCell expectedEdges{yArcs[0][0], xArcs[1][0], yArcs[1][0], xArcs[0][0],
                                        yArcs[0][1], xArcs[2][0], yArcs[1][1], xArcs[1][1],
                                        yArcs[2][0], xArcs[0][1], xArcs[2][1], yArcs[2][1]};
  EXPECT_EQ(edges, expectedEdges);
  const auto& v = vertices;
  const VKMListPtrVKMVertex expectedNodes{v[0][0], v[1][0], v[1][1], v[0][1], v[2][0],
                                          v[2][1], v[1][2], v[0][2], v[2][2]};
  EXPECT_EQ(nodes, expectedNodes);
}

// Edges 2, 3, 7 and 8 are the ones that two quads share, xArcs[1][0], yArcs[1][0], yArcs[1][1] and
// xArcs[1][1]; they get code 1 and the eight border edges get 0.
TEST_F(Decoding, ProposesTangencyOnTheInnerEdgesAlone) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  Decode(network);
  ASSERT_EQ(network.ValidCurveNetwork(), 0);
  VKMRawCollint codes;
  VKMListPtrVKMMathVector normals;
  network.GetConstraint(codes, normals);
  EXPECT_EQ(codes, (VKMRawCollint{0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(normals.Size(), 12);

  // A code of -1 stays, with an upward normal; the others are proposed again.
  VKMRawCollint kept(codes);
  kept[1] = -1;
  kept[2] = 0;
  // New codes take effect at the next ValidCurveNetwork. Edge 2, given as 0, comes back as 1
  // because it is an inner edge, while the -1 on edge 1 survives.
  ASSERT_TRUE(network.UpdateConstraint(kept));
  ASSERT_EQ(network.ValidCurveNetwork(), 0);
  // The output list is written in place over its first twelve entries: a shorter list grows to
  // twelve, and a longer one keeps its tail, so entry 13 is still 9.
  VKMRawCollint longer(VKMRawCollint{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  VKMRawCollint shorter{9};
  network.GetConstraint(longer, normals);
  network.GetConstraint(shorter, normals);
  EXPECT_EQ(shorter, (VKMRawCollint{-1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(longer[12], 0);
  EXPECT_EQ(longer[13], 9);
  EXPECT_TRUE(Near(*normals[1], {0, 0, 1}, 0));
}

// The engine counts edge ends from the lower parameter of the curve: an edge that runs against its
// curve has its start end at its second vertex. Were its ends given the other way round, its nodes
// would lie half way along it and the engine would drag the edges there.
TEST_F(Decoding, LeavesEveryEdgeOnItsVertices) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  Decode(network);
  ASSERT_EQ(network.ValidCurveNetwork(), 0);
  // Makes sure that the network holds an edge running against its curve; without one the loop
  // below would pass whichever way the ends were counted.
  ASSERT_LT(xArcs[1][0]->GetOrientation(), 0);
  for (int loop = 1; loop <= 4; ++loop) {
    SCOPED_TRACE(loop);
    VKMListPtrVKMEdge loopEdges;
    VKMListPtrVKMFace faces;
    VKMListPtrVKMCurve ribbons;
    VKMRawCollint flags, numbers;
    ASSERT_EQ(network.GetInfoLoopToFill(loop, loopEdges, faces, ribbons, flags, numbers), 0);
    ASSERT_EQ(loopEdges.Size(), 4);
    for (int i = 1; i <= 4; ++i) {
      // The numbers returned with a loop index the decoded edge list, which ties each edge of the
      // loop to the edge it was made from.
      const VKMEdge& given = *static_cast<VKMEdge*>(edges[numbers[i]]);
      for (const short side : {VKMEdge::kStart, VKMEdge::kEnd}) {
        const VKMMathPoint end = loopEdges[i]->EvalPoint(loopEdges[i]->GetParam(side));
        // Either vertex will do, since the returned edge may run the other way from the given one;
        // an end lying part way along the edge is far from both.
        EXPECT_LT(std::min(end.DistanceTo(given.GetStartVertex()->GetPosition()),
                           end.DistanceTo(given.GetEndVertex()->GetPosition())),
                  1e-6);
      }
    }
  }
}

// Two quads side by side have 4 + 4 - 1 = 7 edges when the shared one is recognised, and 8 when it
// is not. The nodes stay at 6 in both halves, because the vertices are the same.
TEST_F(Decoding, OneEdgeForTwoCellsOnOneCurveAndTwoForTwoCurves) {
  // The second quad names the shared edge by a cell of its own, the other way round.
  Loop left = Quad(0, 0);
  Loop right = Quad(1, 0);
  VKMEdge* shared = static_cast<VKMEdge*>(left.cells[2]);
  right.cells[4] = MakeReversedEdge(shared);
  right.orientations[4] = 1;
  VKMBvqSurfaceNetworkAlgo network(factory);
  network.AddMesh(left.cells, left.orientations);
  network.AddMesh(right.cells, right.orientations);
  ASSERT_EQ(network.DecodeTopo(edges, nodes), 0);
  EXPECT_EQ(edges.Size(), 7);
  EXPECT_EQ(nodes.Size(), 6);
  VKMRawColldouble normals;
  // Three numbers for each node, in node order: 18 for the six nodes.
  for (int node = 1; node <= 6; ++node) normals.Append({0, 0, 1});
  network.SetNodeNormal(normals);
  VKMListPtrVKMCell faces;
  faces.Resize(7, nullptr);
  ASSERT_TRUE(network.SetConstraint(faces, VKMRawCollint(std::vector<int>(7)), {}));
  EXPECT_EQ(network.ValidCurveNetwork(), 0) << "the two loops run the shared edge both ways";

  // The same vertices on another curve make a double edge.
  right.cells[4] = Arc({1, 0}, {1, 1}, false);
  // The reset lets the same object take loops and decode again; without it the second DecodeTopo
  // would answer 1, as for a network decoded already.
  network.ResetCurveNetworkDefinition();
  network.AddMesh(left.cells, left.orientations);
  network.AddMesh(right.cells, right.orientations);
  ASSERT_EQ(network.DecodeTopo(edges, nodes), 0);
  EXPECT_EQ(edges.Size(), 8);
  EXPECT_EQ(nodes.Size(), 6);
}

// The second loop runs the same edge backwards and adds neither an edge nor a node. The vertex is
// listed twice because the start and the end of the edge each take a node.
TEST_F(Decoding, AClosedEdgeFirstMetGivesItsVertexTwoNodes) {
  const VKMMathPlane frame(kCentre, kSkewMotion * VKMMathVector(1, 0, 0),
                           kSkewMotion * VKMMathVector(0, 1, 0));
  VKMEdge* circle = MakeArcEdge(factory, frame, 30, 0, 2 * VKMPI);
  VKMVertex* vertex = circle->GetStartVertex();
  // Rebuilds the full circle with one vertex at both ends, which is what makes the edge closed.
  VKMEdge* closed = BuildEdge(*circle->GetFirstCurve(), circle->GetLimits(), vertex, vertex);
  VKMBvqSurfaceNetworkAlgo network(factory);
  network.AddMesh({closed}, {1});
  network.AddMesh({closed}, {-1});
  ASSERT_EQ(network.DecodeTopo(edges, nodes), 0);
  EXPECT_EQ(edges, VKMListPtrVKMCell{closed});
  EXPECT_EQ(nodes, (VKMListPtrVKMVertex{vertex, vertex}));
}

TEST_F(Decoding, RefusesBrokenLoops) {
  const Loop quad = Quad(0, 0);
  struct Case {
    const char* name;
    Loop loop;
    int status;
  };
  // Works on a copy of the good quad, so that each case differs from it in one position only.
  // Positions count from 1.
  const auto changed = [&](int position, VKMCell* cell, int orientation) {
    Loop loop = quad;
    loop.cells[position] = cell;
    loop.orientations[position] = orientation;
    return loop;
  };
  // The quad the other way round, from a first cell with any orientation but 1.
  const Loop backwards{{yArcs[0][0], xArcs[0][0], yArcs[1][0], xArcs[1][0]}, {7, 1, 1, -1}};
  Loop shortList = quad;
  shortList.orientations.RemovePosition(4);
  const Case cases[] = {
      {"any first orientation reverses", backwards, 0},
      {"the first cell reversed", changed(1, yArcs[0][0], 7), 2},
      {"the last cell is not tested", changed(4, xArcs[2][1], -1), 0},
      {"a middle cell off the loop", changed(2, xArcs[2][1], 1), 2},
      {"a middle orientation of 0", changed(3, yArcs[1][0], 0), 2},
      {"a null cell", changed(3, nullptr, -1), 2},
      {"a cell that is no edge", changed(3, vertices[0][0], -1), 2},
      {"a short orientation list", shortList, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VKMBvqSurfaceNetworkAlgo network(factory);
    network.AddMesh(c.loop.cells, c.loop.orientations);
    EXPECT_EQ(network.DecodeTopo(edges, nodes), c.status);
    // A decoding that failed counts as done too: the second call answers 1 even where the first
    // answered 2.
    EXPECT_EQ(network.DecodeTopo(edges, nodes), 1) << "decoded already";
    if (c.status != 0) {
      // The calls that follow must cope with a network whose decoding stopped part way: validation
      // and mesh building report failure, and the order lists one loop at most.
      EXPECT_NE(network.ValidCurveNetwork(), 0) << "half decoded";
      VKMRawCollint order;
      network.GetBestOrder({}, order);
      EXPECT_LE(order.Size(), 1);
      VKMBody* body = nullptr;
      VKMFace* face = nullptr;
      double a = 0, b = 0, d = 0;
      int n = 0;
      float *x = nullptr, *y = nullptr, *z = nullptr;
      EXPECT_NE(network.BuildMesh(1, body, face, a, b, d, n, x, y, z), 0);
      // The answer is 0 because validation has been tried above; a decoded network that has not
      // been through ValidCurveNetwork answers 1, as UndoesNothingWithoutAnEngine shows.
      EXPECT_EQ(network.RemoveFacePourUneMaille(1), 0);
    }
  }

  VKMBvqSurfaceNetworkAlgo network(factory);
  EXPECT_EQ(network.DecodeTopo(edges, nodes), 1);
  network.AddMesh({}, {});
  EXPECT_EQ(network.DecodeTopo(edges, nodes), 1) << "an empty loop is no loop";
  network.AddMesh(quad.cells, quad.orientations);
  network.ResetCurveNetworkDefinition();
  EXPECT_EQ(network.DecodeTopo(edges, nodes), 2) << "no loop left";
}

// Twelve edges need twelve faces and twelve codes. One face too few and one code too many are each
// refused, and the zeros read back at the end show that no refused code was stored.
TEST_F(Decoding, RefusesConstraintsOfAnotherSize) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  Decode(network);
  VKMListPtrVKMCell faces;
  faces.Resize(11, nullptr);
  VKMRawCollint codes;
  codes.Resize(12, -1);
  EXPECT_FALSE(network.SetConstraint(faces, codes, {}));
  faces.Append(nullptr);
  codes.Append(0);
  EXPECT_FALSE(network.SetConstraint(faces, codes, {}));
  EXPECT_FALSE(network.UpdateConstraint(codes));
  VKMRawCollint kept;
  VKMListPtrVKMMathVector normals;
  network.GetConstraint(kept, normals);
  EXPECT_EQ(kept, VKMRawCollint(std::vector<int>(12)));
  EXPECT_TRUE(normals.IsEmpty()) << "before validation";
}

// Loops 1 and 4 touch only at the middle node, as do 2 and 3, so neither pair are neighbours. From
// 4 the first wave is 2 and 3, and 1 comes last. In the third case the repeated 3 and the numbers
// 0, 9 and -1, which name no loop, are dropped, and the order starts from 3 alone.
TEST_F(Decoding, OrdersTheLoopsBreadthFirst) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  Decode(network);
  const struct {
    VKMRawCollint given;
    VKMRawCollint order;
  } cases[] = {
      {{}, {1, 2, 3, 4}},
      {{4}, {4, 2, 3, 1}},
      {{3, 3, 0, 9, -1}, {3, 1, 4, 2}},
      // The neighbours that a wave brings in rank as the loops that start a wave do.
      {{2, 3}, {2, 3, 1, 4}},
  };
  for (const auto& c : cases) {
    VKMRawCollint order;
    EXPECT_EQ(network.GetBestOrder(c.given, order), 1);
    EXPECT_EQ(order, c.order);
  }

  // Loops given since the decoding have no scores, and so no place.
  network.AddMesh(Quad(0, 0).cells, Quad(0, 0).orientations);
  VKMRawCollint order;
  EXPECT_EQ(network.GetBestOrder({}, order), 1);
  EXPECT_EQ(order, (VKMRawCollint{1, 2, 3, 4}));
}

// The loop numbers follow the order in which the loops are given, and a network drawn from curves
// that run the other way gives each loop the other way round from another start: the order of the
// quads, and so the faces fitted in it, stay. Quads (i, j) of 0.4 and 0.3 by 0.35 and 0.5 rank by
// their perimeters 0.75, 0.65, 0.9 and 0.8 (times about 100).
TEST_F(Decoding, OrdersTheSameLoopsAlikeWhicheverWayTheyRun) {
  // The quads come as (0, 0), (1, 0), (0, 1), (1, 1). Quad 1 has the smallest perimeter, 0.65, and
  // starts; its neighbours 0 and 3 would follow by rank, 0.75 before 0.8, and quad 2 lies across
  // from it and comes last.
  const std::vector<Loop> quads =
      MakeQuadLoops(factory, {-0.4, 0, 0.3}, {-0.35, 0, 0.5}, kSkewMotion);
  const auto orderOfQuads = [&](bool isTurned) {
    VKMBvqSurfaceNetworkAlgo network(factory);
    // The leading 0 is a filler, so that loop numbers, which start at 1, index the list directly.
    std::vector<int> quadOfLoop{0};
    for (int quad = 0; quad < 4; ++quad) {
      const Loop& given = quads[isTurned ? 3 - quad : quad];
      Loop loop;
      for (int k = 0; k < 4; ++k) {
        // For k = 0 to 3 the turned positions are 2, 1, 4, 3: the same cycle walked backwards from
        // the second cell. The orientations are negated to match.
        const int position = isTurned ? 1 + (5 - k) % 4 : 1 + k;
        loop.cells.Append(given.cells[position]);
        loop.orientations.Append(isTurned ? -given.orientations[position]
                                          : given.orientations[position]);
      }
      network.AddMesh(loop.cells, loop.orientations);
      quadOfLoop.push_back(isTurned ? 3 - quad : quad);
    }
    EXPECT_EQ(network.DecodeTopo(edges, nodes), 0);
    VKMRawCollint order;
    network.GetBestOrder({}, order);
    std::vector<int> result;
    // Translates loop numbers back to quads so that both runs compare. Turned, the loops stand for
    // quads 3, 2, 1, 0, and the expected result means the loop order 3, 4, 1, 2.
    for (const int loop : order) result.push_back(quadOfLoop[loop]);
    return result;
  };
  EXPECT_EQ(orderOfQuads(false), (std::vector<int>{1, 0, 3, 2}));
  EXPECT_EQ(orderOfQuads(true), (std::vector<int>{1, 0, 3, 2}));
}

// With four loops, 0 and 5 are out of range and give 2. A valid number gives 1 before validation
// and 0 after it.
TEST_F(Decoding, UndoesNothingWithoutAnEngine) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  Decode(network);
  EXPECT_EQ(network.RemoveFacePourUneMaille(0), 2);
  EXPECT_EQ(network.RemoveFacePourUneMaille(5), 2);
  EXPECT_EQ(network.RemoveFacePourUneMaille(1), 1);
  ASSERT_EQ(network.ValidCurveNetwork(), 0);
  EXPECT_EQ(network.RemoveFacePourUneMaille(1), 0) << "an empty loop stays empty";
}

// A shared edge must be run in opposite directions by its two loops. Turning loop 2 alone breaks
// this on its edges with loops 1 and 4, and validation gives 11; turning all four keeps every pair
// opposite.
TEST_F(Decoding, RefusesALoopRunTheOtherWayFromItsNeighbours) {
  const auto reversed = [](Loop loop) {
    Loop back;
    for (int k = loop.cells.Size(); k >= 1; --k) {
      back.cells.Append(loop.cells[k]);
      back.orientations.Append(-loop.orientations[k]);
    }
    return back;
  };
  // Either loop of a shared edge could be the one given the wrong way round: none is turned.
  const struct {
    const char* name;
    std::vector<bool> isReversed;
    int code;
  } cases[] = {{"one reversed", {false, true, false, false}, 11},
               {"all reversed", {true, true, true, true}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMBvqSurfaceNetworkAlgo network(factory);
    const std::vector<Loop> quads = Quads();
    for (std::size_t k = 0; k < quads.size(); ++k) {
      const Loop loop = c.isReversed[k] ? reversed(quads[k]) : quads[k];
      network.AddMesh(loop.cells, loop.orientations);
    }
    ASSERT_EQ(network.DecodeTopo(edges, nodes), 0);
    // Constraints are set by edge and node number, so this has to come after DecodeTopo and before
    // validation.
    Constrain(network);
    EXPECT_EQ(network.ValidCurveNetwork(), c.code);
  }
}

TEST_F(Decoding, ReportsTheEngineRefusal) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  Decode(network);
  // One normal for nine nodes, where 27 numbers are needed; the mismatch surfaces at validation,
  // as status 6.
  network.SetNodeNormal({0, 0, 1});
  EXPECT_EQ(network.ValidCurveNetwork(), 6);
  // Without a factory the status is 100, even with no loop given.
  VKMBvqSurfaceNetworkAlgo orphan(nullptr);
  EXPECT_EQ(orphan.ValidCurveNetwork(), 100);
}

}  // namespace
}  // namespace vkm::test
