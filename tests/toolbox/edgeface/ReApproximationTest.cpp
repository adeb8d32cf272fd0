/*
 * Approximates curves, edges and surfaces by lighter ones and compares them with their source at
 * equal parameters. Return code, deviation and the number of objects in the factory are checked
 * side by side, because a call that refuses or finds nothing to do must leave no object behind.
 * The last tests cut a circle to limits, simplify knots, and tell whether an edge belongs to a
 * face or equals another edge.
 */
#include <gtest/gtest.h>

#include <functional>

#include "VKMCldEdgeFaceServices.h"
#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/modeler/splines/VKMMathNurbsMultiForm.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "tests/support/Near.h"
#include "tests/support/NurbsShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

class ReApproximation : public testing::Test {
protected:
  // Both curves are evaluated at the same parameter, so a fit with the right shape but a different
  // speed along it fails too.
  static void ExpectSameCurve(const ParametricCurve& found, const ParametricCurve& source,
                              const VKMCrvLimits& range, double tolerance) {
    for (int i = 0; i <= 100; ++i) {
      const double at = range.At(i / 100.0);
      EXPECT_TRUE(Near(found.EvalPoint(at), source.EvalPoint(at), tolerance));
    }
  }

  ScopedFactory factory;
  VKMCldEdgeFaceServices services;
  // Must stay below factory, which creates it: members are initialised in order of declaration.
  VKMPlane* plane = factory->CreatePlane(SkewFrame());
  // Starts null; a successful call supplies the body, and the next call is handed the same one.
  VKMBody* body = nullptr;
  double deviation = 0;
};

TEST_F(ReApproximation, ReplacesOnlyCirclesOnAPlane) {
  VKMEdge* inSpace = BuildEdge(*factory->CreateCircle(10, SkewFrame()), {0, 1});
  EXPECT_EQ(services.ReApproxEdgeCircle(factory, body, inSpace), nullptr);
  EXPECT_EQ(body, nullptr);
  for (const auto& [radius, angle] : {std::pair(10.0, VKMPIBY2), {100.0, VKM2PI}}) {
    VKMEdge* edge = BuildEdge(*factory->CreatePCircle(plane, radius, {1, 2}), {0, angle});
    VKMEdge* light = services.ReApproxEdgeCircle(factory, body, edge);
    ASSERT_TRUE(light && body);
    // A quarter turn of radius 10 must fit in one arc and a full turn of radius 100 in four, both
    // within 0.001.
    EXPECT_LE(light->GetFirstCurve()->GetNumberOfArcs(), radius == 10 ? 1 : 4);
    ExpectSameCurve(*light->GetCurve(), *edge->GetCurve(), {0, angle}, 0.001);
  }
}

TEST_F(ReApproximation, TellsNothingNeededFromAMissedTolerance) {
  VKMCurve* curve = factory->CreateNurbsCurve(NurbsCircle(SkewFrame(), 10).Segment({0, 3}));
  VKMEdge* edge = BuildEdge(*curve, {0, 3});
  const int objects = CountObjects(factory);
  VKMCurve* fit = nullptr;
  VKMEdge* light = nullptr;
  // The curve and edge forms number their answers differently: with a final false the curve gives
  // -1 and the edge 1, while with true the edge gives -1.
  EXPECT_EQ(services.ReApproxCurveOptim(factory, 1e-6, 3, 4, curve, {0, 3}, fit, deviation, false),
            -1);
  EXPECT_EQ(deviation, 0);
  EXPECT_EQ(services.ReApproxEdgeOptim(factory, 1e-6, 3, 4, edge, light, deviation, body, false),
            1);
  EXPECT_EQ(services.ReApproxEdgeOptim(factory, 1e-6, 3, 4, edge, light, deviation, body, true),
            -1);
  EXPECT_EQ(CountObjects(factory), objects);

  ASSERT_EQ(services.ReApproxCurveOptim(factory, 1e-6, 3, 4, curve, {0, 3}, fit, deviation, true),
            0);
  // Here 0 does not mean that 1e-6 was reached: a fit is delivered all the same, and its error has
  // to be read from deviation.
  EXPECT_GT(deviation, 1e-6);
  ExpectSameCurve(*fit, *curve, {0, 3}, deviation + 1e-9);
  // Whatever was tried on the way, only the delivered curve may stay in the factory.
  EXPECT_EQ(CountObjects(factory), objects + 1);
}

