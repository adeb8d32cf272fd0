/*
 * Runs the quadric and conic fitters and the point projection on each row of the hostile inputs. A
 * fit or projection may refuse its input, but once it reports success its numbers must be finite.
 * One fitter object serves all the fits of a row, so each fit also starts from the state left by
 * the one before.
 */
#include "VKMCldConicOper.h"
#include "VKMCldProjectionManager.h"
#include "VKMCldQuadricOper.h"
#include "tests/hostile/HostileInputs.h"

namespace vkm::test {
namespace {

template <class Fitter>
void ExpectFiniteErrors(const Fitter& fitter) {
  // The sum is tested once for all four: an infinity or a NaN in one of them cannot be cancelled
  // by the others.
  double maximum = 0, mean = 0, rms = 0, deviation = 0;
  fitter.GetErrors(maximum, mean, rms, deviation);
  EXPECT_TRUE(std::isfinite(maximum + mean + rms + deviation));
}

TEST(Hostile, QuadricFitter) {
  using Oper = VKMCldQuadricOper;
  bool (Oper::*const fits[])() = {&Oper::BestPlane,   &Oper::BestSphere,
                                  &Oper::UltraSphere, &Oper::BestCylinder,
                                  &Oper::BestCone,    &Oper::BestSurfacicQuadric};
  ForEachHostileInput([&](HostileInput& in) {
    Oper oper(in.Count(), in.Floats());
    // Holds one byte per input point for the elimination fit to write to.
    std::vector<unsigned char> keep(in.Count());
    for (const auto fit : fits) {
      if ((oper.*fit)() && oper.RecognizeQuadric()) ExpectFiniteErrors(oper);
      if (oper.BestEliminationQuadric(5, keep.data())) ExpectFiniteErrors(oper);
    }
  });
}

TEST(Hostile, ConicFitter) {
  using Oper = VKMCldConicOper;
  bool (Oper::*const fits[])() = {&Oper::BestLine, &Oper::BestCircle, &Oper::BestEllipse,
                                  &Oper::BestConic};
  ForEachHostileInput([&](HostileInput& in) {
    Oper oper(in.Count(), in.Doubles(), {}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    for (const auto fit : fits) {
      if ((oper.*fit)() && oper.RecognizeConic()) ExpectFiniteErrors(oper);
    }
  });
}

TEST(Hostile, ProjectionManager) {
  ForEachHostileInput([](HostileInput& in) {
    for (VKMCldBody* body : {in.meshBody, in.scanBody, in.cloudBody}) {
      VKMMathPoint foot;
      VKMMathVector normal;
      // A refusal is accepted, and the foot and normal are then left unchecked.
      if (!VKMCldProjectionManager::Project({1, 1, 1}, body, foot, normal)) continue;
      EXPECT_TRUE(foot.IsFinite() && normal.IsFinite());
    }
  });
}

}  // namespace
}  // namespace vkm::test
