/*
 * Checks the services that rebuild curves, wires and faces: reading ends, tangents and continuity,
 * converting and merging edges, widening surfaces and measuring how sewn faces meet. One fixture
 * holds the factory, the model data and a skew frame, and its helpers lay out lines, arcs and
 * faces in that frame, so expected positions can be written as plane coordinates. The toolkit's
 * lists are indexed from 1, whereas the std::vector results start at 0.
 */
#include "VKMBvqAlgoServices.h"

#include <gtest/gtest.h>

#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMLine.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/building/VKMTopAssemble.h"
#include "platform/modeler/measure/EdgeMeasures.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "tests/support/Near.h"
#include "tests/support/NurbsShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

using Services = VKMBvqAlgoServices;

class ReconstructionServices : public testing::Test {
protected:
  VKMMathPoint At(double x, double y) const { return frame.EvalPoint(x, y); }
  VKMEdge* Segment(const VKMMathPoint& start, const VKMMathPoint& end) {
    return Services::CreateEdgeFromCurve(factory, factory->CreateLine(start, end));
  }
  // An arc of radius 10 about At(0, 0) with limits in radians: 0 lies at At(10, 0) and VKMPIBY2 at
  // At(0, 10).
  VKMEdge* Arc(double start, double end) {
    return Services::CreateEdgeFromCurve(factory, factory->CreateCircle(10, frame, start, end));
  }
  // The angle is in degrees and limits the turn at a joint that may still be merged. The gap of
  // 0.0008 closed in a test below stays under the 0.001 passed last.
  VKMListPtrVKMEdge Clean(const VKMListPtrVKMEdge& edges, double angle = 5) {
    return Services::CleanWire(factory, &data, edges, angle, 0.001);
  }
  // Samples 201 points against the radius, then compares the length with radius times angle. The
  // length catches what the distances can't: an edge that stops short or covers a stretch twice.
  void ExpectOnCircle(const VKMEdge& edge, double angle) {
    for (int i = 0; i <= 200; ++i)
      EXPECT_NEAR(edge.EvalPoint(edge.GetLimits().At(i / 200.0)).DistanceTo(At(0, 0)), 10, 0.001);
    EXPECT_NEAR(edge.CalcLength(), 10 * angle, 0.001);
  }
  static void ExpectLimits(const VKMSurLimits& limits, const VKMSurLimits& expected) {
    EXPECT_TRUE(Near(ToTracePoint(limits.GetLow()), ToTracePoint(expected.GetLow())));
    EXPECT_TRUE(Near(ToTracePoint(limits.GetHigh()), ToTracePoint(expected.GetHigh())));
  }
  VKMBody* Skin(VKMSurface* surface, const VKMSurLimits& limits) {
    return Services::CreateBodyFromFace(BuildPatchFace(*surface, limits));
  }

  // Members are built in the order declared and destroyed in reverse. The configuration has to
  // stand before data, which is built from it, and the factory outlives both.
  ScopedFactory factory;
  VKMRef<VKMSoftwareConfiguration> configuration = MakeRef<VKMSoftwareConfiguration>();
  VKMTopData data{configuration};
  const VKMMathPlane frame = SkewFrame();
};

TEST_F(ReconstructionServices, ReadsTheEndsAndTangentsOfEdges) {
  VKMEdge* arc = Arc(0, VKMPI);
  VKMMathPoint first, second, middle;
  // With 1, the arc's end At(-10, 0) comes out first and its start At(10, 0) second.
  ASSERT_EQ(Services::GetEdgeMainPoints(arc, 1, first, second, middle), S_OK);
  EXPECT_TRUE(Near(first, At(-10, 0)) && Near(second, At(10, 0)) && Near(middle, At(0, 10)));
  VKMMathVector tangent;
  // Here 2 asks for the tangent in the middle. It is the derivative by the angle, so its length is
  // the radius, 10, and at a quarter turn it points against the first direction.
  ASSERT_EQ(Services::GetEdgeMainTgt(arc, 2, tangent), S_OK);
  EXPECT_TRUE(Near(tangent, -10 * frame.GetFirstDirection()));
  EXPECT_EQ(Services::GetEdgeMainTgt(arc, 3, tangent), E_FAIL);

  // The first edge carries on from the arc's end, so the angle is 0. The second leaves the arc's
  // start downwards while the arc leaves it upwards: 180, though the path through that point is
  // smooth. The third begins 0.002 away and doesn't count as touching.
  const struct {
    VKMEdge* other;
    HRESULT status;
    double angle;
  } cases[] = {{Arc(VKMPI, 4), S_OK, 0},
               {Segment(At(10, 0), At(10, -5)), S_OK, 180},
               {Segment(At(10.002, 0), At(20, 0)), E_FAIL, 0}};
  for (const auto& c : cases) {
    // The impossible start value shows that the call writes the angle, as 0, on failure too.
    double angle = -1;
    EXPECT_EQ(Services::GetEdgesTgt(factory, configuration, arc, c.other, angle), c.status);
    EXPECT_NEAR(angle, c.angle, 1e-6);
  }
  EXPECT_TRUE(Services::SameVertex(arc->GetStartVertex(), cases[1].other->GetStartVertex()));
  EXPECT_FALSE(Services::SameVertex(arc->GetStartVertex(), cases[2].other->GetStartVertex()));
}

