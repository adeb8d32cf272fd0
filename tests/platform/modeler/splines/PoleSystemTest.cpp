/*
 * Checks spline basis forms and the linear system for poles against cases with known answers.
 * Added terms are met as well as possible and imposed ones exactly, while fairing or bending
 * settles what they leave open. A system can take more terms after a solve and be solved again.
 */
#include "platform/modeler/splines/core/PoleSystem.h"

#include "platform/base/VKMError.h"
#include "platform/geometry/plain/NurbsSurfaceData.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"

namespace vkm::test {
namespace {

TEST(SplineBasis, AgreesWithTheCurveEvaluatorAtEveryOrder) {
  const SplineBasis basis(VKMKnotVector(4, false, {-1, 0.2, 0.3, 2}, {5, 1, 3, 5}));
  Random random;
  std::vector<VKMMathPoint> poles;
  for (int i = 0; i < basis.GetPoleCount(); ++i) poles.push_back(random.Point());
  const NurbsCurveData curve(basis.GetKnotVector(), poles);
  // -1.2 lies before the first knot, and at the triple knot 0.3 the second derivative can jump, so
  // both evaluators must extrapolate and choose sides alike.
  for (const double t : {-1.2, -1.0, 0.1, 0.25, 0.3, 2.0}) {
    const CurveJet jet = curve.Eval(t);
    EXPECT_TRUE(Near(Apply(basis.Form(t), poles), jet.point.AsVector()));
    EXPECT_TRUE(Near(Apply(basis.Form(t, 1), poles), jet.first));
    EXPECT_TRUE(Near(Apply(basis.Form(t, 2), poles), jet.second));
  }
  EXPECT_TRUE(Apply(basis.Form(1, 5), poles).IsZero());
}

TEST(PoleSystem, LeastBendingThroughThreePointsIsTheNaturalSpline) {
  const SplineBasis basis(ClampedKnots(3, {0, 1, 2}, 2));
  PoleSystem system(basis);
  system.AddFairing(basis, 2, 1);
  // The condition at 1 is given twice, and a repeat that agrees is no conflict. The natural spline
  // through 0, 1, 0 has second derivative -3 in the middle, so its height at 0.5 is 0.5 + 3 / 16 =
  // 0.6875.
  for (const double t : {0, 1, 1, 2}) system.Impose(basis.Form(t), {t, t == 1 ? 1.0 : 0.0, 0});
  EXPECT_TRUE(Near(Apply(basis.Form(0.5), system.Solve().value()), {0.5, 0.6875, 0}, 1e-12));

  // Asks for 2 y = 3 where y is already held at 1, so there is no solution.
  system.ImposeAlong(basis.Form(1), {0, 2, 0}, 3);
  EXPECT_FALSE(system.Solve());
  EXPECT_THROW(system.Add({{0, 1}, {4, 1}}, {}), VKMError);
}

TEST(PoleSystem, TermsAlongDirectionsCoupleTheCoordinates) {
  PoleSystem system(1, 0);
  const PoleForm pole{{0, 1}};
  system.Add(pole, {1, 2, 3});
  // Pulling x + y towards 6 moves x and y by the same k, and k = 6 - 3 - 2k gives 1: (2, 3, 3).
  system.AddAlong(pole, {1, 1, 0}, 6);
  EXPECT_TRUE(Near(system.Solve()->front(), {2, 3, 3}));
  system.ImposeAlong(pole, {1, -1, 2}, 11);
  EXPECT_TRUE(Near(system.Solve()->front(), {3, 2, 5}));
}

TEST(PoleSystem, AThinPlateHeldOnItsRimTakesABiharmonicShape) {
  const TensorBasis basis(ClampedKnots(4, {0, 0.3, 1}, 2), ClampedKnots(5, {0, 0.2, 0.7, 1}, 2));
  // For x^4 - 3 x^2 y^2 the biharmonic is 24 - 2 * 12 + 0 = 0, so bending alone must reproduce it
  // inside its rim. y is twice the second parameter, which doubles the derivatives along it.
  const auto height = [](double x, double y) { return x * x * (x * x - 3 * y * y); };
  PoleSystem system(basis);
  system.AddBending(basis, 1, 1, 2);
  for (int i = 0; i <= 40; ++i) {
    const double along = i / 40.0;
    for (const double side : {0, 1}) {
      for (const VKMSurParam at : {VKMSurParam(along, side), VKMSurParam(side, along)}) {
        const double x = at[0], y = 2 * at[1];
        system.Impose(basis.Form(at), {x, y, height(x, y)});
        system.Impose(basis.Form(at, 1, 0), {1, 0, 4 * x * x * x - 6 * x * y * y});
        system.Impose(basis.Form(at, 0, 1), {0, 2, -12 * x * x * y});
      }
    }
  }
  const NurbsSurfaceData plate(basis[0].GetKnotVector(), basis[1].GetKnotVector(),
                               system.Solve().value());
  EXPECT_TRUE(Near(plate.EvalPoint({0.4, 0.55}), {0.4, 1.1, height(0.4, 1.1)}, 1e-8));
}

}  // namespace
}  // namespace vkm::test
