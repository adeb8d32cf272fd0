/*
 * Checks VKMCldProjectionOper on exact geometry: solids, faces, a tube and wires are tessellated
 * on loading, and the projected points are compared with feet worked out by hand. Load sets the
 * parameters and the targets, then Foot runs one query and leaves its position and normal in the
 * fixture for the test to read. Each test runs once per tessellator, chosen through an environment
 * variable. Several tests also count the factory's objects, to see that tessellations are removed
 * when their targets change or go.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VKMCldPolygonServices.h"
#include "VKMCldProjectionOper.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMLine.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/topology/Builders.h"
#include "platform/topology/VKMBody.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Oper = VKMCldProjectionOper;

constexpr Oper::VKMCldPrjResultType kTypes[] = {Oper::kOnMesh, Oper::kExact, Oper::kLinear,
                                                Oper::kCubic};

/// Runs with each tessellator. Points and normals are in the coordinates of the skew frame.
class ProjectionOnBodies : public testing::TestWithParam<const char*> {
protected:
  // A failed ASSERT here returns from this helper, not from the calling test, which goes on with
  // its queries.
  void Load(const VKMListPtrVKMGeometry& targets, double sag = 0.05) {
    oper.SetParameters(true, true, 0, sag);
    ASSERT_TRUE(oper.LoadTargets(targets, true));
  }

  // Maps the query into the skewed position and the answers back. The order matters: Run makes the
  // projection, GetResult picks the result type, and GetNormal, which takes no type, answers for
  // that pick. The next call overwrites position, hasNormal and normal.
  VKMMathPoint Foot(const VKMMathPoint& point, Oper::VKMCldPrjResultType type) {
    EXPECT_TRUE(oper.Run(kSkewMotion * point));
    VKMMathPoint foot;
    position = oper.GetResult(foot, type);
    hasNormal = oper.GetNormal(normal);
    normal = back * normal;
    return back * foot;
  }

  // Goes all round the side at mid-height from 2 outside, then looks at the bottom from below. It
  // needs a cylinder of height 20 that has been loaded with the default sag.
  void CheckCylinder(double radius) {
    for (int degrees = 0; degrees < 360; degrees += 3) {
      SCOPED_TRACE(degrees);
      const VKMMathVector radial = Radial(degrees);
      const VKMMathPoint foot = VKMMathPoint(0, 0, 10) + radius * radial;
      for (const auto type : kTypes) {
        SCOPED_TRACE(type);
        const VKMMathPoint found = Foot(foot + 2 * radial, type);
        const double excess = std::hypot(found.x, found.y) - radius;
        EXPECT_EQ(position, Oper::kOrthogonal);
        // The cubic type alone may come without a normal. Where there is one, it must point
        // outwards to within about 11 degrees.
        EXPECT_TRUE(hasNormal ? Dot(normal, radial) > 0.98 : type == Oper::kCubic);
        EXPECT_TRUE(Near(found, foot, type == Oper::kExact ? 1e-6 : 0.2));
        // Facets cut inside the cylinder by up to the sag of 0.05, so their feet may fall short by
        // that much but hardly stick out. Cubic feet may err by 0.01 either way, while exact and
        // linear ones must lie on the surface.
        EXPECT_GE(excess, type == Oper::kOnMesh ? -0.051 : type == Oper::kCubic ? -0.01 : -1e-5);
        EXPECT_LE(excess, type == Oper::kOnMesh ? 1e-4 : type == Oper::kCubic ? 0.01 : 1e-5);
      }
    }
    for (const auto type : kTypes) {
      EXPECT_TRUE(Near(Foot({3, 2, -1}, type), {3, 2, 0}, 1e-5));
      EXPECT_TRUE(hasNormal || type == Oper::kCubic);
      // A missing normal must read as the zero vector, not as one left from an earlier query.
      EXPECT_TRUE(Near(normal, VKMMathVector(0, 0, hasNormal ? -1 : 0), 1e-5));
    }
  }

  static VKMMathVector Radial(double degrees) {
    return {std::cos(degrees / VKMRadianToDegree), std::sin(degrees / VKMRadianToDegree), 0};
  }

  // Takes its ends in skew frame coordinates, like Foot, and places them itself.
  VKMEdge* Segment(const VKMMathPoint& start, const VKMMathPoint& end) {
    VKMLine* line = factory->CreateLine(kSkewMotion * start, kSkewMotion * end);
    return BuildEdge(*line, line->GetLimits());
  }

  // Declared first, so the variable is set before the factory and the operator are built and stays
  // until both are destroyed.
  const ScopedEnvironment tessellator{"CLD_Tessellator", GetParam()};
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  ScopedFactory factory;
  // Declared after the factory and so destroyed before it.
  Oper oper;
  Oper::VKMCldProjectionPosition position = Oper::kNoProjection;
  bool hasNormal = false;
  VKMMathVector normal;
};

// The parameter doubles as the test name, which works because both values hold letters only.
INSTANTIATE_TEST_SUITE_P(, ProjectionOnBodies,
                         testing::Values("TesselateInCl", "VKMCldTessellator"),
                         [](const auto& run) { return std::string(run.param); });

TEST_P(ProjectionOnBodies, RefinesAllRoundACylinderAndAgainAfterAReload) {
  VKMBody* first = MakeBrepCylinder(factory, SkewFrame(), 10, 20);
  VKMBody* second = MakeBrepCylinder(factory, SkewFrame(), 14, 20);
  // Both bodies are already counted, so the equal count at the end shows that neither load left
  // its tessellation behind.
  const int objects = CountObjects(factory);
  Load({first});
  CheckCylinder(10);
  Load({second});
  // The new radius of 14 would expose any surface data kept from the first cylinder.
  CheckCylinder(14);
  oper.LoadTargets({}, true);
  EXPECT_EQ(CountObjects(factory), objects);
}

TEST_P(ProjectionOnBodies, TakesTheSenseOfAFaceFromItsOwnDomain) {
  VKMBody* body = MakeBrepSphere(factory, SkewFrame(), 1);
  // The block becomes the second domain, behind a small sphere. It spans 0 to 20 on each axis, so
  // the query at (12, 9, -1) is 1 below its bottom face, whose outward normal is (0, 0, -1).
  body->AddDomain(MakeBrepBlock(factory, SkewFrame(), 20, 20, 20)->GetDomain(1));
  Load({body});
  for (const auto type : {Oper::kOnMesh, Oper::kExact, Oper::kLinear}) {
    Foot({12, 9, -1}, type);
    EXPECT_TRUE(Near(normal, {0, 0, -1}, 1e-5));
  }
}

TEST_P(ProjectionOnBodies, FollowsTheRulingsOfAConeUpToItsApex) {
  Load({MakeBrepCone(factory, SkewFrame(), 10, 20)});
  for (int degrees = 1; degrees < 360; degrees += 17) {
    for (const double height : {5.0, 15.0, 19.5}) {
      SCOPED_TRACE(testing::Message() << degrees << " degrees, height " << height);
      const VKMMathPoint foot = VKMMathPoint(0, 0, height) + (10 - height / 2) * Radial(degrees);
      // The radius is 10 - height / 2, so a ruling falls inwards by 1 for each 2 of height, and
      // (2, 1) is at right angles to it. At height 19.5 the radius is down to 0.25.
      const VKMMathVector outwards = (2 * Radial(degrees) + VKMMathVector(0, 0, 1)).Normalized();
      for (const auto type : kTypes) {
        // Linear parameters slide sideways in the wide triangles between two rings.
        const bool slides = type == Oper::kLinear && height < 10;
        const double tolerance = type == Oper::kExact ? 1e-6 : slides ? 0.3 : 0.06;
        EXPECT_TRUE(Near(Foot(foot + 0.01 * outwards, type), foot, tolerance)) << type;
      }
    }
  }
}

TEST_P(ProjectionOnBodies, CrossesTheSeamOfATubeThatIsClosedButNotPeriodic) {
  constexpr int kArcs = 8;
  std::vector<VKMMathPoint> poles;
  std::vector<double> weights;
  std::vector<double> knots;
  for (int pole = 0; pole <= 2 * kArcs; ++pole) {
    // The ring is eight rational quadratic arcs of 45 degrees. Even poles lie on the circle with
    // weight 1; odd ones have weight cos(22.5 degrees) = 0.924 and lie at 10 / 0.924 = 10.82.
    const double weight = pole % 2 == 0 ? 1 : std::cos(VKMPI / kArcs);
    if (pole % 2 == 0) knots.push_back(pole);
    for (const double height : {0.0, 20.0}) {
      poles.push_back(VKMMathPoint(0, 0, height) + 10 / weight * Radial(180.0 * pole / kArcs));
      weights.push_back(weight);
    }
  }
  std::vector<int> multiplicities(knots.size(), 2);
  // Triple end knots clamp the curve: 7 * 2 + 2 * 3 = 20 knots for 17 poles of degree 2. The first
  // and last poles coincide, so the tube closes although it is declared non-periodic.
  multiplicities.front() = multiplicities.back() = 3;
  VKMSurface* tube = factory->CreateNurbsSurface(NurbsSurfaceData(
      {2, false, knots, multiplicities}, {1, false, 1, VKMCrvLimits(0, 1)}, Moved(poles), weights));
  Load({BuildShellBody(*factory, {{BuildPatchFace(*tube, tube->GetLimits())}})});
  // The seam is at 0 degrees, so the queries pass from one end of the parameter range to the
  // other.
  for (int degrees = -20; degrees <= 20; ++degrees) {
    const VKMMathPoint foot = VKMMathPoint(0, 0, 7) + 10 * Radial(degrees);
    EXPECT_TRUE(Near(Foot(foot + 2 * Radial(degrees), Oper::kExact), foot, 1e-6));
    EXPECT_TRUE(Near(Foot(foot + 2 * Radial(degrees), Oper::kLinear), foot, 0.2));
  }
}

TEST_P(ProjectionOnBodies, FindsTheExactHitAlongADirection) {
  Load({MakeBrepSphere(factory, SkewFrame(), 10)});
  const int objects = CountObjects(factory);
  oper.SetProjectionMode(Oper::kAlongLine);
  oper.SetProjectionDirection(kSkewMotion * VKMMathVector(0, 0, 5));
  for (const double side : {1.0, -1.0}) {
    // The foot is on the sphere, as 3.6² + 4.8² + 8² = 100. The line meets it at z = 8 and z = -8,
    // and the hit nearer to the query must win, whether it lies with or against the direction.
    EXPECT_TRUE(Near(Foot({3.6, 4.8, 11 * side}, Oper::kExact), {3.6, 4.8, 8 * side}, 1e-9));
    EXPECT_TRUE(Near(normal, {0.36, 0.48, 0.8 * side}, 1e-9));
  }
  EXPECT_EQ(CountObjects(factory), objects);
}

TEST_P(ProjectionOnBodies, PastTheBorderTheNearestPointLiesOnIt) {
  // Over the hole, the plane's foot is off the face: the nearest point of the face is on the
  // hole's circle; past a side of the square it is on that side, and past a corner the corner.
  Load({MakeBrepFaceWithHole(factory, SkewFrame(), 20, 4)});
  // The hole has radius 4, so the first foot is about (3.58, 1.79, 0); the square reaches 10 from
  // its centre.
  const struct {
    VKMMathPoint point, foot;
  } cases[] = {{{1, 0.5, 2}, VKMMathPoint(4 * VKMMathVector(1, 0.5, 0).Normalized())},
               {{12, 3, -1}, {10, 3, 0}},
               {{13, -11, 0.5}, {10, -10, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y);
    EXPECT_TRUE(Near(Foot(c.point, Oper::kExact), c.foot, 1e-6));
    EXPECT_EQ(position, Oper::kNotOrthogonal);
    EXPECT_TRUE(hasNormal);
  }
}

TEST_P(ProjectionOnBodies, InsideAConcaveRimTheNearerFaceWins) {
  // Inside a solid cylinder, just under its top and beside its side, the chords of the side come
  // nearer than the top does, though the side itself lies farther: the exact nearest point is on
  // the top.
  constexpr double kRadius = 12, kHeight = 20, kUnderTop = 0.25, kInsideSide = 0.3;
  // With a sag of 0.2, a chord may come within 0.3 - 0.2 = 0.1 of the point, closer than the top
  // at 0.25. Refining the nearest facet alone would then end on the side, 0.3 away.
  Load({MakeBrepCylinder(factory, SkewFrame(), kRadius, kHeight)}, 0.2);
  for (int degrees = 0; degrees < 360; degrees += 2) {
    SCOPED_TRACE(degrees);
    const VKMMathPoint point =
        VKMMathPoint(0, 0, kHeight - kUnderTop) + (kRadius - kInsideSide) * Radial(degrees);
    const VKMMathPoint foot = Foot(point, Oper::kExact);
    EXPECT_NEAR(foot.DistanceTo(point), kUnderTop, 1e-6);
    EXPECT_EQ(position, Oper::kOrthogonal);
    EXPECT_TRUE(hasNormal && Near(normal, VKMMathVector(0, 0, 1), 1e-6));
  }
}

TEST_P(ProjectionOnBodies, RefinesOnWires) {
  // Reversed, the segment runs from (0, 0, 0) to (100, 0, 0), so the next wire starts 50 from
  // where this one ends.
  VKMBody* wires = BuildWireBody(*factory, {{Segment({100, 0, 0}, {0, 0, 0}), kReversed}});
  AddWire(*wires, {{Segment({100, 50, 0}, {100, 50, 30})}});
  VKMCircle* circle = factory->CreateCircle(10, SkewFrame(), 0, VKMPI);
  VKMBody* arc = BuildWireBody(*factory, {{BuildEdge(*circle, circle->GetLimits())}});
  for (const auto type : {Oper::kExact, Oper::kLinear, Oper::kCubic}) {
    SCOPED_TRACE(type);
    Load({wires});
    for (const double x : {-5.0, 20.0, 50.0}) {
      EXPECT_TRUE(Near(Foot({x, -1, 2}, type), {std::max(x, 0.0), 0, 0}, 1e-5));
      // At x = -5 the foot is the wire's end, which is not orthogonal to the query.
      EXPECT_EQ(position, x < 0 ? Oper::kNotOrthogonal : Oper::kOrthogonal);
      EXPECT_FALSE(hasNormal);
    }
    // The segment between two wires stands for no curve.
    EXPECT_TRUE(Near(Foot({101, 20, 0}, type), {100, 20, 0}, 1e-5));

    Load({arc});
    for (int degrees = 5; degrees < 180; degrees += 13) {
      const VKMMathPoint found = Foot(VKMMathPoint(9.9 * Radial(degrees)), type);
      EXPECT_NEAR(found.AsVector().Norm(), 10, type == Oper::kCubic ? 1e-3 : 1e-9);
      EXPECT_TRUE(
          Near(found, VKMMathPoint(10 * Radial(degrees)), type == Oper::kExact ? 1e-6 : 0.02));
    }
  }
}

TEST_P(ProjectionOnBodies, ReadsTheRecordsOfACallersMesh) {
  VKMCldPolygon* mesh = VKMCldPolygonServices::TessellateWithInformations(
      MakeBrepSphere(factory, SkewFrame(), 10), nullptr, true, true, 0.05, 0, 0);
  // Loads the mesh instead of the body, so the refinement has to work from what the tessellation
  // stored with the mesh.
  Load({mesh});
  Random random;
  for (int i = 0; i < 200; ++i) {
    const VKMMathVector radial = random.Direction();
    EXPECT_NEAR(Foot(VKMMathPoint(12 * radial), Oper::kCubic).AsVector().Norm(), 10, 0.005);
    // This mesh faces inwards.
    EXPECT_TRUE(!hasNormal || Dot(normal, radial) < 0);
  }
}

TEST_P(ProjectionOnBodies, TessellationGoesWithTheSharedOperatorOrTheFactory) {
  EXPECT_EQ(Oper::GetOperator(BuildVertexBody(*factory, *BuildVertex(*factory, {1, 2, 3}))),
            nullptr);
  // Counted before the body is made: removing the body must take the shared operator's
  // tessellation with it. The pointer shared is not used after that.
  const int objects = CountObjects(factory);
  VKMBody* body = MakeBrepSphere(factory, SkewFrame(), 10);
  Oper* shared = Oper::GetOperator(body);
  VKMMathPoint foot;
  ASSERT_TRUE(shared && shared->Run({1, 2, 3}));
  shared->GetResult(foot, Oper::kExact);
  factory->Remove(body, VKMRemoval::WithDependencies);
  EXPECT_EQ(CountObjects(factory), objects);

  Load({MakeBrepSphere(factory, SkewFrame(), 10)});
  Foot({1, 2, 3}, Oper::kExact);
  // Closes the container while the fixture's operator still has its targets loaded, so the
  // operator's destructor runs after the geometry has gone.
  VKMCloseHWBContainer(factory);
}

}  // namespace
}  // namespace vkm::test
