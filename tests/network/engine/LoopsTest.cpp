/*
 * Checks the loops that two engine versions find in networks of edges, both when tracing on a mesh
 * and when searching for shortest cycles without one. Many tests compare a Survey of the loops
 * with the expected faces. SurveyOf walks each loop through the end points of its edges, so
 * closure is judged by geometry and not by the engine's status. Sizes and edges are collected in
 * sets, so the numbering of the loops and their starting edges do not matter.
 */
#include <map>

#include "tests/network/engine/EngineTest.h"

namespace vkm::test {
namespace {

class NetworkLoops : public EngineTest {
protected:
  // `sizes` keeps one entry per loop and `edgeSets` one per distinct set of edges, so equal counts
  // mean that no two loops use the same edges.
  struct Survey {
    std::multiset<int> sizes;
    std::set<std::set<int>> edgeSets;
    std::map<std::pair<int, int>, int> usesOfSide;
    int openLoops = 0;
  };

  /// Follows each loop through the vertices of its edges.
  static Survey SurveyOf(const VKMBvqNetworkEngine& engine) {
    Survey survey;
    for (int loop = 1; loop <= engine.GetNbreLoop(); ++loop) {
      VKMRawCollint edges, sides;
      const int size = engine.GetEdgeListePourUneLoop(loop, edges, sides);
      survey.sizes.insert(size);
      survey.edgeSets.emplace(edges.begin(), edges.end());
      const auto pointOf = [&](int i, bool isExit) {
        VKMEdge* edge = nullptr;
        engine.GetEdge(edges[i], edge);
        // Side 0 means that the loop runs the edge from start to end, so it leaves by the end
        // parameter; otherwise it leaves by the start.
        return edge->EvalPoint(isExit == (sides[i] == 0) ? edge->GetEndParam()
                                                         : edge->GetStartParam());
      };
      bool isClosed = true;
      for (int i = 1; i <= size; ++i) {
        ++survey.usesOfSide[{edges[i], sides[i]}];
        // After the last edge comes the first. A loop of one straight edge is compared with itself
        // and so counts as open.
        isClosed &= pointOf(i, true).DistanceTo(pointOf(i % size + 1, false)) < 1e-9;
      }
      survey.openLoops += !isClosed;
    }
    return survey;
  }

