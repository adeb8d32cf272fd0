/*
 * Checks an operator that runs a curve through picked points on a mesh or a bare point cloud: how
 * near the result stays to the support, which constraints it meets and when it must refuse. A test
 * builds a support, takes the operator from it, adds points with their view directions, calls Run
 * and then measures the resulting edge. The fixture moves what goes in by one skew motion and
 * moves what is read back by its inverse, so expectations are written in simple axis-aligned
 * coordinates. The last tests cover the operator's lifetime, its copies, bad input, an environment
 * switch and the operator that journals the result.
 */
#include <gtest/gtest.h>

#include <memory>

#include "VKMCldGeoCurveOnSupportOper.h"
#include "VKMCldTopCurveOnSupportOper.h"
#include "curves/WireGauge.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/Topology.h"
#include "platform/topology/journal/VKMHWBJournalList.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Oper = VKMCldGeoCurveOnSupportOper;
using Codes = VKMCldResErrorEnums;

constexpr double kRadius = 20;
constexpr double kHeight = 5.2;
constexpr VKMMathVector kDown(0, 0, -1);

VKMMathVector Radial(double degrees) {
  return {std::cos(degrees * VKMDegreeToRadian), std::sin(degrees * VKMDegreeToRadian), 0};
}

VKMMathPoint OnCircle(double degrees, double radius = kRadius) {
  return VKMMathPoint(0, 0, kHeight) + radius * Radial(degrees);
}

// Combines the radial and the axial error, so leaving the circle in either way counts. The point
// (23, 0, 9.2) is 3 off in radius and 4 off in height, which gives 5.
double DistanceToCircle(const VKMMathPoint& point) {
  return std::hypot(std::hypot(point.x, point.y) - kRadius, point.z - kHeight);
}

// Ignores the height, for curves that may climb along the axis.
double DistanceToCylinder(const VKMMathPoint& point) {
  return std::abs(std::hypot(point.x, point.y) - kRadius);
}

/// Points and vectors are given and read in the frame of the shapes, which lie skew.
class CurveOnSupport : public testing::Test {
protected:
  // The assertion leaves only this helper, not the test that called it. A second call replaces
  // both pointers, and points added before stay with the earlier operator.
  void Use(const IndexedMesh& shape) {
    _support = MakeMeshBody(_factory, Moved(shape, kSkewMotion));
    _curve = Oper::GetOperator(_support);
    ASSERT_NE(_curve, nullptr);
  }
  void UseTube() { Use(TubeMesh(kRadius, 10, 250, 20)); }
  void UsePlane() { Use(GridMesh(40, 40)); }

  // The operator writes back the index of the new point. Comparing it with the count pins two
  // rules the tests rely on: indices start at 1, and a point is appended at the end. The arrays
  // passed in are temporaries that live only until the end of the statement.
  void Add(const VKMMathPoint& point, const VKMMathVector& view) {
    int index = 0;
    _curve->AddPoint((kSkewMotion * point).ToArray().data(), (kSkewMotion * view).ToArray().data(),
                     index);
    EXPECT_EQ(index, _curve->GetNbPoints());
  }
  // The four points share one view, along the bisector of the quarter, so the outer two are seen
  // 45 degrees off their normals.
  void AddQuarter() {
    for (const double degrees : {0, 30, 60, 90}) Add(OnCircle(degrees), -Radial(45));
  }
  void ImposeTangent(int index, const VKMMathVector& tangent, double norm) {
    _curve->SetTangentConstraint(index, (kSkewMotion * tangent).ToArray().data(), norm);
  }

