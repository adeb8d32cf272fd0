#include <gtest/gtest.h>

#include <memory>

#include "VKMCldScanServices.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

using Services = VKMCldScanServices;
using Polyline = std::vector<VKMMathPoint>;
using Polylines = std::vector<Polyline>;

VKMListPtrVKMMathSetOfPointsND NewSets(const Polylines& polylines) {
  VKMListPtrVKMMathSetOfPointsND sets;
  for (const Polyline& points : polylines) sets.Append(new VKMMathSetOfPointsND(points));
  return sets;
}

Polylines TakeSets(const VKMListPtrVKMMathSetOfPointsND& sets) {
  Polylines polylines;
  for (auto* set : sets)
    polylines.push_back(std::unique_ptr<VKMMathSetOfPointsND>(set)->GetPoints());
  return polylines;
}

const VKMMathPoint kA{0, 0, 1}, kB{4, 0, 1}, kC{4, 4, 1}, kD{0, 4, 1}, kFar{9, 9, 9};

TEST(ScanServices, ChainsTheShuffledSidesOfASquare) {
  const VKMMathPoint further{20, 9, 9};
  auto sets =
      NewSets({{kA, kB}, {kD, kC}, {kFar}, {}, {kA, kD}, {kB, kA}, {kFar, further}, {kC, kB}});
  VKMRawCollint closed{7};
  Services::PointsReorg(sets, closed, 0.001);
  EXPECT_EQ(closed, (VKMRawCollint{1, 0}));
  EXPECT_EQ(TakeSets(sets), (Polylines{{kA, kD, kC, kB, kA}, {further, kFar}}));
}

TEST(ScanServices, JoinsWithinADistanceAndNotesTheSmallestGap) {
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

TEST(ScanServices, SplitsAClosedScanAtItsTouchPoints) {
  using Loops = std::vector<std::vector<int>>;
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
  const VKMCldCloud* points = MakeCloud(factory, Polyline(7));
  for (const auto& c : cases) {
    VKMCldScan* scan = factory->CreateCldScan(points);
    for (const int number : c.numbers) scan->AddPointByNumber(number);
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

TEST(ScanServices, GoesFromSetsToScansAndBack) {
  const ScopedFactory factory;
  const auto sets = NewSets({{kA, kB, kC}, {kFar}, {kB, kA}});
  VKMCldBody* body = Services::CreateCldBodyFromSet(factory.GetProtected(), sets, true, true);
  EXPECT_EQ(body->GetCellCount(), 1);
  EXPECT_EQ(PolylinesOf(*body), (Polylines{{kA, kB, kC}, {kB, kA}}));
  EXPECT_FALSE(Services::CreateCldBodyFromSet(factory.GetProtected(), {sets[2]}, true, true));
  EXPECT_FALSE(Services::ScanIntersectionIndex(body->GetScans()[0], body->GetScans()[1]));
  EXPECT_TRUE(Services::OneIsIncludedInTwo(sets[3], sets[1], 0));
  EXPECT_FALSE(Services::OneIsIncludedInTwo(sets[1], sets[3], 3.9));
  TakeSets(sets);

  VKMMathSetOfPointsND* copy = nullptr;
  Services::BuildData(copy, body->GetScans()[0]);
  VKMListPtrVKMMathVector tangents;
  ASSERT_EQ(Services::ComputeTangents(copy, {0, 1, 2, 99}, tangents), 4);
  const VKMMathVector expected[] = {kB - kA, kC - kA, kC - kB, {}};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(*std::unique_ptr<VKMMathVector>(tangents[i + 1]), expected[i]);
  delete copy;
}

}  // namespace
}  // namespace vkm::test
