/*
 * Checks the toolbox's questions about edges in three groups that share one fixture: queries on
 * single edges, faces and bodies, the ordering of loose edges into a chain, and the junction of
 * two edges. Answers come back partly as return values and partly through output arguments, so
 * many tests fill the outputs with odd values first to see whether they are overwritten. Edges in
 * chains are numbered from 1, with a minus sign for one that is walked against its direction.
 */
#include <limits>

#include "platform/model/VKMTopData.h"
#include "platform/topology/journal/VKMHWBJournalList.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CapturedOutput.h"
#include "tests/toolbox/edgeface/EdgeFaceFixture.h"

namespace vkm::test {
namespace {

using Services = VKMCldEdgeFaceServices;
using EdgeQueries = EdgeFaceFixture;
using EdgeChains = EdgeFaceFixture;
using EdgeJunctions = EdgeFaceFixture;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(EdgeQueries, EachCopyHoldsItsOwnReference) {
  const auto configuration = MakeRef<VKMSoftwareConfiguration>();
  {
    const Services first(configuration);
    Services second;
    second = first;
    // The local reference, `first` and `second` make three, and both copies must let go at the end
    // of the block.
    EXPECT_EQ(configuration->GetRefCount(), 3);
  }
  EXPECT_EQ(configuration->GetRefCount(), 1);
}

TEST_F(EdgeQueries, BuildsEdgesWithTheCurveAndBodiesOnTheVeryCells) {
  VKMEdge* line = Line(At(0, 0), At(10, 0));
  const VKMCrvLimits falling(7, 2);
  // Falling limits are put in order, so the edge starts at 2 and ends at 7.
  VKMEdge* edge = tools.BuildEdge(factory, body, line->GetCurve(), &falling);
  EXPECT_EQ(edge->GetCurve(), line->GetCurve());
  EXPECT_TRUE(Near(edge->GetStartVertex()->GetPosition(), At(2, 0)));
  EXPECT_TRUE(Near(edge->GetEndVertex()->GetPosition(), At(7, 0)));
  EXPECT_EQ(Services::BodyEdge(factory, edge)->GetAllEdges(), std::vector{edge});
  short orientation = 0;
  EXPECT_EQ(tools.ExtractCurve(MakeReversedEdge(edge), &orientation), line->GetFirstCurve());
  EXPECT_EQ(orientation, -1);
  const VKMCrvLimits broken(0, kNaN);
  EXPECT_EQ(tools.BuildEdge(factory, body, line->GetCurve(), &broken), nullptr);
  EXPECT_EQ(tools.BuildEdge(factory, nullptr, line->GetCurve()), nullptr);

  VKMFace* face = MakeBrepFaceWithHole(factory, frame, 10, 2)->GetAllFaces().front();
  // The null entry shows that this list is emptied before it is filled, whereas `ExtractEdgeFace`
  // below adds four edges to the one already in its list.
  VKMListPtrVKMFace faces{nullptr};
  Services::GetFacesFromBody(Services::BodyFace(factory, face), faces);
  EXPECT_EQ(faces, VKMListPtrVKMFace{face});
  VKMListPtrVKMEdge edges{edge};
  EXPECT_EQ(tools.ExtractEdgeFace(face, edges), 4);
  EXPECT_EQ(edges.Size(), 5);
}

TEST_F(EdgeQueries, TellsTheKindsOfCurveOnASurface) {
  VKMPlane* plane = factory->CreatePlane(frame);
  // The kinds are -2 for a general curve on a surface, -1 for a line or circle on a plane, 0 for a
  // curve in space and 1 for no curve.
  const std::pair<VKMCurve*, int> cases[] = {{GeneralPCurve(), -2},
                                             {factory->CreatePLine(plane, {0, 0}, {1, 1}), -1},
                                             {Arc(1, 1)->GetFirstCurve(), 0},
                                             {factory->CreatePCircle(plane, 2, {0, 0}), -1},
                                             {nullptr, 1}};
  // Both pointers live across the cases, so one left over from a curve on a surface would show at
  // the next case without one.
  VKMPCurve* pcurve = nullptr;
  VKMSurface* surface = nullptr;
  for (const auto& [curve, kind] : cases) {
    const VKMEdge* edge = tools.BuildEdge(factory, body, curve);
    EXPECT_EQ(Services::GetPCurveAndSurfaceOnEdge(edge, pcurve, surface), kind);
    EXPECT_EQ(pcurve, kind < 0 ? curve : nullptr);
    EXPECT_EQ(surface != nullptr, kind < 0);
  }
}

TEST_F(EdgeQueries, AFootOutsideASegmentCountsOnlyWhenClamped) {
  const double start[] = {0, 0, 0}, end[] = {2, 0, 0}, point[] = {3, 2, 0};
  double foot[3], parameter = 0;
  // The foot (3, 0, 0) lies at 1.5 times the segment, beyond its end. Unclamped, the answer is
  // then 0 and no distance, but foot and parameter are still filled in.
  EXPECT_EQ(tools.Dist2_Point_Segment(point, start, end, foot, parameter, false), 0);
  EXPECT_EQ(parameter, 1.5);
  EXPECT_TRUE(Near(VKMMathPoint(foot), {3, 0, 0}));
  // Clamped, the nearest point is the end, 1 + 4 = 5. A segment without length counts as a point,
  // 9 + 4 = 13.
  EXPECT_EQ(tools.Dist2_Point_Segment(point, start, end, true), 5);
  EXPECT_EQ(tools.Dist2_Point_Segment(point, start, start, false), 13);
}

TEST_F(EdgeQueries, ListsEachPieceOfCurveOnce) {
  VKMEdge* edge = Arc(5, 1);
  // This arc has the same circle and the same vertices but covers the rest of the circle, from 1
  // to 2 pi, so it must not pass for a repeat.
  VKMEdge* otherWayRound =
      BuildEdge(*edge->GetCurve(), {1, VKM2PI}, edge->GetEndVertex(), edge->GetStartVertex());
  for (VKMEdge* each : {edge, edge, MakeReversedEdge(edge), otherWayRound})
    AddWire(*body, {{each}});
  VKMListPtrVKMEdge edges{nullptr};
  Services::GetEdgesFromBody(body, edges);
  EXPECT_EQ(edges, (VKMListPtrVKMEdge{edge, otherWayRound}));
}

TEST_F(EdgeQueries, TheCloserFaceIsTheFirstAtTheNearestEdge) {
  const VKMBody* block = MakeBrepBlock(factory, frame, 1, 2, 3);
  for (const VKMEdge* edge : block->GetAllEdges()) {
    // Two faces of the block meet at an edge, both at distance 0, and the tie goes to the first of
    // them.
    EXPECT_EQ(Services::GetCloserFaceFromEdge(block, edge), block->GetFacesAt(edge).front().cell);
  }
  EXPECT_EQ(Services::GetCloserFaceFromEdge(block, body->CreateEdge()), nullptr);
}

TEST_F(EdgeQueries, FindsTheParameterOfAControlPointOnTheFirstEdgeThatHasIt) {
  AddWire(*body, {{Line(At(-4, 0), At(0, 0))}, {Wave()}});
  double parameter = -1;
  const auto find = [&](int rank, const VKMBody* in) {
    return Services::GetParamFromZq3DCurve(rank, in, nullptr, factory.Get(), parameter);
  };
  // Ranks start at 1, and a failed search leaves `parameter` alone. Rank 2 is the end of the line,
  // 4 from its start; rank 3 is more than the line has, so the search goes on to the wave. Rank 8
  // is more than either edge has.
  EXPECT_EQ(find(8, body), E_FAIL);
  EXPECT_EQ(find(0, body), E_FAIL);
  EXPECT_EQ(find(1, Services::BodyEdge(factory, body->CreateEdge())), E_FAIL);
  EXPECT_EQ(parameter, -1);
  EXPECT_EQ(find(2, body), S_OK);
  EXPECT_NEAR(parameter, 4, 1e-12);
  EXPECT_EQ(find(3, body), S_OK);
  EXPECT_NEAR(parameter, 1, 1e-12);
}

TEST_F(EdgeQueries, ChecksAJournal) {
  VKMBody* wire = Services::BodyEdge(factory, Arc(1, 1));
  const CapturedOutput output;
  const VKMTopData withoutJournal;
  EXPECT_EQ(Services::CheckJournal(factory, nullptr, wire, {}, true), 1);
  EXPECT_EQ(Services::CheckJournal(factory, &withoutJournal, wire, {wire}, false), 1);
  // The text covers both calls above, so the message is printed once and not twice.
  EXPECT_EQ(output.Text(), " check journal \nAttention pas de Journal ! \n");
  VKMHWBJournalList journal;
  const VKMTopData data(nullptr, &journal);
  EXPECT_EQ(Services::CheckJournal(factory, &data, wire, {}, false), 1);
  EXPECT_EQ(Services::CheckJournal(factory, &data, wire, {wire}, false), 0);
}

TEST_F(EdgeChains, OrdersAShuffledHexagon) {
  const auto corner = [&](int i) { return At(cos(i % 6 * VKMPI / 3), sin(i % 6 * VKMPI / 3)); };
  const auto side = [&](int i) { return Line(corner(i), corner(i + 1)); };
  const VKMListPtrVKMEdge edges{side(0), MakeReversedEdge(side(3)),  side(5),
                                side(2), Line(corner(2), corner(1)), side(4)};
  VKMRawCollint order{9};
  EXPECT_NEAR(tools.ChainageBonOrdre(edges, 1, order, 0, 0.0005), 0, 1e-12);
  // From edge 1 the round goes on along edge 5, which was built backwards, hence -5.
  EXPECT_EQ(order, (VKMRawCollint{1, -5, 4, -2, 6, 3}));
  // Now edge 1 itself is walked backwards, so the round goes the other way and the signs turn
  // over.
  EXPECT_NEAR(tools.ChainageBonOrdre(edges, 1, order, 1, 0), 0, 1e-12);
  EXPECT_EQ(order, (VKMRawCollint{-1, -3, -6, 2, -4, 5}));
}

TEST_F(EdgeChains, CountsTheClosingGapOnlyForAnImposedStart) {
  const VKMListPtrVKMEdge edges{Line({2, 0, 0}, {3, 0, 0}), Line({0, 0, 0}, {1, 0, 0}),
                                Line({3.5, 0, 0}, {9, 0, 0})};
  VKMRawCollint order;
  // The chain 0 to 1, 2 to 3, 3.5 to 9 has gaps of 1 and 0.5. With a free start the way back from
  // 9 to 0 is not counted.
  EXPECT_EQ(tools.ChainageBonOrdre(edges, 0, order, 0, 0), 1);
  EXPECT_EQ(order, (VKMRawCollint{2, 1, 3}));
  // With an imposed start the way back counts, here 9 to 2, which is 7.
  EXPECT_EQ(tools.ChainageBonOrdre({edges[1], edges[3]}, 1, order, 0, 0), 7);
  EXPECT_EQ(tools.ChainageBonOrdre({}, 1, order, 0, 0), -1e30);
  EXPECT_EQ(tools.ChainageBonOrdre({edges[3]}, 1, order, 1, 0), 5.5);
  // The call with two edges left {1, 2} and the empty list changed nothing. A single edge is added
  // behind that instead of replacing it, and without a minus sign.
  EXPECT_EQ(order, (VKMRawCollint{1, 2, 1}));
}

TEST_F(EdgeChains, APositiveSeedWalksReversed) {
  // Entry 0 is padding, because segments are numbered from 1.
  VKMMathPoint starts[] = {{}, {0, 0, 0}, {1.5, 0, 0}, {6, 0, 0}};
  VKMMathPoint ends[] = {{}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  int worst = 0;
  // Forward from segment 1, segment 2 is 0.5 away, and segment 3 is entered at its end, from 3 to
  // 4. The worst gap is 1, and -3 tells that segment 3 is walked backwards. With seed 1 the walk
  // leaves from 0 instead, and the 1.5 to segment 2 is the worst.
  EXPECT_EQ(tools.LePlusGrosTrou(3, starts, ends, -1, worst), 1);
  EXPECT_EQ(worst, -3);
  EXPECT_EQ(tools.LePlusGrosTrou(3, starts, ends, 1, worst), 1.5);
  EXPECT_EQ(worst, 2);
  EXPECT_EQ(tools.LePlusGrosTrou(3, starts, ends, 4, worst), 1e30);
  EXPECT_EQ(worst, 0);
  ends[1].x = kNaN;
  EXPECT_EQ(tools.LePlusGrosTrou(3, starts, ends, -1, worst), 1e30);
}

TEST_F(EdgeChains, CrossesSegmentsInThePlaneOfTheirDirections) {
  // The other segment runs from 0 to 10. A height of 50 does not matter at tolerance 0 but keeps
  // the segments apart at 1. Directions 4 degrees apart count as parallel, 6 degrees do not. A
  // crossing at -0.05, fraction -0.005, is accepted and given as 0.005, while one at 1.02 is
  // refused.
  const struct {
    const char* name;
    VKMMathPoint start, end;
    double tolerance, fraction1, fraction2;
  } cases[] = {
      {"skew", At(2, -1, 50), At(2, 3, 50), 0, 0.2, 0.25},
      {"boxes apart", At(2, -1, 50), At(2, 3, 50), 1, 0, 0},
      {"4 degrees", At(0, -0.35), At(10, 0.35), 0, 0, 0},
      {"6 degrees", At(10, -0.53), At(0, 0.53), 1, 0.5, 0.5},
      {"just before the start", At(-0.05, -1), At(-0.05, 1), 0, 0.005, 0.5},
      {"beyond the end", At(10.2, -1), At(10.2, 1), 0, 0, 0},
      {"short of the line", At(5, 1), At(5, 2), 0, 0, 0},
      {"not a number", At(kNaN, 1), At(5, -2), 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refusal must set both fractions to 0, which the -1 brings out; a zero in the table
    // therefore means that no crossing is expected.
    double fraction1 = -1, fraction2 = -1;
    EXPECT_EQ(tools.IntersectionDansLe2D(At(0, 0), At(10, 0), c.start, c.end, c.tolerance,
                                         fraction1, fraction2),
              c.fraction1 > 0);
    EXPECT_NEAR(fraction1, c.fraction1, 1e-9);
    EXPECT_NEAR(fraction2, c.fraction2, 1e-9);
  }
}

TEST_F(EdgeChains, ReachesBeyondTheEndsOfSegmentsInTheUnitOfTheTolerance) {
  // The segments of the cases above, a thousand times smaller, with a tolerance that shrinks alike;
  // the last one is shorter than the fixed least length of a segment.
  const double scale = 1e-3;
  const auto small = [&](double x, double y) { return At(x * scale, y * scale); };
  const struct {
    const char* name;
    VKMMathPoint start, end;
    double fraction1, fraction2;
  } cases[] = {
      {"6 degrees", small(10, -0.53), small(0, 0.53), 0.5, 0.5},
      {"just before the start", small(-0.05, -1), small(-0.05, 1), 0.005, 0.5},
      {"beyond the end", small(10.2, -1), small(10.2, 1), 0, 0},
      {"across a short segment", small(5, -0.01), small(5.02, 0.01), 0.501, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double fraction1 = -1, fraction2 = -1;
    // The tolerance of 0.001 matches a tolerance of 1 at full size, so the fractions are those of
    // the cases above. The short segment is crossed at 5.01, hence 0.501.
    EXPECT_EQ(tools.IntersectionDansLe2D(small(0, 0), small(10, 0), c.start, c.end, scale,
                                         fraction1, fraction2),
              c.fraction1 > 0);
    EXPECT_NEAR(fraction1, c.fraction1, 1e-9);
    EXPECT_NEAR(fraction2, c.fraction2, 1e-9);
  }
}

TEST_F(EdgeJunctions, SidesFollowTheEdgesAndTangentsTheCurves) {
  VKMEdge* first = Line(At(0, 0), At(4, 0));
  VKMEdge* second = Line(At(4.5, 0), At(6.5, 2));
  // The pair tells which ends meet: 1 is start and start, 2 start and end, 3 end and start, 4 end
  // and end. Reversing an edge swaps its ends and makes its side -1, but the gap and the angle
  // stay.
  const struct {
    VKMEdge *edge1, *edge2;
    int pair, side1, side2;
  } cases[] = {{MakeReversedEdge(first), second, 1, -1, 1},
               {MakeReversedEdge(first), MakeReversedEdge(second), 2, -1, -1},
               {first, second, 3, 1, 1},
               {first, MakeReversedEdge(second), 4, 1, -1}};
  double gap, otherGap, angle1, angle2;
  int side1, side2;
  VKMMathPoint point1, point2;
  const auto meet = [&](const VKMEdge* edge1, const VKMEdge* edge2) {
    return tools.GetDistanceAngleBout2Edges(edge1, edge2, gap, otherGap, angle1, angle2, side1,
                                            side2, point1, point2);
  };
  for (const auto& c : cases) {
    EXPECT_EQ(meet(c.edge1, c.edge2), c.pair);
    EXPECT_EQ(std::pair(side1, side2), std::pair(c.side1, c.side2));
    EXPECT_NEAR(gap, 0.5, 1e-9);
    EXPECT_NEAR(otherGap, std::hypot(6.5, 2), 1e-9);
    EXPECT_NEAR(angle1, 45, 1e-9);
    EXPECT_TRUE(Near(point1, At(4, 0)));
    EXPECT_TRUE(Near(point2, At(4.5, 0)));
  }
  // An edge meets itself with gap 0 at both starts and both ends, and the tie goes to the ends.
  EXPECT_EQ(meet(first, first), 4);
}

TEST_F(EdgeJunctions, ComparesNormalsAndTangents) {
  const VKMFace* face =
      BuildPatchFace(*factory->CreatePlane(frame), {VKMSurParam(0, 0), VKMSurParam(4, 4)});
  const VKMEdge* border = face->GetAllEdges().front();
  // Falls by 1 over a run of sqrt(3), which is 30 degrees to the plane, and ends at the junction.
  const VKMEdge* rising = Line(At(4 + sqrt(3), 0, 1), At(4, 0));
  // The points of this edge are read as normals, not as positions. It ends in the frame's normal
  // tilted by 0.1 radian, at the same end at which `rising` meets the border.
  const VKMMathPoint tilted(Along(sin(0.1), 0, cos(0.1)));
  const VKMEdge* normals = Line(tilted + Along(0, 2), tilted);
  double gap = -1, angle = -1;
  int kind = -1;
  // Kind 0 compares two normals, 1 and 2 a face with a tangent, the face being on the first or the
  // second side, and 3 two tangents.
  const auto expect = [&](int status, int expectedKind, double expectedAngle) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(kind, expectedKind);
    EXPECT_NEAR(angle, expectedAngle, 1e-9);
    EXPECT_NEAR(gap, 0, 1e-9);
  };
  expect(tools.GetDiscontinuiteExtremite(border, face, {}, rising, {}, normals, gap, angle, kind),
         0, 0.1 * VKMRadianToDegree);
  expect(tools.GetDiscontinuiteExtremite(border, face, {}, rising, {}, {}, gap, angle, kind), 1,
         30);
  expect(tools.GetDiscontinuiteExtremite(rising, {}, {}, border, face, {}, gap, angle, kind), 2,
         30);
  expect(tools.GetDiscontinuiteExtremite(border, {}, {}, rising, {}, {}, gap, angle, kind), 3, 30);
  EXPECT_EQ(tools.GetDiscontinuiteExtremite(border, {}, {}, {}, {}, {}, gap, angle, kind), 1);
}

TEST_F(EdgeJunctions, GivesTheNormalOfACurvedFace) {
  const VKMFace* face = BuildPatchFace(*factory->CreateCylinder(frame, 5),
                                       {VKMSurParam(0, 0), VKMSurParam(VKMPIBY2, 4)});
  const VKMEdge* rim = face->GetAllEdges().front();
  VKMMathVector normal;
  ASSERT_EQ(tools.GetNormalOnEdgeFace(rim, 0.5, face, normal), 0);
  // The parameter of the rim is the angle, so at 0.5 the normal is the radius at 0.5 radian,
  // pointing outwards.
  EXPECT_TRUE(Near(normal, Along(cos(0.5), sin(0.5))));
  const VKMEdge* inSpace = Arc(5, VKMPIBY2);
  // The arc has the shape of the rim but is no edge of the face, so this query refuses it with 2.
  // The one for extremities below accepts it.
  EXPECT_EQ(tools.GetNormalOnEdgeFace(inSpace, 0.5, face, normal), 2);
  for (const VKMEdge* edge : {rim, inSpace}) {
    // The point only picks the nearer end: (1, 3) is sqrt(5) from (0, 5) but 5 from (5, 0).
    ASSERT_EQ(tools.GetNormalOnEdgeFaceExtremity(edge, face, At(1, 3), normal), 0);
    EXPECT_TRUE(Near(normal, Along(0, 1), 1e-6));
    ASSERT_EQ(tools.GetNormalOnEdgeFaceExtremity(edge, face, At(3, 1), normal), 0);
    EXPECT_TRUE(Near(normal, Along(1, 0), 1e-6));
  }
}

}  // namespace
}  // namespace vkm::test
