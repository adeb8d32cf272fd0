#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "VKMCldBestFitByICP.h"
#include "VKMCldFastAlignment.h"
#include "VKMCldGTCServices.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/math/VKMMathLine.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/Builders.h"
#include "platform/topology/VKMBody.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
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
  /// Near enough for the 25 plain steps of the closest-point fit to come to rest from it.
  const VKMMathTransformation _nearMotion =
      VKMMathTransformation(0.03 * kShift) * Turn(0.03, {1, 2, 3});
  std::vector<float> _xyz;
};

/// Three blocks in steps, which have no symmetry.
IndexedMesh Stairs() {
  return Moved(
      Joined(Joined(BoxMesh({0, 0, 0}, {100, 50, 20}, 8), BoxMesh({0, 0, 20}, {60, 50, 40}, 8)),
             BoxMesh({0, 0, 40}, {25, 50, 60}, 8)),
      kSkewMotion);
}

/// `count` points strewn over the triangles by their area, off them by a normal noise of
/// `deviation` along a random direction, on the side of the mesh's box below 0.3 of its width in x
/// past its middle, as a scan that misses the rest.
Points SparseScanOf(const IndexedMesh& mesh, int count, double deviation, Random& random) {
  VKMMathBox box;
  for (const VKMMathPoint& p : mesh.points) box.AddInside(p);
  std::vector<double> areas;
  double total = 0;
  for (const auto& [a, b, c] : mesh.triangles) {
    const VKMMathPoint& corner = mesh.points[a];
    total += Cross(mesh.points[b] - corner, mesh.points[c] - corner).Norm();
    areas.push_back(total);
  }
  Points scan;
  while (std::ssize(scan) < count) {
    const double at = random.Uniform(0, total);
    const auto& [a, b, c] = mesh.triangles[std::ranges::lower_bound(areas, at) - areas.begin()];
    double u = random.Uniform();
    double v = random.Uniform();
    if (u + v > 1) std::tie(u, v) = std::pair(1 - u, 1 - v);
    const VKMMathPoint& corner = mesh.points[a];
    const VKMMathPoint p = corner + u * (mesh.points[b] - corner) + v * (mesh.points[c] - corner);
    if (p.x - box.GetCenter().x > 0.3 * box.GetDiagonal().x) continue;
    const double offset = random.Gaussian(deviation);
    scan.push_back(p + offset * random.Direction());
  }
  return scan;
}