  /// By the search of each version.
  std::vector<Survey> ShortestCycles(const VKMListPtrVKMEdge& edges) {
    VKMBvqBaseNetworkAlgo first(factory, kG0);
    VKMBvqBaseNetworkAlgoV2 second(factory, &data, kG0);
    Add(first, edges);
    Add(second, edges);
    // The search needs the nodes and gives 1 before they are computed. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(first.ComputeLoopsNewAlgo(), 1);
    first.ComputeNoeud();
    second.ComputeNoeud();
    EXPECT_EQ(first.ComputeLoopsNewAlgo(), 0);
    EXPECT_EQ(second.ComputeLoopsWithoutSupport(), 0);
    return {SurveyOf(first), SurveyOf(second)};
  }
};

TEST_F(NetworkLoops, TracingRunsEachEdgeOnceEachWayWhateverItsOrientation) {
  VKMListPtrVKMEdge edges = Grid(3, 2);
  for (const int edge : {1, 4, 5, 12}) edges[edge] = MakeReversedEdge(edges[edge]);
  VKMBvqBaseNetworkAlgoV2 engine(factory, &data, kG0);
  EXPECT_EQ(engine.ComputeLoops(), 1);
  Trace(engine, edges);

  const Survey survey = SurveyOf(engine);
  // Six cells of 4 and the outline of 2 * (3 + 2) = 10 make 34 runs, two for each of the 17 edges.
  // With 34 distinct pairs of edge and side, none repeats.
  EXPECT_EQ(survey.sizes, (std::multiset{4, 4, 4, 4, 4, 4, 10}));
  EXPECT_EQ(survey.openLoops, 0);
  EXPECT_EQ(survey.usesOfSide.size(), 2u * edges.Size());

  VKMListPtrVKMEdge listed;
  VKMRawCollint numbers, sides;
  engine.GetAllNetworksEdges(listed, numbers);
  EXPECT_EQ(listed.Size(), 2 * edges.Size());
  EXPECT_EQ(engine.GetEdgeListePourUneLoop(8, numbers, sides), -1);
}

TEST_F(NetworkLoops, AMarkedEdgeTouchesTheLoopsAtItsNodes) {
  VKMBvqBaseNetworkAlgoV2 engine(factory, &data, kG0);
  Trace(engine, Grid(3, 1));
  // Edge 7 is the first along y, at x = 0, after six along x. It lies in the first cell and in the
  // outline.
  engine.SetCNEdgesToTrack({7, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  std::multiset<int> markCounts;
  for (int loop = 1; loop <= 4; ++loop) {
    VKMRawCollint marks;
    const bool isModified = engine.IsLoopModified(loop, marks);
    EXPECT_EQ(isModified, marks.Locate(7) != 0);
    markCounts.insert(marks.Size());
  }
  EXPECT_EQ(markCounts, (std::multiset{0, 1, 2, 2}));
}

TEST_F(NetworkLoops, ASingleCycleIsOneLoop) {
  VKMBvqBaseNetworkAlgo first(factory, kG0);
  VKMBvqBaseNetworkAlgoV2 second(factory, &data, kG0);
  Trace(first, Grid(1, 1));
  Trace(second, Grid(1, 1));
  EXPECT_EQ(first.GetNbreLoop(), 1);
  EXPECT_EQ(second.GetNbreLoop(), 1);
  // Both versions count one loop, but they name the other side of the edge differently: loop 2 in
  // the first, 0 in the second.
  int loop0 = 0, loop1 = 0;
  first.GetLoopPartageEdge(1, loop0, loop1);
  EXPECT_EQ(std::pair(loop0, loop1), std::pair(1, 2));
  second.GetLoopPartageEdge(1, loop0, loop1);
  EXPECT_EQ(std::pair(loop0, loop1), std::pair(1, 0));
}

TEST_F(NetworkLoops, ABridgeFailsTheTracingAndIsNoCycleInTheSecondVersion) {
  const Points points{{0, 0, 0}, {-9, 5, 0}, {-9, -5, 0}, {9, 0, 0}, {18, 5, 0}, {18, -5, 0}};
  // Edge 1 joins two triangles, {2, 3, 4} and {5, 6, 7}, so one loop would have to run along both
  // of its sides.
  const auto edges = Lines(points, {{0, 3}, {0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}});
  VKMBvqBaseNetworkAlgo engine(factory, kG0);
  Add(engine, edges);
  engine.SetPolygon(Floor());
  engine.ComputeNoeud();
  EXPECT_EQ(engine.ComputeLoops(), 104);
  VKMRawCollint errorNodes, errorEdges, errorLoops;
  engine.GetErrInfos(errorNodes, errorEdges, errorLoops);
  EXPECT_EQ(errorNodes.Size(), 6);
  EXPECT_EQ(errorLoops, VKMRawCollint{1});

  const auto surveys = ShortestCycles(edges);
  EXPECT_TRUE(surveys[0].edgeSets.contains({1}));
  EXPECT_EQ(surveys[1].edgeSets, (std::set<std::set<int>>{{2, 3, 4}, {5, 6, 7}}));
}

TEST_F(NetworkLoops, ShortestCyclesAreTheFacesOfATetrahedron) {
  const Points corners{{0, 0, 0}, {70, 70, 0}, {70, 0, 70}, {0, 70, 70}};
  for (const Survey& survey :
       ShortestCycles(Lines(corners, {{0, 1}, {2, 0}, {0, 3}, {1, 2}, {3, 1}, {2, 3}}))) {
    EXPECT_EQ(survey.edgeSets,
              (std::set<std::set<int>>{{1, 2, 4}, {1, 3, 5}, {2, 3, 6}, {4, 5, 6}}));
    EXPECT_EQ(survey.sizes.size(), 4u);
    EXPECT_EQ(survey.openLoops, 0);
  }
}

TEST_F(NetworkLoops, ShortestCyclesAreClosedAndDistinct) {
  Points cube;
  // The bits of i choose the corner of a box of 10 by 12 by 16: i = 6 gives (0, 12, 16). The pairs
  // below join corners that differ in one bit.
  for (int i = 0; i < 8; ++i) cube.emplace_back(10 * (i & 1), 6 * (i & 2), 4 * (i & 4));
  const struct {
    const char* name;
    VKMListPtrVKMEdge edges;
    // A lower bound: further cycles pass if they are closed and distinct.
    std::size_t fewestLoops;
  } cases[] = {
      {"no node", {Line({0, 0, 0}, {9, 0, 0})}, 0},
      {"lens",
       {MakeArcEdge(factory, {}, 5, 0, VKMPI), MakeLineEdge(factory, {5, 0, 0}, {-5, 0, 0})},
       1},
      {"cube",
       Lines(cube, {{0, 1},
                    {2, 3},
                    {4, 5},
                    {6, 7},
                    {0, 2},
                    {1, 3},
                    {4, 6},
                    {5, 7},
                    {0, 4},
                    {1, 5},
                    {2, 6},
                    {3, 7}}),
       6},
      {"grid", Grid(5, 4), 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Survey& survey : ShortestCycles(c.edges)) {
      EXPECT_GE(survey.sizes.size(), c.fewestLoops);
      EXPECT_EQ(survey.edgeSets.size(), survey.sizes.size());
      EXPECT_EQ(survey.openLoops, 0);
    }
  }
}

}  // namespace
}  // namespace vkm::test
