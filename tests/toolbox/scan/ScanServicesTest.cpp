/*
 * Joins, splits and converts scans and point sets, and compares the outcome point by point. Two
 * helpers carry polylines into lists of heap-allocated sets and back, and the second one frees the
 * sets, so a list is used up once it has been through it. The splitting tests work on point
 * numbers in a cloud whose coordinates do not matter. Lists count from 1, while scans' vectors and
 * the expected arrays count from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "VKMCldScanServices.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Services = VKMCldScanServices;
using Polyline = std::vector<VKMMathPoint>;
using Polylines = std::vector<Polyline>;

// Allocates one set for each polyline, an empty one included. The caller has to free them,
// normally by passing the list to TakeSets.
VKMListPtrVKMMathSetOfPointsND NewSets(const Polylines& polylines) {
  VKMListPtrVKMMathSetOfPointsND sets;
  for (const Polyline& points : polylines) sets.Append(new VKMMathSetOfPointsND(points));
  return sets;
}

// Copies the points out and deletes each set on the way, so the list's pointers must not be used
// afterwards.
Polylines TakeSets(const VKMListPtrVKMMathSetOfPointsND& sets) {
  Polylines polylines;
  for (auto* set : sets)
    polylines.push_back(std::unique_ptr<VKMMathSetOfPointsND>(set)->GetPoints());
  return polylines;
}

const VKMMathPoint kA{0, 0, 1}, kB{4, 0, 1}, kC{4, 4, 1}, kD{0, 4, 1}, kFar{9, 9, 9};

TEST(ScanServices, ChainsTheShuffledSidesOfASquare) {
  const VKMMathPoint further{20, 9, 9};
  // Besides the four sides in mixed order and sense, the list holds a second copy of one side, a
  // set of one point and an empty set. None of these may add points to the chains or a chain of
  // its own.
  auto sets =
      NewSets({{kA, kB}, {kD, kC}, {kFar}, {}, {kA, kD}, {kB, kA}, {kFar, further}, {kC, kB}});
  // The old entry must be gone afterwards: the result has one flag for each chain, 1 for the
  // closed square and 0 for the open piece.
  VKMRawCollint closed{7};
  Services::PointsReorg(sets, closed, 0.001);
  EXPECT_EQ(closed, (VKMRawCollint{1, 0}));
  EXPECT_EQ(TakeSets(sets), (Polylines{{kA, kD, kC, kB, kA}, {further, kFar}}));
}

TEST(ScanServices, JoinsWithinADistanceAndNotesTheSmallestGap) {
  // This point is 0.25 from kB, between the two join distances. The gap is reported as 0.25
  // whether or not it is bridged, and a bridged gap keeps both of its end points in the chain.
  const VKMMathPoint nearB{4, 0.25, 1};
  for (const double joinDistance : {0.2, 0.3}) {
    auto sets = NewSets({{kA, kB}, {kD, kFar}, {kC, nearB}});
    double gap = 1e10;
    Services::PointsReorg(sets, joinDistance, 0.001, gap);
    EXPECT_EQ(gap, 0.25);
    const Polylines chains = TakeSets(sets);
    EXPECT_EQ(chains[0], (joinDistance > gap ? Polyline{kC, nearB, kB, kA} : Polyline{kB, kA}));
  }
}

TEST(ScanServices, ChainsAPieceShorterThanTheJoinDistanceInAnyOrderAndSense) {
  // Pieces of one tilted polyline, the middle one 0.04 long, well within the join distance of 0.1
  // for a tolerance of 0.001: both its ends are near the first piece's end, and so is the start of
  // the third piece. Every order and sense of the pieces gives the whole polyline, once.
  const Polyline whole = Moved(Polyline{
      {0, 0, 0}, {1, 0.5, 0}, {2, 0.4, 0.1}, {2.03, 0.426, 0.1}, {3, 1, 0.2}, {4, 1.1, 0.3}});
  // Neighbouring pieces repeat their common end point, so the three hold 3 + 2 + 3 points, and the
  // joined chain must have each common point once to equal the six of the whole.
  const Polyline first(whole.begin(), whole.begin() + 3);
  const Polyline shortOne(whole.begin() + 2, whole.begin() + 4);
  const Polyline last(whole.begin() + 3, whole.end());
  const auto reversed = [](Polyline points) {
    std::ranges::reverse(points);
    return points;
  };
  const struct {
    const char* name;
    Polylines pieces;
  } cases[] = {
      {"in order", {first, shortOne, last}},
      {"short one last", {first, last, shortOne}},
      {"short one first", {shortOne, last, first}},
      {"short one reversed", {last, reversed(shortOne), first}},
      {"all reversed", {reversed(first), reversed(last), reversed(shortOne)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both overloads must agree: the one that joins within the tolerance and the one that also
    // bridges gaps up to a distance.
    for (const bool joinsWithin : {false, true}) {
      auto sets = NewSets(c.pieces);
      if (joinsWithin) {
        double gap = 1e10;
        Services::PointsReorg(sets, 0.1, 0.001, gap);
      } else {
        VKMRawCollint closed;
        Services::PointsReorg(sets, closed, 0.001);
        // One flag of 0 means one chain, left open.
        EXPECT_EQ(closed, VKMRawCollint{0});
      }
      const Polylines chains = TakeSets(sets);
      ASSERT_EQ(chains.size(), 1u);
      EXPECT_TRUE(chains[0] == whole || chains[0] == reversed(whole));
    }
  }
}

TEST(ScanServices, SplitsAClosedScanAtItsTouchPoints) {
  using Loops = std::vector<std::vector<int>>;
  // In order: a touch in the middle, a touch at the start point itself, touches at 2 and 4 that
  // interleave, a loop without a touch, and a scan that does not end where it starts. The last
  // three give no loops.
  const struct {
    std::vector<int> numbers;
    Loops loops;
  } cases[] = {
      {{1, 2, 3, 4, 5, 3, 6, 1}, {{1, 2, 3, 6, 1}, {3, 4, 5, 3}}},
      {{1, 2, 3, 1, 4, 5, 1}, {{1, 2, 3, 1}, {1, 4, 5, 1}}},
      {{1, 2, 3, 4, 5, 2, 6, 4, 7, 1}, {}},
      {{1, 2, 3, 4, 1}, {}},
      {{1, 2, 3, 4, 2, 5}, {}},
  };
  const ScopedFactory factory;
  // Seven points at default coordinates. Touches are told by point number, as points that merely
  // coincide would make every scan touch itself everywhere.
  const VKMCldCloud* points = MakeCloud(factory, Polyline(7));
  for (const auto& c : cases) {
    VKMCldScan* scan = factory->CreateCldScan(points);
    for (const int number : c.numbers) scan->AddPointByNumber(number);
    // Counted after the scan is built, so that a refusal can be shown to leave no object behind.
    const int objects = CountObjects(factory);
    Loops loops;
    if (const auto* set = Services::SplitClosedScan(factory.GetProtected(), scan)) {
      for (const VKMCldScan* loop : set->GetScans()) loops.push_back(loop->GetPointNumbers());
      EXPECT_TRUE(Services::ScanIntersectionIndex(set->GetScan(1), set->GetScan(2)));
    } else {
      EXPECT_EQ(CountObjects(factory), objects);
    }
    EXPECT_EQ(loops, c.loops);
  }
}

TEST(ScanServices, SplitsAClosedScanAlikeWhereverItStartsAndRuns) {
  // Each loop is simple, the loops retrace the scan's steps once each, and they are the same loops
  // from every start in either sense, also where a point is passed three times, as where three
  // holes meet at a corner. Interleaved touches give no loops from any start.
  using Steps = std::multiset<std::pair<int, int>>;
  // Steps are stored with the smaller number first, so a loop that runs backwards still matches. A
  // multiset is needed because a step can occur twice, as 1-2 does in the loop 1, 2, 1.
  const auto stepsOf = [](const std::vector<int>& numbers) {
    Steps steps;
    for (std::size_t i = 1; i < numbers.size(); ++i) {
      steps.insert(std::minmax(numbers[i - 1], numbers[i]));
    }
    return steps;
  };
  const struct {
    const char* name;
    std::vector<int> cycle;
    std::size_t loopCount;
  } cases[] = {
      {"figure of eight", {1, 2, 3, 4, 5, 3, 6}, 2},
      {"three loops on one point", {1, 2, 1, 3, 4, 1, 5, 6}, 3},
      {"a chain of three", {1, 2, 3, 4, 2, 5, 6, 7, 5}, 3},
      {"interleaved touches", {1, 2, 3, 4, 5, 2, 6, 4, 7}, 0},
  };
  const ScopedFactory factory;
  const VKMCldCloud* points = MakeCloud(factory, Polyline(8));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = static_cast<int>(c.cycle.size());
    std::optional<std::multiset<std::set<int>>> first;
    for (const int sense : {1, -1}) {
      for (int start = 0; start < count; ++start) {
        SCOPED_TRACE(testing::Message() << "start " << start << ", sense " << sense);
        VKMCldScan* scan = factory->CreateCldScan(points);
        std::vector<int> numbers;
        for (int k = 0; k <= count; ++k) {
          // The second modulo lifts negative remainders: with 7 points, start 0 and sense -1, the
          // first step gives -1, then 6, then index 6. At k = count the index is the start again,
          // which closes the scan.
          numbers.push_back(c.cycle[((start + sense * k) % count + count) % count]);
          scan->AddPointByNumber(numbers.back());
        }
        Steps steps;
        std::multiset<std::set<int>> loops;
        if (const auto* set = Services::SplitClosedScan(factory.GetProtected(), scan)) {
          for (const VKMCldScan* loop : set->GetScans()) {
            const std::vector<int> loopNumbers = loop->GetPointNumbers();
            // The repeated end point is left out, so equal sizes mean that the loop passes no
            // other point twice.
            const std::set<int> distinct(loopNumbers.begin(), loopNumbers.end() - 1);
            EXPECT_EQ(distinct.size(), loopNumbers.size() - 1);
            EXPECT_EQ(loopNumbers.front(), loopNumbers.back());
            steps.merge(stepsOf(loopNumbers));
            loops.insert(distinct);
          }
        }
        EXPECT_EQ(loops.size(), c.loopCount);
        if (c.loopCount > 0) {
          // Checked only where loops are expected, since a refused scan returns no steps to
          // compare.
          EXPECT_EQ(steps, stepsOf(numbers));
        }
        // The loops of the first start and sense become the reference for all the others. They are
        // compared as sets of points, because order and start may differ.
        if (!first) first = loops;
        EXPECT_EQ(loops, first.value());
      }
    }
  }
}

TEST(ScanServices, GoesFromSetsToScansAndBack) {
  const ScopedFactory factory;
  const auto sets = NewSets({{kA, kB, kC}, {kFar}, {kB, kA}});
  VKMCldBody* body = Services::CreateCldBodyFromSet(factory.GetProtected(), sets, true, true);
  // Both scans share one cell, and the set with a single point is left out. On its own that set
  // gives no body at all.
  EXPECT_EQ(body->GetCellCount(), 1);
  EXPECT_EQ(PolylinesOf(*body), (Polylines{{kA, kB, kC}, {kB, kA}}));
  EXPECT_FALSE(Services::CreateCldBodyFromSet(factory.GetProtected(), {sets[2]}, true, true));
  // The scans pass through the same places kA and kB but have their own points, so no intersection
  // is found.
  EXPECT_FALSE(Services::ScanIntersectionIndex(body->GetScans()[0], body->GetScans()[1]));
  EXPECT_TRUE(Services::OneIsIncludedInTwo(sets[3], sets[1], 0));
  // kC is 4 from the nearest point of the other set, just beyond the tolerance.
  EXPECT_FALSE(Services::OneIsIncludedInTwo(sets[1], sets[3], 3.9));
  // Called for its clean-up. The body is still used below, so it must hold its own points.
  TakeSets(sets);

  VKMMathSetOfPointsND* copy = nullptr;
  Services::BuildData(copy, body->GetScans()[0]);
  VKMListPtrVKMMathVector tangents;
  ASSERT_EQ(Services::ComputeTangents(copy, {0, 1, 2, 99}, tangents), 4);
  // An end takes the step to its neighbour, an inner point the chord between both neighbours, and
  // a position out of range a zero vector that still counts.
  const VKMMathVector expected[] = {kB - kA, kC - kA, kC - kB, {}};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(*std::unique_ptr<VKMMathVector>(tangents[i + 1]), expected[i]);
  delete copy;
}

}  // namespace
}  // namespace vkm::test