TEST_F(RegistrationTest, IcpUndoesASmallMotionOnAMeshAndOnABrep) {
  VKMBody* block = MakeBrepBlock(_factory, kSkewMotion * VKMMathPlane(), 100, 100, 100);
  const auto check = [&](VKMGeometry* target) {
    VKMCldBestFitByICP icp;
    icp.SetTolerance(0.05);
    Load(icp, Moved(_points, _nearMotion), target);
    const VKMMathTransformation found = Result(icp);
    ExpectIdentity(found * _nearMotion, 0.003, 0.003);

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

TEST_F(RegistrationTest, IcpIsDoneOnAScanThatDepartsFromItsReferenceInForm) {
  // What inspection measures: the stairs bent by 0.5 end to end, with their lowest fifth worn by
  // 0.3, or with a bump of 0.4 on their top, scanned with a noise of 0.02, at their pose or turned
  // slightly. The points lie farther off the reference than their noise at the right pose, and the
  // run still comes to rest there, the points moved by less than the departure.
  const IndexedMesh stairs = Stairs();
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  const VKMMathPoint middle = kSkewMotion * VKMMathPoint(50, 25, 30);
  const struct {
    const char* name;
    VKMMathVector (*departure)(const VKMMathPoint&);
  } forms[] = {
      {"bent",
       [](const VKMMathPoint& p) {
         const double along = (p.x - 50) / 50;
         return VKMMathVector(0, 0, 0.5 * along * along);
       }},
      {"worn", [](const VKMMathPoint& p) { return VKMMathVector(0, 0, p.x < 20 ? -0.3 : 0); }},
      {"with a bump",
       [](const VKMMathPoint& p) {
         const double reach = std::hypot(p.x - 12, p.y - 25) / 10;
         return VKMMathVector(0, 0, p.z > 59 && reach < 1 ? 0.4 * (1 - reach * reach) : 0);
       }},
  };
  for (const auto& [name, departure] : forms) {
    for (const double degrees : {0.0, 2.0}) {
      SCOPED_TRACE(testing::Message() << name << ", " << degrees << " degrees");
      Random random(5);
      Points scan;
      for (const VKMMathPoint& p : stairs.points) {
        const VKMMathPoint local = back * p;
        const double offset = random.Gaussian(0.02);
        scan.push_back(kSkewMotion * (local + departure(local)) + offset * random.Direction());
      }
      const VKMMathTransformation turn = Turn(degrees, {1, 2, 3}, middle);
      VKMCldBestFitByICP icp;
      Load(icp, Moved(scan, turn), MakeMesh(_factory, stairs));
      const VKMMathTransformation found = Result(icp);
      double largest = 0;
      for (const VKMMathPoint& p : stairs.points) {
        largest = std::max(largest, p.DistanceTo(found * (turn * p)));
      }
      EXPECT_LT(largest, 0.3);
    }
  }
}

TEST_F(RegistrationTest, IcpStillMovingAfterItsStepsIsNotDone) {
  // The stairs, scanned with a noise of 0.02, turned so far that 25 plain steps, each removing a
  // part of the error, end with the pose still sliding and the mean still falling: wherever the
  // run stops, it is not done, and tells no pose.
  const IndexedMesh stairs = Stairs();
  const VKMMathPoint middle = kSkewMotion * VKMMathPoint(50, 25, 30);
  Random random(3);
  Points scan;
  for (const VKMMathPoint& p : stairs.points) {
    const double offset = random.Gaussian(0.02);
    scan.push_back(p + offset * random.Direction());
  }
  for (const double degrees : {2.0, 30.0, 90.0, 180.0}) {
    SCOPED_TRACE(testing::Message() << degrees << " degrees");
    VKMCldBestFitByICP icp;
    Load(icp, Moved(scan, Turn(degrees, {0.5, 3, -1}, middle)), MakeMesh(_factory, stairs));
    EXPECT_EQ(icp.Run(), Registration::kNotDone);
    VKMMathTransformation found;
    EXPECT_FALSE(icp.GetTransformation(found));
  }
  // Half turned and moved, a scan of a thousand points slides on by millimetres a step, its mean
  // falling by a hundredth of its 5.7 each step, until a step raises it: the fall had not died
  // out, and the run, 128 off, is not done either.
  VKMMathBox box;
  for (const VKMMathPoint& p : stairs.points) box.AddInside(p);
  const VKMMathTransformation halfTurn =
      VKMMathTransformation(0.02 * box.GetDiagonal().Norm() * VKMMathVector(0.6, -0.3, 0.5)) *
      Turn(180, {1, 2, 3}, box.GetCenter());
  Random sampling(5);
  VKMCldBestFitByICP icp;
  Load(icp, Moved(SparseScanOf(stairs, 1000, 0.02, sampling), halfTurn),
       MakeMesh(_factory, stairs));
  EXPECT_EQ(icp.Run(), Registration::kNotDone);
}

TEST_F(RegistrationTest, IcpVerdictIsTheSameAtEveryScale) {
  // A rolling patch, tilted off the origin, as a smooth part on which plain steps converge slowly:
  // from near its pose the run comes to rest within its noise, from a turn of tens of degrees it
  // still slides and is not done, and neither changes when the part and its scan are a thousandth
  // or a thousand times the size.
  const IndexedMesh patch =
      Moved(HeightFieldMesh(40, 30, 100, 75,
                            [](double x, double y) {
                              return 15 * std::sin(x / 9) * std::cos(y / 11) + 0.002 * x * y;
                            }),
            kSkewMotion);
  Random random(11);
  const Points truth = SparseScanOf(patch, 1000, 0, random);
  Points scan;
  for (const VKMMathPoint& p : truth)
    scan.push_back(p + random.Gaussian(0.02) * random.Direction());
  const VKMMathPoint middle = kSkewMotion * VKMMathPoint(50, 37, 0);
  for (const double scale : {1e-3, 1.0, 1e3}) {
    const auto scaled = [&](const VKMMathPoint& p) { return middle + scale * (p - middle); };
    IndexedMesh target = patch;
    for (VKMMathPoint& p : target.points) p = scaled(p);
    for (const double degrees : {0.2, 0.5, 30.0, 90.0}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << degrees << " degrees");
      const VKMMathTransformation turn =
          VKMMathTransformation(degrees < 1 ? VKMMathVector() : scale * VKMMathVector(2, -1, 1)) *
          Turn(degrees, {1, 2, 3}, middle);
      Points moved;
      for (const VKMMathPoint& p : scan) moved.push_back(turn * scaled(p));
      VKMCldBestFitByICP icp;
      Load(icp, moved, MakeMesh(_factory, target));
      const Registration::Code code = icp.Run();
      EXPECT_EQ(code, degrees < 1 ? Registration::kDone : Registration::kNotDone);
      VKMMathTransformation found;
      if (code != Registration::kDone || !icp.GetTransformation(found)) continue;
      double largest = 0;
      for (const VKMMathPoint& p : truth) {
        largest = std::max(largest, scaled(p).DistanceTo(found * (turn * scaled(p))) / scale);
      }
      EXPECT_LT(largest, 0.03);
    }
  }
}

/// Reaches the stages of a step.
class SteppedIcp : public VKMCldBestFitByICP {
public:
  std::optional<VKMMathTransformation> FirstStep() {
    VKMMathTransformation step;
    if (!Projection() || !BestFit(step)) return std::nullopt;
    return step;
  }
};

// The centroids are floats, as the points are: the fitted step takes the one rounded centroid onto
// the other, not the unrounded means.
TEST_F(RegistrationTest, IcpStepTakesTheFloatCentroidOntoThatOfTheProjections) {
  SteppedIcp icp;
  const Points moved = Moved(_points, _motion);
  Load(icp, moved);
  const auto step = icp.FirstStep();
  ASSERT_TRUE(step);

  VKMCldProjectionOper projector;
  ASSERT_TRUE(projector.LoadTargets({_cube}, false));
  VKMMathVector movingSum, projectedSum;
  int count = 0;
  // The pairs are about the centre of the targets' box.
  const VKMMathPoint centre = _cube->GetBoundingBox().GetCenter();
  for (std::size_t i = 0; i < moved.size(); ++i) {
    const VKMMathPointf moving(VKMMathPoint(VKMMathPoint(&_xyz[3 * i]) - centre));
    VKMMathPoint foot;
    if (!projector.Run(centre + moving.ToDouble().AsVector()) ||
        projector.GetResult(foot, VKMCldProjectionOper::kOnMesh) !=
            VKMCldProjectionOper::kOrthogonal) {
      continue;
    }
    movingSum += moving.AsVector().ToDouble();
    projectedSum += VKMMathPointf(VKMMathPoint(foot - centre)).AsVector().ToDouble();
    ++count;
  }
  ASSERT_GT(count, 0);
  const VKMMathPointf from(VKMMathPoint(movingSum / count));
  const VKMMathPointf to(VKMMathPoint(projectedSum / count));
  EXPECT_LT((*step * from.ToDouble()).DistanceTo(to.ToDouble()), 1e-9);
}

/// Reaches the stages of a step.
class SteppedAlignment : public VKMCldFastAlignment {
public:
  /// The first step, fitted about the constrained axis when one is set, and the two centres it
  /// was fitted about: the centroids, or the constrained origin as floats. Both are about the
  /// centre of the targets' box.
  std::optional<std::pair<VKMMathTransformation, PointPair>> FirstStep(
      const VKMMathPoint& targetsCentre) {
    PointPair centres;
    if (!_ComputeProjections() || !_ComputeBarycenters(centres)) return std::nullopt;
    double axis[3];
    GetConstrainedAxis(axis);
    std::array<double, 9> frame{};
    _ComputeRotMatrixBetween2Vect(VKMMathVector(axis), {0, 0, 1}, frame.data());
    VKMMathTransformation step;
    const bool isFitted =
        IsConstrainedAxis() ? _ComputeBestFit2D(frame.data(), axis, step) : _ComputeBestFit3D(step);
    if (!isFitted) return std::nullopt;
    if (IsConstrainedAxis() && IsConstrainedOrigin()) {
      double origin[3];
      GetConstrainedOrigin(origin);
      centres.moving = centres.projected =
          VKMMathPointf(VKMMathPoint(VKMMathPoint(origin) - targetsCentre));
    }
    return std::pair(step, centres);
  }
};

// Every fit takes its float moving centre onto its float projected centre, not the unrounded
// means nor the origin's doubles.
TEST_F(RegistrationTest, AlignmentStepTakesTheFloatCentreOntoThatOfTheProjections) {
  const VKMMathVector axis = kSkewMotion * VKMMathVector(0, 0, 1);
  const VKMMathPoint origin = kCentre + VKMMathVector(0.1, 0.2, 0.3);
  const struct {
    const char* name;
    bool isAboutAxis;
    bool isThroughOrigin;
  } cases[] = {{"in space", false, false},
               {"about an axis", true, false},
               {"about an axis through a point", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SteppedAlignment fast;
    fast.SetConstrainedAxis(axis.ToArray().data());
    fast.SetConstrainedAxis(c.isAboutAxis);
    fast.SetConstrainedOrigin(origin.ToArray().data());
    fast.SetConstrainedOrigin(c.isThroughOrigin);
    Load(fast, Moved(_points, _motion));
    const auto step = fast.FirstStep(_cube->GetBoundingBox().GetCenter());
    ASSERT_TRUE(step);
    const auto& [motion, centres] = *step;
    EXPECT_LT((motion * centres.moving.ToDouble()).DistanceTo(centres.projected.ToDouble()), 1e-9);
  }
}

// The pairs are kept in blocks: a scan of several blocks, the last one partly filled, has every
// point paired with its own projection.
TEST_F(RegistrationTest, BothRegistrationsPairEveryPointOfAScanOfSeveralBlocks) {
  const Points scan = Moved(BoxMesh({0, 0, 0}, {100, 100, 100}, 19).points);
  ASSERT_GT(scan.size(), 2048u);
  ASSERT_NE(scan.size() % 1024, 0u);
  VKMCldBestFitByICP icp;
  VKMCldFastAlignment fast;
  // The closest-point fit comes to rest in its 25 plain steps only from near its pose.
  for (const auto& [oper, motion] :
       {std::pair<Registration*, VKMMathTransformation>(&icp, _nearMotion),
        std::pair<Registration*, VKMMathTransformation>(&fast, _motion)}) {
    Load(*oper, Moved(scan, motion));
    const VKMMathTransformation found = Result(*oper);
    double largest = 0;
    for (const VKMMathPoint& p : scan)
      largest = std::max(largest, p.DistanceTo(found * motion * p));
    EXPECT_LT(largest, 0.05);
    Registration::Statistics statistics;
    ASSERT_TRUE(oper->GetStatistics(statistics));
    EXPECT_EQ(statistics.pairCount, std::ssize(scan));
  }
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

TEST_F(RegistrationTest, FastAlignmentAtRestWithTooManyOfItsPointsLeftOutIsNotDone) {
  // Points 30 above the top face project onto it, far beyond the trimming distance: the cube alone
  // fixes the pose, but past 30 % of the points a run cannot tell such points from points that it
  // stopped short of.
  const struct {
    double farShare;
    Registration::Code code;
  } cases[] = {{0.1, Registration::kDone},
               {0.2, Registration::kDone},
               {0.28, Registration::kDone},
               {0.35, Registration::kNotDone}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.farShare);
    Points scan = _points;
    const auto farCount = static_cast<int>(std::ceil(c.farShare / (1 - c.farShare) * scan.size()));
    for (int i = 0; i < farCount; ++i) {
      scan.push_back(kSkewMotion * VKMMathPoint(5 + 3 * (i % 31), 5 + 0.3 * (i / 31), 130));
    }
    for (const double threshold : {10.0, 0.0}) {
      SCOPED_TRACE(threshold);
      VKMCldFastAlignment fast;
      fast.SetThreshold(threshold);
      Load(fast, Moved(scan, _motion));
      EXPECT_EQ(fast.Run(), c.code);
      VKMMathTransformation found;
      if (fast.GetTransformation(found)) ExpectIdentity(found * _motion, 1e-3, 1e-3);
    }
  }
}

TEST_F(RegistrationTest, FastAlignmentHoldsANoisyScanAmongOutliers) {
  // Stray returns of a scanner, a tenth or a fifth of the points: strewn through the space about
  // the cube, inside it too, or hanging just off its faces. The pose that the cube's own points fix
  // is good, and it is done.
  const Points local = BoxMesh({0, 0, 0}, {100, 100, 100}, 10).points;
  Random random(11);
  const std::function<VKMMathPoint(int)> strays[] = {
      [&](int) {
        return VKMMathPoint(random.Uniform(-20, 120), random.Uniform(-20, 120),
                            random.Uniform(-20, 120));
      },
      [&](int i) { return local[i % local.size()] + random.Uniform(0.1, 3) * random.Direction(); }};
  for (const auto& stray : strays) {
    for (const double outlierShare : {0.1, 0.2}) {
      SCOPED_TRACE(outlierShare);
      Points scan;
      for (const VKMMathPoint& p : local) scan.push_back(p + 0.02 * random.Direction());
      const auto outlierCount = static_cast<int>(outlierShare / (1 - outlierShare) * local.size());
      for (int i = 0; i < outlierCount; ++i) scan.push_back(stray(7 * i));
      for (const double threshold : {0.0, 30.0}) {
        SCOPED_TRACE(threshold);
        VKMCldFastAlignment fast;
        fast.SetThreshold(threshold);
        Load(fast, Moved(Moved(scan), _motion));
        ExpectIdentity(Result(fast) * _motion, 0.01, 0.01);
      }
    }
  }
}

TEST_F(RegistrationTest, FastAlignmentNeverCallsAStalledPoseDone) {
  // A box scanned without its end at x = 0, slid along x: the other faces fix all but the slide,
  // which only the far end tells. Once its points lie beyond the trimming distance, nothing pulls
  // the pose back: the run comes to rest short of them and must not say done. Free to turn, it
  // looks further from there, and a sample of its points, brought on from the poses that it tries,
  // rests nearer the box: it goes on to the pose.
  Random random(5);
  Points local;
  for (const VKMMathPoint& p : BoxMesh({0, 0, 0}, {100, 100, 100}, 10).points) {
    if (p.x > 1e-9) local.push_back(p + 0.02 * random.Direction());
  }
  const struct {
    double slide;
    bool isDone;
  } cases[] = {{0.03, true}, {0.2, false}, {0.5, false}, {3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slide);
    const VKMMathTransformation slide(kSkewMotion.GetMatrix() * VKMMathVector(c.slide, 0, 0));
    for (const bool isAxisConstrained : {false, true}) {
      SCOPED_TRACE(isAxisConstrained);
      // About an axis across the slide, the steps still translate.
      VKMCldFastAlignment fast;
      fast.SetConstrainedAxis(isAxisConstrained);
      fast.SetConstrainedAxis((kSkewMotion * VKMMathVector(0, 0, 1)).ToArray().data());
      fast.SetThreshold(isAxisConstrained ? 5.0 : 0.0);
      Load(fast, Moved(Moved(local), slide));
      EXPECT_EQ(fast.Run(),
                c.isDone || !isAxisConstrained ? Registration::kDone : Registration::kNotDone);
      VKMMathTransformation found;
      if (fast.GetTransformation(found)) ExpectIdentity(found * slide, 0.01, 0.02);
    }
  }
}

TEST_F(RegistrationTest, FastAlignmentNeverCallsDoneWithPointsBeyondABorder) {
  // An open tube holds no slide along its axis but by its ends. Slid along it, the part's points
  // beyond an end have no orthogonal projection and so no pair: nothing pulls the pose back, and
  // the run comes to rest there. The band vertices of a finer tube lie on the coarse one's faces.
  const VKMMathVector axis = kSkewMotion * VKMMathVector(0, 0, 1);
  VKMCldPolygon* tube = MakeMesh(_factory, Moved(TubeMesh(30, 80, 64, 4), kSkewMotion));
  const Points scan = Moved(TubeMesh(30, 80, 64, 16).points);
  const struct {
    double slide;
    Registration::Code code;
  } cases[] = {
      {0, Registration::kDone}, {0.3, Registration::kNotDone}, {5, Registration::kNotDone}};
  for (const auto& [slide, code] : cases) {
    for (const bool isAxisConstrained : {false, true}) {
      SCOPED_TRACE(testing::Message() << slide << (isAxisConstrained ? ", about the axis" : ""));
      VKMCldFastAlignment fast;
      fast.SetConstrainedAxis(isAxisConstrained);
      fast.SetConstrainedAxis(axis.ToArray().data());
      Load(fast, Moved(scan, VKMMathTransformation(slide * axis)), tube);
      EXPECT_EQ(fast.Run(), code);
    }
  }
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

TEST_F(RegistrationTest, FastAlignmentFromFarOffConvergesOrSaysSo) {
  // From far off, most pairs start beyond the threshold and come within it step by step, so that
  // the mean over the valid pairs grows while the pose improves. From within the threshold, the
  // run must come to rest at the pose.
  const struct {
    double offset;
    bool isDoneRequired;
  } cases[] = {{2.5, false}, {1.5, false}, {0.9, true}, {0.3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    const VKMMathTransformation motion =
        VKMMathTransformation(c.offset * kShift.Normalized()) * Turn(0.5, {1, 2, 3});
    VKMCldFastAlignment fast;
    fast.SetThreshold(1);
    Load(fast, Moved(_points, motion));
    VKMMathTransformation found;
    const Registration::Code code = fast.Run();
    EXPECT_TRUE(code == Registration::kDone || !c.isDoneRequired);
    if (code == Registration::kDone) {
      ASSERT_TRUE(fast.GetTransformation(found));
      ExpectIdentity(found * motion, 1e-3, 1e-3);
    } else {
      EXPECT_FALSE(fast.GetTransformation(found));
    }
  }
}

TEST_F(RegistrationTest, FastAlignmentFindsThePoseOfAPartTurnedFarOff) {
  // Three blocks in steps have no symmetry. Turned this far, the steps stop at another pose, where
  // all points lie within the trimming distance with a mean of some millimetres, or give up; a turn
  // that swaps the points' principal axes, or lays them on the blocks', leads on to the true pose.
  const IndexedMesh stairs = Moved(
      Joined(Joined(BoxMesh({0, 0, 0}, {100, 50, 20}, 8), BoxMesh({0, 0, 20}, {60, 50, 40}, 8)),
             BoxMesh({0, 0, 40}, {25, 50, 60}, 8)),
      kSkewMotion);
  const VKMMathPoint middle = kSkewMotion * VKMMathPoint(50, 25, 30);
  const struct {
    double degrees;
    VKMMathVector axis;
  } cases[] = {{90, {0.5, 3, -1}}, {120, {1, 2, 3}}, {150, {0.5, 3, -1}}, {180, {1, 2, 3}}};
  for (const auto& [degrees, axis] : cases) {
    SCOPED_TRACE(testing::Message()
                 << degrees << " degrees about " << axis.x << ", " << axis.y << ", " << axis.z);
    const VKMMathTransformation turn = Turn(degrees, axis, middle);
    const auto pose = [&](Points scan) {
      VKMCldFastAlignment fast;
      Load(fast, Moved(scan, turn), MakeMesh(_factory, stairs));
      return Result(fast);
    };
    // Each point twice, a hundredth of the resolution apart, as a dense scan holds them.
    Points scan = stairs.points;
    for (const VKMMathPoint& p : stairs.points) scan.push_back(p + VKMMathVector(1e-5, 0, 0));
    const VKMMathTransformation found = pose(scan);
    std::ranges::reverse(scan);
    const VKMMathTransformation foundReversed = pose(scan);
    double largest = 0;
    double apart = 0;
    for (const VKMMathPoint& p : stairs.points) {
      largest = std::max(largest, p.DistanceTo(found * (turn * p)));
      apart = std::max(apart, (found * p).DistanceTo(foundReversed * p));
    }
    EXPECT_LT(largest, 1e-3);
    EXPECT_LT(apart, 1e-9);
  }
}

TEST_F(RegistrationTest, FastAlignmentFindsThePoseOfASparseScanTurnedFarOff) {
  // From thirty points of the stairs, turned far, the steps reach the true pose only from some 30
  // degrees about it, where the turns of the axes leave poses up to 63 degrees from any of them:
  // the starts spread evenly over all turns for so sparse a scan lead there, on every copy of the
  // stairs and in either point order.
  const IndexedMesh stairs = Stairs();
  Random random(7);
  const Points truth = SparseScanOf(stairs, 30, 0.02, random);
  const VKMMathPoint middle = kSkewMotion * VKMMathPoint(50, 25, 30);
  const VKMMathTransformation shift(VKMMathVector(0.6, -0.3, 0.5) * 3.5);
  const auto expectPose = [&](const MeshVariant& variant, const VKMMathTransformation& turn,
                              const Points& points) {
    const ScopedFactory factory;
    VKMCldPolygon* target = MakeMesh(factory, variant.mesh, Precision::Double);
    Points onCopy, scan;
    for (const VKMMathPoint& p : points) {
      onCopy.push_back(OnVariant(variant, p));
      scan.push_back(variant.motion * (turn * p));
    }
    VKMCldFastAlignment fast;
    Load(fast, scan, target);
    const VKMMathTransformation found = Result(fast);
    double largest = 0;
    for (std::size_t i = 0; i < scan.size(); ++i) {
      largest = std::max(largest, onCopy[i].DistanceTo(found * scan[i]));
    }
    // Thirty points with a noise of 0.02 fix the pose to a few of its deviations; far away, the
    // scan's floats are coarser.
    const double rounding =
        8 * std::numeric_limits<float>::epsilon() * variant.motion.GetVector().Norm();
    EXPECT_LT(largest, 0.1 + rounding);
  };
  const std::vector<MeshVariant> copies = InvarianceTableAndFar(stairs);
  for (const double degrees : {90, 120, 180}) {
    SCOPED_TRACE(testing::Message() << degrees << " degrees");
    const VKMMathTransformation turn = shift * Turn(degrees, {1, 2, 3}, middle);
    for (const MeshVariant& variant : copies) {
      // A scaled copy is judged at rest against the unscaled resolution.
      if (variant.scale != 1 || (degrees != 120 && variant.name != copies.front().name)) continue;
      SCOPED_TRACE(variant.name);
      expectPose(variant, turn, truth);
    }
  }
  SCOPED_TRACE("points reversed");
  expectPose(copies.front(), shift * Turn(120, {1, 2, 3}, middle), {truth.rbegin(), truth.rend()});
}

TEST_F(RegistrationTest, FastAlignmentKeepsTheTwinOfASymmetricPartNearestThePoseItCameTo) {
  // Thirty exact points of a closed cylinder, turned slightly: the run stalls and looks further,
  // and its rest end for end fits as well as the true one. The part keeps the end it came to.
  const IndexedMesh cylinder = Moved(CylinderMesh(20, 60, 48, 12), kSkewMotion);
  const VKMMathPoint ends[] = {kSkewMotion * VKMMathPoint(0, 0, 0),
                               kSkewMotion * VKMMathPoint(0, 0, 60)};
  const VKMMathPoint middle = kSkewMotion * VKMMathPoint(0, 0, 30);
  for (const auto& [seed, degrees] : {std::pair(1, 2.0), std::pair(2, 2.0), std::pair(2, 10.0)}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << degrees << " degrees");
    Random random(seed);
    const VKMMathTransformation turn = Turn(degrees, {1, 2, 3}, middle);
    VKMCldFastAlignment fast;
    Load(fast, Moved(SparseScanOf(cylinder, 30, 0, random), turn), MakeMesh(_factory, cylinder));
    const VKMMathTransformation found = Result(fast);
    for (const VKMMathPoint& end : ends) EXPECT_LT((found * (turn * end)).DistanceTo(end), 0.01);
  }
}

TEST_F(RegistrationTest, FastAlignmentAtRestGoingRoundACycleIsDone) {
  // Thirty noisy points of the stairs at or near their pose: at rest, the trimming takes one
  // point out and lets it back in, again and again, so that the steps never shrink, while the
  // same sets of kept pairs come round and the pose comes back with them.
  const IndexedMesh stairs = Stairs();
  const VKMMathPoint middle = kSkewMotion * VKMMathPoint(50, 25, 30);
  for (const auto& [seed, degrees] : {std::pair(3, 0.0), std::pair(19, 0.0), std::pair(19, 10.0)}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << degrees << " degrees");
    Random random(seed);
    const Points truth = SparseScanOf(stairs, 30, 0.02, random);
    const VKMMathTransformation turn = Turn(degrees, {1, 2, 3}, middle);
    VKMCldFastAlignment fast;
    Load(fast, Moved(truth, turn), MakeMesh(_factory, stairs));
    const VKMMathTransformation found = Result(fast);
    double largest = 0;
    for (const VKMMathPoint& p : truth) largest = std::max(largest, p.DistanceTo(found * turn * p));
    EXPECT_LT(largest, 0.1);
  }
}

TEST_F(RegistrationTest, FastAlignmentAtRestFromTheStartIsDone) {
  // Every point of a plane is off by the same distance: no step changes that, and it is the answer.
  VKMBody* slab = MakeBrepBlock(_factory, SkewFrame(), 100, 100, 10);
  Points plane;
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j)
      plane.push_back(kSkewMotion * VKMMathPoint(10 * i + 5, 10 * j + 5, 12));
  }
  VKMCldFastAlignment fast;
  fast.SetConstrainedAxis(true);
  fast.SetLockedRotation(true);
  fast.SetLockedTranslation(true);
  Load(fast, plane, slab);
  EXPECT_EQ(Result(fast), VKMMathTransformation());
  Registration::Statistics statistics;
  fast.GetStatistics(statistics);
  EXPECT_EQ(statistics.iterationCount, 1);
  EXPECT_NEAR(statistics.mean, 2, 1e-5);
}

