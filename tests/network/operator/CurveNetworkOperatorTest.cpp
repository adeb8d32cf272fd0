#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "VKMBvqTopCurveNetworkAlgoOper.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/Topology.h"
#include "platform/topology/journal/VKMHWBJournalList.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/NetworkShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Operator = VKMBvqTopCurveNetworkAlgoOper;

/// An operator with a journal of its own, and what it hands out.
struct NetworkRun {
  NetworkRun(VKMGeoFactory* factory, const VKMListPtrVKMEdge& inputs, VKMCldPolygon* mesh,
             double tolerance, double angle, VKMRawCollint codes = {}) {
    VKMListPtrVKMCell supports;
    supports.Resize(inputs.Size());
    codes.Resize(inputs.Size());
    oper.reset(VKMCreateBvqTopCurveNetworkAlgoOper(factory, &data, inputs, supports, codes));
    oper->SetPolygon(mesh);
    oper->SetToleranceG0(tolerance);
    oper->SetAngleG1Max(angle);
  }

  VKMBody* Build() { return body = oper->GetBody(edges, faces, wires); }

  VKMListPtrVKMGeometry FirstsOf(VKMEdge* edge) const {
    VKMListPtrVKMGeometry firsts;
    journal.FindFirsts(edge, firsts);
    return firsts;
  }

  /// The node within `tolerance` of a point, or 0.
  int NodeAt(const VKMMathPoint& point, double tolerance) const {
    for (int node = 1; node <= oper->GetNbNodes(); ++node) {
      VKMMathPoint position;
      VKMMathVector normal;
      oper->GetInfoNoeud(node, position, normal);
      if (position.DistanceTo(point) <= tolerance) return node;
    }
    return 0;
  }

  /// The number of edges of each loop.
  std::multiset<int> LoopSizes() const {
    std::multiset<int> sizes;
    for (int loop = 1; loop <= oper->GetNbLoops(); ++loop) {
      VKMRawCollint loopEdges, nodes;
      sizes.insert(oper->GetEdgesForALoop(loop, loopEdges, nodes));
    }
    return sizes;
  }

  /// Each wire goes round, and each vertex gathers only ends that lie on it.
  void ExpectClosedWires(std::size_t vertexCount) const {
    std::set<VKMVertex*> vertices;
    for (const VKMWire* wire : wires) {
      ASSERT_NE(wire, nullptr);
      const std::vector<OrientedEdge> uses = wire->GetEdges();
      for (std::size_t i = 0; i < uses.size(); ++i) {
        VKMVertex* vertex = ExitOf(uses[i]);
        EXPECT_EQ(vertex, EntryOf(uses[(i + 1) % uses.size()]));
        for (const VKMPoint* point : vertex->GetPoint()->GetPoints()) {
          EXPECT_TRUE(Near(point->GetMathPoint(), vertex->GetPosition(), 1e-6));
        }
        vertices.insert(vertex);
      }
    }
    EXPECT_EQ(vertices.size(), vertexCount);
  }

  VKMHWBJournalList journal;
  VKMTopData data{MakeRef<VKMSoftwareConfiguration>(), &journal};
  std::unique_ptr<Operator> oper;
  VKMBody* body = nullptr;
  VKMListPtrVKMEdge edges;
  VKMListPtrVKMFace faces;
  VKMListPtrVKMWire wires;
};

class ArcNetwork : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(run.oper->Run(), S_OK) << run.oper->GetErrType();
    ASSERT_NE(run.Build(), nullptr);
  }

  ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(factory, NetworkCapMesh());
  VKMListPtrVKMEdge arcs = MakeArcNetwork(factory);
  NetworkRun run{factory, arcs, mesh, 0.5, 5};
};

TEST_F(ArcNetwork, HasItsCrossingsAsNodesAndItsCellsAsLoops) {
  EXPECT_EQ(run.oper->GetNbNodes(), 9);
  for (const double a : {-0.4, 0.0, 0.4}) {
    for (const double b : {-0.4, 0.0, 0.4}) {
      VKMMathPoint point;
      VKMMathVector normal;
      ASSERT_EQ(run.oper->GetInfoNoeud(run.NodeAt(NetworkPoint(a, b), 0.005), point, normal), 0);
      EXPECT_LT(normal.AngleTo(point.AsVector()), 1.0);
    }
  }

  std::multiset<int> loopSizes;
  std::set<int> sides;
  for (int loop = 1; loop <= run.oper->GetNbLoops(); ++loop) {
    VKMRawCollint edges, nodes;
    loopSizes.insert(run.oper->GetEdgesForALoop(loop, edges, nodes));
    EXPECT_EQ(nodes.Size(), edges.Size() + 1);
    sides.insert(edges.begin(), edges.end());
  }
  EXPECT_EQ(loopSizes, (std::multiset{4, 4, 4, 4, 8}));
  EXPECT_EQ(sides.size(), 24u);

  VKMListPtrVKMEdge edges;
  VKMRawCollint creases, inner, signs;
  EXPECT_EQ(run.oper->GetEdgesConstraint(edges, creases), 0);
  ASSERT_EQ(creases.Size(), 12);
  ASSERT_EQ(run.oper->GetEdgesForANode(run.NodeAt(NetworkPoint(0, 0), 0.005), inner, signs), 4);
  for (int edge = 1; edge <= 12; ++edge) EXPECT_EQ(creases[edge], inner.Locate(edge) ? 0 : 1);
}

