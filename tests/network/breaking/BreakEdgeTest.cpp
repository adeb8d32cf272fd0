#include <algorithm>
#include <array>
#include <numeric>
#include <optional>

#include "VKMBvqBreakEdge.h"
#include "network/breaking/CrossingFinder.h"
#include "network/breaking/EdgeCurves.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/journal/VKMHWBJournalList.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/toolbox/edgeface/EdgeFaceFixture.h"

namespace vkm::test {
namespace {

std::vector<VKMMathPoint> Taken(const VKMListPtrVKMMathPoint& owned) {
  std::vector<VKMMathPoint> points;
  for (const VKMMathPoint* point : owned) {
    points.push_back(*point);
    delete point;
  }
  return points;
}

struct Broken {
  explicit Broken(VKMBvqBreakEdge& breaker) : status(breaker.ComputeBreakEdge()) {
    breaker.GetBreakResult(pieces);
    breaker.GetAncestorList(ancestors);
    breaker.GetNbIntersection(counts);
    VKMListPtrVKMMathPoint owned;
    breaker.GetBreakResult(owned);
    points = Taken(owned);
  }

  int status;
  VKMListPtrVKMEdge pieces;
  VKMRawCollint ancestors, counts;
  std::vector<VKMMathPoint> points;
};

using BreakEdge = EdgeFaceFixture;

TEST_F(BreakEdge, CutsAGridOfLines) {
  const std::array places{20.0, 50.0, 80.0};
  VKMListPtrVKMEdge edges;
  for (const double y : places) edges.Append(Line(At(0, y), At(100, y)));
  for (const double x : places) edges.Append(Line(At(x, 0), At(x, 100)));
  edges[2] = MakeReversedEdge(edges[2]);
  VKMHWBJournalList journal;
  VKMTopData data(nullptr, &journal);
  VKMBvqBreakEdge breaker(factory, edges, &data);
  breaker.SetToleranceG0(0.1);
  const Broken broken(breaker);

  ASSERT_EQ(broken.status, 0);
  EXPECT_EQ(broken.counts, (VKMRawCollint{3, 3, 3, 3, 3, 3}));
  ASSERT_EQ(broken.pieces.Size(), 24);
  for (int i = 0; i < 24; ++i) {
    EXPECT_NEAR(broken.pieces[i + 1]->CalcLength(), i % 4 % 3 == 0 ? 20 : 30, 1e-6);
    EXPECT_EQ(broken.ancestors[i + 1], i / 4 + 1);
  }
  ASSERT_EQ(broken.points.size(), 18u);
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(Near(broken.points[i], At(places[i % 3], places[i / 3]), 1e-6));
    EXPECT_TRUE(Near(broken.points[9 + i], At(places[i / 3], places[i % 3]), 1e-6));
  }
  ASSERT_EQ(journal.Size(), 6);
  EXPECT_EQ(journal.GetEntry(2).type, 24);
  EXPECT_EQ(journal.GetEntry(2).inputs[1], edges[2]);
  EXPECT_EQ(journal.GetEntry(2).outputs[4], broken.pieces[8]);
}

TEST_F(BreakEdge, CutsPairsWhereTheyMeet) {
  VKMEdge* bar = Line(At(0, 0), At(100, 0));
  const auto meridian = [&](double x, double y) {
    return MakeArcEdge(factory, VKMMathPlane(At(0, 0), Along(x, y), Along(0, 0, 1)), 100, 1, 2);
  };
  // An arc above the bar whose lowest point is `gap` from it, at x = 50.
  const auto beside = [&](double gap) {
    return MakeArcEdge(factory, VKMMathPlane(At(50, 10 + gap), Along(1, 0), Along(0, 1)), 10,
                       -VKMPI / 2 - 1, -VKMPI / 2 + 1);
  };
  // Crosses the bar at x = 25, then comes back to run along it 0.02 above up to its end: along
  // that stretch no place is nearer than another, so the two share it from where they meet.
  VKMEdge* hook = tools.BuildEdge(factory, body,
                                  Nurbs(VKMKnotVector(1, false, 3, VKMCrvLimits(0, 3)),
                                        {At(20, -10), At(30, 10), At(40, 0.02), At(70, 0.02)}));
  // Comes within G0 of the bar from x = 30 to 70, nearest at x = 45, and leaves it again.
  VKMEdge* alongside = tools.BuildEdge(
      factory, body,
      Nurbs(VKMKnotVector(1, false, 5, VKMCrvLimits(0, 5)),
            {At(20, 10), At(30, 0.09), At(45, 0.03), At(70, 0.09), At(80, 10), At(90, 20)}));
  VKMEdge* deepU = tools.BuildEdge(
      factory, body,
      Nurbs(VKMKnotVector(2, false, 1, {0, 1}), {At(16.75, 30), At(32.25, -50), At(47.75, 30)}));
  const struct {
    const char* name;
    VKMListPtrVKMEdge edges;
    double tolerance;
    VKMRawCollint counts;
    std::vector<std::optional<VKMMathPoint>> onFirst;  // none where the edges part
  } cases[] = {
      {"arcs", {meridian(1, 0), meridian(1, 2)}, 0.1, {1, 1}, {At(0, 0, 100)}},
      {"stem", {bar, Line(At(30, 0.05), At(30, 20))}, 0.1, {1, 0}, {At(30, 0)}},
      {"stem just beyond G0", {bar, Line(At(30, 20), At(30, 0.11))}, 0.1, {1, 0}, {At(30, 0)}},
      {"stem twice G0 away", {bar, Line(At(30, 20), At(30, 0.2))}, 0.1, {0, 0}, {}},
      {"stem by the end", {bar, Line(At(99.5, 20), At(99.5, 0.2))}, 0.1, {0, 0}, {}},
      {"near skew", {bar, Line(At(30, -9, 0.05), At(30, 20, 0.05))}, 0.1, {1, 1}, {At(30, 0)}},
      {"far skew", {bar, Line(At(30, -9, 0.5), At(30, 20, 0.5))}, 0.1, {0, 0}, {}},
      // Within G0 strokes cannot be told apart from touching, whether or not they cross; a copy
      // that runs along the bar up to its end meets it only there.
      {"glancing skew", {bar, Line(At(10, -1, 0.05), At(70, 1, 0.05))}, 0.1, {1, 1}, {At(40, 0)}},
      {"arc beside", {bar, beside(0.09)}, 0.1, {1, 1}, {At(50, 0)}},
      {"arc beyond G0", {bar, beside(0.11)}, 0.1, {0, 0}, {}},
      {"copy beside", {bar, Line(At(0, 0.09), At(60, 0.09))}, 0.1, {1, 0}, {At(60, 0)}},
      {"along a stretch", {bar, alongside}, 0.1, {1, 1}, {At(45, 0)}},
      {"copy beside after a crossing",
       {bar, hook},
       0.1,
       {3, 2},
       {At(25, 0), std::nullopt, At(70, 0), At(25, 0), std::nullopt}},
      {"glancing", {bar, Line(At(10, -1), At(70, 1))}, 0.1, {1, 1}, {At(40, 0)}},
      {"corner", {bar, Line(At(100, 0), At(100, 20))}, 0.1, {0, 0}, {}},
      {"deep U", {bar, deepU}, 1, {2, 2}, {At(24.5, 0), At(40, 0)}},
      {"no length", {bar, BuildEdge(*deepU->GetCurve(), {0, 0})}, 0.1, {0, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMBvqBreakEdge breaker(factory, c.edges);
    breaker.SetToleranceG0(c.tolerance);
    const Broken broken(breaker);
    ASSERT_EQ(broken.status, 0);
    EXPECT_EQ(broken.counts, c.counts);
    EXPECT_EQ(broken.pieces.Size(), c.onFirst.empty() ? 0 : 2 + c.counts[1] + c.counts[2]);
    for (size_t i = 0; i < c.onFirst.size(); ++i) {
      if (c.onFirst[i]) {
        EXPECT_TRUE(Near(broken.points.at(i), *c.onFirst[i], 1e-4));
        continue;
      }
      // Where two edges part, each is cut within G0 of the other's cut, so that they make a node.
      const auto isNear = [&](const VKMMathPoint& other) {
        return other.DistanceTo(broken.points.at(i)) < c.tolerance;
      };
      EXPECT_EQ(std::ranges::count_if(broken.points, isNear), 2) << i;
    }
  }
}

TEST_F(BreakEdge, CutsAlikeOnEveryCopy) {
  // Three bars and two posts, a circle through them, a wave across, a stem that stops 0.09 short
  // of the first bar and a line that glances off the second within G0.
  const auto shapes = [&](VKMGeoFactory* copyFactory, const VKMMathTransformation& motion,
                          double scale) {
    const auto at = [&](double x, double y, double z = 0) { return motion * At(x, y, z); };
    VKMListPtrVKMEdge edges;
    for (const double y : {20.0, 50.0, 80.0})
      edges.Append(MakeLineEdge(copyFactory, at(0, y), at(100, y)));
    for (const double x : {30.0, 70.0})
      edges.Append(MakeLineEdge(copyFactory, at(x, 0), at(x, 100)));
    edges.Append(MakeArcEdge(copyFactory, motion * SkewFrame(VKMMathPoint(50, 50, 0)), 35 * scale,
                             0.3, 0.3 + VKM2PI));
    edges.Append(MakeSplineEdge(
        copyFactory, {at(5, 5), at(30, 60, 0.05), at(55, 35, -0.05), at(80, 90), at(95, 60)}));
    edges.Append(MakeLineEdge(copyFactory, at(45, 20.09), at(45, 45)));
    edges.Append(MakeLineEdge(copyFactory, at(10, 49.2, 0.05), at(90, 50.8, 0.05)));
    edges[2] = MakeReversedEdge(edges[2]);
    return edges;
  };
  const IndexedMesh sheet = Moved(GridMesh(2, 2, 100), kSkewMotion);
  // The first copy's answer, kept beyond its factory.
  struct Answer {
    VKMRawCollint counts, ancestors;
    std::vector<double> lengths;
    std::vector<VKMMathPoint> points;
  };
  std::optional<Answer> first;
  for (const MeshVariant& variant : InvarianceTableAndFar(sheet)) {
    SCOPED_TRACE(variant.name);
    // A model scaled down keeps its resolution as far above its tolerance as the original.
    const ScopedFactory copyFactory(VKMTolerance(
        {.resolution = 0.001 * variant.scale, .smallestLength = 1e-6 * variant.scale}));
    VKMBvqBreakEdge breaker(copyFactory, shapes(copyFactory, variant.motion, variant.scale));
    breaker.SetToleranceG0(0.1 * variant.scale);
    const Broken broken(breaker);
    ASSERT_EQ(broken.status, 0);
    std::vector<double> lengths;
    for (const VKMEdge* piece : broken.pieces) lengths.push_back(piece->CalcLength());
    if (!first) {
      first = Answer{broken.counts, broken.ancestors, lengths, broken.points};
      continue;
    }
    EXPECT_EQ(broken.counts, first->counts);
    EXPECT_EQ(broken.ancestors, first->ancestors);
    ASSERT_EQ(lengths.size(), first->lengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      EXPECT_NEAR(lengths[i], variant.scale * first->lengths[i], 1e-6 * variant.scale) << i;
    }
    ASSERT_EQ(broken.points.size(), first->points.size());
    for (std::size_t i = 0; i < broken.points.size(); ++i) {
      EXPECT_TRUE(
          Near(broken.points[i], OnVariant(variant, first->points[i]), 1e-6 * variant.scale))
          << i;
    }
  }
}

TEST_F(BreakEdge, CutsABarAtTheSamePlacesWhicheverWayItRuns) {
  // Posts across a bar 100 long at G0 1, each through a place on the bar at an angle to it, in
  // degrees: cuts within a fifth of G0 of each other are one cut, and one that near an end of the
  // bar is none, whichever end the bar starts from. A comb of posts fanned across the bar stands
  // for one node while it spans less than G0, and is refused when it spans more.
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> posts;
    std::vector<double> cuts;  // on the bar
    int status = 0;
  } figures[] = {
      {"a post 0.15 from an end", {{30, 90}, {99.85, 90}}, {30}},
      {"two posts 0.15 apart", {{50, 45}, {50.15, 135}}, {50.075}},
      {"three posts each 0.15 from the next", {{40, 45}, {40.15, 135}, {40.3, 90}}, {40.15}},
      {"a comb of five posts each 0.15 from the next",
       {{40, 50}, {40.15, 70}, {40.3, 90}, {40.45, 110}, {40.6, 130}},
       {40.3}},
      {"a comb of nine posts each 0.15 from the next",
       {{40, 50},
        {40.15, 60},
        {40.3, 70},
        {40.45, 80},
        {40.6, 90},
        {40.75, 100},
        {40.9, 110},
        {41.05, 120},
        {41.2, 130}},
       {},
       1},
  };
  for (const auto& figure : figures) {
    SCOPED_TRACE(figure.name);
    for (const bool isReversed : {false, true}) {
      SCOPED_TRACE(isReversed ? "reversed" : "as drawn");
      VKMListPtrVKMEdge edges{isReversed ? Line(At(100, 0), At(0, 0)) : Line(At(0, 0), At(100, 0))};
      for (const auto& [x, degrees] : figure.posts) {
        const VKMMathVector reach =
            10 * Along(std::cos(degrees * VKMPI / 180), std::sin(degrees * VKMPI / 180));
        edges.Append(Line(At(x, 0) - reach, At(x, 0) + reach));
      }
      VKMBvqBreakEdge breaker(factory, edges);
      breaker.SetToleranceG0(1);
      const Broken broken(breaker);
      ASSERT_EQ(broken.status, figure.status);
      if (figure.status != 0) continue;
      ASSERT_EQ(broken.counts[1], static_cast<int>(figure.cuts.size()));
      for (std::size_t k = 0; k < figure.cuts.size(); ++k) {
        const std::size_t point = isReversed ? figure.cuts.size() - 1 - k : k;
        EXPECT_TRUE(Near(broken.points[point], At(figure.cuts[k], 0), 1e-9));
      }
    }
  }
}

TEST_F(BreakEdge, CutsStrokesDrawnAlongEachOtherAlikeInAnyOrderAndSense) {
  // Strokes about 0.3 apart at G0 1 that run together and part at places of their own: each place
  // where one leaves another is carried along the strokes that stay together there. Three strokes
  // in every order and sense; then a fourth that comes in from aside, runs along the first and ends
  // among the others, in every sense, as drawn and in the reverse order.
  std::vector<std::vector<VKMMathPoint>> strokes = {
      {At(21.9, 24.4), At(16, 26.1), At(8.2, 26.7), At(0.5, 29.1), At(-9.1, 31.2)},
      {At(8.1, 26.7), At(0.1, 29.3), At(-9.2, 31.4), At(-13.1, 36)},
      {At(8.2, 27), At(0.1, 28.7), At(-5.8, 29.3)}};
  for (const bool hasAFourth : {false, true}) {
    if (hasAFourth) {
      strokes.push_back({At(30, 20), At(21.7, 24.5), At(16, 26), At(8.3, 26.8), At(3, 28.4)});
    }
    std::vector<int> order(strokes.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::vector<int>> orders;
    do {
      orders.push_back(order);
    } while (std::ranges::next_permutation(order).found);
    if (hasAFourth) orders = {orders.front(), orders.back()};
    std::optional<std::vector<VKMMathPoint>> first;
    for (const std::vector<int>& drawn : orders) {
      for (int senses = 0; senses < 1 << strokes.size(); ++senses) {
        testing::Message run;
        run << strokes.size() << " strokes, order";
        for (const int stroke : drawn) run << " " << stroke;
        SCOPED_TRACE(run << ", senses " << senses);
        VKMListPtrVKMEdge edges;
        for (const int stroke : drawn) {
          std::vector<VKMMathPoint> points = strokes[stroke];
          if ((senses >> stroke) & 1) std::ranges::reverse(points);
          edges.Append(MakeSplineEdge(factory, points));
        }
        VKMBvqBreakEdge breaker(factory, edges);
        breaker.SetToleranceG0(1);
        const Broken broken(breaker);
        ASSERT_EQ(broken.status, 0);
        if (!first) {
          first = broken.points;
          continue;
        }
        ASSERT_EQ(broken.points.size(), first->size());
        for (const VKMMathPoint& point : broken.points) {
          EXPECT_TRUE(std::ranges::any_of(
              *first, [&](const VKMMathPoint& other) { return Near(point, other, 1e-6); }));
        }
      }
    }
  }
}

TEST_F(BreakEdge, CutsAStrokeThatWeavesAlongABarAlikeInEitherOrder) {
  // A bowed bar, and a stroke drawn along it that weaves about it within G0 over a stretch and
  // crosses it on the way: its contacts there lie in runs, each beside a nearer one, and which
  // of them are cut, or whether the pair is refused, must not follow which edge comes first or
  // which way each is drawn.
  const struct {
    double bow, weave, frequency, phase, slope, sag;
  } cases[] = {
      {0.003, 0.55, 0.31, 3.4, 0.011, 0.0077},
      {0.0002, 0.85, 0.44, 2.1, 0.01, 0.0037},
      {0.0028, 1.58, 0.52, 0.8, 0.004, 0.0033},
      {0.002, 1.52, 0.61, 4.9, 0.017, 0.0024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weave);
    std::vector<VKMMathPoint> bar, stroke;
    for (int i = 0; i <= 40; ++i) {
      const double x = 2.5 * i;
      bar.push_back(At(x, c.bow * (x - 50) * (x - 50)));
    }
    for (int i = 0; i <= 80; ++i) {
      const double x = 1.25 * i;
      const double weave =
          c.weave * std::sin(c.frequency * x + c.phase) * std::exp(-std::pow((x - 50) / 20, 2));
      const double rise = x > 80 ? 5 * (x - 80) / 20 : 0;
      stroke.push_back(
          At(x, 0.4 + weave + c.slope * (x - 50) + c.sag * (x - 50) * (x - 50) - 2.5 + rise));
    }
    std::optional<std::vector<VKMMathPoint>> first;
    for (const bool isSwapped : {false, true}) {
      for (const bool isReversed : {false, true}) {
        SCOPED_TRACE(testing::Message() << "swapped " << isSwapped << ", reversed " << isReversed);
        VKMEdge* one = MakeSplineEdge(factory, bar);
        VKMEdge* other = MakeSplineEdge(factory, stroke);
        if (isReversed) {
          one = MakeReversedEdge(one);
          other = MakeReversedEdge(other);
        }
        VKMListPtrVKMEdge edges;
        edges.Append(isSwapped ? other : one);
        edges.Append(isSwapped ? one : other);
        VKMBvqBreakEdge breaker(factory, edges);
        breaker.SetToleranceG0(1);
        const Broken broken(breaker);
        ASSERT_EQ(broken.status, 0);
        ASSERT_FALSE(broken.points.empty());
        if (!first) {
          first = broken.points;
          continue;
        }
        ASSERT_EQ(broken.points.size(), first->size());
        for (const VKMMathPoint& point : broken.points) {
          const auto nearest = std::ranges::min(
              *first, {}, [&](const VKMMathPoint& cut) { return cut.DistanceTo(point); });
          EXPECT_TRUE(Near(point, nearest, 1e-6));
        }
      }
    }
  }
}

TEST_F(BreakEdge, CutsAnEdgeWhereItCrossesItselfAndHalvesWhatCloses) {
  // The four legs of the bow tie cross at one point, and its right lobe closes there.
  VKMEdge* bowTie =
      MakeSplineEdge(factory, {At(20, 20), At(80, 80), At(80, 20), At(20, 80), At(20, 20)});
  const struct {
    const char* name;
    VKMEdge* edge;
    int cuts;
  } cases[] = {
      {"circle", MakeArcEdge(factory, frame, 30, 0, VKM2PI), 1},
      {"bow tie", bowTie, 3},
      {"open loop", MakeSplineEdge(factory, {At(0, 0), At(60, 60), At(60, 0), At(0, 60)}), 3},
      {"hairpin", MakeSplineEdge(factory, {At(0, 0), At(50, 1), At(0, 2.5)}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMBvqBreakEdge breaker(factory, {c.edge});
    breaker.SetToleranceG0(1);
    const Broken broken(breaker);
    ASSERT_EQ(broken.status, 0);
    EXPECT_EQ(broken.counts, (VKMRawCollint{c.cuts}));
    ASSERT_EQ(broken.pieces.Size(), c.cuts == 0 ? 0 : c.cuts + 1);
    double length = 0;
    for (VKMEdge* piece : broken.pieces) {
      length += piece->CalcLength();
      const VKMCrvLimits limits = piece->GetLimits();
      EXPECT_GT(piece->EvalPoint(limits.GetLow()).DistanceTo(piece->EvalPoint(limits.GetHigh())),
                1);
    }
    if (c.cuts != 0) {
      EXPECT_NEAR(length, c.edge->CalcLength(), 1e-6);
    }
  }
}

TEST_F(BreakEdge, CutsStrokesDrawnAlongEachOtherAtOnePlaceWhereAThirdCrossesThem) {
  // C and D run 1.6 apart from x = 30 to 70, G0 being 2: one stroke drawn twice there. E crosses
  // them at a slope of 1/3, C at x = 50 and D at x = 54.8, more than G0 apart: both are cut where
  // E crosses the middle of the pair, (52.4, 0.8), each at its foot there. C then turns back and
  // crosses the pair 0.6 from that place, nearer to it than C's own pass along D: that pass must
  // still be cut where E crosses it.
  const auto polyline = [&](const std::vector<VKMMathPoint>& points) {
    std::vector<double> knots{0};
    for (std::size_t k = 1; k < points.size(); ++k) {
      knots.push_back(knots.back() + points[k].DistanceTo(points[k - 1]));
    }
    std::vector<int> multiplicities(knots.size(), 1);
    multiplicities.front() = multiplicities.back() = 2;
    return tools.BuildEdge(factory, body,
                           Nurbs(VKMKnotVector(1, false, knots, multiplicities), points));
  };
  VKMEdge* along = Line(At(0, 0), At(100, 0));
  VKMEdge* back = polyline({At(0, 0), At(100, 0), At(100, 20), At(53, 20), At(53, -20)});
  for (VKMEdge* c : {along, back}) {
    SCOPED_TRACE(c == along ? "straight" : "turning back");
    const VKMListPtrVKMEdge edges{c, Line(At(30, 1.6), At(70, 1.6)), Line(At(20, -10), At(80, 10))};
    VKMBvqBreakEdge breaker(factory, edges);
    breaker.SetToleranceG0(2);
    const Broken broken(breaker);
    ASSERT_EQ(broken.status, 0);
    const auto isCutAt = [&](int edge, const VKMMathPoint& place) {
      int first = 0;
      for (int k = 1; k < edge; ++k) first += broken.counts[k];
      return std::any_of(broken.points.begin() + first,
                         broken.points.begin() + first + broken.counts[edge],
                         [&](const VKMMathPoint& point) { return Near(point, place, 1e-6); });
    };
    EXPECT_TRUE(isCutAt(1, At(52.4, 0)));
    EXPECT_TRUE(isCutAt(2, At(52.4, 1.6)));
    EXPECT_TRUE(isCutAt(3, At(52.4, 0.8)));
    EXPECT_FALSE(isCutAt(1, At(50, 0)));
    EXPECT_FALSE(isCutAt(2, At(54.8, 1.6)));
  }
}

TEST_F(BreakEdge, DropsShortPiecesUnlessConstrainedOnASurface) {
  VKMFace* face =
      BuildPatchFace(*factory->CreatePlane(frame), {VKMCrvLimits(0, 10), VKMCrvLimits(0, 10)});
  // Two strokes cross the bar 0.3 apart, leaving a short piece between; the second runs across the
  // first, not along it, which would make the two one stroke drawn twice.
  VKMListPtrVKMEdge edges{Line(At(0, 0), At(10, 0)), Line(At(4, -5), At(4, 6)),
                          Line(At(-0.7, -5), At(9.3, 5)), Line(At(9.6, -5), At(9.6, 6))};
  for (const int code : {0, 1}) {
    VKMBvqBreakEdge breaker(factory, edges);
    breaker.SetToleranceG0(1);
    breaker.SetFilterLength(0.5);
    breaker.SetFace({face, nullptr, nullptr, nullptr});
    breaker.SetConstraints({code, 0, 0, 0});
    const Broken broken(breaker);
    ASSERT_EQ(std::ranges::count(broken.ancestors, 1), 2);
    EXPECT_NEAR(broken.pieces[1]->CalcLength(), 4, 1e-6);
    EXPECT_NEAR(broken.pieces[2]->CalcLength(), code ? 6 : 5.3, 1e-6);
    EXPECT_EQ(broken.pieces[2]->GetFirstCurve(), edges[1]->GetFirstCurve());
  }
}

TEST_F(BreakEdge, ReportsContactsAndTheCallersCircle) {
  VKMEdge* circle = tools.BuildEdge(
      factory, body, factory->CreatePCircle(factory->CreatePlane(frame), 10, {0, 0}, 0, 1.5));
  VKMHWBJournalList journal;
  VKMTopData data(nullptr, &journal);
  VKMBvqBreakEdge breaker(factory, {circle, Line(At(0, 0, 0.1), At(9, 12, 0.1))}, &data);
  breaker.SetAllIntersections();
  ASSERT_EQ(breaker.ComputeBreakEdge(), 0);
  EXPECT_EQ(journal.GetEntry(1).inputs[1], circle);

  VKMListPtrVKMMathPoint onCircle, onLine;
  VKMRawColldouble distances;
  breaker.GetAllIntersections(onCircle, onLine, distances);
  EXPECT_TRUE(Near(Taken(onCircle).at(0), At(6, 8), 1e-3));
  EXPECT_TRUE(Near(Taken(onLine).at(0), At(6, 8, 0.1), 1e-3));
  ASSERT_EQ(distances.Size(), 1);
  EXPECT_NEAR(distances[1], 0.1, 1e-6);
}

TEST_F(BreakEdge, ReadsTheCurveOfAnEdgeEitherWay) {
  VKMEdge* arc = Arc(10, 2);
  VKMEdge* reversed = MakeReversedEdge(arc);
  for (VKMEdge* edge : {arc, reversed}) {
    SCOPED_TRACE(edge == arc ? "along" : "against");
    short orientation = 0;
    VKMCrvLimits limits(-5, -4);
    EXPECT_EQ(breaking::GetCurveAndParmFromEdge(edge, orientation, limits), arc->GetFirstCurve());
    EXPECT_EQ(orientation, edge == arc ? 1 : -1);
    EXPECT_NEAR(limits.GetLow(), 0, 1e-12);
    EXPECT_NEAR(limits.GetHigh(), 2, 1e-12);

    // The parameter is the angle on the circle of radius 10 about the frame's origin.
    VKMMathPoint onEdge, onCurve;
    ASSERT_TRUE(breaking::GetPointFromParam(0.5, edge, onEdge));
    ASSERT_TRUE(breaking::GetPointFromParam(0.5, edge->GetFirstCurve(), onCurve));
    EXPECT_TRUE(Near(onEdge, At(10 * std::cos(0.5), 10 * std::sin(0.5)), 1e-9));
    EXPECT_TRUE(Near(onCurve, onEdge, 0));
  }

  short orientation = 7;
  VKMCrvLimits limits(-5, -4);
  VKMMathPoint point(1, 2, 3);
  EXPECT_EQ(breaking::GetCurveAndParmFromEdge(nullptr, orientation, limits), nullptr);
  EXPECT_EQ(
      breaking::GetCurveAndParmFromEdge(factory->CreateBody()->CreateEdge(), orientation, limits),
      nullptr);
  EXPECT_EQ(orientation, 7);
  EXPECT_EQ(limits.GetLow(), -5);
  EXPECT_FALSE(breaking::GetPointFromParam(0, static_cast<const VKMEdge*>(nullptr), point));
  EXPECT_FALSE(breaking::GetPointFromParam(0, static_cast<const VKMCurve*>(nullptr), point));
  EXPECT_TRUE(Near(point, VKMMathPoint(1, 2, 3), 0));
}

TEST_F(BreakEdge, TestsSegmentsAsTheServicesDoWithoutADistance) {
  const struct {
    const char* name;
    VKMMathPoint start, end;
    bool crosses;
    double fraction1, fraction2;
  } cases[] = {
      {"across", At(2, -1, 5), At(2, 3, 5), true, 0.2, 0.25},
      {"short of the line", At(5, 1), At(5, 2), false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double distance = 7, fraction1 = -1, fraction2 = -1;
    EXPECT_EQ(breaking::IntersectionDansLe2D(tools, At(0, 0), At(10, 0), c.start, c.end, 0,
                                             distance, fraction1, fraction2),
              c.crosses);
    EXPECT_EQ(distance, -1);
    EXPECT_NEAR(fraction1, c.fraction1, 1e-9);
    EXPECT_NEAR(fraction2, c.fraction2, 1e-9);
  }
}

TEST_F(BreakEdge, RefusesWhereOneNodeAndTwoAreAlikeUnsure) {
  // Strokes beside a bar, G0 0.1, run in both orders and each way along.
  const auto polyline = [&](const std::vector<VKMMathPoint>& points) {
    const int arcs = static_cast<int>(points.size()) - 1;
    return tools.BuildEdge(factory, body,
                           Nurbs(VKMKnotVector(1, false, arcs, VKMCrvLimits(0, arcs)), points));
  };
  // Within 0.05 of the bar at x = 30 and x = 60 and `parting` above it halfway between.
  const auto bump = [&](double parting) {
    std::vector<VKMMathPoint> points;
    for (int x = 10; x <= 90; ++x) {
      const double off = std::max({0.0, 30.0 - x, x - 60.0});
      const double rise = off > 0 ? 0.02 * off * off
                                  : (parting - 0.05) * std::pow(std::sin(VKMPI * (x - 30) / 30), 2);
      points.push_back(At(x, 0.05 + rise));
    }
    return polyline(points);
  };
  // Runs 0.03 to 0.05 beside the bar from x = 20 to 80, with a spike 0.1 wide at x = 50: the bar
  // stays within G0 of the spike's sides, the stroke does not.
  const auto spike = [&](double height) {
    return polyline({At(10, 2), At(20, 0.05), At(35, 0.03), At(49.95, 0.05), At(50, height),
                     At(50.05, 0.05), At(65, 0.04), At(80, 0.05), At(90, 2)});
  };
  // A circle above the bar, 0.09 from it at its lowest point, with its seam `seam` along it from
  // there: the piece between, shorter than the filter length, is dropped, and the seam's ends lie
  // within G0 of the circle's cut but 0.13 from the bar's.
  const auto circle = [&](double seam) {
    return MakeArcEdge(factory, VKMMathPlane(At(50, 10.09), Along(1, 0), Along(0, 1)), 10,
                       -VKMPI / 2 + seam / 10, VKMPI * 1.5 + seam / 10);
  };
  const struct {
    const char* name;
    VKMEdge* stroke;
    int status;
    int barCuts;
  } cases[] = {
      // Two places of the bump are as near as each other: it runs along the bar from where it
      // comes within G0 to where it leaves.
      {"bump within G0", bump(0.08), 0, 2},
      {"bump between G0 and twice G0", bump(0.15), 1, 0},
      {"bump beyond twice G0", bump(0.3), 0, 2},
      {"high spike", spike(3), 0, 2},
      {"low spike", spike(0.15), 1, 0},
      {"seam beside the contact", circle(0.095), 1, 0},
      {"seam across the circle", circle(VKMPI * 10), 0, 1},
  };
  for (const auto& c : cases) {
    for (const bool barFirst : {true, false}) {
      for (const bool reversed : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.name << (barFirst ? ", bar first" : ", bar last")
                                        << (reversed ? ", reversed" : ""));
        VKMEdge* bar = Line(At(0, 0), At(100, 0));
        VKMEdge* stroke = reversed ? MakeReversedEdge(c.stroke) : c.stroke;
        VKMHWBJournalList journal;
        VKMTopData data(nullptr, &journal);
        VKMBvqBreakEdge breaker(
            factory, barFirst ? VKMListPtrVKMEdge{bar, stroke} : VKMListPtrVKMEdge{stroke, bar},
            &data);
        breaker.SetToleranceG0(0.1);
        breaker.SetFilterLength(0.1);
        const Broken broken(breaker);
        EXPECT_EQ(broken.status, c.status);
        if (broken.status != 0) {
          // Nothing is made or reported for a drawing that is refused.
          EXPECT_TRUE(broken.pieces.IsEmpty());
          EXPECT_EQ(journal.Size(), 0);
          continue;
        }
        EXPECT_EQ(broken.counts[barFirst ? 1 : 2], c.barCuts);
      }
    }
  }
}

TEST_F(BreakEdge, FailsForAMissingEdge) {
  EXPECT_EQ(VKMBvqBreakEdge(factory, {}).ComputeBreakEdge(), 0);
  EXPECT_EQ(VKMBvqBreakEdge(factory, {Wave(), nullptr}).ComputeBreakEdge(), 1);
}

}  // namespace
}  // namespace vkm::test
