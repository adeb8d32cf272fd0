/*
 * Runs the operators that make point, wire, polyline and skin bodies, group cells into domains,
 * and assemble or sew bodies, then checks the topology they give. A test creates an operator on
 * the fixture's factory, sets its options and passes it to ResultOf, which runs it and hands back
 * the body. Bodies made this way feed the later operators: polylines are assembled into wires and
 * skins are sewn into shells. The checks look at shared cells, edge directions and object counts,
 * so that a joined body can outlive its inputs and a refused input leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/modeler/building/VKMTopAssemble.h"
#include "platform/modeler/building/VKMTopCreateDomains.h"
#include "platform/modeler/building/VKMTopSkin.h"
#include "platform/modeler/building/VKMTopTools.h"
#include "platform/modeler/building/VKMTopVertex.h"
#include "platform/modeler/building/VKMTopWire.h"
#include "platform/poly/VKMPolyBody.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "platform/topology/polyhedral/PolyhedralBodies.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

// Takes over the caller's reference to the operator, which is released on return, while the body
// stays usable afterwards. Status 0 must coincide with a non-null result, so a refused input shows
// up as nullptr and callers can compare against that.
VKMBody* ResultOf(BodyOperator* created) {
  const auto oper = VKMRef<BodyOperator>::Adopt(created);
  const int status = oper->Run();
  EXPECT_EQ(status == 0, oper->GetResult() != nullptr);
  return oper->GetResult();
}

// Ranks count from 1. The cast is to a reference, so a domain that is not a wire throws instead of
// giving a null pointer.
const VKMWire& WireOf(const VKMBody* body, int rank = 1) {
  return dynamic_cast<const VKMWire&>(*body->GetDomain(rank));
}

// Compares neighbours only. A chain of one edge or none passes, and the step from the last edge
// back to the first is not looked at, so closure needs its own check.
void ExpectConnected(const EdgeChain& chain) {
  const std::vector<OrientedEdge> edges = chain.GetEdges();
  for (std::size_t i = 1; i < edges.size(); ++i) EXPECT_EQ(ExitOf(edges[i - 1]), EntryOf(edges[i]));
}

class Building : public testing::Test {
protected:
  VKMBody* Polyline(const std::vector<VKMMathPoint2D>& corners) const {
    std::vector<VKMMathPoint> points;
    for (const VKMMathPoint2D& corner : corners) points.push_back(frame.EvalPoint(corner));
    return ResultOf(new VKMWirePolyline(*factory, points));
  }

  VKMBody* Skin(VKMSurface* surface, const VKMSurParam& low, const VKMSurParam& high) const {
    return ResultOf(new VKMTopSkin(*factory, nullptr, *surface, VKMSurLimits(low, high)));
  }

  // Uses the assemble variant that makes new cells, so the same skin can be sewn again with
  // another tolerance, as the strip test does with its square.
  VKMBody* Sewn(const VKMListPtrVKMBody& skins, double tolerance = 0) const {
    VKMTopAssemble* oper = VKMPGMCreateNewTopAssemble(factory, nullptr, skins);
    oper->SetTolerance(tolerance);
    return ResultOf(oper);
  }

  /// Each edge between two faces gathers their two p-curves in one parameter, and the faces agree.
  static int CountSoundSewnEdges(const VKMBody& body, double gap) {
    int count = 0;
    for (const VKMEdge* edge : body.GetAllEdges()) {
      const auto faces = body.GetFacesAt(edge);
      // Skips border edges, which have one face, and seams, where the same face lies on both
      // sides. What remains joins two different faces.
      if (faces.size() != 2 || faces[0].cell == faces[1].cell) continue;
      ++count;
      // The edge's direction in a face times the face's sense in the body gives its direction as
      // the shell sees it. Neighbours must run it opposite ways: +1 in a face of sense +1 needs -1
      // in another of sense +1, or +1 in one of sense -1.
      EXPECT_EQ(faces[0].orientation * body.GetFaceSense(faces[0].cell),
                -faces[1].orientation * body.GetFaceSense(faces[1].cell));
      const VKMPCurve* first = edge->GetGeometryOnFace(faces[0].cell);
      const VKMPCurve* second = edge->GetGeometryOnFace(faces[1].cell);
      EXPECT_EQ(edge->GetCurve()->GetCurves().size(), 2);
      EXPECT_EQ(edge->GetCurve()->GetCurves().front(), first);
      EXPECT_EQ(edge->GetCurve()->GetCurves().back(), second);
      // Both p-curves are evaluated at one parameter, not at the nearest point, so borders that
      // coincide in space but run at different speeds fail here. The uneven fractions catch a
      // mismatch that vanishes at the ends and the middle.
      for (const double fraction : {0.0, 0.13, 0.6, 1.0}) {
        const double param = edge->GetLimits().At(fraction);
        EXPECT_NEAR(first->EvalPoint(param).DistanceTo(second->EvalPoint(param)), gap, 1e-5);
      }
    }
    for (const VKMFace* face : body.GetAllFaces()) ExpectConnected(*face->GetLoop(1));
    return count;
  }

  ScopedFactory factory;
  const VKMMathPlane frame = SkewFrame();
};

TEST_F(Building, MakesAPointBody) {
  auto* oper = new VKMTopVertex(*factory, nullptr, nullptr);
  // Without a point the run must fail, yet leave the operator fit for a second run once the point
  // is set. ResultOf comes last because it gives the operator up.
  EXPECT_NE(oper->Run(), 0);
  oper->SetPoint({1, 2, 3});
  const VKMBody* body = ResultOf(oper);
  EXPECT_EQ(body->GetDimension(), 0);
  VKMPoint* point = body->GetAllVertices()[0]->GetPoint();
  body = ResultOf(new VKMTopVertex(*factory, nullptr, point));
  EXPECT_TRUE(Near(body->GetAllVertices()[0]->GetPosition(), {1, 2, 3}));
}

TEST_F(Building, MakesAWireOfOneEdgeOnTheCurveAndClosesIt) {
  // With radius 2, an arc to 2 is open with two vertices, and closing it adds a second edge
  // between them. A full turn already counts as closed but keeps two vertices unless closing is
  // asked for. Stopping 1e-4 short leaves a gap of about 2e-4, which closing bridges by merging
  // the ends into one vertex, not by adding an edge.
  const struct {
    double end;
    short orientation;
    bool close;
    std::size_t edges, vertices;
    bool isClosed;
  } cases[] = {{2, 1, false, 1, 2, false},
               {2, -1, true, 2, 2, true},
               {VKM2PI, 1, false, 1, 2, true},
               {VKM2PI - 1e-4, 1, true, 1, 1, true}};
  VKMCurve* circle = factory->CreateCircle(2, frame);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    VKMTopWire* oper = VKMPGMCreateWireOperator(factory, circle, {0, c.end}, c.orientation);
    oper->SetClosed(c.close);
    const VKMBody* body = ResultOf(oper);
    const VKMWire& wire = WireOf(body);
    EXPECT_TRUE(body->IsFrozen());
    EXPECT_EQ(body->GetAllEdges().size(), c.edges);
    EXPECT_EQ(body->GetAllVertices().size(), c.vertices);
    EXPECT_EQ(wire.IsClosed(), c.isClosed);
    // The edge must lie on the very circle passed in, not on a copy. With orientation -1 the wire
    // starts at the far end of the limits.
    EXPECT_EQ(wire.GetEdge(1)->GetFirstCurve(), circle);
    EXPECT_TRUE(
        Near(wire.GetVertex(0)->GetPosition(), circle->EvalPoint(c.orientation > 0 ? 0 : c.end)));
    ExpectConnected(wire);
  }
}

TEST_F(Building, MakesAPolylineOfItsDistinctPoints) {
  // The third point lies 5e-4 from the second and is dropped. The last lies 5e-4 from the first
  // and closes the ring onto it, which leaves the triangle (0,0), (3,0), (3,4).
  const VKMBody* ring = Polyline({{0, 0}, {3, 0}, {3, 5e-4}, {3, 4}, {0, 5e-4}});
  EXPECT_EQ(WireOf(ring).GetNbEdges(), 3);
  EXPECT_EQ(ring->GetAllVertices().size(), 3);
  ExpectConnected(WireOf(ring));

  // No points, two points that count as one, and a NaN after a valid segment are all refused, and
  // none may leave objects in the factory.
  const int count = CountObjects(factory);
  EXPECT_EQ(Polyline({}), nullptr);
  EXPECT_EQ(Polyline({{0, 0}, {5e-4, 0}}), nullptr);
  EXPECT_EQ(Polyline({{0, 0}, {1, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}}), nullptr);
  EXPECT_EQ(CountObjects(factory), count);
}

TEST_F(Building, MakesASkinWithOneEdgeForEachOpenSide) {
  const VKMKnotVector twoPoles(1, false, 1, {0, 1});
  const VKMKnotVector fourPoles(1, false, 3, {0, 3});
  const auto nurbs = [&](const VKMKnotVector& u, const std::vector<VKMMathPoint>& poles) {
    return factory->CreateNurbsSurface(NurbsSurfaceData(u, twoPoles, poles));
  };
  // The first two poles coincide, so one side shrinks to a point and gets no edge. Three sides
  // remain around an area of 4 * 3 / 2 = 6.
  VKMSurface* triangle = nurbs(twoPoles, {{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 3, 0}});
  // The first and last pole pairs coincide, so the surface closes without being periodic. Its
  // outline has the length 4 + 3 + 5 = 12, which times the height 2 gives the area 24.
  VKMSurface* prism = nurbs(
      fourPoles,
      {{0, 0, 0}, {0, 0, 2}, {4, 0, 0}, {4, 0, 2}, {4, 3, 0}, {4, 3, 2}, {0, 0, 0}, {0, 0, 2}});
  VKMSurface* sphere = factory->CreateSphere(frame, 2);
  // Here uses counts loop entries, so a seam counts twice. The dome has a rim of four edges plus
  // both sides of its seam, which makes 6, and its pole adds none. The lune runs from pole to pole
  // and keeps just its two meridians.
  const struct {
    const char* name;
    VKMBody* body;
    int uses;
    double area;
  } cases[] = {
      {"across the seam", Skin(factory->CreateCylinder(frame, 2), {-1, 0}, {2, 5}), 4, 30},
      {"lune", Skin(sphere, {1, -VKMPIBY2}, {2, VKMPIBY2}), 2, 8},
      {"dome", Skin(sphere, {0, 0}, {VKM2PI, VKMPIBY2}), 6, 8 * VKMPI},
      {"triangle", Skin(triangle, {0, 0}, {1, 1}), 3, 6},
      {"closed, not periodic", Skin(prism, {0, 0}, {3, 1}), 10, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VKMFace* face = c.body->GetAllFaces()[0];
    EXPECT_EQ(c.body->GetDimension(), 2);
    EXPECT_EQ(face->GetLoop(1)->GetNbEdges(), c.uses);
    EXPECT_NEAR(face->CalcArea(), c.area, 1e-9);
    ExpectConnected(*face->GetLoop(1));
    for (const VKMEdge* edge : face->GetAllEdges()) {
      EXPECT_EQ(edge->GetFirstCurve()->GetTypeCode(), 0x3700003u);
    }
  }
  // The first parameter runs from 1 to 1, so the patch has no extent and is refused.
  EXPECT_EQ(Skin(sphere, {1, 0}, {1, 1}), nullptr);

  const VKMBody* dome = cases[2].body;
  VKMFace* faces[2];
  // The dome has five distinct edges. The one at index 4 is the seam, which meets the single face
  // from both sides and counts two. A rim edge counts one, and the unused second slot must then
  // come back null.
  EXPECT_EQ(VKMTopTools::GetBnddFacesOnShell(dome->GetAllEdges()[4], nullptr, dome, faces, 2), 2);
  EXPECT_EQ(VKMTopTools::GetBnddFacesOnShell(dome->GetAllEdges()[0], nullptr, dome, faces, 2), 1);
  EXPECT_EQ(faces[1], nullptr);
}

TEST_F(Building, PutsTheVeryCellsIntoOneDomainForEachConnectedSet) {
  const VKMBody* block = MakeBrepBlock(factory, frame, 1, 2, 3);
  const std::vector<VKMEdge*> path = Polyline({{0, 0}, {1, 0}, {1, 1}, {2, 1}})->GetAllEdges();
  VKMEdge* apart = Polyline({{5, 5}, {6, 5}})->GetAllEdges()[0];
  VKMListPtrVKMCell cells;
  block->GetAllCells(cells, 2);
  // The path's edges go in out of order with a stranger between them. Connection, not input order,
  // must decide the grouping, and the path must come out in its walking order.
  cells.Append({path[2], apart, path[0], path[1]});

  VKMListPtrVKMDomain domains;
  VKMBody* body = factory->CreateBody();
  auto* oper = VKMCreateTopCreateDomains(body, cells, {-1, 2, 2}, domains, nullptr);
  // Keeps the body open for changes. The wire test above, which sets no such mode, gets a frozen
  // body.
  oper->SetFreezeMode(0);
  ASSERT_EQ(ResultOf(oper), body);
  ASSERT_EQ(domains.Size(), 3);
  EXPECT_FALSE(body->IsFrozen());
  for (const auto& [face, sense] : block->GetOrientedFaces()) {
    EXPECT_EQ(body->GetFaceSense(face), sense);
  }
  EXPECT_EQ(domains[2]->GetAllEdges(), path);
  EXPECT_EQ(domains[3]->GetCell(1), apart);
}

TEST_F(Building, AssemblesTheVeryEdgesOfWiresThatAreThenRemoved) {
  const VKMListPtrVKMBody inputs{Polyline({{2, 0}, {1, 0}}), Polyline({{0, 1}, {0, 0}, {1, 5e-4}}),
                                 nullptr, Polyline({{2, 0}, {3, 0}})};
  // The edges are noted before assembling because the inputs are removed afterwards. The expected
  // chain runs (3,0), (2,0), (1,0), (0,0), (0,1), and the end at (1, 5e-4) merges with (1,0),
  // which leaves five vertices.
  const std::vector<VKMEdge*> second = inputs[2]->GetAllEdges();
  const std::vector expected{inputs[4]->GetAllEdges()[0], inputs[1]->GetAllEdges()[0], second[1],
                             second[0]};
  VKMBody* body = ResultOf(VKMPGMCreateTopAssemble(factory, nullptr, inputs));
  for (VKMBody* input : inputs) factory->Remove(input, VKMRemoval::WithDependencies);

  ASSERT_EQ(body->GetNbDomains(), 1);
  EXPECT_EQ(body->GetAllEdges(), expected);
  EXPECT_EQ(body->GetAllVertices().size(), 5);
  // The first input's edge keeps its direction and so sets that of the whole wire, and the others
  // are turned to follow it.
  EXPECT_EQ(WireOf(body).GetCellOrientation(expected[1]), 1);
  ExpectConnected(WireOf(body));
  for (const VKMEdge* edge : expected) {
    EXPECT_FALSE(edge->IsGone() || edge->GetCurve()->IsGone() || edge->GetEndVertex()->IsGone());
  }
  // The assembled body now holds the last use of the cells, so removing it must empty the factory,
  // including the vertices that were merged away.
  factory->Remove(body, VKMRemoval::WithDependencies);
  EXPECT_EQ(CountObjects(factory), 0);
}

TEST_F(Building, AssemblesNewEdgesIntoChainsThatStopWhereThreeEndsMeet) {
  // Three ends meet at (1,0), so no chain passes through it and the first two lines stay separate
  // wires. At (1,1) two ends meet and join the third and fourth inputs. The last two inputs form a
  // closed triangle, which makes four domains and 5 + 3 vertices.
  const VKMListPtrVKMBody inputs{Polyline({{0, 0}, {1, 0}}),         Polyline({{1, 0}, {2, 0}}),
                                 Polyline({{1, 1}, {1, 0}}),         Polyline({{1, 1}, {1, 2}}),
                                 Polyline({{5, 0}, {6, 0}, {6, 1}}), Polyline({{5, 0}, {6, 1}})};
  const VKMEdge* original = inputs[2]->GetAllEdges()[0];
  const VKMVertex* start = original->GetStartVertex();
  const std::size_t gathered = start->GetPoint()->GetPoints().size();

  VKMTopAssemble* oper = VKMPGMCreateNewTopAssemble(factory, nullptr, inputs);
  const VKMBody* body = ResultOf(oper);
  ASSERT_EQ(body->GetNbDomains(), 4);
  EXPECT_EQ(body->GetAllVertices().size(), 8);
  EXPECT_EQ(WireOf(body, 3).GetNbEdges(), 2);
  EXPECT_EQ(WireOf(body, 4).GetVertex(0), WireOf(body, 4).GetVertex(3));
  ExpectConnected(WireOf(body, 4));

  // The new body has its own edges and vertices but shares the curves. The original vertex and the
  // points gathered at its position must stay as they were before the assembly.
  EXPECT_FALSE(body->Reaches(original) || body->Reaches(start));
  EXPECT_EQ(WireOf(body, 2).GetEdge(1)->GetCurve(), original->GetCurve());
  EXPECT_EQ(original->GetStartVertex(), start);
  EXPECT_EQ(start->GetPoint()->GetPoints().size(), gathered);
  EXPECT_FALSE(start->IsGone());
}

TEST_F(Building, SewsSkinsIntoAClosedShellWhoseSensesAgree) {
  VKMListPtrVKMBody skins;
  for (const VKMFace* face : MakeBrepBlock(factory, frame, 1, 2, 3)->GetAllFaces()) {
    const VKMSurLimits box = face->GetParamBox();
    skins.Append(Skin(face->GetSurface(), box.GetLow(), box.GetHigh()));
  }
  const VKMBody* block = Sewn(skins);
  ASSERT_EQ(block->GetNbDomains(), 1);
  EXPECT_EQ(block->GetAllVertices().size(), 8);
  EXPECT_EQ(CountSoundSewnEdges(*block, 0), 12);
  // The first skin keeps its sense, and the others are turned to agree with it.
  EXPECT_EQ(block->GetOrientedFaces()[0].orientation, 1);
  for (VKMBody* skin : skins) {
    // Sewing must not add the neighbour's p-curve to the skin's own edge. The skins are then
    // removed, and the area of 2 * 3 = 6 is measured afterwards to prove that the shell stands
    // without them.
    EXPECT_EQ(skin->GetAllEdges()[0]->GetCurvesOnFaces().size(), 1);
    EXPECT_FALSE(block->Reaches(skin->GetAllFaces()[0]));
    factory->Remove(skin, VKMRemoval::WithDependencies);
  }
  EXPECT_NEAR(block->GetAllFaces()[0]->CalcArea(), 6, 1e-9);

  // The second dome stands upside down, so its rim runs against the first's.
  const VKMMathPlane flipped(frame.GetOrigin(), frame.GetSecondDirection(),
                             frame.GetFirstDirection());
  const VKMBody* ball = Sewn({Skin(factory->CreateSphere(frame, 2), {0, 0}, {VKM2PI, VKMPIBY2}),
                              Skin(factory->CreateSphere(flipped, 2), {0, 0}, {VKM2PI, VKMPIBY2})});
  // Only the four rim edges join the two domes. Their seams have one face on both sides and are
  // not counted.
  EXPECT_EQ(CountSoundSewnEdges(*ball, 0), 4);
  EXPECT_TRUE(static_cast<const VKMShell*>(ball->GetDomain(1))->IsClosed());
  EXPECT_NEAR(ball->GetAllFaces()[1]->CalcArea(), 8 * VKMPI, 1e-9);
}

TEST_F(Building, SewsOnlyBordersThatAgreeAllAlongWithinTheTolerance) {
  // A strip beside the square, whose near border has an uneven parameter and may bulge.
  const auto strip = [&](double gap, double bulge) {
    // The near border is a quadratic with its middle pole at x = 3.5, so halfway through its
    // parameter it is at 2.75 instead of 2. A bulge of 0.1 lifts the middle of the border by half
    // of that, 0.05, and leaves its ends in place.
    std::vector<VKMMathPoint> poles;
    for (const VKMMathPoint2D pole : {VKMMathPoint2D(4, gap), {3.5, gap + bulge}, {0, gap}}) {
      poles.push_back(frame.EvalPoint(pole));
      poles.push_back(frame.EvalPoint(pole.x, 2));
    }
    const NurbsSurfaceData shape(VKMKnotVector(2, false, 1, {0, 1}),
                                 VKMKnotVector(1, false, 1, {0, 1}), poles);
    return Skin(factory->CreateNurbsSurface(shape), {0, 0}, {1, 1});
  };
  VKMBody* square = Skin(factory->CreatePlane(frame), {0, -4}, {4, 0});
  const VKMBody* sewn = Sewn({square, strip(0.01, 0)}, 0.02);
  EXPECT_EQ(CountSoundSewnEdges(*sewn, 0.01), 1);
  // The strip's first parameter runs towards falling x, so its normal opposes the square's and it
  // must be turned. Its area stays 4 * (2 - 0.01), as sewing does not pull the surface over the
  // gap.
  EXPECT_EQ(sewn->GetOrientedFaces()[1].orientation, -1);
  EXPECT_NEAR(sewn->GetAllFaces()[1]->CalcArea(), 4 * 1.99, 1e-9);
  // A tolerance far larger than the faces must still join just the matching borders and not
  // collapse the short edges.
  EXPECT_EQ(CountSoundSewnEdges(*Sewn({square, strip(0.01, 0)}, 50), 0.01), 1);
  EXPECT_EQ(Sewn({square, strip(0.01, 0)})->GetNbDomains(), 2);
  // The ends of the borders meet exactly, but their middles lie 0.05 apart, which is beyond 0.02.
  // Comparing the ends alone would sew them.
  EXPECT_EQ(Sewn({square, strip(0, 0.1)}, 0.02)->GetNbDomains(), 2);
}

TEST_F(Building, RefusesToSewPolyhedralSkins) {
  const auto source = MakeRef<VKMPolyBody>();
  source->MakeFace(MakePolyMesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}));
  VKMBody* skin = BuildPolyhedralBody(*factory, *source);
  EXPECT_TRUE(VKMPGMTopTools::IsAHWBPolyhedralTopology(skin));
  const int count = CountObjects(factory);
  // Unlike a bad polyline, which gives a null result, a polyhedral skin is refused with an
  // exception, again without leaving objects behind.
  EXPECT_THROW(Sewn({skin}), VKMError);
  EXPECT_EQ(CountObjects(factory), count);
}

}  // namespace
}  // namespace vkm::test
