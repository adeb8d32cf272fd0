/*
 * Checks how a sag and a step are derived from the bounding box of a geometry, and where the
 * resolution, scale and angular tolerance come from. The geometry is a stub whose box has a chosen
 * diagonal, either adopted by a scoped factory or held outside one. Null pointers cover a missing
 * geometry and a missing factory.
 */
#include "VKMCldTolerance.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/model/ScopedGeometry.h"

namespace {

class Block final : public VKMGeometry {
public:
  explicit Block(double diagonal) : _diagonal(diagonal) {}

  VKMMathBox GetBoundingBox() const override {
    const VKMMathPoint low(7, -3, 11);
    // The vector (2, 3, 6) has length 7, so dividing by 7 gives the box a diagonal of the
    // requested length.
    return {low, low + VKMMathVector(2, 3, 6) * (_diagonal / 7)};
  }

private:
  double _diagonal;
};

TEST(Tolerance, SagAndStepFollowTheDiagonalAboveTheFloorsOfTheFactory) {
  const vkm::ScopedFactory factory;
  const auto held = [&](double diagonal) { return factory->Adopt(new Block(diagonal)); };
  const auto loose = vkm::MakeRef<Block>(1);
  // The sag is 0.0005 and the step 0.02 of the diagonal, so 1000 gives 0.5 and 20. Geometry in a
  // factory gets at least 0.001 and 10, so 100 gives 0.05 and 10 rather than 2. An infinite
  // diagonal falls back to the values of a null geometry.
  const struct {
    const VKMGeometry* geometry;
    double sag, step;
  } cases[] = {{held(100), 0.05, 10},
               {held(1000), 0.5, 20},
               {held(1), 0.001, 10},
               {held(0), 0.001, 10},
               {held(std::numeric_limits<double>::infinity()), 0.1, 10},
               {loose, 0.0005, 0.02},
               {nullptr, 0.1, 10}};
  for (const auto& c : cases) {
    double sag = -1, step = -1;
    VKMCldTolerance::GetSagAndStep(c.geometry, sag, step);
    EXPECT_NEAR(sag, c.sag, 1e-12);
    EXPECT_NEAR(step, c.step, 1e-12);
  }
}

TEST(Tolerance, ComesFromTheFactoryOrElseTheDefault) {
  const vkm::ScopedFactory factory(
      VKMTolerance({.resolution = 0.02, .scale = 5, .angularTolerance = VKMPI / 180}));
  EXPECT_EQ(VKMCldTolerance::TolG0(factory), 0.02);
  EXPECT_EQ(VKMCldTolerance::ResolutionG0Half(factory), 0.01);
  EXPECT_EQ(VKMCldTolerance::ResolutionG0(factory.GetProtected()), 0.02);
  EXPECT_EQ(VKMCldTolerance::Scale(factory->Adopt(new Block(1))), 5);
  EXPECT_DOUBLE_EQ(VKMCldTolerance::TolG1Deg(factory), 1);

  const VKMGeoFactory* none = nullptr;
  EXPECT_EQ(VKMCldTolerance::ResolutionG0(none), 0.001);
  EXPECT_EQ(VKMCldTolerance::Scale(none), 1);
  EXPECT_DOUBLE_EQ(VKMCldTolerance::TolG1Deg(none), 0.5);
}

}  // namespace
