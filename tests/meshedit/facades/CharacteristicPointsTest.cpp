/*
 * Looks for peaks, troughs and saddles of a terrain, by comparing a vertex with a ring around it.
 * The mesh and the cell variants share the templates below, so both must give the same points in
 * the same order.
 */
#include <gtest/gtest.h>

#include <memory>

#include "VKMCldDTMCharacteristicPoints.h"
#include "VKMMshDTMCharacteristicPoints.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

template <class Finder>
std::vector<int> Peaks(Finder& finder) {
  EXPECT_TRUE(finder.Run());
  int* numbers = nullptr;
  const int count = finder.GetPeaks(numbers);
  // The finder hands over an array made with new[]; it is freed after the result has been copied
  // from it.
  const std::unique_ptr<int[]> owner(numbers);
  return {numbers, numbers + count};
}

// The pointer comes by reference because the getter that sets it is another argument of the same
// call, and the order of arguments is not fixed.
void ExpectAt(int count, double*& xyz, const std::vector<VKMMathPoint>& places) {
  const std::unique_ptr<double[]> owner(xyz);
  ASSERT_EQ(count, std::ssize(places));
  for (int i = 0; i < count; ++i) EXPECT_LT(VKMMathPoint(xyz + 3 * i).DistanceTo(places[i]), 1e-9);
}

template <class Finder>
void ExpectEggBox(Finder& finder) {
  constexpr double kNear = VKMPIBY2;
  constexpr double kFar = 3 * VKMPIBY2;
  finder.SetRingRadius(0.6);
  ASSERT_TRUE(finder.Run());
  double* xyz = nullptr;
  ExpectAt(finder.GetPeaks(xyz), xyz, {{kNear, kNear, 1}, {kFar, kFar, 1}});
  ExpectAt(finder.GetTroughs(xyz), xyz, {{kFar, kNear, -1}, {kNear, kFar, -1}});
  // The other level crossings of the two sines lie on the border, where no whole ring fits.
  ExpectAt(finder.GetSaddles(xyz), xyz, {{VKMPI, VKMPI, 0}});
}

TEST(CharacteristicPoints, OfAnEggBox) {
  const IndexedMesh terrain = HeightFieldMesh(
      32, 32, VKM2PI, VKM2PI, [](double x, double y) { return std::sin(x) * std::sin(y); });
  const std::unique_ptr<VKMMshDTMCharacteristicPoints> onMesh(
      VKMMshDTMCharacteristicPoints::NewOper());
  EXPECT_FALSE(onMesh->Run());
  onMesh->SetMesh(MakePolyMesh(terrain));
  EXPECT_EQ(Peaks(*onMesh).size(), 2U) << "with the default radius";
  ExpectEggBox(*onMesh);

  const ScopedFactory factory;
  VKMCldDTMCharacteristicPoints copy;
  {
    VKMCldDTMCharacteristicPoints onCell;
    onCell.LoadMesh(MakeMesh(factory, terrain));
    // The copy must keep its loaded cell after the finder it came from is gone.
    copy = onCell;
  }
  ExpectEggBox(copy);
}

TEST(CharacteristicPoints, NeedAWholeRingThatIsLowEnough) {
  // The ring radius is 2 % of the diagonal, 1.13, so a peak must rise by 0.113.
  const auto vertexAt = [](int column, int row) { return 41 * row + column + 1; };
  const ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(factory, GridMesh(40, 40));
  const auto lift = [&](int column, int row, double height) {
    mesh->SetPointAt(vertexAt(column, row), VKMMathPoint(column, row, height));
  };
  lift(1, 5, 1);  // by the border
  // With a fifth of the height left on the ring, the rise is 0.8 * 0.13 = 0.104, too little; the
  // next one gives 0.8 * 0.145 = 0.116, enough.
  lift(10, 10, 0.13);
  lift(20, 10, 0.145);
  // Of two equally high neighbours, only the one with the lower number is reported.
  lift(30, 20, 1);  // a plateau of two
  lift(31, 20, 1);
  lift(10, 30, 1);  // beside a hidden vertex
  mesh->SetActiveAt(vertexAt(11, 30), false);

  // Along the cell's diagonal the ring lies on the flank, a fifth of the way up.
  VKMCldDTMCharacteristicPoints finder;
  finder.LoadMesh(mesh);
  EXPECT_EQ(Peaks(finder), (std::vector{vertexAt(20, 10), vertexAt(30, 20)}));
}

}  // namespace
}  // namespace vkm::test