TEST_F(ReApproximation, RefusesCountsBeyondMemoryWithoutThrowing) {
  VKMCurve* curve = factory->CreateNurbsCurve(NurbsCircle(SkewFrame(), 10).Segment({0, 3}));
  VKMSurface* surface = factory->CreateNurbsSurface(WavySheet(SkewFrame(), 20, 2, 3));
  const int objects = CountObjects(factory);
  VKMCurve* fit = nullptr;
  VKMSurface* patch = nullptr;
  // At three doubles a pole, a hundred million segments would take at least 2.4 GB. 1025 would fit
  // easily yet is refused as well, so the count itself is limited.
  for (const int count : {1025, 100'000'000}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(
        services.ReApproxCurveUnit(factory, 1e-6, 3, count, curve, {0, 3}, fit, deviation, false),
        1);
    EXPECT_EQ(fit, nullptr);
    EXPECT_EQ(deviation, -1);
    EXPECT_EQ(
        services.ReApproxCurveOptim(factory, 1e-9, 3, count, curve, {0, 3}, fit, deviation, true),
        1);
  }
  EXPECT_EQ(services.ReApproxSurfaceOptim(factory, 1e-9, 3, 100'000'000, surface, patch, deviation),
            1);
  EXPECT_EQ(CountObjects(factory), objects);
}

TEST_F(ReApproximation, RefusesCountsAndDegreesThatLeaveTheWorkUnboundedBeforeFitting) {
  VKMCurve* curve = factory->CreateNurbsCurve(NurbsCircle(SkewFrame(), 10).Segment({0, 3}));
  VKMSurface* surface = factory->CreateNurbsSurface(WavySheet(SkewFrame(), 20, 2, 3));
  const int objects = CountObjects(factory);
  VKMCurve* fit = nullptr;
  VKMSurface* patch = nullptr;
  const struct {
    const char* name;
    // The calls are stored and run only in the loop, so that deviation can be reset before each.
    std::function<int()> call;
  } cases[] = {
      {"no segment",
       [&] {
         return services.ReApproxCurveUnit(factory, 1e-9, 3, 0, curve, {0, 3}, fit, deviation,
                                           false);
       }},
      {"no degree",
       [&] {
         return services.ReApproxCurveUnit(factory, 1e-9, -2, 4, curve, {0, 3}, fit, deviation,
                                           false);
       }},
      {"a search without segments",
       [&] {
         return services.ReApproxCurveOptim(factory, 1e-9, 3, -1, curve, {0, 3}, fit, deviation,
                                            true);
       }},
      {"no patch",
       [&] {
         return services.ReApproxSurfaceUnit(factory, 1e-9, 3, 3, 0, 4, surface, patch, deviation);
       }},
      {"no surface degree",
       [&] {
         return services.ReApproxSurfaceUnit(factory, 1e-9, 0, 3, 4, 4, surface, patch, deviation);
       }},
      {"a grid too heavy for its degrees",
       [&] {
         // Degrees have to be weighed along with the patch count: a single patch of this degree
         // both ways already has about 1e16 poles.
         return services.ReApproxSurfaceUnit(factory, 1e-6, 100'000'000, 100'000'000, 64, 64,
                                             surface, patch, deviation);
       }},
      {"a search without patches",
       [&] {
         return services.ReApproxSurfaceOptim(factory, 1e-9, 2, 0, surface, patch, deviation);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the -1 left by the previous case would pass for one written by this call.
    deviation = 0;
    EXPECT_EQ(c.call(), 1);
    EXPECT_EQ(fit, nullptr);
    EXPECT_EQ(patch, nullptr);
    EXPECT_EQ(deviation, -1);
  }
  EXPECT_EQ(CountObjects(factory), objects);
}

TEST_F(ReApproximation, KeepsACylinderWithinItsDeviationAndPatchBound) {
  // Four cuts make five arcs round the cylinder, and the knots along its axis make three of degree
  // 1, so the source has 5 * 3 = 15 patches. That meets a bound of 15, which gives -1 below, but a
  // bound of 6 calls for a fit.
  const double cuts[] = {0.2, 0.4, 0.6, 0.8};
  const NurbsCurveData arc = NurbsCircle(SkewFrame(), 10).Segment({0, 1}).WithKnots(cuts);
  std::vector<VKMMathPoint> poles;
  std::vector<double> weights;
  for (std::size_t i = 0; i < arc.GetPoles().size(); ++i) {
    for (int level = 0; level < 4; ++level) {
      // Poles run fastest along the axis, four levels to each pole of the arc. Each level repeats
      // the arc's weights, which keeps every cross-section the same circular arc.
      poles.push_back(arc.GetPoles()[i] + level * SkewFrame().GetNormal());
      weights.push_back(arc.GetWeights()[i]);
    }
  }
  VKMSurface* patch =
      factory->CreateNurbsSurface({arc.GetKnotVector(), {1, false, 3, {0, 1}}, poles, weights});
  VKMSurface* fit = nullptr;
  EXPECT_EQ(services.ReApproxSurfaceOptim(factory, 0.01, 5, 15, patch, fit, deviation), -1);
  EXPECT_EQ(services.ReApproxSurfaceOptim(factory, 0.01, 5, 6, plane, fit, deviation), 1);
  ASSERT_EQ(services.ReApproxSurfaceOptim(factory, 0.01, 5, 6, patch, fit, deviation), 0);
  EXPECT_LT(deviation, 0.01);
  EXPECT_LE(fit->GetKnotVector(0)->GetNumberOfArcs() * fit->GetKnotVector(1)->GetNumberOfArcs(), 6);
  for (int i = 0; i <= 100; ++i) {
    // The second parameter cycles while the first advances, which spreads the samples over the
    // patch: i = 25 gives (0.25, 0.3).
    const VKMSurParam at(i / 100.0, i % 11 / 10.0);
    EXPECT_TRUE(Near(fit->EvalPoint(at), patch->EvalPoint(at), deviation + 1e-9));
  }
}

TEST_F(ReApproximation, RelimitsACircleEvenAcrossItsStart) {
  VKMCircle* circle = factory->CreateCircle(10, SkewFrame());
  // The second range runs through the circle's start at 0. The part must keep the limits as given,
  // -2 included, not shifted by a full turn.
  for (const VKMCrvLimits limits : {VKMCrvLimits(1, 2), {-2, 1}}) {
    // The returned form belongs to the caller, so a smart pointer takes it.
    const std::unique_ptr<VKMFrFNurbsMultiForm> part(
        services.MultiForm_ReLimitation(factory, circle, &limits));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->GetShape().GetRange(), limits);
    ExpectSameCurve(part->GetShape(), *circle, limits, 0.001);
  }
}

TEST_F(ReApproximation, GivesAFictiveEdgeSimpleKnots) {
  const NurbsCurveData smooth({3, false, 2, {0, 2}},
                              {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 4, 2}, {6, 0, 1}});
  const double middle[] = {1};
  // The smooth curve already has a simple knot at 1, between its two arcs. Inserting it again
  // leaves the shape unchanged, which is why the knot can be made simple again with the curve kept
  // to 1e-9.
  VKMEdge* edge = BuildEdge(*factory->CreateNurbsCurve(smooth.WithKnots(middle, 3)), {0, 2});
  VKMEdge* arc = BuildEdge(*factory->CreateCircle(10, SkewFrame()), {0, 1});
  const VKMBody* rebuilt = VKMCldEdgeFaceServices::SetMultiplicityForFictive(
      BuildWireBody(*factory, {{edge}, {arc}}), nullptr, factory.Get());
  ASSERT_TRUE(rebuilt);
  const VKMCurve& curve = *rebuilt->GetAllEdges().at(0)->GetFirstCurve();
  EXPECT_EQ(*curve.GetKnotVector(), smooth.GetKnotVector());
  ExpectSameCurve(curve, smooth, {0, 2}, 1e-9);
}

