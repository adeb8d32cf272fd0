/*
 * Checks curves and surfaces made by a factory: derivatives, limits, boxes, lifetime, cloning and
 * projection to p-curves. The fixture supplies a fresh factory and a skew frame, and its helpers
 * build one sample of each kind in that factory. Expected values come from finite differences,
 * closed formulas or points of the frame. Every object made in a test counts towards CountObjects,
 * so tests that compare counts depend on what was created before them.
 */
#include <gtest/gtest.h>

#include "platform/base/VKMError.h"
#include "platform/geometry/GeometryCloner.h"
#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMEllipse.h"
#include "platform/geometry/VKMLine.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/geometry/measure/CurveProjection.h"
#include "platform/geometry/measure/LocalShape.h"
#include "tests/support/Near.h"
#include "tests/support/NurbsShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

class Geometry : public testing::Test {
protected:
  std::vector<VKMSurface*> EverySurface() {
    return {
        factory->CreatePlane(frame),         factory->CreateCylinder(frame, 2),
        factory->CreateCone(frame, 2, -0.4), factory->CreateSphere(frame, 2),
        factory->CreateTorus(frame, 5, 2),   factory->CreateNurbsSurface(NurbsSphere(frame, 2))};
  }

  // The order is part of the contract: the type code test picks curves by position, such as 4 for
  // the line on the plane and 7 for the sim curve. Each call creates new objects, including the
  // plane and the torus underneath.
  std::vector<VKMCurve*> EveryCurve() {
    VKMPlane* plane = factory->CreatePlane(frame);
    // One spiral is used directly, inside the sim curve and inside the merged curve, so the
    // samples share geometry that cloning must not duplicate.
    VKMCurve* spiral = factory->CreatePCurve(factory->CreateTorus(frame, 5, 2),
                                             ConicCurve({1, 1, 0}, {1, 0.2, 0}, {0, 2, 0}), {0, 3});
    return {factory->CreateLine(frame.GetOrigin(), frame.EvalPoint(3, 4)),
            factory->CreateCircle(2, frame, -1, 2),
            factory->CreateEllipse(3, 1, frame),
            factory->CreateNurbsCurve(NurbsCircle(frame, 2)),
            factory->CreatePLine(plane, {1, 2}, {4, 6}),
            factory->CreatePCircle(plane, 2, {1, 1}),
            spiral,
            factory->CreateSimCurve(spiral),
            factory->Adopt(new VKMMergedCurve(std::span(&spiral, 1)))};
  }

  /// The p-curve exists and follows the curve.
  VKMPCurve* Projected(VKMCurve* curve, VKMSurface* surface,
                       const ProjectionSettings& settings = {}) {
    VKMPCurve* pcurve = CreateProjectedPCurve(*curve, curve->GetLimits(), *surface, settings);
    // Callers use the result at once, so a missing p-curve has to end the test here by an
    // exception.
    if (!pcurve) throw std::runtime_error("no p-curve");
    EXPECT_EQ(pcurve->GetTypeCode(), 0x3700003u);
    double worst = 0;
    for (int i = 0; i <= 500; ++i) {
      const double t = curve->GetLimits().At(i / 500.0);
      // Both curves are compared at the same parameter, so the p-curve must keep the
      // parametrization and not just the shape.
      worst = std::max(worst, pcurve->EvalPoint(t).DistanceTo(curve->EvalPoint(t)));
    }
    EXPECT_LE(worst, 1e-6);
    return pcurve;
  }

  ScopedFactory factory;
  const VKMMathPlane frame = SkewFrame();
  // Initialized from frame, so it has to be declared after it.
  const VKMMathVector axis = frame.GetNormal();
};

