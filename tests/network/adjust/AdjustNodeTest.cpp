/*
 * Drives a node adjuster that brings the ends of several edges to one point and makes their
 * tangents agree, then checks the status, the rebuilt edges and the node's point and normal. A
 * fixture holds the adjuster and the variables that receive its answers; tests load edges, faces
 * and codes first, then run it or ask for the median plane alone. The tangent and snapping tests
 * pass their edges straight to the call. Edges are drawn in a local frame, and results are judged
 * by the point and first derivative at a chosen curve end.
 */
#include <optional>

#include "VKMBvqTools_AdjustNode.h"
#include "platform/geometry/measure/CurveEnds.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/toolbox/edgeface/EdgeFaceFixture.h"

namespace vkm::test {
namespace {

// Side -1 is the low limit of the curve and 1 the high one. The edge's own sense is not consulted,
// so a reversed edge still has side -1 where its curve starts.
CurveJet End(const VKMEdge* edge, int side) {
  return EvalEnd(*edge->GetCurve(), edge->GetLimits(), side);
}

/// The parameter tells whether deformations are global.
class AdjustNode : public EdgeFaceFixture, public testing::WithParamInterface<bool> {
protected:
  AdjustNode() {
    if (GetParam()) adjuster.SetGlobalDistorsion();
  }

  // A unit vector: degrees turn it within the frame's plane, climb lifts it off that plane.
  // Heading(60, 40) has length cos 40 = 0.766 in the plane and height sin 40 = 0.643.
  VKMMathVector Heading(double degrees, double climb = 0) const {
    const double turn = degrees * VKMDegreeToRadian, rise = climb * VKMDegreeToRadian;
    return Along(std::cos(turn) * std::cos(rise), std::sin(turn) * std::cos(rise), std::sin(rise));
  }
  VKMEdge* Ray(const VKMMathPoint& from, double degrees, double climb = 0) const {
    return Line(from, from + 10 * Heading(degrees, climb));
  }
  bool SetNode(const VKMListPtrVKMEdge& edges, const VKMRawCollint& codes, int excluded = 0) {
    VKMListPtrVKMCell faces;
    faces.Resize(edges.Size());
    // The parentheses matter: three edges give the vector {0, 0, 0}, while braces would give the
    // two entries {3, 0}.
    return adjuster.SetLists(edges, faces, codes,
                             VKMRawCollint(std::vector(edges.Size(), excluded)), {});
  }
  int Run() { return adjuster.RunAdjustNode(results, point, normal, distortion, index); }