TEST_F(ReconstructionServices, BuildsBodiesAndConvertsTheBorderOfAFace) {
  // A strip of the cylinder 2 radians wide and 5 high. It has four border edges, of which edges[1]
  // is an arc of length 20.
  VKMBody* skin = Skin(factory->CreateCylinder(frame, 10), {VKMCrvLimits(0, 2), {0, 5}});
  int domains = 0;
  VKMFace* face = Services::GetFaceListFromBody(skin, domains)[1];
  EXPECT_EQ(domains, 1);
  VKMListPtrVKMPCurve curves;
  VKMListPtrVKMEdge edges;
  ASSERT_EQ(Services::GetPCurves(configuration, face, curves, edges), S_OK);
  ASSERT_EQ(curves.Size(), 4);
  // Each curve shares index and parameter with its edge, so the value 1 has to lead to the same
  // point on both.
  EXPECT_TRUE(Near(curves[3]->EvalPoint(1), edges[3]->EvalPoint(1)));

  VKMBody* wire = BuildWireBody(*factory, face->GetLoop(1)->GetEdges());
  VKMBody* rebuilt =
      Services::CreateBodyFromWire(factory, static_cast<VKMWire*>(wire->GetDomain(1)));
  // The lists hold pointers, so equality means that the rebuilt body carries the very edges of the
  // face, in the same order.
  EXPECT_TRUE(Services::GetEdgeListFromBody(rebuilt, domains) == edges);
  EXPECT_EQ(domains, 1);

  VKMEdge* converted = nullptr;
  ASSERT_TRUE(Services::ConvertPCurveToNurbs(factory, &data, edges[1], converted, 3, 5));
  EXPECT_EQ(converted->GetFirstCurve()->GetNumberOfArcs(), 3);
  EXPECT_EQ(converted->GetFirstCurve()->GetKnotVector()->GetDegree(), 5);
  ExpectOnCircle(*converted, 2);
  // An edge without a curve is no failure: the call returns true and sets converted, which still
  // held the previous edge, to null.
  EXPECT_TRUE(Services::ConvertPCurveToNurbs(factory, &data, skin->CreateEdge(), converted, 0, 0));
  EXPECT_EQ(converted, nullptr);
}

TEST_F(ReconstructionServices, WidensAnalyticSurfacesNoFurtherThanTheyGo) {
  VKMPlane* plane = factory->CreatePlane(frame);
  plane->SetLimits({VKMCrvLimits(0, 1), {0, 2}});
  for (const double percent : {0.0, -5.0, std::nan("")})
    EXPECT_EQ(Services::Extrapol(factory, configuration, plane, percent), 0);
  EXPECT_EQ(Services::Extrapol(factory, configuration, plane, 10), 1);
  // Each end moves out by 10 percent of its own range: 0.1 where the range is 1 and 0.2 where it
  // is 2.
  ExpectLimits(plane->GetLimits(), {VKMCrvLimits(-0.1, 1.1), {-0.2, 2.2}});

  VKMSphere* sphere = factory->CreateSphere(frame, 3);
  sphere->SetLimits({VKMCrvLimits(0, 1), {0, 1}});
  EXPECT_EQ(Services::Extrapol(factory, configuration, sphere, 10), 1);
  // Ten percent of this patch would be 0.1, but the sphere opens to its full range in both
  // directions.
  ExpectLimits(sphere->GetLimits(), {VKMCrvLimits(0, VKM2PI), {-VKMPIBY2, VKMPIBY2}});

  // An extension that overflows is not made, and the surface was processed all the same.
  VKMCylinder* cylinder = factory->CreateCylinder(frame, 3);
  cylinder->SetLimits({VKMCrvLimits(0, 1), {0, 1000}});
  const VKMSurLimits widest = cylinder->GetMaxLimits();
  EXPECT_EQ(Services::Extrapol(factory, configuration, cylinder, 9e99), 1);
  ExpectLimits(cylinder->GetLimits(), widest);
}