TEST_F(ReApproximation, RecognisesAnEdgeAndItsFace) {
  VKMFace* face = BuildPatchFace(*plane, {VKMCrvLimits(0, 9), {0, 9}});
  VKMEdge* drawn = BuildEdge(*factory->CreatePCircle(plane, 1, {4, 4}), {0, 1});
  // Its frame is that of the plane, so this arc lies in the plane too, but it is not drawn on it
  // as a curve of the surface. Position alone does not put it on the face.
  VKMEdge* loose = BuildEdge(*factory->CreateCircle(1, SkewFrame()), {0, 1});
  EXPECT_TRUE(services.TheEdgeIsOnTheFace(face->GetAllEdges()[0], face));
  EXPECT_TRUE(services.TheEdgeIsOnTheFace(drawn, face));
  // Asking must not add a curve to the edge.
  EXPECT_EQ(drawn->GetCurvesOnFaces().size(), 1u);
  EXPECT_FALSE(services.TheEdgeIsOnTheFace(loose, face));

  VKMVertex *start = drawn->GetStartVertex(), *end = drawn->GetEndVertex();
  EXPECT_TRUE(services.TheseEdgeAreTheSame(start, end, 1, drawn->GetCurve(), drawn));
  // Swapped vertices match with direction -1 but not with 1. In the last check vertices and
  // direction are right, but the circle has another centre.
  EXPECT_TRUE(services.TheseEdgeAreTheSame(end, start, -1, drawn->GetCurve(), drawn));
  EXPECT_FALSE(services.TheseEdgeAreTheSame(end, start, 1, drawn->GetCurve(), drawn));
  EXPECT_FALSE(services.TheseEdgeAreTheSame(start, end, 1, loose->GetCurve(), drawn));
}

}  // namespace
}  // namespace vkm::test