TEST_F(ArcNetwork, GivesClosedWiresOnTheSphereThatLeadBackToTheirArcs) {
  ASSERT_EQ(run.wires.Size(), 5);
  run.ExpectClosedWires(9);
  std::map<VKMGeometry*, std::set<VKMEdge*>> edgesOfArcs;
  std::set<VKMEdge*> bodyEdges;
  int border = 0;
  for (VKMWire* wire : run.wires) {
    if (wire->GetNbEdges() == 8) border = run.wires.Locate(wire);
    for (const auto& [edge, orientation] : wire->GetEdges()) {
      bodyEdges.insert(edge);
      for (double at = 0; at <= 1; at += 0.125) {
        const VKMMathPoint point = edge->EvalPoint(edge->GetLimits().At(at));
        EXPECT_NEAR(point.AsVector().Norm(), kNetworkRadius, 0.02);
      }
      ASSERT_EQ(run.FirstsOf(edge).Size(), 1);
      edgesOfArcs[run.FirstsOf(edge)[1]].insert(edge);
    }
  }
  // Each loop has an edge of its own where two loops share a network edge.
  EXPECT_EQ(bodyEdges.size(), 24u);
  for (VKMEdge* arc : arcs) EXPECT_EQ(edgesOfArcs[arc].size(), 4u);

  run.oper->SetDeleteLoop({border});
  EXPECT_EQ(run.Build()->GetNbDomains(), 4);
  EXPECT_EQ(run.wires[border], nullptr);

  // Another run starts from the arcs again.
  ASSERT_EQ(run.oper->Run(), S_OK);
  EXPECT_EQ(run.Build()->GetNbDomains(), 4);
  EXPECT_EQ(run.edges.Size(), 12);
}

TEST_F(ArcNetwork, KeepsTheWiresAwayFromAReplacedArc) {
  VKMRawCollint ids;
  EXPECT_TRUE(run.oper->isLoopModified(1, ids));

  arcs[3] = MakeGreatArcEdge(factory, NetworkPoint(0.45, -0.6), NetworkPoint(0.45, 0.6));
  NetworkRun replay(factory, arcs, mesh, 0.5, 5);
  replay.oper->SetEdgesToTrack({0, 0, 7});
  replay.oper->GetContextForFastRun(1)->SetOldResult(1, run.body);
  replay.oper->GetCurveNetworkContextForFastRun(0)->SetOldJournal(1, &run.journal);
  ASSERT_EQ(replay.oper->Run(), S_OK);
  ASSERT_EQ(replay.oper->GetNbLoops(), 5);
  std::set<int> unchanged;
  for (int loop = 1; loop <= 5; ++loop) {
    if (!replay.oper->isLoopModified(loop, ids)) unchanged.insert(loop);
    EXPECT_EQ(ids.Locate(7) == 0, unchanged.contains(loop));
  }
  EXPECT_EQ(unchanged.size(), 2u);

  ASSERT_NE(replay.Build(), nullptr);
  replay.ExpectClosedWires(9);
  std::set<int> takenOver;
  replay.oper->GetUnchangedLoop(takenOver);
  EXPECT_EQ(takenOver, unchanged);
  for (int loop = 1; loop <= 5; ++loop) {
    EXPECT_EQ(run.wires.Locate(replay.wires[loop]) != 0, unchanged.contains(loop));
    EXPECT_EQ(replay.oper->isLoopModified(loop, ids) == 0, unchanged.contains(loop));
  }
}

TEST_F(ArcNetwork, KeepsNoWireAlongAnArcThatWasReplacedWithoutAMark) {
  arcs[2] = MakeGreatArcEdge(factory, NetworkPoint(0, -0.6), NetworkPoint(0, 0.6));
  NetworkRun replay(factory, arcs, mesh, 0.5, 5);
  replay.oper->GetContextForFastRun(1)->SetOldResult(1, run.body);
  replay.oper->GetContextForFastRun(1)->SetOldJournal(1, &run.journal);
  ASSERT_EQ(replay.oper->Run(), S_OK);
  ASSERT_NE(replay.Build(), nullptr);
  replay.ExpectClosedWires(9);
  for (VKMWire* wire : replay.wires) {
    EXPECT_EQ(run.wires.Locate(wire) != 0, wire->GetNbEdges() == 8);
  }
}