TEST_F(ReconstructionServices, ExtendsANurbsAlongItsTangents) {
  const VKMSurLimits unit(VKMCrvLimits(0, 1), {0, 1});
  // The weights of the second fall towards two borders, fast enough to reach zero.
  const NurbsSurfaceData shapes[] = {WavySheet(frame, 10, 1, 8),
                                     {{1, false, 1, {0, 1}},
                                      {1, false, 1, {0, 1}},
                                      {At(0, 0), At(0, 5), At(5, 0), At(5, 5) + frame.GetNormal()},
                                      {4, 1, 1, 2}}};
  for (const NurbsSurfaceData& shape : shapes) {
    VKMNurbsSurface* surface = factory->CreateNurbsSurface(shape);
    ASSERT_EQ(Services::Extrapol(factory, configuration, surface, 50), 1);
    ExpectLimits(surface->GetLimits(), {VKMCrvLimits(-0.5, 1.5), {-0.5, 1.5}});
    for (const double u : {-1e-8, 0.3, 1 + 1e-8}) {
      for (const double v : {-1e-8, 0.6, 1 + 1e-8}) {
        // Clamping takes a parameter 1e-8 outside back to the border, so the extension has to
        // begin with the border's own point and first derivatives. The samples at 0.3 and 0.6
        // check that the inside is unchanged.
        const SurfaceJet found = surface->Eval({u, v}), old = shape.Eval(unit.Clamp({u, v}));
        EXPECT_TRUE(Near(found.point, old.point, 1e-6));
        EXPECT_TRUE(Near(found.du, old.du, 1e-4) && Near(found.dv, old.dv, 1e-4));
      }
    }
    // The samples stay close to the old borders. The box covers the extension as a whole, where a
    // weight near zero would make it huge.
    EXPECT_LT(surface->GetBoundingBox().GetDiagonal().Norm(), 200);
  }

  for (const double fraction : {0.1, -0.1}) {
    VKMNurbsSurface* surface = factory->CreateNurbsSurface(shapes[0]);
    Services::Extrapolation(surface, fraction);
    // The ends move by different amounts. With 0.1 the range becomes -0.1 to 1 + 0.1 / 1.1, about
    // 1.091; with -0.1 the surface shrinks to between 0.1 and 1 - 0.1 / 0.9, about 0.889.
    const VKMCrvLimits range(-fraction, 1 + fraction / (1 + fraction));
    ExpectLimits(surface->GetLimits(), {range, range});
  }
}

TEST_F(ReconstructionServices, CleansArcsIntoOneEdgeWhicheverWayTheyRun) {
  // One unit of this circle's parameter is a quarter turn, so 1 to 2.5 covers 90 to 225 degrees.
  // Reversed, the piece ends where the first arc ends, and merging has to turn it round.
  const NurbsCurveData rational = NurbsCircle(frame, 10).Segment({1, 2.5});
  const auto edgeOn = [&](const NurbsCurveData& shape) {
    return Services::CreateEdgeFromCurve(factory, factory->CreateNurbsCurve(shape));
  };
  const struct {
    VKMEdge* second;
    double angle;
  } cases[] = {{Arc(VKMPIBY2, VKMPI), VKMPI},
               {edgeOn(rational.Reversed()), 1.25 * VKMPI},
               {Arc(VKMPIBY2, VKM2PI), VKM2PI}};
  for (const auto& c : cases) {
    VKMEdge* first = Arc(0, VKMPIBY2);
    const auto merged = Clean({first, c.second});
    ASSERT_EQ(merged.Size(), 1);
    ExpectOnCircle(*merged[1], c.angle);
    // The merged edge keeps the sense of the first one, whichever way the second ran.
    EXPECT_TRUE(Near(merged[1]->EvalTangent(merged[1]->GetStartParam()), first->EvalTangent(0)));
    EXPECT_EQ(merged[1]->GetStartVertex() == merged[1]->GetEndVertex(), c.angle == VKM2PI);
    // The first edge and its curve must outlive the merge, which leaves its input in place.
    EXPECT_FALSE(first->IsGone() || first->GetFirstCurve()->IsGone());
  }
}