TEST_F(Geometry, DerivativesEqualDifferences) {
  constexpr double kStep = 1e-5;
  for (const VKMCurve* curve : EveryCurve()) {
    SCOPED_TRACE(curve->IsA());
    const CurveJet before = curve->Eval(0.7 - kStep), after = curve->Eval(0.7 + kStep);
    // A central difference has an error of the order of the step squared, which allows 1e-7. The
    // surfaces below use one-sided differences, whose error is of the order of the step itself,
    // and get 1e-3.
    EXPECT_TRUE(Near(curve->EvalFirstDeriv(0.7), (after.point - before.point) / (2 * kStep), 1e-7));
    EXPECT_TRUE(
        Near(curve->EvalSecondDeriv(0.7), (after.first - before.first) / (2 * kStep), 1e-7));
    EXPECT_EQ(curve->GetCoordinateFunctions()[1].EvalFirstDeriv(0.7), curve->Eval(0.7).first.y);
  }
  for (const VKMSurface* surface : EverySurface()) {
    SCOPED_TRACE(surface->IsA());
    const SurfaceJet jet = surface->Eval({0.7, 0.4});
    const SurfaceJet nextU = surface->Eval({0.7 + kStep, 0.4});
    const SurfaceJet nextV = surface->Eval({0.7, 0.4 + kStep});
    EXPECT_TRUE(Near(jet.du, (nextU.point - jet.point) / kStep, 1e-3));
    EXPECT_TRUE(Near(jet.dv, (nextV.point - jet.point) / kStep, 1e-3));
    EXPECT_TRUE(Near(jet.duu, (nextU.du - jet.du) / kStep, 1e-3));
    EXPECT_TRUE(Near(jet.duv, (nextV.du - jet.du) / kStep, 1e-3));
    EXPECT_TRUE(Near(jet.dvv, (nextV.dv - jet.dv) / kStep, 1e-3));
    // The order of the cross product fixes the side of the normal: first du, then dv.
    EXPECT_TRUE(Near(surface->EvalNormal({0.7, 0.4}), Cross(jet.du, jet.dv).Normalized()));
  }
}

TEST_F(Geometry, DirectionsHoldWhereDerivativesVanish) {
  const VKMSurface* spheres[] = {factory->CreateSphere(frame, 2),
                                 factory->CreateNurbsSurface(NurbsSphere(frame, 2))};
  for (const VKMSurface* sphere : spheres) {
    // At both ends of the second parameter a sphere shrinks to a pole, where du is zero and the
    // cross product gives no direction. The normal must still point outwards, against the axis at
    // the low end and along it at the high end.
    EXPECT_TRUE(Near(sphere->EvalNormal(sphere->GetLimits().At(0.3, 0)), -axis, 1e-6));
    EXPECT_TRUE(Near(sphere->EvalNormal(sphere->GetLimits().At(0.3, 1)), axis, 1e-6));
  }
  const VKMSurface* cone = factory->CreateCone(frame, 2, 0.4);
  // The normal of a cone does not change along a ruling, so the value at the low end can be
  // checked against a regular point.
  EXPECT_TRUE(Near(cone->EvalNormal(cone->GetLimits().GetLow()), cone->EvalNormal({0, 1})));

  const VKMMathPoint start = frame.GetOrigin(), end = frame.EvalPoint(5, 0);
  // With doubled end poles the first derivative, three times the difference of the first two
  // poles, is zero at 0 and likewise at 1. The tangent has to come from a higher derivative.
  const NurbsCurveData resting(VKMKnotVector(3, false, 1, VKMCrvLimits(0, 1)),
                               {start, start, end, end});
  for (const double t : {0.0, 1.0})
    EXPECT_TRUE(Near(UnitTangent(resting, {0, 1}, t), frame.GetFirstDirection(), 1e-6));
}