TEST_F(RegistrationTest, AScanThatIsBarelyHeldAndStillMovingIsNotDone) {
  // A roof of two faces sloping by one degree: across its ridge, each step of point-to-point
  // iterative closest point removes only about sin^2 of the slope of the error, so that neither
  // the 100 steps of the fast alignment nor the 400 of the best fit come to rest.
  const double slope = std::tan(1 * VKMDegreeToRadian);
  const auto roof = [&](double x, double) { return -slope * std::abs(x - 50); };
  const IndexedMesh mesh = Moved(HeightFieldMesh(20, 12, 100, 60, roof), kSkewMotion);
  VKMCldPolygon* nominal = MakeMesh(_factory, mesh);
  Points truth;
  for (int i = 0; i <= 16; ++i) {
    for (int j = 0; j <= 10; ++j) truth.push_back(VKMMathPoint(10 + 5 * i, 5 + 5 * j, 0));
  }
  for (VKMMathPoint& p : truth) p = kSkewMotion * VKMMathPoint(p.x, p.y, roof(p.x, p.y));
  const Points scan =
      Moved(truth, VKMMathTransformation(kSkewMotion.GetMatrix() * VKMMathVector(1, 0, 0)));

  VKMCldFastAlignment fast;
  Load(fast, scan, nominal);
  VKMMathTransformation found;
  EXPECT_EQ(fast.Run(), Registration::kNotDone);
  EXPECT_FALSE(fast.GetTransformation(found));

  const VKMMathTransformation untouched(VKMMathVector(7, 8, 9));
  found = untouched;
  EXPECT_EQ(
      VKMCldGTCServices::ComputeTransfoByBestFit(MakeCloudBody(_factory, scan), {nominal}, found),
      E_FAIL);
  EXPECT_EQ(found, untouched);
}