TEST_F(ReconstructionServices, CleaningKeepsAKinkAndClosesAGapAtItsMiddle) {
  VKMEdge* first = Segment(At(0, 0), At(10, 0));
  // The second segment climbs 1.3992 over 10, about 8 degrees. The limit of 10 given here lets
  // that pass; the default of 5 would leave a corner.
  VKMEdge* second = Segment(At(10, 0.0008), At(20, 1.4));
  const auto merged = Clean({first, second}, 10);
  ASSERT_EQ(merged.Size(), 1);
  const VKMCurve& curve = *merged[1]->GetFirstCurve();
  const double joint = curve.GetKnotVector()->GetKnotValue(2);
  EXPECT_TRUE(Near(curve.EvalPoint(joint), At(10, 0.0004)));
  EXPECT_TRUE(Near(curve.EvalPoint(curve.GetEndLimit()), At(20, 1.4)));
  // The kink survives as a jump of the derivative: up to the joint the first segment's direction
  // holds, from the joint on the second's. Smoothing the joint would bend one of them.
  for (const double at : {0.0, joint - 1e-9})
    EXPECT_TRUE(Near(curve.EvalFirstDeriv(at), first->EvalTangent(0)));
  EXPECT_TRUE(Near(curve.EvalFirstDeriv(joint), second->EvalTangent(0)));
}

TEST_F(ReconstructionServices, CleaningLeavesCornersAndRefusesSeparateEdges) {
  VKMEdge* first = Segment(At(0, 0), At(10, 0));
  EXPECT_EQ(Clean({first, Segment(At(10, 0), At(10, 5))}).Size(), 2);
  // This segment folds back, about 0.7 degrees off the opposite direction. Comparing directions
  // without their sense would take the joint for smooth.
  EXPECT_EQ(Clean({first, Segment(At(10, 0), At(2, 0.1))}).Size(), 2);

  // A drop, whose one corner is not where the list starts.
  const VKMMathPoint tip = At(10, -10);
  // The arc ends along the second segment and begins along the third taken backwards, so both
  // joints are smooth. The path turns by 90 degrees at the tip, and the merged edge has to start
  // there. Its length is 15 pi of arc plus two sides of 10.
  const auto drop = Clean({Arc(0, 1.5 * VKMPI), Segment(At(0, -10), tip), Segment(At(10, 0), tip)});
  ASSERT_EQ(drop.Size(), 1);
  EXPECT_TRUE(Near(drop[1]->EvalPoint(drop[1]->GetStartParam()), tip));
  EXPECT_NEAR(drop[1]->CalcLength(), 20 + 15 * VKMPI, 0.001);

  const VKMListPtrVKMEdge apart{first, Segment(At(11, 0), At(15, 0))};
  // Counted once the input edges exist, so that a rise could come from nothing but the refused
  // calls.
  const int objects = CountObjects(factory);
  EXPECT_TRUE(Clean(apart).IsEmpty());
  EXPECT_TRUE(Clean({first}).IsEmpty());
  EXPECT_TRUE(Clean({nullptr, nullptr}).IsEmpty());
  EXPECT_EQ(CountObjects(factory), objects);
}