/// A square whose third side is two lines with a kink, and whose ends all miss each other a little.
class DrawnSquare : public testing::Test {
protected:
  void Draw(double kinkDegrees) {
    const double rise = 50 * std::tan(kinkDegrees / 2 * VKMDegreeToRadian);
    const VKMMathPoint corners[] = {
        {0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {50, 100 + rise, 0}, {0, 100, 0}};
    const auto missed = [&](int corner, double phase) {
      return kSkewMotion *
             (corners[corner % 5] + 0.03 * VKMMathVector(std::cos(phase), std::sin(phase), 0));
    };
    for (int side = 0; side < 5; ++side) {
      starts.push_back(missed(side, 1.3 * side));
      ends.push_back(missed(side + 1, 2 + 2.9 * side));
      lines.Append(MakeLineEdge(factory, starts.back(), ends.back()));
    }
  }

  ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(
      factory, Moved(Moved(GridMesh(14, 14, 10), VKMMathVector(-20, -20, 0)), kSkewMotion));
  std::vector<VKMMathPoint> starts, ends;
  VKMListPtrVKMEdge lines;
};

TEST_F(DrawnSquare, ClosesItsGapsAndMergesTheSlightKink) {
  Draw(3);
  for (const double angle : {10.0, -1.0}) {
    SCOPED_TRACE(angle);
    NetworkRun run(factory, lines, mesh, 1, angle);
    run.oper->SetEdgesToTrack({0, 0, 0, 9, 0});
    ASSERT_EQ(run.oper->Run(), S_OK) << run.oper->GetErrType();
    EXPECT_EQ(run.oper->GetNbNodes(), 4);
    for (const int corner : {0, 1, 2, 4}) {
      EXPECT_NE(run.NodeAt(Midpoint(starts[corner], ends[(corner + 4) % 5]), 1e-6), 0);
    }
    ASSERT_NE(run.Build(), nullptr);
    ASSERT_EQ(run.edges.Size(), 4);
    EXPECT_EQ(run.wires.Size(), 1);
    run.ExpectClosedWires(4);

    VKMEdge* merged = run.edges[3];
    const VKMListPtrVKMGeometry firsts = run.FirstsOf(merged);
    EXPECT_TRUE(firsts.Size() == 2 && firsts.Locate(lines[3]) && firsts.Locate(lines[4]));
    const IndexedMesh drawn{{starts[2], ends[2], starts[3], ends[3]}, {{0, 1, 1}, {2, 3, 3}}};
    for (double at = 0; at <= 1; at += 1.0 / 32) {
      EXPECT_LT(DistanceToMesh(drawn, merged->EvalPoint(merged->GetLimits().At(at))), 0.5);
    }
    int id = 0;
    EXPECT_TRUE(run.oper->isEdgeModified(3, id));
    EXPECT_EQ(id, 9);

    // Without a G1 angle the kink is merged as it is, and said to be.
    VKMRawCollint kinked;
    VKMRawColldouble kinks;
    run.oper->GetMergedKinks(kinked, kinks);
    if (angle > 0) {
      EXPECT_TRUE(kinked.IsEmpty());
    } else {
      ASSERT_EQ(kinked, (VKMRawCollint{3}));
      EXPECT_NEAR(kinks[1], 3, 0.1);
    }
  }
}

TEST_F(DrawnSquare, KeepsASharpKinkAsANode) {
  Draw(20);
  NetworkRun run(factory, lines, mesh, 1, 10);
  ASSERT_EQ(run.oper->Run(), S_OK);
  EXPECT_EQ(run.oper->GetNbNodes(), 5);
  ASSERT_NE(run.Build(), nullptr);
  run.ExpectClosedWires(5);
}

TEST_F(DrawnSquare, MeetsAFixedSideThatRunsAgainstItsCurve) {
  Draw(3);
  lines[1] = MakeReversedEdge(lines[1]);
  NetworkRun run(factory, lines, mesh, 1, 10, {3});
  ASSERT_EQ(run.oper->Run(), S_OK) << run.oper->GetErrType();
  ASSERT_NE(run.Build(), nullptr);
  EXPECT_EQ(run.edges[1]->GetCurve(), lines[1]->GetCurve());
  EXPECT_NE(run.NodeAt(starts[0], 1e-6), 0);
  EXPECT_NE(run.NodeAt(ends[0], 1e-6), 0);
  run.ExpectClosedWires(4);
}

/// Strokes drawn on a tilted plane, with the distances of what the network makes from them.
class DrawnStrokes : public testing::Test {
protected:
  VKMMathPoint At(double x, double y) const { return kSkewMotion * VKMMathPoint(x, y, 0); }

  VKMListPtrVKMEdge Square() const {
    return MakePolygonEdges(factory, {At(0, 0), At(100, 0), At(100, 100), At(0, 100)});
  }