  VKMBvqTools_AdjustNode adjuster{factory};
  // Lists such as this one and the code lists are read from index 1, unlike the std::array and
  // vector tables in the tests.
  VKMListPtrVKMEdge results;
  VKMMathPoint point;
  VKMMathVector normal;
  double distortion = 0;
  int index = 0;
};

TEST_P(AdjustNode, BringsFreeEndsToTheirMean) {
  // The three ends lie at this distance from the origin, at 90, 210 and 330 degrees, so they are
  // 0.1 apart and their mean is the origin. Each end therefore moves by 0.0577, the distortion
  // expected below.
  const double move = 0.1 / std::sqrt(3.0);
  const auto near = [&](double degrees) { return At(0, 0) + move * Heading(degrees + 90); };
  // This curve runs towards the node over parameters 5 to 8, so its node end is side 1. The third
  // edge is reversed but its curve still starts at the node, hence -1 in sides.
  VKMCurve* shifted =
      Nurbs(VKMKnotVector(1, false, 1, {5, 8}), {near(120) + 10 * Heading(120), near(120)});
  const VKMListPtrVKMEdge edges{Ray(near(0), 0), tools.BuildEdge(factory, body, shifted),
                                MakeReversedEdge(Ray(near(240), 240))};
  const VKMRawCollint sides{-1, 1, -1};
  for (const double angle : {5.0, 0.0, -1.0}) {
    SCOPED_TRACE(angle);
    adjuster.SetAngleG1Max(angle);
    ASSERT_TRUE(SetNode(edges, {0, 0, 0}));
    ASSERT_EQ(Run(), 0);
    EXPECT_TRUE(Near(point, At(0, 0)));
    EXPECT_TRUE(NearUpToSign(normal, frame.GetNormal()));
    EXPECT_NEAR(distortion, move, 0.01 * move);
    // The size of index is an edge number. Its sign is negative only when the angle limit is zero
    // or less and that edge meets the node at its curve's start.
    EXPECT_EQ(index < 0, angle <= 0 && sides[std::abs(index)] < 0);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_TRUE(Near(End(results[k], sides[k]).point, point));
      EXPECT_TRUE(Near(End(results[k], -sides[k]).point, End(edges[k], -sides[k]).point));
      // With a negative angle limit only the positions are checked; at 5 and 0 the end tangents
      // must also be kept.
      if (angle < 0) continue;
      EXPECT_TRUE(Near(End(results[k], sides[k]).first, End(edges[k], sides[k]).first));
    }
  }
}

TEST_P(AdjustNode, TakesTheSamePlaneInAnyOrderAndSenseOfTheEdges) {
  // Four free edges that leave the node at four climbs: no plane holds their tangents, and the
  // median plane must not lean towards whichever comes first or last, nor follow the way each is
  // drawn, from the node or towards it.
  const double climbs[] = {25, -10, 15, -30};
  std::optional<VKMMathVector> first;
  for (int senses = 0; senses < 16; ++senses) {
    std::vector<VKMEdge*> rays;
    for (int k = 0; k < 4; ++k) {
      const VKMMathPoint tip = At(0, 0) + 10 * Heading(100 * k, climbs[k]);
      // Bit k of senses draws ray k towards the node: senses 5 turns rays 0 and 2. With four
      // rotations, each also reversed, the plane is computed 128 times per parameter value.
      rays.push_back((senses >> k) & 1 ? Line(tip, At(0, 0)) : Line(At(0, 0), tip));
    }
    for (int rotation = 0; rotation < 4; ++rotation) {
      for (const bool isReversed : {false, true}) {
        SCOPED_TRACE(testing::Message() << "senses " << senses << ", from " << rotation
                                        << (isReversed ? ", reversed" : ""));
        std::vector<VKMEdge*> order = rays;
        std::ranges::rotate(order, order.begin() + rotation);
        if (isReversed) std::ranges::reverse(order);
        ASSERT_TRUE(SetNode(VKMListPtrVKMEdge(order), {0, 0, 0, 0}));
        ASSERT_EQ(adjuster.ComputeMedianPlaneAuNoeud(point, normal), 0);
        EXPECT_TRUE(Near(point, At(0, 0)));
        // The first run sets the reference for the others, compared up to sign because the normal
        // may point to either side.
        if (!first) first = normal;
        EXPECT_TRUE(NearUpToSign(normal, *first, 1e-9));
      }
    }
  }
}

TEST_P(AdjustNode, AFreeEdgeFollowsAConstrainedOne) {
  // The ray starts 0.05 from the arc's start and heads 3 degrees off the arc's tangent line. It
  // must take the arc's point and leave directly opposite to the arc, while the arc comes back as
  // the same object.
  const VKMListPtrVKMEdge edges{Ray(At(10, 0.05), -87), Arc(10, 1)};
  ASSERT_TRUE(SetNode(edges, {0, 2}));
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(results[2], edges[2]);
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(Near(End(results[1], -1).point, At(10, 0)));
  EXPECT_TRUE(Near(End(results[1], -1).first, Along(0, -1)));

  // Set only after the first run, which needs the variable out of force. With it the run still
  // succeeds but hands back the input edges, replacing the rebuilt one left in results.
  const ScopedEnvironment frozen("CLD_NO_TEST_SMALL_DEF", "1");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(results, edges);
  EXPECT_EQ(index, 0);
}

// The node goes to the mean of the ends with the highest code, with 4 counting only when nothing
// else is present. Codes {3, 2, 3} average (0, 0) and (0, 0.3) to (0, 0.15), and all three may
// deform; {4, 1, 0} takes the end of the edge coded 1. An edge coded 1 is held when it rules the
// node but may deform beside a 2.
TEST_P(AdjustNode, TheHighestCodesRuleTheNode) {
  const VKMListPtrVKMEdge edges{Ray(At(0, 0), 0), Ray(At(0.2, 0), 180), Ray(At(0, 0.3), 90)};
  const struct {
    VKMRawCollint codes;
    VKMMathPoint node;
    VKMRawCollint deformable;
    bool hasPlane;
  } cases[] = {
      {{1, 2, 0}, At(0.2, 0), {1, 0, 1}, true},        {{3, 2, 3}, At(0, 0.15), {1, 1, 1}, true},
      {{3, 3, 0}, At(0.1, 0), {1, 1, 1}, true},        {{4, 1, 0}, At(0.2, 0), {0, 0, 1}, true},
      {{4, 4, 4}, At(0.2 / 3, 0.1), {0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    ASSERT_TRUE(SetNode(edges, c.codes));
    ASSERT_EQ(adjuster.ComputeMedianPlaneAuNoeud(point, normal), 0);
    VKMRawCollint deformable;
    adjuster.GetEdgesAllowToDeformed(deformable);
    EXPECT_EQ(deformable, c.deformable);
    EXPECT_TRUE(Near(point, c.node));
    EXPECT_TRUE(NearUpToSign(normal, c.hasPlane ? frame.GetNormal() : VKMMathVector()));
  }
  // Excluding every edge leaves no tangent to define a plane: the call still succeeds, with a zero
  // normal.
  ASSERT_TRUE(SetNode(edges, {3, 2, 3}, 1));
  ASSERT_EQ(adjuster.ComputeMedianPlaneAuNoeud(point, normal), 0);
  EXPECT_TRUE(normal.IsZero());

  // Two edges coded 2 hold ends 0.2 apart, so neither can yield and the run fails. The error lists
  // name the second edge first, with its end as the first place, and reading them empties them.
  ASSERT_TRUE(SetNode(edges, {2, 2, 0}));
  EXPECT_EQ(Run(), 13);
  VKMListValVKMMathPoint places;
  adjuster.GetErrInfos(places, results);
  EXPECT_EQ(results, (VKMListPtrVKMEdge{edges[2], edges[1]}));
  EXPECT_TRUE(Near(places[1], At(0.2, 0)));
  adjuster.GetErrInfos(places, results);
  EXPECT_TRUE(places.IsEmpty() && results.IsEmpty());
}

TEST_P(AdjustNode, FacesGiveThePointAndTheNormal) {
  VKMFace* face =
      BuildPatchFace(*factory->CreatePlane(frame), {VKMCrvLimits(0, 10), VKMCrvLimits(0, 10)});
  VKMEdge* border = face->GetDomain(1)->GetAllEdges().front();
  const VKMListPtrVKMEdge edges{Ray(At(0, 0.1, 0.1), 120, 30), border};
  // Both codes are 0, yet the edge given with a face is held: the free ray comes to the border's
  // end and the node takes the face's normal, sign included.
  ASSERT_TRUE(adjuster.SetLists(edges, {nullptr, face}, {0, 0}, {0, 0}, {}));
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(results[2], border);
  EXPECT_TRUE(Near(End(results[1], -1).point, At(0, 0)));
  EXPECT_TRUE(Near(normal, frame.GetNormal()));

  // Now both edges have a face and their ends are 0.141 apart. Raising the confusion tolerance to
  // 1 covers that gap, and the status changes from 13 to 99.
  ASSERT_TRUE(adjuster.SetLists({border, edges[1]}, {face, face}, {0, 0}, {0, 0}, {}));
  EXPECT_EQ(Run(), 13);
  adjuster.SetToleranceG0Confusion(1);
  EXPECT_EQ(Run(), 99);
}

TEST_P(AdjustNode, TurnsEndsThatContinueEachOther) {
  // The third edge continues the first better than the second does.
  const VKMListPtrVKMEdge edges{Line(At(-10, 0), At(0, 0)), Ray(At(0, 0), 4), Ray(At(0, 0), 1)};
  const struct {
    // Two free ends meet halfway, 0 and 4 degrees giving 2; a free end beside one coded 2 takes
    // its heading; two coded 2 stay put. The -23 keeps the third edge out of the pairing, which it
    // would otherwise win as in the last row, where 0 and 1 give 0.5.
    VKMRawCollint codes;
    std::array<double, 3> headings;
  } cases[] = {
      {{0, 0, -23}, {2, 2, 1}}, {{2, 0, -23}, {0, 0, 1}},   {{0, 2, -23}, {4, 4, 1}},
      {{2, 2, -23}, {0, 4, 1}}, {{0, 0, 0}, {0.5, 4, 0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    // A copy for each case, so that the G0 tolerance and anything a call leaves behind do not
    // reach the next one.
    VKMBvqTools_AdjustNode fresh = adjuster;
    fresh.SetToleranceG0(0.1);
    results = {nullptr, nullptr, nullptr};
    ASSERT_EQ(fresh.ConstraintTangences(edges, c.codes, 5, results), 0);
    for (int k = 1; k <= 3; ++k) {
      const int side = k == 1 ? 1 : -1;
      // A free edge comes back as a different object even when its heading is unchanged, like the
      // second edge in the last case.
      EXPECT_EQ(results[k] == edges[k], c.codes[k] != 0);
      EXPECT_TRUE(Near(End(results[k], side).first, Heading(c.headings[k - 1])));
      EXPECT_TRUE(Near(End(results[k], side).point, At(0, 0)));
      EXPECT_TRUE(Near(End(results[k], -side).point, End(edges[k], -side).point));
    }
  }
}

TEST_P(AdjustNode, SnapsOntoAFixedEdge) {
  VKMEdge* fixed = tools.BuildEdge(
      factory, body, factory->CreatePLine(factory->CreatePlane(frame), {-10, 0}, {0, 0}));
  const struct {
    double heading, climb;
    VKMMathVector tangent;
  } cases[] = {{3, 0, std::cos(3 * VKMDegreeToRadian) * Heading(0)},
               {60, 10, Heading(60)},
               {60, 40, Heading(60, 40)}};
  for (const auto& c : cases) {
    VKMEdge* loose = Ray(At(0.12, 0, 0.16), c.heading, c.climb);
    const VKMEdge* snapped = adjuster.TargetFixedEdge(fixed, loose, 5, 0);
    ASSERT_TRUE(snapped);
    EXPECT_TRUE(Near(End(snapped, -1).point, At(0, 0)));
    EXPECT_TRUE(Near(End(snapped, -1).first, c.tangent));
    EXPECT_TRUE(Near(End(snapped, 1).point, End(loose, 1).point));
    // The order of the arguments matters: with the two edges exchanged the call returns null.
    EXPECT_FALSE(adjuster.TargetFixedEdge(loose, fixed, 5, 0));
  }
  // The bow's start already lies on the fixed edge's end. With 1 as the last argument its other
  // end is moved instead, by 0.2 onto (-10, 0).
  VKMEdge* bow = MakeSplineEdge(factory, {At(0, 0), At(-5, 4), At(-10, 0.2)});
  EXPECT_TRUE(Near(End(adjuster.TargetFixedEdge(fixed, bow, 5, 1), 1).point, At(-10, 0)));
}

TEST_P(AdjustNode, RefusesBadInput) {
  VKMEdge* edge = Ray(At(0, 0), 0);
  EXPECT_EQ(adjuster.ComputeMedianPlaneAuNoeud(point, normal), -1);
  EXPECT_FALSE(SetNode({edge}, {0}));
  EXPECT_FALSE(SetNode({edge, nullptr}, {0, 0}));
  EXPECT_EQ(Run(), 10);
  EXPECT_EQ(adjuster.ConstraintTangences({edge, edge}, {0, 0}, 5, results), 11);
  // The second entry starts non-null, so the null found there later shows that ConstraintTangences
  // wrote it. That call accepts a missing edge, which SetTangence refuses with 20.
  results = {edge, edge};
  EXPECT_EQ(adjuster.SetTangence({edge, nullptr}, {0, 0}, 5, results), 20);
  EXPECT_EQ(adjuster.ConstraintTangences({edge, nullptr}, {0, 0}, 5, results), 0);
  EXPECT_FALSE(results[2]);
  EXPECT_FALSE(adjuster.ModifyTangente(edge, 0, 0, 0, {std::nan(""), 0, 0}, {}, {}, 0, 0, At(10, 0),
                                       {}, {}, results[1]));

  // Room for two points of three coordinates each; the second, read from samples[3], falls 0.001
  // short of the end of the edge, which is 10 long.
  std::array<double, 6> samples{};
  EXPECT_EQ(adjuster.DiscretiseEdge(edge, 1, 0, 0, samples.data()), 40);
  EXPECT_EQ(adjuster.DiscretiseEdge(edge, 1, 0, 1, samples.data()), 0);
  EXPECT_TRUE(Near(VKMMathPoint(&samples[3]), At(9.999, 0)));
}

// Every test runs with local and with global deformation and must meet the same expectations in
// both.
INSTANTIATE_TEST_SUITE_P(LocalAndGlobal, AdjustNode, testing::Bool());

}  // namespace
}  // namespace vkm::test