  VKMMathPoint Position(int index) const {
    double xyz[3];
    _curve->GetPointPosition(index, xyz);
    return _back * VKMMathPoint(xyz);
  }
  VKMMathVector Tangent(int index) const {
    double xyz[3];
    _curve->GetPointTangent(index, xyz);
    return _back * VKMMathVector(xyz);
  }
  // Returns the largest value of the measure at 201 evenly spaced parameters, both ends included,
  // after moving each point back to the frame of the shapes. It needs a successful Run that left
  // one edge. The search starts at minus infinity, so a measure may also be negative.
  template <class Measure>
  double Largest(Measure measure) const {
    const std::vector<VKMEdge*> edges = _curve->GetCurve()->GetAllEdges();
    EXPECT_EQ(edges.size(), 1U);
    double largest = -VKMMathInfinite;
    for (int i = 0; i <= 200; ++i) {
      VKMCrvParam at;
      at.SetParam(i / 200.0, edges[0]->GetStartParam(), edges[0]->GetEndParam());
      largest = std::max(largest, measure(_back * edges[0]->EvalPoint(at)));
    }
    return largest;
  }

  std::unique_ptr<VKMCldTopCurveOnSupportOper> MakeTopOperator() {
    return std::unique_ptr<VKMCldTopCurveOnSupportOper>(
        VKMCldTopCurveOnSupportOper::CreateOperator(_curve, _factory, &_data));
  }

  // Members are built in this order and destroyed in reverse: the factory outlives the rest, and
  // the journal must stand before the data that keeps its address.
  ScopedFactory _factory;
  VKMHWBJournalList _journal;
  VKMTopData _data{MakeRef<VKMSoftwareConfiguration>(), &_journal};
  const VKMMathTransformation _back = *kSkewMotion.Inverse();
  VKMCldBody* _support = nullptr;
  Oper* _curve = nullptr;
};

TEST_F(CurveOnSupport, FollowsASectionOfATubeAndMeetsItsConstraints) {
  UseTube();
  AddQuarter();
  ASSERT_TRUE(_curve->Run());
  EXPECT_EQ(_curve->GetStatus(), Codes::NoError);
  EXPECT_LT(Largest(DistanceToCircle), 0.12);
  // Starting at -1 lets the first point have parameter 0. The exchange hands back the old value
  // while storing the new one, so the parameters must strictly increase from point to point.
  double previous = -1;
  for (int i = 1; i <= 4; ++i) {
    double parameter = 0;
    _curve->GetPointParameter(i, parameter);
    EXPECT_GT(parameter, std::exchange(previous, parameter));
    EXPECT_TRUE(Near(Position(i), OnCircle(30 * (i - 1)), 0.12));
  }

  // This point lies 0.08 outside the tube. The plain tolerance of 0.12 would not show whether the
  // curve reaches it, so the passing constraint is checked to 1e-3.
  const VKMMathPoint raised = OnCircle(30, kRadius + 0.08);
  _curve->SetPoint(2, (kSkewMotion * raised).ToArray().data());
  _curve->SetPassingThruConstraint(2);
  // At point 1 the tangent plane is x = 0, and this direction lies in it. The added (0.3, 0.3, 0)
  // is parallel to the view -Radial(45), so sliding the tangent along the view into the plane
  // restores this direction exactly. A perpendicular projection would leave (0, 1.3, 0.2), about
  // 2.6 degrees away.
  const VKMMathVector rising(0, 1, 0.2);
  ImposeTangent(1, rising + VKMMathVector(0.3, 0.3, 0), 3);
  _curve->SetTangentToAdjust(1);
  // At 90 degrees the normal is the y axis, so this tangent already lies in the tangent plane and
  // needs no adjustment.
  ImposeTangent(4, {-1, 0, -0.1}, 3);
  ASSERT_TRUE(_curve->Run());
  EXPECT_TRUE(Near(Position(2), raised, 1e-3));
  EXPECT_LT(Tangent(1).AngleTo(rising), 1.0);  // the normal is that of a mesh
  EXPECT_LT(Tangent(4).AngleTo({-1, 0, -0.1}), 0.5);
}