/// Three faces of a block about one corner, and a patch of a cylinder's side beside it.
struct MachinedPart {
  explicit MachinedPart(VKMGeoFactory* factory)
      : block(MakeBrepBlock(factory, SkewFrame({0, 0, 0}), 60, 40, 30)),
        cylinder(MakeBrepCylinder(factory, SkewFrame({95, 20, 0}), 12, 30)) {}

  Points Scan(double noise) const {
    Random random(7);
    Points local;
    for (int i = 0; i < 30; ++i) {
      for (int j = 0; j < 20; ++j) {
        const double u = 1 + 1.9 * i;
        const double v = 1 + 1.4 * j;
        local.emplace_back(u, v, 0);         // the bottom
        local.emplace_back(u, 0, v);         // a side
        local.emplace_back(0, v * 1.35, v);  // the end
        const double angle = (-70 + 140 * i / 29.0) * VKMDegreeToRadian;
        local.emplace_back(95 + 12 * std::cos(angle), 20 + 12 * std::sin(angle), 1.4 * j + 1);
      }
    }
    Points scan = Moved(local);
    for (VKMMathPoint& p : scan) {
      const VKMMathVector offset(random.Gaussian(noise), random.Gaussian(noise),
                                 random.Gaussian(noise));
      p += offset;
    }
    return scan;
  }

