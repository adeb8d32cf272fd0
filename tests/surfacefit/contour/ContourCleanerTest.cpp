/*
 * Checks that the contour cleaner joins edges end to end, smooths slight kinks and leaves fixed
 * edges in place. Tests write flat coordinates that `At` carries into a tilted plane, `Cleaned`
 * sets up and runs a cleaner, and `JointOf` measures the joints of the result. Cleaned edges come
 * back in the order of the input and are indexed from 1, while contacts and faces are given in
 * that same input order. Two further tests cover the ordering of loose edges and their
 * reapproximation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "VKMBvqContourCleaner.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

VKMMathPoint At(double x, double y, double z = 0) { return kSkewMotion * VKMMathPoint(x, y, z); }

// The axes are differences of two images, in which the translation of the motion cancels and its
// rotation remains.
VKMMathPlane FrameAt(double x, double y) {
  return {At(x, y), At(1, 0) - At(0, 0), At(0, 1) - At(0, 0)};
}

// The cast is unchecked: the cell has to be an edge, or null.
VKMEdge* AsEdge(VKMCell* cell) { return static_cast<VKMEdge*>(cell); }

/// Runs under both clean methods.
class ContourCleaner : public testing::TestWithParam<int> {
protected:
  // `gap` and `kink` belong to the ends that meet, the other two to the remaining ends of the same
  // pair of edges. Kinks are in degrees.
  struct Joint {
    double gap, otherGap, kink, otherKink;
    VKMMathPoint point;
  };
  // Tests fill this with designated initialisers, which must follow the order of the fields. A
  // contact other than 0 marks the edge at that place as fixed.
  struct Settings {
    bool isClosed = false;
    VKMRawCollint contacts = {};
    VKMListPtrVKMCell faces = {};
    double threshold = 0;
    int method = 1;
  };

  VKMEdge* Line(const VKMMathPoint& from, const VKMMathPoint& to) {
    return MakeLineEdge(_factory, from, to);
  }

  // The setters must come before the run, which reads their values. The status starts at -1 so
  // that a run which did not write it would fail the check.
  VKMListPtrVKMCell Cleaned(const VKMListPtrVKMCell& edges, Settings settings) {
    VKMBvqContourCleaner cleaner(_factory, edges, 0);
    cleaner.SetNewCleanMethod(GetParam());
    cleaner.SetIsClosed(settings.isClosed);
    cleaner.SetContact(settings.contacts);
    cleaner.SetFace(settings.faces);
    cleaner.SetSeuilContinuiteG1(settings.threshold);
    cleaner.SetMethodeCorrection(settings.method);
    VKMListPtrVKMCell result;
    int status = -1;
    cleaner.RunCleaner(result, status);
    EXPECT_EQ(status, 0);
    return result;
  }

  Joint JointOf(VKMCell* first, VKMCell* second) {
    Joint joint{};
    int side = 0;
    VKMMathPoint point;
    // The measurement needs no contour, so a cleaner without edges serves; `side` and the last
    // point take answers that are not used.
    VKMBvqContourCleaner(_factory, {}, 0)
        .GetDistanceAngleBout2Edges(AsEdge(first), AsEdge(second), joint.gap, joint.otherGap,
                                    joint.kink, joint.otherKink, side, side, joint.point, point);
    // The angle depends on the way the edges run: two that continue each other may show 3 or 177
    // degrees. Both become 3 here.
    for (double* kink : {&joint.kink, &joint.otherKink}) *kink = std::min(*kink, 180 - *kink);
    return joint;
  }

  ScopedFactory _factory;
};

// Runs each TEST_P below twice, with `GetParam` answering 0 and then 1.
INSTANTIATE_TEST_SUITE_P(CleanMethods, ContourCleaner, testing::Values(0, 1));

TEST_P(ContourCleaner, ClosesAShuffledSquareWithAGapAndACrossing) {
  // The right side starts 0.2 above the bottom one, which leaves a gap, while the right and top
  // sides both overshoot the corner (100, 100) by 2 and cross there.
  VKMEdge* bottom = Line(At(0, 0), At(100, 0));
  VKMEdge* right = MakeReversedEdge(Line(At(100, 0.2), At(100, 102)));
  VKMEdge* top = Line(At(0, 100), At(102, 100));
  VKMEdge* left = Line(At(0, 100), At(0, 0));
  const auto result =
      Cleaned({top, bottom, right, left}, {.isClosed = true, .contacts = {0, 1, 0, 0}});

  // The bottom edge is fixed, so the very same object must come back. The pairs below go round the
  // square: bottom, right, top, left.
  EXPECT_EQ(result[2], bottom);
  for (const auto& [first, second] : {std::pair{2, 3}, {3, 1}, {1, 4}, {4, 2}}) {
    EXPECT_LT(JointOf(result[first], result[second]).gap, 1e-3);
  }
  const VKMMathPlane frame = FrameAt(50, 50);
  for (VKMCell* cell : result) {
    for (int step = 0; step <= 200; ++step) {
      const VKMMathVector offset =
          AsEdge(cell)->EvalPoint(AsEdge(cell)->GetLimits().At(step / 200.0)) - At(50, 50);
      const double x = Dot(offset, frame.GetFirstDirection());
      const double y = Dot(offset, frame.GetSecondDirection());
      // On the outline of the square the larger of the two offsets from its centre is 50. An
      // overhang left uncut would reach 52, while the tolerance admits the shift that closes the
      // gap of 0.2.
      EXPECT_NEAR(std::max(std::abs(x), std::abs(y)), 50, 0.25);
    }
  }
}

TEST_P(ContourCleaner, RemovesASlightKinkHoweverTheEdgesRun) {
  const double rise = 50 * std::tan(3 * VKMDegreeToRadian);
  // Bits 0 and 1 choose the direction of each line, bit 2 reverses the first edge, and variant / 8
  // tells which edge is fixed: 0 for none. Variant 13 = 8 + 4 + 1 thus draws the first line from
  // the joint outwards, reverses its edge and fixes it.
  for (int variant = 0; variant < 24; ++variant) {
    SCOPED_TRACE(variant);
    VKMEdge* first = variant & 1 ? Line(At(0, 0), At(-40, 0)) : Line(At(-40, 0), At(0, 0));
    VKMEdge* second =
        variant & 2 ? Line(At(50.1, rise), At(0.1, 0)) : Line(At(0.1, 0), At(50.1, rise));
    if (variant & 4) first = MakeReversedEdge(first);
    const int fixed = variant / 8;
    const auto result =
        Cleaned({first, second}, {.contacts = {fixed == 1, fixed == 2}, .threshold = 7.5});
    const Joint joint = JointOf(result[1], result[2]);
    EXPECT_LT(joint.gap, 1e-3);
    EXPECT_LT(joint.kink, 0.1);
    // Free edges meet halfway across the gap of 0.1, at 0.05; otherwise the joint lies at the end
    // of the fixed edge, 0 or 0.1. The far ends must not move, which the next check tells from
    // their distance.
    EXPECT_TRUE(Near(joint.point, At(fixed == 0 ? 0.05 : fixed == 1 ? 0 : 0.1, 0), 1e-3));
    EXPECT_NEAR(joint.otherGap, At(-40, 0).DistanceTo(At(50.1, rise)), 1e-6);
  }
}

/// The largest distance from a point of either edge to the other, on 100 steps of each.
double Deviation(VKMCell* first, VKMCell* second) {
  // The samples are evenly spaced in the parameter, not in length, so two edges of one shape but
  // different parametrisation can still show a small distance.
  const auto samples = [](VKMCell* cell) {
    std::vector<VKMMathPoint> points;
    for (int step = 0; step <= 100; ++step) {
      points.push_back(AsEdge(cell)->EvalPoint(AsEdge(cell)->GetLimits().At(step / 100.0)));
    }
    return points;
  };
  const std::array<std::vector<VKMMathPoint>, 2> points{samples(first), samples(second)};
  double deviation = 0;
  // Both directions are needed: if one edge were just a piece of the other, measuring from the
  // shorter one alone would show almost nothing.
  for (const int from : {0, 1}) {
    for (const VKMMathPoint& point : points[from]) {
      double nearest = std::numeric_limits<double>::infinity();
      for (const VKMMathPoint& other : points[1 - from]) {
        nearest = std::min(nearest, point.DistanceTo(other));
      }
      deviation = std::max(deviation, nearest);
    }
  }
  return deviation;
}

TEST_P(ContourCleaner, BendsTwoSplinesAlikeWhateverTheirOrderAndTheSenseOfTheirCurves) {
  // Nearly tangent, 0.1 apart, and each run faster at its far end than where they meet.
  const double rise = std::tan(3 * VKMDegreeToRadian);
  const std::vector<VKMMathPoint> first{At(-40, 0), At(-30, -1.5), At(-6, 0), At(-3, 0), At(0, 0)};
  const std::vector<VKMMathPoint> second{At(0.1, 0), At(10.1, 10 * rise), At(20.1, 20 * rise),
                                         At(40.1, 40 * rise + 1.5), At(50.1, 50 * rise)};
  std::array<VKMCell*, 2> reference{};
  // Bits 0 and 1 reverse the points of either spline, and bit 2 swaps their order in the contour.
  for (int variant = 0; variant < 8; ++variant) {
    SCOPED_TRACE(variant);
    std::array<std::vector<VKMMathPoint>, 2> points{first, second};
    for (const int index : {0, 1}) {
      if (variant & (1 << index)) std::ranges::reverse(points[index]);
    }
    const std::array<VKMEdge*, 2> edges{MakeSplineEdge(_factory, points[0]),
                                        MakeSplineEdge(_factory, points[1])};
    const bool isSwapped = variant & 4;
    const auto result = Cleaned(
        isSwapped ? VKMListPtrVKMCell{edges[1], edges[0]} : VKMListPtrVKMCell{edges[0], edges[1]},
        {.threshold = 7.5});
    // Undoes the swap, so that index 0 is the first spline in all variants and can be compared
    // with the same reference.
    const std::array<VKMCell*, 2> cleaned{result[isSwapped ? 2 : 1], result[isSwapped ? 1 : 2]};
    const Joint joint = JointOf(cleaned[0], cleaned[1]);
    EXPECT_LT(joint.gap, 1e-9);
    EXPECT_LT(joint.kink, 1e-6);
    for (const int index : {0, 1}) {
      // The joined ends move by half the gap, which the rest of each edge follows.
      EXPECT_LT(Deviation(cleaned[index], edges[index]), 0.07);
      // Variant 0 sets the reference that the other seven must match.
      if (variant == 0) reference[index] = cleaned[index];
      EXPECT_LT(Deviation(cleaned[index], reference[index]), 1e-9);
    }
  }
}

TEST_P(ContourCleaner, ClosesTwoArcsAtBothEndsOnlyWhenTheContourIsClosed) {
  // At radius 30 the arcs are 30 * 0.005 = 0.15 apart at angle 0 and 30 * 0.01 = 0.3 apart at the
  // half turn.
  const VKMListPtrVKMCell arcs{MakeArcEdge(_factory, FrameAt(0, 0), 30, 0.005, VKMPI),
                               MakeArcEdge(_factory, FrameAt(0, 0), 30, VKMPI + 0.01, VKM2PI)};
  const auto closed = Cleaned(arcs, {.isClosed = true, .threshold = 7.5});
  const Joint joint = JointOf(closed[1], closed[2]);
  EXPECT_LT(joint.otherGap, 1e-3);
  EXPECT_LT(std::max(joint.kink, joint.otherKink), 0.1);

  // An open contour of two edges has one joint. The nearer ends are joined, and the gap of 0.3 has
  // to stay.
  const auto open = Cleaned(arcs, {});
  EXPECT_LT(JointOf(open[1], open[2]).gap, 1e-3);
  EXPECT_NEAR(JointOf(open[1], open[2]).otherGap, 0.3, 1e-3);
}

TEST_P(ContourCleaner, CutsTheEdgeAgainstWhichAnotherEnds) {
  // The second line passes the end of the first and starts 3 before it. The cut at (50, 0) removes
  // that stub, so the length falls from 43 to 40.
  const auto result = Cleaned({Line(At(0, 0), At(49.9, 0)), Line(At(50, -3), At(50, 40))}, {});
  EXPECT_LT(JointOf(result[1], result[2]).gap, 1e-3);
  EXPECT_TRUE(Near(JointOf(result[1], result[2]).point, At(50, 0), 1e-3));
  EXPECT_NEAR(AsEdge(result[2])->CalcLength(), 40, 1e-3);
}

TEST_P(ContourCleaner, ClosesAgainstAFixedEdgeWithoutCuttingAndOnACurveOfASurface) {
  VKMEdge* fixed = Line(At(0, 0), At(50, 0));
  const auto uncut =
      Cleaned({fixed, Line(At(50, 0.2), At(50, 40))}, {.contacts = {1, 0}, .method = 0});
  // Measured against the original fixed edge, so that moving the edge instead of its neighbour
  // would not pass.
  EXPECT_LT(JointOf(fixed, uncut[2]).gap, 1e-3);

  const VKMCrvLimits limits(0, 1);
  // The curve starts at (50.2, 0), again 0.2 from the end of the fixed edge, but is defined in the
  // parameters of a cylinder.
  VKMCurve* helix = _factory->CreatePCurve(_factory->CreateCylinder(FrameAt(0, 0), 50.2),
                                           VKMSurParam(0, 0), VKMSurParam(1, 20), limits);
  const auto moved = Cleaned({fixed, BuildEdge(*helix, limits)}, {.contacts = {1, 0}});
  EXPECT_LT(JointOf(fixed, moved[2]).gap, 1e-3);
}

TEST_P(ContourCleaner, MakesAFreeEdgeContinueTheBorderOfItsNeighboursFace) {
  const VKMSurLimits patch(VKMSurParam(0, 0), VKMSurParam(1, 30));
  VKMFace* face = BuildPatchFace(*_factory->CreateCylinder(FrameAt(0, 0), 50), patch);
  VKMListPtrVKMEdge borders;
  VKMCldEdgeFaceServices().ExtractEdgeFace(face, borders);
  // The line leans by 2 over a height of 39.9, about 2.9 degrees from the cylinder's straight
  // lines and below the threshold of 7.5. It must become tangent to border 4 of the face, although
  // the contour holds border 1.
  const auto result = Cleaned({borders[1], Line(At(50, 0, -0.1), At(52, 0, -40))},
                              {.contacts = {1, 0}, .faces = {face, nullptr}, .threshold = 7.5});
  EXPECT_LT(JointOf(borders[4], result[2]).gap, 1e-3);
  EXPECT_LT(JointOf(borders[4], result[2]).kink, 0.1);
}

TEST_P(ContourCleaner, LeavesAloneWhatItMayNotCorrect) {
  // A full circle is closed already. The pair below has a gap of 1, which must stay when both
  // edges are fixed or when the correction method is -1.
  const VKMListPtrVKMCell loop{MakeArcEdge(_factory, FrameAt(0, 0), 30, 0, VKM2PI)};
  EXPECT_EQ(Cleaned(loop, {.isClosed = true, .threshold = 7.5}), loop);
  const VKMListPtrVKMCell apart{Line(At(0, 0), At(50, 0)), Line(At(50, 1), At(50, 40))};
  EXPECT_EQ(Cleaned(apart, {.contacts = {1, 2}}), apart);
  EXPECT_EQ(Cleaned(apart, {.method = -1}), apart);
  EXPECT_TRUE(Cleaned({}, {.isClosed = true}).IsEmpty());

  // An edge 0.009 long and a null one both end the run with status 12. The result is filled
  // beforehand to show that such a run leaves it untouched.
  for (VKMCell* bad : std::array<VKMCell*, 2>{Line(At(50, 0), At(50, 0.009)), nullptr}) {
    VKMListPtrVKMCell result = loop;
    int status = 0;
    VKMBvqContourCleaner(_factory, {apart[1], bad}, 0).RunCleaner(result, status);
    EXPECT_EQ(status, 12);
    EXPECT_EQ(result, loop);
  }
}

TEST(ContourOrder, OpensAtTheLargestGapOrCountsIt) {
  const ScopedFactory factory;
  const VKMListPtrVKMCell edges{MakeLineEdge(factory, At(10, 10), At(10, 0.1)),
                                MakeLineEdge(factory, At(10, 10), At(0, 4)),
                                MakeLineEdge(factory, At(0, 0), At(10, 0))};
  const VKMBvqContourCleaner cleaner(factory, {}, 0);
  VKMRawCollint order;
  EXPECT_NEAR(cleaner.GetBonOrdre(edges, 0, order), 0.1, 1e-9);
  // A negative number means that the edge is run backwards. Edge 3 ends at (10, 0), 0.1 from the
  // end of edge 1, which backwards leads to (10, 10), where edge 2 starts. The same chain may also
  // be given from its other end.
  EXPECT_TRUE(order == VKMRawCollint({3, -1, 2}) || order == VKMRawCollint({-2, 1, -3}));
  VKMMathPoint middle;
  // This overload counts the closing gap too: 4 from (0, 4) back to (0, 0), with its middle at (0,
  // 2). Without edges it answers -1e30.
  EXPECT_NEAR(cleaner.GetBonOrdre(edges, middle), 4, 1e-9);
  EXPECT_TRUE(Near(middle, At(0, 2)));
  EXPECT_EQ(cleaner.GetBonOrdre({}, middle), -1e30);
}

TEST(ContourReapproximation, SimplifiesOnlyFreeEdges) {
  const ScopedFactory factory;
  std::vector<VKMMathPoint> points;
  for (int step = 0; step <= 30; ++step) points.push_back(At(step, std::sin(step / 10.0)));
  for (const int contact : {0, 1}) {
    VKMEdge* spline = MakeSplineEdge(factory, points);
    VKMBvqContourCleaner cleaner(factory, {spline}, 0);
    VKMRawCollint contacts{contact};
    ASSERT_TRUE(cleaner.SetContact(contacts));
    cleaner.OnReapproxime(1);
    VKMListPtrVKMCell result;
    int status = -1;
    cleaner.RunCleaner(result, status);
    // One comparison covers both cases: the free spline must come down to 8 arcs or fewer, and the
    // fixed one must keep more.
    EXPECT_EQ(AsEdge(result[1])->GetFirstCurve()->GetNumberOfArcs() <= 8, contact == 0);
  }
}

}  // namespace
}  // namespace vkm::test