TEST_F(CurveOnSupport, PullsTheDriftedCurveOfTwoPointsOntoTheSupport) {
  UseTube();
  Add(OnCircle(0), -Radial(45));
  // The second view points outward, opposite to the first, so the two points are given with
  // opposite senses.
  Add(OnCircle(90), Radial(45));
  _curve->SetOnlyDriftedCurve(true);
  ASSERT_TRUE(_curve->Run());
  // A straight chord would pass 20 - 20 cos 45 = 5.86 from the circle at its middle. A deviation
  // near 1.2 shows that the drifted curve is already bent, though not yet on the support.
  EXPECT_NEAR(Largest(DistanceToCircle), 1.2, 0.2);
  _curve->SetOnlyDriftedCurve(false);
  ASSERT_TRUE(_curve->Run());
  EXPECT_LT(Largest(DistanceToCircle), 0.12);
}

TEST_F(CurveOnSupport, TakesOffAlongTheTangentToAPointOffTheSupport) {
  UseTube();
  // The tangent from this point touches the circle at 90 degrees.
  const VKMMathPoint away(-12, kRadius, kHeight);
  for (const bool isAwayFirst : {false, true}) {
    _curve->RemoveAllPoints();
    Add(isAwayFirst ? away : OnCircle(45), -Radial(90));
    Add(isAwayFirst ? OnCircle(45) : away, -Radial(90));
    ASSERT_TRUE(_curve->Run());
    // Left of x = 0 the curve should follow the straight tangent y = 20, and right of it the
    // circle. The height is checked on the circle part only.
    EXPECT_LT(Largest([](const VKMMathPoint& p) {
                return p.x < 0 ? std::abs(p.y - kRadius) : DistanceToCircle(p);
              }),
              0.15);
    EXPECT_TRUE(Near(Position(isAwayFirst ? 1 : 2), away, 0.12));
  }
}

TEST_F(CurveOnSupport, AHelixOnACloudStaysOnTheCylinderOrFails) {
  // A quarter turn of a helix, 33.6 long, on a cylinder sampled by bare points, seen from outside.
  // The default Tolerance3D of 0.1 is well below the spacing of the points.
  const auto onHelix = [](double degrees) {
    return OnCircle(degrees) + VKMMathVector(0, 0, 12 * degrees / 90);
  };
  // The arc is 20 * pi / 2 = 31.4 long and the rise is 12, so the length is hypot(31.4, 12) =
  // 33.6.
  const double length = std::hypot(kRadius * VKMPIBY2, 12);
  for (const int count : {40'000, 160'000}) {
    SCOPED_TRACE(count);
    Random random;
    std::vector<VKMMathPoint> cloud;
    for (int i = 0; i < count; ++i) {
      const double degrees = random.Uniform(0, 360);
      cloud.push_back(kSkewMotion *
                      (OnCircle(degrees) + VKMMathVector(0, 0, random.Uniform(-15, 35))));
    }
    _support = MakeCloudBody(_factory, cloud);
    _curve = Oper::GetOperator(_support);
    ASSERT_NE(_curve, nullptr);
    for (const double degrees : {0, 15, 30, 45, 60, 75, 90})
      Add(onHelix(degrees), -Radial(degrees));
    // A refusal is an accepted outcome here; only a curve that is delivered has to be right.
    if (!_curve->Run()) continue;
    EXPECT_LT(Largest(DistanceToCylinder), 0.5);
    // Nearness to the cylinder alone would let a curve that wanders or doubles back pass. Summing
    // 400 chords and allowing 5 percent, about 1.7, rules that out.
    double run = 0;
    VKMMathPoint previous = Position(1);
    const std::vector<VKMEdge*> edges = _curve->GetCurve()->GetAllEdges();
    for (int i = 1; i <= 400; ++i) {
      VKMCrvParam at;
      at.SetParam(i / 400.0, edges[0]->GetStartParam(), edges[0]->GetEndParam());
      const VKMMathPoint next = _back * edges[0]->EvalPoint(at);
      run += next.DistanceTo(std::exchange(previous, next));
    }
    EXPECT_NEAR(run, length, 0.05 * length);
  }
}