TEST_F(Geometry, TypeCodesAndLimits) {
  const std::vector<VKMCurve*> curves = EveryCurve();
  // A p-curve on a plane answers both to its own code and to the general p-curve code, while the
  // spiral on the torus is no circle. The indices are those of EveryCurve.
  EXPECT_TRUE(curves[3]->IsATypeOf(0x3600003));
  EXPECT_TRUE(curves[4]->IsATypeOf(0x3740004) && curves[4]->IsATypeOf(0x3700003));
  EXPECT_TRUE(curves[5]->IsATypeOf(0x3710004) && !curves[6]->IsATypeOf(0x3710004));
  EXPECT_TRUE(curves[7]->IsATypeOf(0x3430004) && !curves[8]->IsATypeOf(0x3430004));
  EXPECT_TRUE(curves[8]->IsAKindOf("VKMEdgeCurve"));
  // Limits given in the wrong order are sorted, even without verification.
  EXPECT_EQ(VKMCrvLimits(3, 1, VKMNoVerification).GetLow(), 1);
  EXPECT_EQ(factory->CreateLine({}, axis)->GetLimits(), VKMCrvLimits(-10000, 10000));

  VKMPlane* plane = factory->CreatePlane(frame);
  EXPECT_TRUE(plane->IsATypeOf(0x6090004));
  plane->SetLimits({VKMCrvLimits(0, 20000), VKMCrvLimits(0, 1)});
  // Limits beyond the maximum widen it in that direction only: U grows to 20000 and V stays at
  // 10000.
  EXPECT_EQ(plane->GetMaxLimits().GetHigh(), VKMSurParam(20000, 10000));
  VKMSurface* sheet = factory->CreateNurbsSurface(WavySheet(frame, 10, 1, 2));
  sheet->SetLimits({VKMCrvLimits(0.5, 2), VKMCrvLimits(0, 1)});
  // A NURBS surface cannot be widened like the plane, so the requested 0.5 to 2 is cut at its own
  // end, 1.
  EXPECT_EQ(sheet->GetLimits().GetRangeU(), VKMCrvLimits(0.5, 1));

  const int before = CountObjects(factory);
  EXPECT_THROW(factory->CreateLine(frame.GetOrigin(), frame.GetOrigin()), VKMError);
  EXPECT_THROW(factory->CreateCircle(-1, frame), VKMError);
  EXPECT_THROW(factory->CreateCircle(1, frame, 0, NAN), VKMError);
  EXPECT_THROW(factory->CreateSphere(frame, INFINITY), VKMError);
  EXPECT_THROW(factory->CreatePCurve(plane, {0, 0}, {NAN, 0}, {0, 1}), VKMError);
  EXPECT_EQ(factory->CreateSimCurve(nullptr), nullptr);
  // Refused input must leave nothing half made in the factory, whether the call throws or, as for
  // a null curve, returns null.
  EXPECT_EQ(CountObjects(factory), before);
}

TEST_F(Geometry, BoxesFollowTheShape) {
  VKMMathVector ring;
  // A unit circle with unit normal n reaches sqrt(1 - n[i]^2) along axis i; a component of 0.6
  // gives 0.8.
  for (int i = 0; i < 3; ++i) ring[i] = std::sqrt(1 - Square(axis[i]));
  const VKMMathVector ball(1, 1, 1);
  // The torus is a ball of radius 2 swept along a circle of radius 5, so the two half sizes add
  // up. The NURBS shapes must give the tight box too, not the larger one around their poles.
  const std::pair<const VKMGeometry*, VKMMathVector> cases[] = {
      {factory->CreateCircle(2, frame), 2 * ring},
      {factory->CreateNurbsCurve(NurbsCircle(frame, 2)), 2 * ring},
      {factory->CreateNurbsSurface(NurbsSphere(frame, 3)), 3 * ball},
      {factory->CreateTorus(frame, 5, 2), 5 * ring + 2 * ball}};
  for (const auto& [shape, half] : cases) {
    EXPECT_TRUE(Near(shape->GetBoundingBox().GetLow(), frame.GetOrigin() - half));
    EXPECT_TRUE(Near(shape->GetBoundingBox().GetHigh(), frame.GetOrigin() + half));
  }
}