TEST_F(ReconstructionServices, TellsTheContinuityAtEachVertex) {
  // Statuses number one more than the edges. In the first wire they are -1 at the open start, 0 at
  // the right angle, 2 between collinear segments, 1 where line meets arc with equal tangent but
  // other curvature, 2 within the circle, and -1 both at the gap from angle 2 to 2.1 and at the
  // end.
  const struct {
    std::vector<OrientedEdge> edges;
    std::vector<int> statuses;
    bool isClosed;
  } cases[] = {
      {{{Segment(At(0, -9), At(10, -9))},
        {Segment(At(10, -9), At(10, -5))},
        {Segment(At(10, 0), At(10, -5)), kReversed},
        {Arc(0, 1)},
        {Arc(1, 2)},
        {Arc(2.1, 3)}},
       {-1, 0, 2, 1, 2, -1, -1},
       false},
      {{{Arc(0, 2)}, {Arc(2, VKM2PI)}}, {2, 2, 2}, true},
      {{{Arc(0, VKM2PI)}}, {-1, -1}, true},
  };
  for (const auto& c : cases) {
    auto* wire = static_cast<VKMWire*>(BuildWireBody(*factory, c.edges)->GetDomain(1));
    std::vector<int> statuses;
    std::vector<VKMMathPoint> points;
    std::vector<VKMVertex*> vertices;
    unsigned char isClosed = 0;
    ASSERT_EQ(
        Services::CheckWireContinuity(factory, &data, wire, statuses, points, isClosed, vertices),
        S_OK);
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(points.size(), vertices.size());
    // The flag can't be read off the statuses: the lone full circle has -1 at both places and is
    // closed all the same.
    EXPECT_EQ(isClosed, c.isClosed);
  }
}

TEST_F(ReconstructionServices, MeasuresTheGapAndTheSharpestAngleBetweenSewnFaces) {
  // The second face leaves the line x = 10 at one angle for y = 0 and at another for y = 10.
  const struct {
    // Angles fold at 90 degrees, so 100 counts as 80. In the last case the angle grows from 2 to
    // 15 along the border and the largest is expected.
    double startDegrees, endDegrees, gap, expected;
  } cases[] = {{20, 20, 0, 20}, {100, 100, 0, 80}, {2, 15, 0.004, 15}};
  for (const auto& c : cases) {
    const auto rise = [&](double degrees) {
      return 5 * frame.GetFirstDirection().Rotated(frame.GetSecondDirection(),
                                                   degrees * VKMDegreeToRadian);
    };
    const VKMMathPoint start = At(10 + c.gap, 0), end = At(10 + c.gap, 10);
    const VKMKnotVector linear(1, false, 1, {0, 1});
    // The poles run along the hinge first, so one border is the line from start to end, and
    // unequal angles at its ends twist the flap.
    VKMNurbsSurface* flap = factory->CreateNurbsSurface(
        {linear, linear, {start, end, start + rise(c.startDegrees), end + rise(c.endDegrees)}});
    const auto assembly = VKMRef<VKMTopAssemble>::Adopt(VKMPGMCreateNewTopAssemble(
        factory, &data,
        {Skin(factory->CreatePlane(frame), {VKMCrvLimits(0, 10), {0, 10}}),
         Skin(flap, flap->GetLimits())}));
    // The tolerance has to be set before Run and to exceed the widest gap, 0.004, for the two
    // borders to become one edge.
    assembly->SetTolerance(0.01);
    assembly->Run();

    int count = 0, size = 0;
    double maxGap = 0, maxAngle = 0, *gaps = nullptr, *angles = nullptr;
    VKMMathPoint gapAt, angleAt;
    std::vector<std::vector<double>> sampleAngles;
    std::vector<std::vector<VKMMathPoint>> samplePoints;
    const auto check = [&](double tolerance, const VKMRawCollint& mask) {
      return Services::AssemblyConnectChecker(
          factory, configuration, assembly->GetResult(), tolerance, mask, {At(0, 5), At(10, 5.1)},
          count, maxGap, maxAngle, gapAt, angleAt, size, gaps, angles, sampleAngles, samplePoints);
    };
    EXPECT_EQ(check(1, {1, 0}), E_FAIL);
    EXPECT_EQ(check(0.05, {}), E_FAIL);
    EXPECT_EQ(check(11, {}), E_FAIL);
    ASSERT_EQ(check(1, {0}), S_OK);
    // The arrays pass to the caller. Taking them over right after success frees them even when a
    // later assertion ends the test early.
    const std::unique_ptr<double[]> ownedGaps(gaps), ownedAngles(angles);
    ASSERT_EQ(size, 1);
    EXPECT_NEAR(maxGap, c.gap, 1e-6);
    EXPECT_NEAR(maxAngle, c.expected, 0.01);
    EXPECT_EQ(angles[0], maxAngle);
    EXPECT_EQ(sampleAngles.at(0).size(), 15u);
    // Under a constant angle the worst place is arbitrary. With a twist it has to be the end at y
    // = 10.
    EXPECT_TRUE(c.startDegrees == c.endDegrees || Near(angleAt, end, 0.01));
  }
}

}  // namespace
}  // namespace vkm::test