TEST_F(CurveOnSupport, AStrokeRoundALegStaysOnItOrFailsOnAMeshAndOnACloud) {
  // A leg of radius 5, closed at both ends, and a cloud of points on it. Each pick is seen from
  // its own side, turned 20 to 45 degrees from the last view, and the picks go round the leg
  // across its silhouettes.
  constexpr double kLegRadius = 5;
  const IndexedMesh leg = CylinderMesh(kLegRadius, 80, 48, 40, 4);
  // The fixed seed makes the strokes repeatable. The same generator goes on from the cloud to both
  // supports, so they get different strokes, and an extra draw anywhere changes those that follow.
  Random random(41);
  std::vector<VKMMathPoint> cloud;
  for (int i = 0; i < 100'000; ++i) {
    const double degrees = random.Uniform(0, 360);
    const double height = random.Uniform(0, 80);
    cloud.push_back(kSkewMotion * (VKMMathPoint(0, 0, height) + kLegRadius * Radial(degrees)));
  }
  const struct {
    const char* name;
    bool isCloud;
    double tolerance;
  } supports[] = {{"mesh", false, 0.1}, {"cloud", true, 0.5}};
  for (const auto& support : supports) {
    SCOPED_TRACE(support.name);
    _support = support.isCloud ? MakeCloudBody(_factory, cloud)
                               : MakeMeshBody(_factory, Moved(leg, kSkewMotion));
    _curve = Oper::GetOperator(_support);
    ASSERT_NE(_curve, nullptr);
    _curve->SetTolerance3D(support.tolerance);
    int kept = 0;
    for (int stroke = 0; stroke < 16; ++stroke) {
      SCOPED_TRACE(stroke);
      _curve->RemoveAllPoints();
      double degrees = random.Uniform(0, 360);
      double height = random.Uniform(20, 60);
      // Strokes have two to four picks in turn. At most three height changes of up to 6 come
      // before the last pick, so from a start between 20 and 60 the picks stay between 2 and 78,
      // clear of the closed ends at 0 and 80.
      for (int pick = 0; pick < 2 + stroke % 3; ++pick) {
        const double turn = random.Uniform(20, 45) * VKMDegreeToRadian;
        // The view is a unit vector that leans from the inward normal toward the axis by the turn,
        // so the surface faces the eye at each pick.
        Add(VKMMathPoint(0, 0, height) + kLegRadius * Radial(degrees),
            -std::cos(turn) * Radial(degrees) + std::sin(turn) * VKMMathVector(0, 0, 1));
        degrees += random.Uniform(60, 150);
        height += random.Uniform(-6, 6);
      }
      if (!_curve->Run()) {
        EXPECT_EQ(_curve->GetStatus(), Codes::Failed);
        continue;
      }
      ++kept;
      EXPECT_LE(Largest([&](const VKMMathPoint& p) { return DistanceToMesh(leg, p); }),
                kMostWireDeviation * support.tolerance);
    }
    // A refusal is safe, but one that refuses everything proves nothing.
    EXPECT_GE(kept, 3);
    Oper::ReleaseOperator(_support);
  }
}