TEST_F(Geometry, UsedGeometryOutlivesItsRemoval) {
  VKMSurface* cylinder = factory->CreateCylinder(frame, 2);
  VKMCurve* pcurve = factory->CreatePCurve(cylinder, {0, 0}, {1, 1}, {0, 1});
  VKMEdgeCurve* edgeCurve = factory->CreateSimCurve(pcurve);
  // This completes a chain in which the point rests on the sim curve, that on the p-curve, and
  // that on the cylinder.
  VKMMacroPoint* point = factory->CreateMacroPoint();
  point->Append(factory->CreatePointOnEdgeCurve(edgeCurve, 0.0));
  EXPECT_EQ(edgeCurve->GetCurveOn(cylinder), pcurve);
  factory->Remove(cylinder);
  // The p-curve still needs the cylinder, so a plain removal must not end it. Removing the point
  // with its dependencies then takes the whole chain along.
  EXPECT_FALSE(cylinder->IsGone());
  // Parameter 0 lies at (0, 0) on a cylinder of radius 2, which is the frame point (2, 0).
  EXPECT_TRUE(Near(point->GetMathPoint(), frame.EvalPoint(2, 0)));
  factory->Remove(point, VKMRemoval::WithDependencies);
  EXPECT_EQ(CountObjects(factory), 0);
}

TEST_F(Geometry, ClonesKeepKindLimitsAndSharing) {
  const ScopedFactory target;
  // One cloner serves all curves and surfaces, because it has to recognize geometry it has already
  // cloned.
  GeometryCloner cloner(*target);
  for (VKMCurve* curve : EveryCurve()) {
    // Set before cloning, so that the image must take over limits other than the defaults. The 0.3
    // used below lies inside them.
    curve->SetLimits({0.25, 0.5});
    const VKMCurve* image = cloner.ImageOf(curve);
    EXPECT_EQ(image->GetFactory(), target.Get());
    EXPECT_EQ(image->GetTypeCode(), curve->GetTypeCode());
    EXPECT_EQ(image->GetLimits(), curve->GetLimits());
    EXPECT_TRUE(Near(image->EvalPoint(0.3), curve->EvalPoint(0.3), 1e-14));
  }
  for (VKMSurface* surface : EverySurface()) {
    surface->SetLimits({VKMCrvLimits(-1, 1), VKMCrvLimits(0, 1)});
    const VKMSurface* image = cloner.ImageOf(surface);
    EXPECT_EQ(image->GetTypeCode(), surface->GetTypeCode());
    EXPECT_EQ(image->GetLimits(), surface->GetLimits());
    EXPECT_EQ(image->EvalPoint({0.3, 0.4}), surface->EvalPoint({0.3, 0.4}));
  }
  // The counts agree only if supports and shared curves were cloned exactly once.
  EXPECT_EQ(CountObjects(target), CountObjects(factory));
}

TEST_F(Geometry, ProjectionIsExactOnPlanesAndAlongParameterLines) {
  VKMSurface* plane = factory->CreatePlane(frame);
  // On a plane the image of an ellipse is itself a conic and must be kept as one instead of being
  // approximated.
  EXPECT_TRUE(std::holds_alternative<ConicCurve>(
      Projected(factory->CreateEllipse(3, 1, frame), plane)->GetTrace()));

  VKMSurface* cylinder = factory->CreateCylinder(frame, 2);
  const VKMPCurve* ring = Projected(factory->CreateCircle(2, frame), cylinder);
  EXPECT_TRUE(std::holds_alternative<LinearCurve>(ring->GetTrace()));
  EXPECT_NEAR(ring->EvalSurParam(0).GetU(), 0, 1e-12);
  // A full turn must run on to 2 pi; falling back to 0 at the seam would break the straight trace.
  EXPECT_NEAR(ring->EvalSurParam(VKM2PI).GetU(), VKM2PI, 1e-12);

  VKMCurve* seam = factory->CreateLine(frame.EvalPoint(2, 0), frame.EvalPoint(2, 0) + axis);
  EXPECT_NEAR(Projected(seam, cylinder)->EvalSurParam(1).GetU(), 0, 1e-12);
  // The line lies on the seam, where 0 and 2 pi describe the same points. The default gives 0,
  // while a start near 6 selects 2 pi as the closer one.
  EXPECT_NEAR(Projected(seam, cylinder, {.startNear = VKMSurParam(6, 0)})->EvalSurParam(1).GetU(),
              VKM2PI, 1e-12);
}

