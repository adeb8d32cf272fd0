/*
 * Checks how the network engine numbers edges, gathers their ends into nodes and gives each node a
 * normal. Edges go in first, then constraint codes or a mesh where a case needs them, and
 * ComputeNoeud turns them into nodes that the getters read. The shapes are mostly drawn in the
 * plane z = 0 and carried by kSkewMotion, so expected points and vectors are moved the same way
 * before they are compared. Edge and node numbers start at 1, and 0 stands for a refused edge.
 */
#include <cmath>
#include <limits>

#include "tests/network/engine/EngineTest.h"

namespace vkm::test {
namespace {

using NetworkNodes = EngineTest;

TEST_F(NetworkNodes, RefusedEdgesTakeNoNumberAndWrongListsChangeNothing) {
  VKMEdge* line = Line({0, 0, 0}, {10, 0, 0});
  const VKMListPtrVKMEdge edges{nullptr, MakeReversedEdge(line), line};
  VKMRawCollint numbers;
  // With no factory the reversed edge is refused like the null one, so the plain line becomes edge
  // 1. The engine below has a factory and takes both, which makes the line edge 2.
  VKMBvqBaseNetworkAlgo withoutFactory(nullptr, kG0);
  withoutFactory.AddEdge(edges, {}, numbers);
  EXPECT_EQ(numbers, (VKMRawCollint{0, 0, 1}));

  VKMBvqBaseNetworkAlgoV2 engine(factory, nullptr, kG0);
  engine.AddEdge(edges, {}, numbers);
  EXPECT_EQ(numbers, (VKMRawCollint{0, 1, 2}));
  EXPECT_EQ(engine.SetCNEdgesToTrack({0, 256}), 0);
  // Two edges were taken, so a list of one entry has the wrong length and is turned down with 1.
  // The marks {0, 256} set just before must survive it, as the IsEdgeModified calls below confirm.
  EXPECT_EQ(engine.SetCNEdgesToTrack({1}), 1);
  EXPECT_EQ(engine.SetCNConstraints({1}), 1);
  EXPECT_FALSE(engine.UpdateSNConstraint({1}));
  EXPECT_EQ(engine.SetPolygon(nullptr), 1);
  int mark = 0;
  EXPECT_FALSE(engine.IsEdgeModified(1, mark));
  EXPECT_TRUE(engine.IsEdgeModified(2, mark));
  EXPECT_EQ(mark, 256);

  VKMEdge* edge = nullptr;
  VKMFace* face = nullptr;
  // Here 1 means that the edge was found and 0 that the number is out of range, the opposite of
  // ComputeNoeud, where 0 is success.
  EXPECT_EQ(engine.GetEdgeEtTypeInfo(2, edge, face), 1);
  EXPECT_EQ(edge, line);
  EXPECT_EQ(engine.GetEdgeEtTypeInfo(3, edge, face), 0);
  double xyz[3];
  // No nodes have been computed yet, so the call reports 1 and fills in a sentinel. The two engine
  // classes use different ones: the largest double here, 1e30 in the base class.
  EXPECT_EQ(engine.GetCoordsNoeud(1, xyz), 1);
  EXPECT_EQ(xyz[2], std::numeric_limits<double>::max());
  EXPECT_EQ(withoutFactory.GetCoordsNoeud(1, xyz), 1);
  EXPECT_EQ(xyz[2], 1e30);
  EXPECT_EQ(VKMBvqBaseNetworkAlgo(factory, std::nan("")).ComputeNoeud(), 2);
}

TEST_F(NetworkNodes, LieAtTheMeanOfTheirEndsOrOnAConstrainedOne) {
  VKMBvqBaseNetworkAlgo engine(factory, kG0);
  // The ends miss each other by 0.3, 0.2 and 0.4 at the three corners, and each pair must still
  // make one node.
  Add(engine, {Line({0, 0, 0}, {10, 0, 0}), MakeReversedEdge(Line({10, 0.2, 0}, {0, 10, 0})),
               Line({0, 0.3, 0}, {0, 10.4, 0})});
  const auto expectNodes = [&](const Points& expected) {
    ASSERT_EQ(engine.ComputeNoeud(), 0);
    ASSERT_EQ(engine.GetNbreNoeud(), 3);
    for (int node = 1; node <= 3; ++node) {
      VKMMathPoint position;
      engine.GetCoordsNoeud(node, position);
      EXPECT_TRUE(Near(position, kSkewMotion * expected[node - 1]));
    }
  };
  // The first node is the mean of (0, 0, 0) and (0, 0.3, 0), hence 0.15. Once edge 2 has code 2,
  // the nodes at its ends move onto them, while the first node, which edge 2 does not reach, stays
  // at the mean.
  expectNodes({{0, 0.15, 0}, {10, 0.1, 0}, {0, 10.2, 0}});
  engine.SetCNConstraints({0, 2, 0});
  expectNodes({{0, 0.15, 0}, {10, 0.2, 0}, {0, 10, 0}});

  // The reversed edge starts at its low parameter all the same.
  VKMMathVector tangent;
  ASSERT_EQ(engine.ComputeTangentAtEdgeNode(2, 2, tangent), 0);
  EXPECT_TRUE(Near(tangent, kSkewMotion * VKMMathVector(-10, 9.8, 0).Normalized()));
  // Edge 2 joins nodes 2 and 3, so asking for its tangent at node 1 fails.
  EXPECT_EQ(engine.ComputeTangentAtEdgeNode(2, 1, tangent), 1);

  double gap = 0;
  VKMMathPoint place;
  engine.GetDistanceMin(gap, place);
  // This is the distance between the ends of edge 1 as drawn. Nodes 1 and 3 are closer, at 9.85,
  // so the result is not measured between nodes.
  EXPECT_NEAR(gap, 10, 1e-9);
  EXPECT_TRUE(Near(place, kSkewMotion * VKMMathPoint(0, 0, 0)));
}

TEST_F(NetworkNodes, HangingAndClosedEdgesAreDroppedAndReported) {
  VKMListPtrVKMEdge edges = Ring({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
  edges.Append(Line({10, 0, 0}, {20, 0, 0}));
  // Edge 4 hangs only once this edge is gone, because they share (20, 0, 0). Dropping must
  // therefore go on until no free end is left.
  edges.Append(Line({20, 0, 0}, {30, 5, 0}));
  edges.Append(MakeArcEdge(factory, {}, 5, 0, VKM2PI));
  VKMBvqBaseNetworkAlgoV2 engine(factory, &data, kG0);
  Add(engine, edges);
  ASSERT_EQ(engine.ComputeNoeud(), 0);
  EXPECT_EQ(engine.GetNbreNoeud(), 3);

  std::set<const VKMGeometry*> deleted;
  // The second input of each journal entry is the edge that was dropped.
  for (const auto& entry : journal.GetEntries()) deleted.insert(entry.inputs[1]);
  EXPECT_EQ(CountReports(VKMHWBJournalList::kDeletion), journal.Size());
  for (int edge = 1; edge <= edges.Size(); ++edge) {
    EXPECT_EQ(engine.IsConnectedEdge(edge), edge <= 3) << edge;
    EXPECT_EQ(deleted.contains(edges[edge]), edge > 3) << edge;
  }
}

TEST_F(NetworkNodes, AHubOfManyEdgesIsRingedAboutTheMeshNormal) {
  constexpr int kSpokes = 13;
  const auto rim = [](int i) {
    return VKMMathPoint(30 * std::cos(VKM2PI * i / kSpokes), 30 * std::sin(VKM2PI * i / kSpokes),
                        0);
  };
  // Spoke k lies at the place 5 k of the rim, so numbers and angles disagree.
  VKMListPtrVKMEdge edges;
  for (int k = 1; k <= kSpokes; ++k) edges.Append(Line({0, 0, 0}, rim(5 * k)));
  for (int i = 0; i < kSpokes; ++i) edges.Append(Line(rim(i), rim(i + 1)));
  VKMBvqBaseNetworkAlgo engine(factory, kG0);
  Trace(engine, edges);

  VKMMathPoint position;
  VKMMathVector normal;
  for (int node = 1; node <= kSpokes + 1; ++node) {
    ASSERT_EQ(engine.GetInfoNoeud(node, position, normal), 0);
    EXPECT_TRUE(Near(normal, kSkewMotion * VKMMathVector(0, 0, 1), 1e-6));
  }
  VKMRawCollint ring;
  VKMRawCollint signs;
  ASSERT_EQ(engine.GetEdgeListePourUnNoeud(1, ring, signs), kSpokes);
  for (int i = 1; i < kSpokes; ++i) {
    // Neighbours in the ring are one rim place apart, modulo 13. Spoke 1 is at place 5 and spoke 9
    // at 45 % 13 = 6, so 9 follows 1. The ring may begin at any spoke.
    EXPECT_EQ((5 * ring[i] + 1) % kSpokes, 5 * ring[i + 1] % kSpokes);
    // The sign is -1 because every spoke starts at the hub.
    EXPECT_EQ(signs[i], -1);
  }
  EXPECT_EQ(engine.GetEdgeListePourUnNoeud(kSpokes + 2, ring, signs), -1);
}

TEST_F(NetworkNodes, NormalsComeFromTheMeshUnderThemElseSnapToANearAxis) {
  const Points outline{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {0, 10, 0}};
  for (const bool hasMesh : {false, true}) {
    for (const double degrees : {10.0, 20.0}) {
      // The sum gives 10, 11, 20 or 21, a different label for each of the four cases.
      SCOPED_TRACE(degrees + hasMesh);
      const auto tilted = [&](const VKMMathVector& vector) {
        return vector.Rotated({1, 2, 0}, degrees * VKMDegreeToRadian);
      };
      IndexedMesh mesh = TurnedOver(GridMesh(2, 2, 20));
      for (VKMMathPoint& point : mesh.points) point = VKMMathPoint(tilted(point.AsVector()));
      VKMBvqBaseNetworkAlgo engine(factory, kG0);
      for (int i = 0; i < 4; ++i) {
        // Line would add the skew motion and tilt the plane away from the z axis, so the edges are
        // made directly.
        Add(engine, {MakeLineEdge(factory, VKMMathPoint(tilted(outline[i].AsVector())),
                                  VKMMathPoint(tilted(outline[(i + 1) % 4].AsVector())))});
      }
      if (hasMesh) engine.SetPolygon(MakeMesh(factory, mesh));
      ASSERT_EQ(engine.ComputeNoeud(), 0);
      const VKMMathVector down(0, 0, -1);
      // Without a mesh, a normal 10 degrees off the axis snaps to it and one 20 degrees off is
      // kept. With a mesh, the tilted mesh normal holds at both angles.
      const VKMMathVector expected = hasMesh || degrees > 15 ? tilted(down) : down;
      for (int node = 1; node <= 4; ++node) {
        VKMMathPoint position;
        VKMMathVector normal;
        engine.GetInfoNoeud(node, position, normal);
        // Without a mesh the edges alone do not tell the sense, nor a plane where they run on.
        const VKMMathPoint straightRun(tilted(outline[1].AsVector()));
        if (!hasMesh && position.DistanceTo(straightRun) < 1e-9) continue;
        EXPECT_NEAR(hasMesh ? Dot(normal, expected) : std::abs(Dot(normal, expected)), 1, 1e-9);
      }
    }
  }
}

TEST_F(NetworkNodes, NormalsOnTwoPiecesWoundAgainstEachOtherFaceTheLargerOne) {
  // Two pieces of a floor apart, the right one, of less area, turned over: two nodes on each, so
  // that only the pieces' areas tell a side, in any order and direction of the edges.
  const IndexedMesh grid = Moved(GridMesh(20, 20, 10), VKMMathVector(-100, -100, 0));
  const IndexedMesh left =
      Without(grid, [](const VKMMathPoint& centroid) { return centroid.x > 0; });
  // The left piece covers 100 by 200 and this one 90 by 200, with a strip 10 wide between them.
  // The corners at x = 30 lie on this piece, yet their normals must face up as the left piece
  // does.
  const IndexedMesh right =
      Without(grid, [](const VKMMathPoint& centroid) { return centroid.x < 10; });
  const IndexedMesh floor = Moved(Joined(left, TurnedOver(right)), kSkewMotion);
  const Points corners{{-20, -20, 0}, {30, -20, 0}, {30, 20, 0}, {-20, 20, 0}};
  const VKMMathVector up = kSkewMotion * VKMMathVector(0, 0, 1);
  for (int rotation = 0; rotation < 4; ++rotation) {
    for (const bool isReversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "from " << rotation << (isReversed ? ", reversed" : ""));
      VKMBvqBaseNetworkAlgo engine(factory, kG0);
      VKMListPtrVKMEdge edges;
      for (int i = 0; i < 4; ++i) {
        const VKMMathPoint& start = corners[(rotation + i) % 4];
        const VKMMathPoint& end = corners[(rotation + i + 1) % 4];
        edges.Append(isReversed ? Line(end, start) : Line(start, end));
      }
      Add(engine, edges);
      engine.SetPolygon(MakeMesh(factory, floor));
      ASSERT_EQ(engine.ComputeNoeud(), 0);
      for (int node = 1; node <= 4; ++node) {
        VKMMathPoint position;
        VKMMathVector normal;
        engine.GetInfoNoeud(node, position, normal);
        EXPECT_NEAR(Dot(normal, up), 1, 1e-9) << "node " << node;
      }
    }
  }
}

TEST_F(NetworkNodes, AnEdgeAlongTheNormalIsAnError) {
  // The mast of a square pyramid's frame rises along the sum of the five edges at its foot.
  const Points points{{0, 0, 0}, {9, 0, 0}, {0, 9, 0}, {-9, 0, 0}, {0, -9, 0}, {0, 0, 9}};
  VKMBvqBaseNetworkAlgo engine(factory, kG0);
  Add(engine,
      Lines(points, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}));
  // The four level edges at the foot cancel out, which leaves a normal along edge 5, the mast. The
  // error names node 1 and edge 5, and after it even node 2 gives no information.
  EXPECT_EQ(engine.ComputeNoeud(), 4);
  VKMRawCollint nodes, edges, loops;
  engine.GetErrInfos(nodes, edges, loops);
  EXPECT_EQ(nodes, VKMRawCollint{1});
  EXPECT_EQ(edges, VKMRawCollint{5});
  VKMMathPoint position;
  VKMMathVector normal;
  EXPECT_EQ(engine.GetInfoNoeud(2, position, normal), 1);
}

}  // namespace
}  // namespace vkm::test