TEST_F(CurveOnSupport, AStrokeOverTheCrestOfAHillFailsWhereItsBackIsHidden) {
  // A hill of height 12, seen from its foot looking down a little: its back is steeper than the
  // view and hidden, and past the crest the eye sees the plain behind. Picks on a screen line
  // beside the top, each seen along the view or, as a user may give it, the reversed view; between
  // two on either side of the crest a curve on what the user sees would jump, and one on the
  // surface runs over the hidden back.
  const IndexedMesh hill = HeightFieldMesh(90, 90, 60, 60, [](double x, double y) {
    return 12 * std::exp(-(std::pow(x - 30, 2) + std::pow(y - 30, 2)) / 32);
  });
  Use(hill);
  const VKMMathVector view = VKMMathVector(0, 1, -0.36).Normalized();
  // Removing the part of the z axis along the view leaves the upward direction of the screen, at
  // right angles to the view.
  const VKMMathVector up = (VKMMathVector(0, 0, 1) - view.z * view).Normalized();
  struct Pick {
    VKMMathPoint point;
    double depth;
  };
  std::vector<Pick> picks;
  for (int k = 0; k < 40; ++k) {
    const VKMMathPoint eye = VKMMathPoint(35.8, 30, 6) + (-13 + 0.65 * k) * up - 100 * view;
    // Rays that miss the hill mesh add no pick, so an index in the list need not equal k.
    if (const auto depth = FirstHitAlong(hill, eye, view)) {
      picks.push_back({eye + *depth * view, *depth});
    }
  }
  int crossings = 0;
  for (std::size_t first = 0; first < picks.size(); ++first) {
    for (std::size_t last = first + 1; last < picks.size(); ++last) {
      SCOPED_TRACE(testing::Message() << first << " to " << last);
      bool isCrossing = false;  // the depth along the screen line jumps between the picks
      // On the flat plain, one screen step of 0.65 deepens the hit by 0.65 / 0.36 = 1.8, which
      // stays under 3. A larger increase means that the ray has passed over the crest. The
      // difference is signed, so only a jump away from the eye counts.
      for (std::size_t k = first + 1; k <= last; ++k)
        isCrossing |= picks[k].depth - picks[k - 1].depth > 3;
      crossings += isCrossing;
      for (const double sense : {1, -1}) {
        _curve->RemoveAllPoints();
        Add(picks[first].point, sense * view);
        Add(picks[last].point, sense * view);
        if (isCrossing) {
          EXPECT_FALSE(_curve->Run());
          EXPECT_EQ(_curve->GetStatus(), Codes::Failed);
        } else {
          ASSERT_TRUE(_curve->Run());
          // The distance is measured only for forward views whose index sum is a multiple of 13;
          // the other pairs just have to succeed.
          if (sense > 0 && (first + last) % 13 == 0) {
            EXPECT_LT(Largest([&](const VKMMathPoint& p) { return DistanceToMesh(hill, p); }),
                      0.12);
          }
        }
      }
    }
  }
  // Guards the setup: without enough pairs across the crest, the refusals above would hardly be
  // exercised.
  EXPECT_GE(crossings, 100);
}

TEST_F(CurveOnSupport, AStrokeOnAThinPlateStaysOnTheFaceOfItsPointsWhicheverWayItsViewsAreGiven) {
  // A plate whose top lies at height 3, thinner than the depth at which a point still counts as
  // seen: from below, the eye meets the bottom face just under a point on the top. Picked on the
  // top, with the views given either way, the curve runs on the top.
  const VKMMathVector view = VKMMathVector(0.2, 0.1, -1).Normalized();
  for (const double thickness : {0.8, 1.5}) {
    Use(BoxMesh({0, 0, 3 - thickness}, {40, 30, 3}, 20));
    for (const double sense : {1, -1}) {
      SCOPED_TRACE(testing::Message() << "thickness " << thickness << ", sense " << sense);
      for (const VKMMathPoint& pick : {VKMMathPoint(5, 6, 3), {20, 22, 3}, {33, 25, 3}})
        Add(pick, sense * view);
      ASSERT_TRUE(_curve->Run());
      // The bottom face is 0.8 or 1.5 below the top, so a bound of 0.12 tells the two faces apart.
      EXPECT_LT(Largest([](const VKMMathPoint& p) { return std::abs(p.z - 3); }), 0.12);
      // The operator serves both senses, so its points must go before the next three are added.
      _curve->RemoveAllPoints();
    }
  }
}