  /// The largest distance of a wire edge from the strokes.
  static double Stray(const VKMListPtrVKMEdge& strokes, const VKMListPtrVKMWire& wires) {
    IndexedMesh drawn;
    for (const VKMEdge* stroke : strokes) {
      for (int i = 0; i <= 256; ++i) {
        drawn.points.push_back(stroke->EvalPoint(stroke->GetLimits().At(i / 256.0)));
        const int last = static_cast<int>(drawn.points.size()) - 1;
        if (i > 0) drawn.triangles.push_back({last - 1, last, last});
      }
    }
    double stray = 0;
    for (const VKMWire* wire : wires) {
      for (const auto& [edge, orientation] : wire->GetEdges()) {
        for (double at = 0; at <= 1; at += 1.0 / 32) {
          stray = std::max(stray, DistanceToMesh(drawn, edge->EvalPoint(edge->GetLimits().At(at))));
        }
      }
    }
    return stray;
  }

  ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(
      factory, Moved(Moved(GridMesh(14, 14, 10), VKMMathVector(-20, -20, 0)), kSkewMotion));
};

TEST_F(DrawnStrokes, KeepEveryClosedCurveAsALoop) {
  const auto circle = [&](double x, double y, double radius, double start) {
    return MakeArcEdge(factory, SkewFrame({x, y, 0}), radius, start, start + VKM2PI);
  };
  const auto withSquare = [&](VKMEdge* edge) {
    VKMListPtrVKMEdge edges = Square();
    edges.Append(edge);
    return edges;
  };
  VKMEdge* bowTie =
      MakeSplineEdge(factory, {At(20, 20), At(80, 80), At(80, 20), At(20, 80), At(20, 20)});
  // Counts of the plane cut by the strokes; the two loops of a two-edge circle are one cycle.
  const struct {
    const char* name;
    VKMListPtrVKMEdge strokes;
    int nodes;
    int edges;
    std::multiset<int> loops;
  } cases[] = {
      {"lone circle", {circle(50, 50, 30, 0)}, 2, 2, {2}},
      {"circle touching a side", withSquare(circle(50, 80, 20, -VKMPI / 2)), 6, 7, {5, 7, 2}},
      {"bow tie", {bowTie}, 3, 4, {4, 2, 2}},
      {"bow tie in a square", withSquare(bowTie), 7, 8, {4, 4, 4, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkRun run(factory, c.strokes, mesh, 1, 5);
    ASSERT_EQ(run.oper->Run(), S_OK) << run.oper->GetErrType();
    EXPECT_EQ(run.oper->GetNbNodes(), c.nodes);
    EXPECT_EQ(run.LoopSizes(), c.loops);
    ASSERT_NE(run.Build(), nullptr);
    EXPECT_EQ(run.edges.Size(), c.edges);
    run.ExpectClosedWires(c.nodes);
    EXPECT_LT(Stray(c.strokes, run.wires), 0.01);
  }
}

TEST_F(DrawnStrokes, SmoothAKinkOnlyWithinG0) {
  // A square with a kink of 9 degrees in the middle of a side; the smoothing that a side of 100
  // allows within G0 would move a side of 300 too far. Where the two strokes of the kinked side
  // miss each other across it, the node halfway between them moves both before the smoothing
  // does: on a side of 200 the two moves together would leave G0.
  const struct {
    double side;
    double miss;
    int nodes;
  } cases[] = {{100, 0, 4}, {300, 0, 5}, {200, 0.8, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    const double rise = c.side / 2 * std::tan(4.5 * VKMDegreeToRadian);
    const auto corner = [&](double x, double y) { return At(x * c.side, y * c.side); };
    VKMListPtrVKMEdge strokes{MakeLineEdge(factory, corner(0, 0), corner(1, 0)),
                              MakeLineEdge(factory, corner(1, 0), corner(1, 1)),
                              MakeLineEdge(factory, corner(0, 1), corner(0, 0))};
    strokes.Append(MakeLineEdge(factory, corner(1, 1), At(c.side / 2, c.side + rise + c.miss)));
    strokes.Append(MakeLineEdge(factory, At(c.side / 2, c.side + rise), corner(0, 1)));
    VKMCldPolygon* plane = MakeMesh(
        factory,
        Moved(Moved(GridMesh(12, 12, c.side / 8), VKMMathVector(-0.25 * c.side, -0.25 * c.side, 0)),
              kSkewMotion));
    NetworkRun run(factory, strokes, plane, 1, 10);
    ASSERT_EQ(run.oper->Run(), S_OK) << run.oper->GetErrType();
    EXPECT_EQ(run.oper->GetNbNodes(), c.nodes);
    ASSERT_NE(run.Build(), nullptr);
    run.ExpectClosedWires(c.nodes);
    EXPECT_LT(Stray(strokes, run.wires), 1);
  }
}

TEST_F(DrawnStrokes, ReportEveryCurveThatIsLeftOut) {
  const auto withSquare = [&](std::initializer_list<VKMEdge*> extra) {
    VKMListPtrVKMEdge edges = Square();
    for (VKMEdge* edge : extra) edges.Append(edge);
    return edges;
  };
  enum Reason { kFreeEnd = 1, kClosedInTolerance = 2, kDuplicate = 3 };
  using Drops = std::set<std::pair<int, int>>;  // input edges with their reasons
  const struct {
    const char* name;
    VKMListPtrVKMEdge strokes;
    Drops dropped;
  } cases[] = {
      {"stems",
       withSquare({MakeLineEdge(factory, At(50, 100), At(50, 120)),
                   MakeLineEdge(factory, At(30, 50), At(60, 50))}),
       {{5, kFreeEnd}, {6, kFreeEnd}}},
      // The copy is cut wherever it touches the side, and each of its pieces is reported.
      {"side drawn again",
       withSquare({MakeLineEdge(factory, At(100, 0), At(0, 0))}),
       {{5, kDuplicate}}},
      {"side drawn beside",
       withSquare({MakeLineEdge(factory, At(0, 0.2), At(100, 0.2))}),
       {{5, kDuplicate}}},
      {"half a side drawn beside",
       withSquare({MakeLineEdge(factory, At(0, 0.3), At(60, 0.3))}),
       {{5, kDuplicate}}},
      {"tiny circle",
       withSquare({MakeArcEdge(factory, SkewFrame({50, 50, 0}), 0.3, 0, VKM2PI)}),
       {{5, kClosedInTolerance}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkRun run(factory, c.strokes, mesh, 1, 5);
    ASSERT_EQ(run.oper->Run(), S_OK) << run.oper->GetErrType();
    VKMRawCollint dropped, reasons;
    run.oper->GetDroppedEdges(dropped, reasons);
    ASSERT_EQ(dropped.Size(), reasons.Size());
    Drops drops;
    for (int k = 1; k <= dropped.Size(); ++k) drops.insert({dropped[k], reasons[k]});
    EXPECT_EQ(drops, c.dropped);
    EXPECT_EQ(run.oper->GetNbNodes(), 4);
    ASSERT_NE(run.Build(), nullptr);
    EXPECT_EQ(run.wires.Size(), 1);
    run.ExpectClosedWires(4);
    EXPECT_LT(Stray(c.strokes, run.wires), 1);
  }
}

TEST_F(DrawnStrokes, KeepTheSteadierOfASideDrawnTwiceInAnyOrder) {
  // The bottom side drawn again, wavering up to 0.4 about it (G0 is 1): of the two, the straight
  // side stays, whichever comes first and whichever way either runs.
  std::vector<VKMMathPoint> wavering;
  for (int k = 0; k <= 40; ++k) {
    wavering.push_back(At(2.5 * k, 0.4 * std::sin(0.9 * k)));
  }
  wavering.front() = At(0, 0);
  wavering.back() = At(100, 0);
  VKMEdge* again = MakeSplineEdge(factory, wavering);
  for (const bool isAgainFirst : {false, true}) {
    for (const bool isReversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << (isAgainFirst ? "again first" : "again last")
                                      << (isReversed ? ", reversed" : ""));
      const VKMListPtrVKMEdge square = Square();
      VKMListPtrVKMEdge strokes;
      if (isAgainFirst) strokes.Append(isReversed ? MakeReversedEdge(again) : again);
      for (VKMEdge* side : square) strokes.Append(side);
      if (!isAgainFirst) strokes.Append(isReversed ? MakeReversedEdge(again) : again);
      NetworkRun run(factory, strokes, mesh, 1, 5);
      ASSERT_EQ(run.oper->Run(), S_OK) << run.oper->GetErrType();
      VKMRawCollint dropped, reasons;
      run.oper->GetDroppedEdges(dropped, reasons);
      EXPECT_EQ(dropped, (VKMRawCollint{isAgainFirst ? 1 : 5}));
      EXPECT_EQ(reasons, (VKMRawCollint{3}));
      ASSERT_NE(run.Build(), nullptr);
      ASSERT_EQ(run.wires.Size(), 1);
      double perimeter = 0;
      for (const auto& [edge, orientation] : run.wires[1]->GetEdges()) {
        perimeter += edge->CalcLength();
      }
      EXPECT_NEAR(perimeter, 400, 1e-6);
    }
  }
}

TEST_F(DrawnStrokes, GiveNoBodyWhenTheLoopsCannotBeFound) {
  // A ladder that stands across the mesh: its loops cannot be traced on it.
  const auto across = [&](double x, double z) { return kSkewMotion * VKMMathPoint(x, 50, z); };
  VKMListPtrVKMEdge strokes =
      MakePolygonEdges(factory, {across(0, -50), across(100, -50), across(100, 50), across(0, 50)});
  strokes.Append(MakeLineEdge(factory, across(50, -50), across(50, 50)));
  NetworkRun run(factory, strokes, mesh, 1, 5);
  EXPECT_EQ(run.oper->Run(), E_FAIL);
  EXPECT_NE(run.oper->GetErrType(), 0);
  EXPECT_EQ(run.Build(), nullptr);
  EXPECT_TRUE(run.wires.IsEmpty());
  EXPECT_TRUE(run.edges.IsEmpty());
}

TEST_F(DrawnStrokes, GiveTheSameNetworkAtEveryScale) {
  for (const double scale : {1e-3, 1.0, 1e3}) {
    SCOPED_TRACE(scale);
    const auto at = [&](double x, double y) {
      return kSkewMotion * VKMMathPoint(x * scale, y * scale, 0);
    };
    const auto circle = [&](double x, double y, double radius) {
      return MakeArcEdge(factory, SkewFrame({x * scale, y * scale, 0}), radius * scale, 0, VKM2PI);
    };
    VKMListPtrVKMEdge strokes =
        MakePolygonEdges(factory, {at(0, 0), at(100, 0), at(100, 100), at(0, 100)});
    strokes.Append(
        MakeSplineEdge(factory, {at(20, 20), at(80, 80), at(80, 20), at(20, 80), at(20, 20)}));
    strokes.Append(circle(150, 50, 20));
    strokes.Append(MakeLineEdge(factory, at(50, 100), at(50, 110)));
    VKMCldPolygon* plane = MakeMesh(
        factory,
        Moved(Moved(GridMesh(20, 14, 10 * scale), VKMMathVector(-20 * scale, -20 * scale, 0)),
              kSkewMotion));
    NetworkRun run(factory, strokes, plane, scale, 5);
    ASSERT_EQ(run.oper->Run(), S_OK) << run.oper->GetErrType();
    EXPECT_EQ(run.oper->GetNbNodes(), 9);
    // One loop for each boundary cycle of each region: the square's outside, the ring between it
    // and the bow tie, the two lobes, and the circle's inside and outside.
    EXPECT_EQ(run.oper->GetNbLoops(), 7);
    VKMRawCollint dropped, reasons;
    run.oper->GetDroppedEdges(dropped, reasons);
    EXPECT_EQ(dropped, (VKMRawCollint{7}));
    ASSERT_NE(run.Build(), nullptr);
    EXPECT_EQ(run.edges.Size(), 10);
    EXPECT_LT(Stray(strokes, run.wires), 0.05 * scale);

    // A circle that touches a side: the contact is one node at every scale.
    VKMListPtrVKMEdge touching =
        MakePolygonEdges(factory, {at(0, 0), at(100, 0), at(100, 100), at(0, 100)});
    touching.Append(circle(50, 80, 20));
    NetworkRun contact(factory, touching, plane, scale, 5);
    ASSERT_EQ(contact.oper->Run(), S_OK) << contact.oper->GetErrType();
    EXPECT_EQ(contact.oper->GetNbNodes(), 6);
    EXPECT_EQ(contact.LoopSizes(), (std::multiset{2, 5, 7}));
    contact.oper->GetDroppedEdges(dropped, reasons);
    EXPECT_TRUE(dropped.IsEmpty());
  }
}

TEST_F(DrawnStrokes, JoinStrokesThatComeNearEachOtherInAnyOrder) {
  // Strokes drawn by hand miss each other by a little: up to 0.9 G0 here (G0 is 1), where they
  // cannot be told apart from touching. The nodes then lie between them, or the network is refused
  // where they cannot make one node; it never answers with loops built as if they were apart.
  const auto circle = [&](double x, double y, double radius, double start) {
    return MakeArcEdge(factory, SkewFrame({x, y, 0}), radius, start, start + VKM2PI);
  };
  const auto square = [&](double x, double y, double side) {
    return MakePolygonEdges(factory,
                            {At(x, y), At(x + side, y), At(x + side, y + side), At(x, y + side)});
  };
  // The strokes in another order, by a turn of the list and, for an odd turn, backwards, with
  // every other stroke drawn the other way.
  const auto rotated = [](VKMListPtrVKMEdge edges, int by) {
    VKMListPtrVKMEdge turned;
    const int count = edges.Size();
    for (int k = 0; k < count; ++k) {
      VKMEdge* edge = edges[(by % 2 ? count - 1 - k + by : k + by) % count + 1];
      turned.Append((k + by) % 2 ? MakeReversedEdge(edge) : edge);
    }
    return turned;
  };
  struct Figure {
    std::string name;
    VKMListPtrVKMEdge strokes;
    int nodes;
    std::multiset<int> loops;
    double stray = 0.05;  // of the wires from the strokes, beyond the gap
    double gap = 0;
    bool mayBeRefused = false;
  };
  std::vector<Figure> figures;
  for (const double gap : {0.0, 0.01, 0.1, 0.2, 0.3, 0.5, 0.9}) {
    for (int k = 0; k < 13; ++k) {
      // The circle inside the square, touching its top side from below.
      VKMListPtrVKMEdge strokes = Square();
      strokes.Append(circle(50, 80 - gap, 20, VKM2PI * k / 13));
      figures.push_back({"circle " + std::to_string(k) + " gap " + std::to_string(gap),
                         rotated(strokes, k % 5),
                         6,
                         {2, 5, 7},
                         0.05,
                         gap});
    }
    for (const double degrees : {100.0, 110.0, 120.0}) {
      // A small circle that starts beside the contact, within G0 of the side: where its start
      // lies within G0 of the contact they make one node, and the wires move within G0. A start
      // farther from the side's point of contact than G0 may not join that node.
      const double angle = degrees * VKMDegreeToRadian;
      const VKMMathPoint start(50 + 4 * std::cos(angle), 96 - gap + 4 * std::sin(angle), 0);
      VKMListPtrVKMEdge strokes = Square();
      strokes.Append(circle(50, 96 - gap, 4, angle));
      figures.push_back({"small circle " + std::to_string(degrees) + " gap " + std::to_string(gap),
                         strokes,
                         6,
                         {2, 5, 7},
                         1,
                         gap,
                         start.DistanceTo({50, 100, 0}) > 1});
    }
    VKMListPtrVKMEdge corners = square(0, 0, 40);
    const double shift = gap / std::sqrt(2.0);
    corners.Append(square(40 + shift, 40 + shift, 40));
    VKMListPtrVKMEdge eight{circle(30, 50, 20, 0), circle(70 + gap, 50, 20, VKMPI)};
    for (int by = 0; by < 8; ++by) {
      // Two squares meeting at one corner, whose outside passes that corner twice.
      figures.push_back({"corners " + std::to_string(by) + " gap " + std::to_string(gap),
                         rotated(corners, by),
                         7,
                         {4, 4, 8},
                         0.05,
                         gap});
    }
    for (int by = 0; by < 2; ++by) {
      figures.push_back({"eight " + std::to_string(by) + " gap " + std::to_string(gap),
                         rotated(eight, by),
                         3,
                         {2, 2, 4},
                         0.05,
                         gap});
    }
  }
  for (const Figure& figure : figures) {
    SCOPED_TRACE(figure.name);
    NetworkRun run(factory, figure.strokes, mesh, 1, 5);
    const HRESULT status = run.oper->Run();
    if (figure.mayBeRefused && status != S_OK) {
      EXPECT_EQ(run.oper->GetErrType(), 1);  // the breaking's
      EXPECT_EQ(run.Build(), nullptr);
      continue;
    }
    EXPECT_EQ(status, S_OK) << run.oper->GetErrType();
    if (status != S_OK) continue;
    EXPECT_EQ(run.oper->GetNbNodes(), figure.nodes);
    EXPECT_EQ(run.LoopSizes(), figure.loops);
    VKMRawCollint dropped, reasons;
    run.oper->GetDroppedEdges(dropped, reasons);
    EXPECT_TRUE(dropped.IsEmpty());
    ASSERT_NE(run.Build(), nullptr);
    run.ExpectClosedWires(figure.nodes);
    EXPECT_LT(Stray(figure.strokes, run.wires), figure.stray + figure.gap);
  }
}

TEST_F(DrawnStrokes, NeverJoinStrokesOnACurvedScanAsIfTheyWereApart) {
  // A square with a circle inside touching its top side, drawn on a sphere of radius 150 through
  // points laid on it along its radii. Where the circle wavers beside the side about the touch
  // reach, the network gives the loops of one contact or refuses with the breaking's status; never
  // other loops with success.
  constexpr double kRadius = 150;
  const IndexedMesh sphere = Moved(SphereMesh(kRadius, 160, 80), kSkewMotion);
  VKMCldPolygon* scan = MakeMesh(factory, sphere);
  const auto onSphere = [&](double x, double y) {
    // The square's plane is tangent at its centre; points go along the radius onto the sphere.
    const VKMMathVector planar(x - 50, y - 50, kRadius);
    return kSkewMotion * VKMMathPoint(planar * (kRadius / planar.Norm()));
  };
  const auto stroke = [&](const std::function<VKMMathPoint2D(double)>& at, int count) {
    std::vector<VKMMathPoint> points;
    for (int k = 0; k <= count; ++k) {
      const VKMMathPoint2D p = at(static_cast<double>(k) / count);
      points.push_back(onSphere(p.x, p.y));
    }
    return MakeSplineEdge(factory, points);
  };
  const auto side = [&](double x0, double y0, double x1, double y1) {
    return stroke([=](double t) { return VKMMathPoint2D(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t); },
                  50);
  };
  const VKMListPtrVKMEdge square{side(0, 0, 100, 0), side(100, 0, 100, 100), side(100, 100, 0, 100),
                                 side(0, 100, 0, 0)};
  const struct {
    const char* name;
    double radius, top, start, waver;  // the circle's top lies at `top` below the side
  } cases[] = {
      // Comes within 0.2 G0, parts to about 1.4 G0 and comes back within G0 a little aside.
      {"wavering beside the side", 20, 0.2, 0.4, 1.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMListPtrVKMEdge strokes = square;
    const double centre = 100 - c.top - c.radius;
    strokes.Append(stroke(
        [&](double t) {
          const double angle = c.start + VKM2PI * t;
          // The waver pulls the circle away from the side left of its top and back again.
          const double along = c.radius * std::cos(angle);
          const double pull =
              c.waver * std::exp(-std::pow(along + 2.2, 2)) * std::max(0.0, std::sin(angle));
          return VKMMathPoint2D(50 + along, centre + (c.radius - pull) * std::sin(angle));
        },
        400));
    NetworkRun run(factory, strokes, scan, 1, 5);
    if (run.oper->Run() != S_OK) {
      EXPECT_EQ(run.oper->GetErrType(), 1);
      continue;
    }
    EXPECT_EQ(run.oper->GetNbNodes(), 6);
    EXPECT_EQ(run.LoopSizes(), (std::multiset{2, 5, 7}));
  }
}

TEST(CurveNetworkOperator, GivesTheSameLoopsOnEveryCopyOfTheScan) {
  // A circle touching a side and two squares touching at a corner, drawn on a plane.
  const IndexedMesh plane =
      Moved(Moved(GridMesh(14, 14, 10), VKMMathVector(-20, -20, 0)), kSkewMotion);
  for (const MeshVariant& variant : InvarianceTable(plane)) {
    SCOPED_TRACE(variant.name);
    const ScopedFactory factory;
    VKMCldPolygon* mesh = MakeMesh(factory, variant.mesh);
    const auto at = [&](double x, double y) {
      return OnVariant(variant, kSkewMotion * VKMMathPoint(x, y, 0));
    };
    VKMListPtrVKMEdge touching =
        MakePolygonEdges(factory, {at(0, 0), at(100, 0), at(100, 100), at(0, 100)});
    std::vector<VKMMathPoint> circle;
    for (int k = 0; k <= 120; ++k) {
      const double angle = 1 + VKM2PI * k / 120;
      circle.push_back(at(50 + 20 * std::cos(angle), 80 + 20 * std::sin(angle)));
    }
    touching.Append(MakeSplineEdge(factory, circle));
    VKMListPtrVKMEdge corners =
        MakePolygonEdges(factory, {at(0, 0), at(40, 0), at(40, 40), at(0, 40)});
    corners.Append(MakePolygonEdges(factory, {at(40, 40), at(80, 40), at(80, 80), at(40, 80)}));
    const struct {
      const char* name;
      VKMListPtrVKMEdge strokes;
      std::multiset<int> loops;
    } figures[] = {{"circle", touching, {2, 5, 7}}, {"corners", corners, {4, 4, 8}}};
    for (const auto& figure : figures) {
      SCOPED_TRACE(figure.name);
      NetworkRun run(factory, figure.strokes, mesh, variant.scale, 5);
      ASSERT_EQ(run.oper->Run(), S_OK) << run.oper->GetErrType();
      EXPECT_EQ(run.LoopSizes(), figure.loops);
    }
  }
}

TEST(CurveNetworkOperator, TellsApartCurvesThatLeaveANodeTogether) {
  // A circle drawn on a sphere inside a square, touching one side.
  const ScopedFactory factory;
  VKMCldPolygon* cap = MakeMesh(factory, Moved(NetworkCapMesh(), kSkewMotion));
  const auto stroke = [&](auto path) {
    std::vector<VKMMathPoint> points;
    for (int i = 0; i <= 200; ++i) {
      const auto [a, b] = path(i / 200.0);
      points.push_back(kSkewMotion * NetworkPoint(a, b));
    }
    return MakeSplineEdge(factory, points);
  };
  const auto side = [&](double a0, double b0, double a1, double b1) {
    return stroke([=](double t) { return std::pair(a0 + t * (a1 - a0), b0 + t * (b1 - b0)); });
  };
  const double h = 0.3;
  VKMListPtrVKMEdge strokes{side(-h, -h, h, -h), side(h, -h, h, h), side(h, h, -h, h),
                            side(-h, h, -h, -h)};
  strokes.Append(stroke([=](double t) {
    const double angle = VKMPI + VKM2PI * t;
    return std::pair(h / 2 + h / 2 * std::cos(angle), h / 2 * std::sin(angle));
  }));
  NetworkRun run(factory, strokes, cap, 0.5, 10);
  ASSERT_EQ(run.oper->Run(), S_OK) << run.oper->GetErrType();
  EXPECT_EQ(run.oper->GetNbNodes(), 6);
  EXPECT_EQ(run.LoopSizes(), (std::multiset{2, 5, 7}));
  ASSERT_NE(run.Build(), nullptr);
  run.ExpectClosedWires(6);
}

TEST(CurveNetworkOperator, FailsWithoutANetwork) {
  const ScopedFactory factory;
  VKMEdge* line = MakeLineEdge(factory, {0, 0, 0}, {10, 0, 0});
  const struct {
    const char* name;
    VKMListPtrVKMEdge edges;
    int status;
  } cases[] = {
      {"no edge", {}, -1},
      {"free ends", {line, MakeLineEdge(factory, {0, 5, 0}, {10, 5, 0})}, -1},
      {"null edge", {line, nullptr}, 1},
      {"no curve", {line, factory->CreateBody()->CreateEdge()}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkRun run(factory, c.edges, nullptr, 0.5, 5);
    EXPECT_EQ(run.oper->Run(), E_FAIL);
    EXPECT_EQ(run.oper->GetErrType(), c.status);
    run.edges = {line};
    EXPECT_EQ(run.Build(), nullptr);
    EXPECT_TRUE(run.edges.IsEmpty());
  }
}

TEST(CurveNetworkOperator, CreatedByNameComputesNothing) {
  void* instance = nullptr;
  ASSERT_EQ(VKMCreateInstanceByName("VKMBvqTopCurveNetworkAlgoOper", &instance), S_OK);
  const std::unique_ptr<Operator> oper(static_cast<Operator*>(instance));
  EXPECT_TRUE(oper->IsAKindOf("VKMOprTopologicalOperator"));
  oper->SetToleranceG0(1);
  EXPECT_EQ(oper->Run(), E_FAIL);
  EXPECT_EQ(oper->GetErrType(), 1);
  VKMListPtrVKMEdge edges;
  VKMListPtrVKMFace faces;
  VKMListPtrVKMWire wires;
  EXPECT_EQ(oper->GetBody(edges, faces, wires), nullptr);
  VKMRawCollint ids;
  EXPECT_TRUE(oper->isLoopModified(1, ids));
}

}  // namespace
}  // namespace vkm::test