TEST_F(Geometry, ProjectionFollowsCurvesAcrossSeamsPolesAndCorners) {
  // This plane contains the axis, so its circles pass through the poles. The oblique plane below
  // gives a circle that winds around the axis and crosses the seam.
  const VKMMathPlane meridian(frame.GetOrigin(), frame.EvalVector({0.6, 0.8}), axis);
  const VKMMathPlane oblique(frame.GetOrigin(), frame.EvalVector({0.3, 0.1}) + axis);
  VKMSurface* spheres[] = {factory->CreateSphere(frame, 20),
                           factory->CreateNurbsSurface(NurbsSphere(frame, 20))};
  for (VKMSurface* sphere : spheres) {
    SCOPED_TRACE(sphere->IsA());
    const VKMPCurve* poleToPole =
        Projected(factory->CreateCircle(20, meridian, -VKMPIBY2, VKMPIBY2), sphere);
    // At a pole every U describes the same point, so the image has to take over the U of the
    // meridian it is about to follow.
    EXPECT_NEAR(poleToPole->EvalSurParam(-VKMPIBY2).GetU(), poleToPole->EvalSurParam(0).GetU(),
                1e-6);
    // Passes over the pole at pi / 2, where U jumps by half a turn. Projected compares points
    // along the curve and so catches a trace that cuts across the jump.
    Projected(factory->CreateCircle(20, meridian, 0.1, 3), sphere);
    Projected(factory->CreateCircle(20, oblique), sphere);
  }

  VKMSurface* sheet = factory->CreateNurbsSurface(WavySheet(frame, 10, 1, 6));
  const NurbsCurveData bent(VKMKnotVector(1, false, 3, VKMCrvLimits(0, 3)),
                            {{0, 0, 0}, {0.6, 0.3, 0}, {1, 0.9, 0}, {1, 0.2, 0}});
  const VKMPCurve* image = Projected(factory->CreatePCurve(sheet, bent, {0, 3}), sheet);
  // The bent trace has corners at its inner knots 1 and 2, and its projection must keep them
  // instead of rounding them off.
  EXPECT_EQ(image->GetCorners({0, 3}), (std::vector{1.0, 2.0}));
}

TEST_F(Geometry, ProjectionRefusesStrayingAndJumpingCurves) {
  VKMSurface* cylinder = factory->CreateCylinder(frame, 2);
  VKMCurve* wide = factory->CreateEllipse(2.2, 2, frame, -VKMPIBY2, VKMPIBY2);
  // The ellipse leaves the cylinder by up to 0.2, so it is refused at a tolerance of 0.1 and
  // accepted at 0.3.
  EXPECT_FALSE(CreateProjectedPCurve(*wide, wide->GetLimits(), *cylinder, {0.1, {}}));
  EXPECT_TRUE(CreateProjectedPCurve(*wide, wide->GetLimits(), *cylinder, {0.3, {}}));
  // At its far end, 2.2 from the origin, the ellipse is about 0.22 away from this tilted plane.
  VKMSurface* tilted = factory->CreatePlane({frame.GetOrigin(), axis + frame.EvalVector({0.1, 0})});
  EXPECT_FALSE(CreateProjectedPCurve(*wide, wide->GetLimits(), *tilted, {0.1, {}}));
  VKMCurve* diameter = factory->CreateLine(frame.EvalPoint(-2, 0), frame.EvalPoint(1, 0));
  // The line starts on the cylinder and crosses the axis, where the nearest angle jumps by half a
  // turn, so it has no continuous image.
  EXPECT_FALSE(CreateProjectedPCurve(*diameter, diameter->GetLimits(), *cylinder));
}

}  // namespace
}  // namespace vkm::test