TEST_F(CurveOnSupport, AStrokeDownAStepIsKeptWhereTheWallIsSeenOrEdgeOnAndFailsWhereItIsHidden) {
  // A floor at height 8 up to x = 20, a wall of height 8 and a floor at 0 past it, seen from
  // above. Tilted toward the lower floor, the view shows the wall; along the wall it sees it
  // edge-on, as a line, and no sample lands on it, yet the curve runs down it; tilted the other
  // way, the upper floor hides the wall.
  const IndexedMesh step = ParametricMesh(48, 30, [](double u, double v) {
    // Unrolls the profile into one length of 48: 20 of upper floor, 8 of wall, 20 of lower floor.
    // At 24 the point is halfway down the wall, at x = 20 and height 4.
    const double along = 48 * u;
    if (along <= 20) return VKMMathPoint(along, 30 * v, 8);
    if (along <= 28) return VKMMathPoint(20, 30 * v, 28 - along);
    return VKMMathPoint(along - 8, 30 * v, 0);
  });
  constexpr double kTolerance = 0.1;
  Use(step);
  ASSERT_TRUE(_curve->SetTolerance3D(kTolerance));
  for (const double degrees : {-10, -3, 0, 10}) {
    SCOPED_TRACE(testing::Message() << "tilted by " << degrees << " degrees");
    const double tilt = degrees * VKMDegreeToRadian;
    // A negative tilt turns the view toward smaller x, against the wall's outer side. At +10
    // degrees the upper floor hides the wall and 8 tan 10 = 1.4 of the lower floor, so the pick at
    // x = 30 is still seen.
    const VKMMathVector view(std::sin(tilt), 0, -std::cos(tilt));
    _curve->RemoveAllPoints();
    Add({10, 15, 8}, view);
    Add({30, 15, 0}, view);
    if (degrees > 0) {
      EXPECT_FALSE(_curve->Run());
      EXPECT_EQ(_curve->GetStatus(), Codes::Failed);
      continue;
    }
    ASSERT_TRUE(_curve->Run());
    EXPECT_LT(Largest([&](const VKMMathPoint& p) { return DistanceToMesh(step, p); }),
              kMostWireDeviation * kTolerance);
  }
}

TEST_F(CurveOnSupport, KeepsTheDriftedCurveWhereNoTakeOffExists) {
  UsePlane();
  Add({5, 5, 0}, kDown);
  Add({25, 5, 6}, kDown);
  _curve->SetTangentsAdjustmentOnTangentPlane(false);
  ASSERT_TRUE(_curve->Run());
  // The points rise 6 over 20, a slope of 0.3. The result has to be that straight chord, well off
  // the plane at its far end.
  EXPECT_LT(Largest([](const VKMMathPoint& p) { return std::abs(p.z - 0.3 * (p.x - 5)); }), 1e-6);
}

TEST_F(CurveOnSupport, InnerPointsDriftTowardsTheChord) {
  UsePlane();
  _curve->SetOnlyDriftedCurve(true);
  const struct {
    double offset, tolerance2D;
    bool isPassingThru;
    double expected;
  } cases[] = {{3, 0.1, false, 3}, {0.8, 1, false, 0}, {3, 1, false, 2}, {3, 1, true, 3}};
  for (const auto& c : cases) {
    _curve->RemoveAllPoints();
    Add({5, 10, 0}, kDown);
    Add({17, 10 + c.offset, 0}, kDown);
    Add({29, 10, 0}, kDown);
    _curve->SetTolerance2D(c.tolerance2D);
    if (c.isPassingThru) _curve->SetPassingThruConstraint(2);
    ASSERT_TRUE(_curve->Run());
    EXPECT_TRUE(Near(Position(2), {17, 10 + c.expected, 0}, 1e-6));
    // The inner tangent is half the vector between its neighbours, (29 - 5) / 2 = 12. The end
    // tangent is 1.5 times the first span less half the inner tangent: 1.5 * 12 - 6 = 12 in x and
    // 1.5 times the offset in y.
    EXPECT_TRUE(Near(Tangent(2), {12, 0, 0}, 1e-6));
    EXPECT_TRUE(Near(Tangent(1), {12, 1.5 * c.expected, 0}, 1e-6));
  }
}

