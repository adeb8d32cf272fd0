#include <gtest/gtest.h>

#include "VKMCldBestFitByICP.h"
#include "VKMCldFastAlignment.h"
#include "platform/math/VKMMathLine.h"
#include "platform/topology/VKMBody.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Points = std::vector<VKMMathPoint>;
using Registration = VKMCldBestFitRegistration;

const VKMMathPoint kCentre = kSkewMotion * VKMMathPoint(50, 50, 50);
const VKMMathVector kShift(1, -0.5, 0.8);

VKMMathTransformation Turn(double degrees, const VKMMathVector& axis,
                           const VKMMathPoint& through = kCentre) {
  return {degrees * VKMDegreeToRadian, VKMMathLine(through, axis)};
}

class RegistrationTest : public testing::Test {
protected:
  void Load(Registration& oper, const Points& points, VKMGeometry* target = nullptr) {
    _xyz = Flattened<float>(points);
    EXPECT_TRUE(oper.LoadTargets({target ? target : _cube}));
    EXPECT_TRUE(oper.LoadMovingPoints(static_cast<int>(points.size()), _xyz.data()));
  }

  static VKMMathTransformation Result(Registration& oper) {
    VKMMathTransformation found;
    EXPECT_EQ(oper.Run(), Registration::kDone);
    EXPECT_TRUE(oper.GetTransformation(found));
    return found;
  }

  /// `residual` is the found motion after the true one.
  void ExpectIdentity(const VKMMathTransformation& residual, double degrees,
                      double distance) const {
    const double cosine = std::min((residual.GetMatrix().Trace() - 1) / 2, 1.0);
    EXPECT_LT(std::acos(cosine) * VKMRadianToDegree, degrees);
    double largest = 0;
    for (const VKMMathPoint& p : _points) largest = std::max(largest, p.DistanceTo(residual * p));
    EXPECT_LT(largest, distance);
  }

  const ScopedFactory _factory;
  const Points _points = Moved(BoxMesh({0, 0, 0}, {100, 100, 100}, 10).points);
  VKMCldPolygon* _cube =
      MakeMesh(_factory, Moved(BoxMesh({0, 0, 0}, {100, 100, 100}), kSkewMotion));
  const VKMMathTransformation _motion = VKMMathTransformation(kShift) * Turn(2, {1, 2, 3});
  std::vector<float> _xyz;
};

TEST_F(RegistrationTest, IcpUndoesASmallMotionOnAMeshAndOnABrep) {
  VKMBody* block = MakeBrepBlock(_factory, kSkewMotion * VKMMathPlane(), 100, 100, 100);
  const auto check = [&](VKMGeometry* target) {
    VKMCldBestFitByICP icp;
    icp.SetTolerance(0.05);
    Load(icp, Moved(_points, _motion), target);
    const VKMMathTransformation found = Result(icp);
    ExpectIdentity(found * _motion, 0.03, 0.05);

    Registration::Statistics statistics;
    ASSERT_TRUE(icp.GetStatistics(statistics));
    EXPECT_EQ(statistics.iterationCount, 25);
    EXPECT_EQ(statistics.pairCount, std::ssize(_points));
    EXPECT_EQ(statistics.percentage, 100);
    EXPECT_TRUE(statistics.minimum < statistics.mean && statistics.mean < statistics.maximum);

    VKMCldBestFitByICP copy = icp;
    EXPECT_EQ(Result(copy), found);
  };
  check(_cube);
  check(block);
  const ScopedEnvironment exact("VKMCldBestFitExact", "");
  check(block);
}

TEST_F(RegistrationTest, TheStepThatEndsTheRunStaysApplied) {
  VKMCldBestFitByICP icp;
  icp.SetPrecision(100);
  Load(icp, Moved(_points, VKMMathTransformation(kShift)));
  const VKMMathPoint back = Result(icp) * (kCentre + kShift);
  Registration::Statistics statistics;
  icp.GetStatistics(statistics);
  EXPECT_EQ(statistics.iterationCount, 0);
  EXPECT_LT(back.DistanceTo(kCentre), 0.8 * kShift.Norm());
}