  VKMBody* block;
  VKMBody* cylinder;
};

TEST_F(RegistrationTest, BestFitOfAPerfectPartConvergesAndItsProfileIsZero) {
  const MachinedPart part(_factory);
  const VKMListPtrVKMGeometry nominal{part.block, part.cylinder};
  const VKMMathPoint middle = kSkewMotion * VKMMathPoint(50, 20, 15);
  const struct {
    double degrees;
    VKMMathVector axis;
    double noise;
    double poseError;
  } cases[] = {
      {2, {1, 2, 3}, 0, 1e-3},
      {3, {-2, 1, 1}, 0, 1e-3},
      {5, {1, -1, 2}, 0, 1e-3},
      {3, {1, 2, 3}, 0.02, 0.01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    const VKMMathTransformation motion =
        VKMMathTransformation(VKMMathVector(0.3, -0.2, 0.4)) * Turn(c.degrees, c.axis, middle);
    const Points truth = part.Scan(c.noise);
    VKMCldBody* scan = MakeCloudBody(_factory, Moved(truth, motion));
    VKMMathTransformation found;
    ASSERT_EQ(VKMCldGTCServices::ComputeTransfoByBestFit(scan, nominal, found), S_OK);
    double largest = 0;
    for (const VKMMathPoint& p : truth)
      largest = std::max(largest, p.DistanceTo(found * motion * p));
    EXPECT_LT(largest, c.poseError);
    if (c.noise > 0) continue;
    double profile = -1;
    ASSERT_EQ(VKMCldGTCServices::ComputeProfileOfASurface(scan, nominal, found, profile), S_OK);
    EXPECT_LT(profile, 1e-3);
  }
}

/// Points on a grid of every face of a block of the frame, at most `step` apart and at least four
/// across a side, none on an edge.
Points BlockSurfacePoints(const VKMMathVector& size, double step) {
  Points local;
  const auto grid = [&](int a, int b, int c) {
    const double du = std::min(step, size[a] / 4), dv = std::min(step, size[b] / 4);
    for (double u = du / 2; u < size[a]; u += du) {
      for (double v = dv / 2; v < size[b]; v += dv) {
        for (const double w : {0.0, size[c]}) {
          VKMMathPoint p;
          p[a] = u;
          p[b] = v;
          p[c] = w;
          local.push_back(p);
        }
      }
    }
  };
  grid(0, 1, 2);
  grid(1, 2, 0);
  grid(2, 0, 1);
  return Moved(local);
}

TEST_F(RegistrationTest, BestFitRestsAtTheTruePoseOfABladeAndOfALoneFace) {
  // Points that slide past a face's border pair with the border, so that a perfect part comes to
  // rest where it belongs, and measures a profile of nothing.
  VKMCylinder* surface = _factory->CreateCylinder(SkewFrame({20, -5, 3}), 20);
  const double quarter = VKMPI / 2;
  VKMBody* patch = BuildShellBody(
      *_factory, {{BuildPatchFace(*surface, VKMSurLimits(VKMCrvLimits(-quarter, quarter),
                                                         VKMCrvLimits(0, 30)))}});
  Points onPatch;
  for (int i = 0; i <= 30; ++i) {
    for (int j = 0; j <= 15; ++j) {
      const double angle = -quarter + VKMPI * i / 30;
      onPatch.push_back(kSkewMotion * VKMMathPoint(20 + 20 * std::cos(angle),
                                                   -5 + 20 * std::sin(angle), 3 + 2 * j));
    }
  }
  const struct {
    const char* name;
    VKMBody* nominal;
    Points truth;
    VKMMathPoint middle;
    double shift;
  } cases[] = {
      {"blade", MakeBrepBlock(_factory, SkewFrame(), 100, 30, 0.5),
       BlockSurfacePoints({100, 30, 0.5}, 1), kSkewMotion * VKMMathPoint(50, 15, 0.25), 1.04},
      {"cylinder face", patch, onPatch, kSkewMotion * VKMMathPoint(30, -5, 18), 0.5},
  };
  for (const auto& c : cases) {
    for (const double degrees : {3.0, 5.0}) {
      SCOPED_TRACE(testing::Message() << c.name << " " << degrees);
      const VKMMathTransformation motion =
          VKMMathTransformation(c.shift * VKMMathVector(0.6, -0.64, 0.48)) *
          Turn(degrees, {1, 2, 3}, c.middle);
      VKMCldBody* scan = MakeCloudBody(_factory, Moved(c.truth, motion));
      VKMMathTransformation found;
      ASSERT_EQ(VKMCldGTCServices::ComputeTransfoByBestFit(scan, {c.nominal}, found), S_OK);
      double largest = 0;
      for (const VKMMathPoint& p : c.truth) {
        largest = std::max(largest, p.DistanceTo(found * motion * p));
      }
      EXPECT_LT(largest, 0.01);
      double profile = -1;
      ASSERT_EQ(VKMCldGTCServices::ComputeProfileOfASurface(scan, {c.nominal}, found, profile),
                S_OK);
      EXPECT_LT(profile, 0.01);
    }
  }
}

TEST_F(RegistrationTest, BestFitRefusesPointsThatAreNotFiniteOrAbsurd) {
  const MachinedPart part(_factory);
  for (const double bad : {double(NAN), 1e30, double(INFINITY)}) {
    SCOPED_TRACE(bad);
    Points scan = part.Scan(0);
    scan[100].y = bad;
    const VKMMathTransformation untouched(VKMMathVector(7, 8, 9));
    VKMMathTransformation found = untouched;
    EXPECT_EQ(VKMCldGTCServices::ComputeTransfoByBestFit(MakeCloudBody(_factory, scan),
                                                         {part.block, part.cylinder}, found),
              E_FAIL);
    EXPECT_EQ(found, untouched);
  }
}

TEST(Profile, IsTheExactDistanceToTheBoundedFaces) {
  // Points over a round hole in a square face have no foot on the face: their nearest point is on
  // the hole's circle, not on the tessellation's chords.
  const ScopedFactory factory;
  constexpr double kHole = 4;
  VKMBody* face = MakeBrepFaceWithHole(factory, SkewFrame(), 20, kHole);
  Points local;
  double exact = 0;
  for (int i = 0; i < 50; ++i) {
    const double angle = VKM2PI * (i + 0.3) / 50;
    for (const double radius : {1.0, 3.0, 5.0, 8.0}) {
      const double height = 0.1 * (1 + i % 3);
      local.emplace_back(radius * std::cos(angle), radius * std::sin(angle), height);
      exact = std::max(exact, radius < kHole ? std::hypot(kHole - radius, height) : height);
    }
  }
  double profile = -1;
  ASSERT_EQ(VKMCldGTCServices::ComputeProfileOfASurface(MakeCloudBody(factory, Moved(local)),
                                                        {face}, {}, profile),
            S_OK);
  EXPECT_NEAR(profile, exact, 1e-6);
}

TEST_F(RegistrationTest, BothRegistrationsRefusePointsThatAreNotFiniteOrAbsurd) {
  for (const float bad : {NAN, 1e30F, INFINITY}) {
    SCOPED_TRACE(bad);
    Points scan = Moved(_points, _motion);
    VKMCldFastAlignment fast;
    VKMCldBestFitByICP icp;
    for (Registration* oper :
         {static_cast<Registration*>(&fast), static_cast<Registration*>(&icp)}) {
      Load(*oper, scan);
      _xyz[301] = bad;
      EXPECT_EQ(oper->Run(), Registration::kNotDone);
    }
  }
}

TEST_F(RegistrationTest, FastAlignmentFarFromTheOriginRestsAtItsPose) {
  // A million from the origin the points' floats are 0.06 apart; the work about the targets'
  // centre keeps the pose that their rounding allows, and the run's rest floor follows the part.
  const VKMMathTransformation far =
      VKMMathTransformation(VKMMathVector(1e6, -1e6, 1e6)) * kSkewMotion;
  const Points truth = Moved(BoxMesh({0, 0, 0}, {100, 100, 100}, 40).points, far);
  VKMCldPolygon* cube =
      MakeMesh(_factory, Moved(BoxMesh({0, 0, 0}, {100, 100, 100}), far), Precision::Double);
  const VKMMathPoint middle = far * VKMMathPoint(50, 50, 50);
  const VKMMathTransformation motion = VKMMathTransformation(kShift) * Turn(2, {1, 2, 3}, middle);
  VKMCldFastAlignment fast;
  Load(fast, Moved(truth, motion), cube);
  VKMMathTransformation found;
  ASSERT_EQ(fast.Run(), Registration::kDone);
  ASSERT_TRUE(fast.GetTransformation(found));
  double largest = 0;
  for (const VKMMathPoint& p : truth) largest = std::max(largest, p.DistanceTo(found * motion * p));
  EXPECT_LT(largest, 0.01);
}

TEST_F(RegistrationTest, APrecisionNeverStopsAFastAlignmentThatIsStillMoving) {
  // A noisy machined part: a positive precision only ends a run whose motion is at rest, and the
  // run, judged on the squares that its fit minimises, is not cut short by the noise.
  const MachinedPart part(_factory);
  const VKMMathPoint middle = kSkewMotion * VKMMathPoint(50, 20, 15);
  const VKMMathTransformation motion =
      VKMMathTransformation(VKMMathVector(0.3, -0.2, 0.4)) * Turn(3, {1, 2, 3}, middle);
  const Points truth = part.Scan(0.02);
  for (const double precision : {0.0, 1e-5, 1e-4}) {
    SCOPED_TRACE(precision);
    VKMCldFastAlignment fast;
    fast.SetPrecision(precision);
    _xyz = Flattened<float>(Moved(truth, motion));
    ASSERT_TRUE(fast.LoadTargets({part.block, part.cylinder}));
    ASSERT_TRUE(fast.LoadMovingPoints(static_cast<int>(truth.size()), _xyz.data()));
    VKMMathTransformation found;
    ASSERT_EQ(fast.Run(), Registration::kDone);
    ASSERT_TRUE(fast.GetTransformation(found));
    double largest = 0;
    for (const VKMMathPoint& p : truth) {
      largest = std::max(largest, p.DistanceTo(found * motion * p));
    }
    EXPECT_LT(largest, 0.01);
  }
}

TEST_F(RegistrationTest, FastAlignmentFindsThePoseOnEveryCopyOfTheTarget) {
  // The same scan, on each copy of a lumpy sheet, comes to the copy's own pose. The rest is judged
  // in the model's resolution, which a scaled copy does not scale: scaled by 1e3 it asks for a
  // thousand times the steps, scaled by 1e-3 it is coarse.
  const auto height = [](double x, double y) { return 8 * std::sin(x / 9) * std::cos(y / 7); };
  const IndexedMesh sheet = Moved(HeightFieldMesh(60, 60, 100, 100, height), kSkewMotion);
  const VKMMathTransformation motion = VKMMathTransformation(VKMMathVector(0.5, -0.3, 0.4)) *
                                       Turn(2, {1, 2, 3}, kSkewMotion * VKMMathPoint(50, 50, 0));
  for (const MeshVariant& variant : InvarianceTable(sheet)) {
    if (variant.scale != 1) continue;
    SCOPED_TRACE(variant.name);
    const ScopedFactory factory;
    VKMCldPolygon* target = MakeMesh(factory, variant.mesh, Precision::Double);
    const VKMMathTransformation back = *variant.motion.Inverse();
    Points truth, scan;
    for (const VKMMathPoint& p : sheet.points) {
      truth.push_back(OnVariant(variant, p));
      scan.push_back(variant.motion * (motion * (back * truth.back())));
    }
    VKMCldFastAlignment fast;
    Load(fast, scan, target);
    VKMMathTransformation found;
    ASSERT_EQ(fast.Run(), Registration::kDone);
    ASSERT_TRUE(fast.GetTransformation(found));
    double largest = 0;
    for (std::size_t i = 0; i < truth.size(); ++i) {
      largest = std::max(largest, truth[i].DistanceTo(found * scan[i]));
    }
    const double rounding =
        8 * std::numeric_limits<float>::epsilon() * variant.motion.GetVector().Norm();
    EXPECT_LT(largest, 2e-3 + rounding);
  }
}

TEST_F(RegistrationTest, BothRegistrationsTakeTheSameStepsFarFromTheOrigin) {
  // The same float points, at home and a million away with their sheet. The sheet is held in
  // doubles, so its borders are as sharp far away, and each step pairs the same points; so are
  // those of a sheet whose corners floats also hold exactly, on a grid of whole millimetres.
  const auto height = [](double x, double y) { return 8 * std::sin(x / 9) * std::cos(y / 7); };
  const auto inSixteenths = [&](double x, double y) { return std::round(16 * height(x, y)) / 16; };
  const struct {
    const char* name;
    IndexedMesh sheet;
    VKMMathPoint centre;
  } cases[] = {
      {"skewed", Moved(HeightFieldMesh(60, 60, 100, 100, height), kSkewMotion),
       kSkewMotion * VKMMathPoint(50, 50, 0)},
      {"on whole millimetres", HeightFieldMesh(60, 60, 60, 60, inSixteenths), {30, 30, 0}},
  };
  const VKMMathVector far(1e6, -7e5, 4e5);
  for (const auto& [name, sheet, centre] : cases) {
    for (const bool isFast : {false, true}) {
      SCOPED_TRACE(std::string(name) + (isFast ? ", fast alignment" : ", closest point"));
      // The closest-point fit comes to rest in its 25 plain steps only from near its pose.
      const double share = isFast ? 1 : 0.01;
      const VKMMathTransformation motion =
          VKMMathTransformation(share * VKMMathVector(0.5, -0.3, 0.4)) *
          Turn(share * 2, {1, 2, 3}, centre);
      Points home, away;
      for (const VKMMathPoint& p : sheet.points) {
        away.push_back(VKMMathPoint(VKMMathPointf(motion * p + far)));
        home.push_back(away.back() - far);
      }
      const auto pose = [&](const Points& scan, const VKMMathVector& shift) {
        const ScopedFactory factory;
        std::unique_ptr<Registration> oper;
        if (isFast) {
          oper = std::make_unique<VKMCldFastAlignment>();
        } else {
          oper = std::make_unique<VKMCldBestFitByICP>();
        }
        Load(*oper, scan, MakeMesh(factory, Moved(sheet, shift), Precision::Double));
        return VKMMathTransformation(-shift) * Result(*oper) * VKMMathTransformation(shift);
      };
      const VKMMathTransformation found = pose(home, {});
      const VKMMathTransformation foundFar = pose(away, far);
      double apart = 0;
      for (const VKMMathPoint& p : home)
        apart = std::max(apart, (found * p).DistanceTo(foundFar * p));
      EXPECT_LT(apart, 1e-5);
    }
  }
}

}  // namespace
}  // namespace vkm::test