TEST_F(CurveOnSupport, IsSharedThroughTheSupportAndLeavesOnlyItsResult) {
  UseTube();
  const int objects = CountObjects(_factory);
  EXPECT_EQ(Oper::GetOperator(_support), _curve);
  // Two calls to GetOperator need two releases. After this first one the operator must still work.
  Oper::ReleaseOperator(_support);
  AddQuarter();
  // Running twice checks that the second result replaces the first; otherwise the object count
  // below would be one result too high.
  ASSERT_TRUE(_curve->Run() && _curve->Run());
  // The result is read before the last release, which takes the operator off the support, and it
  // must outlive that release.
  VKMBody* const result = _curve->GetCurve();
  Oper::ReleaseOperator(_support);
  EXPECT_TRUE(_support->GetAttributes().empty());
  EXPECT_FALSE(result->IsGone());

  EXPECT_EQ(Oper::GetOperator(result), nullptr);
  _factory->Remove(result, VKMRemoval::WithDependencies);
  EXPECT_EQ(CountObjects(_factory), objects);
  VKMCldBody* const empty = MakeCloudBody(_factory);
  EXPECT_EQ(Oper::GetOperator(empty), nullptr);
  EXPECT_TRUE(empty->GetAttributes().empty());
}

TEST_F(CurveOnSupport, ACopyRunsOnItsOwnUntilTheSupportGoes) {
  UseTube();
  AddQuarter();
  ASSERT_TRUE(_curve->Run());
  Oper copy;
  copy = *_curve;
  // The copy takes over the points and settings but not the result, so it needs its own Run.
  EXPECT_EQ(copy.GetCurve(), nullptr);
  Oper::ReleaseOperator(_support);
  // Largest reads through this pointer, so it is redirected to the copy.
  _curve = &copy;
  ASSERT_TRUE(copy.Run());
  EXPECT_LT(Largest(DistanceToCircle), 0.12);

  _factory->Remove(_support, VKMRemoval::WithDependencies);
  EXPECT_FALSE(copy.Run());
  // The copy is a local object and is still alive here, so it is destroyed after the container has
  // been closed.
  VKMCloseHWBContainer(_factory);
}

TEST_F(CurveOnSupport, RefusesBadInput) {
  Oper unbound;
  EXPECT_FALSE(unbound.SetSupport(nullptr));
  EXPECT_EQ(unbound.GetStatus(), Codes::NullInput);
  EXPECT_FALSE(unbound.Run());
  try {
    unbound.SetPassingThruConstraint(1);
    ADD_FAILURE() << "no index error";
  } catch (const VKMHWBIndexOutOfRangeError& error) {
    EXPECT_EQ(error.GetSourceFileName(), "VKMCldGeoCurveOnSupportOper");
    // The name and the number are fixed expectations, so changing what the operator reports in
    // this error breaks the test.
    EXPECT_EQ(error.GetSourceLineNumber(), 195);
  }
  EXPECT_TRUE(unbound.SetTolerance2D(0));
  // The combined result is false only if each of the three setters refuses its value. A 2D
  // tolerance of zero, by contrast, is accepted.
  EXPECT_FALSE(unbound.SetTolerance3D(0) || unbound.SetSag(NAN) || unbound.SetMaxNbArcs(0));

  UsePlane();
  const int objects = CountObjects(_factory);
  // The value 5 puts both points in the same place, which leaves no length to draw. Each failure
  // must also leave the number of objects unchanged.
  for (const double x : {5.0, double(NAN), double(INFINITY)}) {
    _curve->RemoveAllPoints();
    Add({5, 5, 0}, kDown);
    Add({x, 5, 0}, kDown);
    EXPECT_FALSE(_curve->Run());
    EXPECT_EQ(_curve->GetStatus(), Codes::Failed);
    EXPECT_EQ(CountObjects(_factory), objects);
  }
}