template <class Oper>
std::vector<int> StepsUntilInterrupted(Oper& oper) {
  std::vector<int> seen;
  oper.SetProgressTaskUI(&seen);
  oper.SetFuncIsInterrupted([](void* context, const int& step, const int& total) -> unsigned char {
    auto& steps = *static_cast<std::vector<int>*>(context);
    steps.push_back(step == 4 ? total : step);
    return step == 4;
  });
  VKMMathTransformation found;
  EXPECT_EQ(oper.Run(), Registration::kInterrupted);
  EXPECT_FALSE(oper.GetTransformation(found));
  return seen;
}

TEST_F(RegistrationTest, TheCallbackCountsStepsAndInterrupts) {
  VKMCldBestFitByICP icp;
  VKMCldFastAlignment fast;
  Load(icp, Moved(_points, _motion));
  EXPECT_EQ(StepsUntilInterrupted(icp), (std::vector{1, 2, 3, 27}));
  Load(fast, Moved(_points, _motion));
  EXPECT_EQ(StepsUntilInterrupted(fast), (std::vector{1, 2, 3, 102}));
}

TEST_F(RegistrationTest, NothingToMeasureIsNotDone) {
  VKMCldBestFitByICP icp;
  VKMCldFastAlignment fast;
  for (Registration* oper : std::initializer_list<Registration*>{&icp, &fast}) {
    EXPECT_FALSE(oper->LoadTargets({}) || oper->LoadMovingPoints(3, static_cast<float*>(nullptr)));
    EXPECT_EQ(oper->Run(), Registration::kNotDone);
    Load(*oper, {{NAN, 0, 0}, {0, INFINITY, 0}});
    EXPECT_EQ(oper->Run(), Registration::kNotDone);
  }
  Load(fast, _points);
  fast.SetConstrainedAxis(true);
  fast.SetConstrainedAxis(VKMMathVector().ToArray().data());
  EXPECT_EQ(fast.Run(), Registration::kNotDone);
}

TEST_F(RegistrationTest, FastAlignmentLeavesOutliersOut) {
  Points scan = _points;
  for (std::size_t i = 0; i < _points.size(); i += 20) {
    scan.push_back(kSkewMotion * VKMMathPoint(i / 7.0, 40, 130));
  }
  // The shared operator comes with its last user's mode.
  VKMCldProjectionOper* shared = VKMCldProjectionOper::GetOperator(_cube);
  shared->SetProjectionMode(VKMCldProjectionOper::kAlongDirection);
  shared->SetProjectionDirection(VKMMathVector(0, 0, 1));

  auto original = std::make_unique<VKMCldFastAlignment>();
  original->SetThreshold(10);
  Load(*original, Moved(scan, _motion));
  VKMCldFastAlignment fast = *original;
  original.reset();
  VKMCldProjectionOper::ReleaseOperator(_cube);

  ExpectIdentity(Result(fast) * _motion, 0.01, 1e-3);
  Registration::Statistics statistics;
  fast.GetStatistics(statistics);
  EXPECT_EQ(statistics.pairCount, std::ssize(_points));
}

TEST_F(RegistrationTest, FastAlignmentTurnsAboutAConstrainedAxis) {
  const VKMMathPoint origin = kCentre + VKMMathVector(5, -3, 2);
  for (const VKMMathVector& axis : {VKMMathVector(0, 0, 1), {0, 0, -1}, {2, -3, 6}}) {
    const VKMMathTransformation turn = Turn(3, axis, origin);
    VKMCldFastAlignment fast;
    fast.SetConstrainedAxis(true);
    fast.SetConstrainedAxis(axis.ToArray().data());
    fast.SetConstrainedOrigin(true);
    fast.SetConstrainedOrigin(origin.ToArray().data());
    Load(fast, Moved(_points, turn));
    ExpectIdentity(Result(fast) * turn, 0.01, 0.01);
  }
}

TEST_F(RegistrationTest, FastAlignmentHonoursItsLocks) {
  VKMCldFastAlignment fast;
  Load(fast, Moved(_points, _motion));
  fast.SetConstrainedAxis(true);
  fast.SetLockedRotation(true);
  fast.SetNormalTranslation(true);
  const VKMMathTransformation slide = Result(fast);
  EXPECT_EQ(slide.GetMatrix(), VKMMath3x3Matrix());
  EXPECT_EQ(slide.GetVector().z, 0);
  EXPECT_LT(Dot(slide.GetVector(), kShift), -0.5);

  fast.SetLockedTranslation(true);
  EXPECT_EQ(Result(fast), VKMMathTransformation());
}

}  // namespace
}  // namespace vkm::test