TEST_F(CurveOnSupport, TheEnvironmentCanStopAtTheDriftedCurve) {
  InFreshProcess([&] {
    const ScopedEnvironment variable("CLD_ONLY_DRIFTED_CURVE", "yes");
    UseTube();
    AddQuarter();
    ASSERT_TRUE(_curve->Run());
    double parameter = 0;
    _curve->GetPointParameter(4, parameter);
    // The drifted curve takes one unit of parameter per span, so the fourth point lies at 3.
    EXPECT_EQ(parameter, 3);
    VKMCloseHWBContainer(_factory);  // the process ends without destroying the fixture
  });
}

TEST_F(CurveOnSupport, TheTopologicalOperatorJournalsBothEndsAndTheEdge) {
  UseTube();
  EXPECT_EQ(VKMCldTopCurveOnSupportOper::CreateOperator(_curve, _factory, nullptr), nullptr);
  auto top = MakeTopOperator();
  EXPECT_EQ(top->Run(), 0);
  EXPECT_EQ(top->GetStatus(), Codes::NoCurve);

  // Running without points succeeds on a bound operator and gives an empty result, which has
  // nothing to journal.
  ASSERT_TRUE(_curve->Run());
  EXPECT_EQ(MakeTopOperator()->Run(), 1);
  EXPECT_EQ(_journal.Size(), 0);
  // The temporary operator above ended without GetResult being called, and the unclaimed curve
  // went with it.
  EXPECT_TRUE(_curve->GetCurve()->IsGone());

  AddQuarter();
  ASSERT_TRUE(_curve->Run());
  top = MakeTopOperator();
  ASSERT_EQ(top->Run(), 1);
  VKMBody* const body = top->GetResult();
  ASSERT_EQ(body, _curve->GetCurve());
  // GetResult hands the body over once; a second call returns null.
  EXPECT_EQ(top->GetResult(), nullptr);
  VKMEdge* const edge = body->GetAllEdges().front();
  const VKMListPtrVKMGeometry cells{edge->GetStartVertex(), edge->GetEndVertex(), edge};
  ASSERT_EQ(_journal.Size(), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(_journal.GetEntry(i).information, i);
    // The lists count from 1, so information 1, 2 and 3 belong to the start vertex, the end vertex
    // and the edge.
    EXPECT_EQ(_journal.GetEntry(i).outputs[1], cells[i]);
  }
}

TEST_F(CurveOnSupport, AClosedCurveKeepsItsEndsApartInParameterAndCannotBeJournaled) {
  UseTube();
  // The remainder brings the ninth point back to 0 degrees, onto the first one with the same view.
  for (int i = 0; i <= 8; ++i) Add(OnCircle(45 * (i % 8)), -Radial(45 * (i % 8)));
  _curve->SetPassingThruConstraint(1);
  _curve->SetPassingThruConstraint(9);
  ASSERT_TRUE(_curve->Run());
  EXPECT_LT(Largest(DistanceToCircle), 0.12);
  double last = 0;
  _curve->GetPointParameter(9, last);
  // The parameter follows the length of the curve, so the last point lies near 2 * pi * 20 = 125.7
  // and not at 0, although it coincides with the first.
  EXPECT_NEAR(last, VKM2PI * kRadius, 1);
  const auto top = MakeTopOperator();
  EXPECT_EQ(top->Run(), 0);
  EXPECT_EQ(top->GetStatus(), Codes::JournalFailed);
}

}  // namespace
}  // namespace vkm::test
