/*
 * Checks how colours and other data reach a point from its neighbours or from another cell. One
 * test blends colours along an edge and over a triangle, another matches points by their number
 * across the cells of one body, and the last reads a cell's colour through output parameters.
 */
#include "VKMCldColorServices.h"

#include <gtest/gtest.h>

#include "platform/cloud/VKMCldCellAttributes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace {

using namespace vkm::test;

TEST(ColorServices, InterpolatesInsideAndAveragesOutside) {
  const vkm::ScopedFactory factory;
  VKMCldCloud* const cloud = MakeCloud(
      factory, Moved<VKMMathPoint>({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {3.3, 2, 1}, {30, 0, 0}}));
  cloud->SetColorAt(1, VKMCldColor{0, 100, 255, 255});
  cloud->SetColorAt(2, VKMCldColor{250, 51, 0, 255});
  // Corner 3 has no colour yet, so point 4 gets none.
  VKMCldColorServices::SetPointColorFromTriangle(cloud, 4, 1, 2, 3);
  EXPECT_FALSE(cloud->GetColorAt(4));

  VKMCldColorServices::SetPointColorFromEdge(cloud, 4, 1, 2);
  // Point 4 falls at 0.33 of the edge, and 0.33 * 250 = 82.5 is truncated. Point 5 falls past the
  // end and takes the mean, such as (100 + 51) / 2, cut to 75.
  EXPECT_EQ(cloud->GetColorAt(4).value()[0], 82);
  VKMCldColorServices::SetPointColorFromEdge(cloud, 5, 1, 2);
  EXPECT_EQ(cloud->GetColorAt(5), (VKMCldColor{125, 75, 127, 255}));

  cloud->SetColorAt(3, VKMCldColor{0, 0, 0, 255});
  VKMCldColorServices::SetPointColorFromTriangle(cloud, 4, 1, 2, 3);
  EXPECT_EQ(cloud->GetColorAt(4).value()[0], 82);
  // Corner 1 weighs 1 - 0.33 - 0.2 = 0.47, and 0.47 * 255 = 119.85.
  EXPECT_EQ(cloud->GetColorAt(4).value()[2], 119);
  VKMCldColorServices::SetPointColorFromTriangle(cloud, 5, 1, 2, 3);
  EXPECT_EQ(cloud->GetColorAt(5), (VKMCldColor{83, 50, 85, 255}));
}

TEST(ColorServices, TransfersDataByPointNumber) {
  const vkm::ScopedFactory factory;
  VKMCldBody* const body = MakeCloudBody(factory);
  VKMCldCloud* const source = AddCloud(body, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  VKMCldCloud* const later = AddCloud(body, {});
  later->SetTextAt(later->AddPointByNumber(1), "later");
  const VKMCldColor red{255, 0, 0, 0};
  source->SetColorAt(1, red);
  source->SetColorAt(3, red);
  source->SetTextAt(1, "first");
  VKMCldCloud* const target = factory->CreateCldCloud(body);
  // Number 2 sits at position 1 and number 1 at position 2, so confusing the two would show.
  for (const int number : {2, 1}) target->SetByteAt(target->AddPointByNumber(number), 5);

  const int numbers[] = {1, 2, 3, 99};
  VKMCldColorServices::TransferColors(source, target, 4, numbers);
  EXPECT_FALSE(target->GetColorAt(1));
  EXPECT_EQ(target->GetColorAt(2), red);

  const int positions[] = {1, 2};
  for (const bool clearMissing : {false, true}) {
    // Position 1 takes the data of number 1 from the first cell that has it, not "later". Number 2
    // has no data, so position 2 keeps its own until clearMissing is true.
    VKMCldColorServices::TransferAttributes(target, body, 2, positions, numbers, clearMissing);
    EXPECT_EQ(target->GetColorAt(1), red);
    EXPECT_EQ(target->GetTextAt(1), "first");
    EXPECT_EQ(target->GetColorAt(2).has_value(), !clearMissing);
    EXPECT_EQ(target->GetByteAt(2).has_value(), !clearMissing);
    EXPECT_EQ(body->GetStatusByNumber(2), 0);
  }
}

TEST(ColorServices, ReadsTheColorOfACellThatHasNoName) {
  const vkm::ScopedFactory factory;
  VKMCldCloud* const cloud = MakeCloud(factory, {});
  VKMCldCellAttributes::GetCellAttributes(cloud, true)->SetCellColor({{1, 2, 3}});
  // The nines reveal an output that is not written.
  std::array<unsigned char, 5> out{9, 9, 9, 9, 9};
  VKMUnicodeString name = "stale";
  VKMCldColorServices::GetCellColorAndName(cloud, out[0], out[1], out[2], out[3], name, out[4]);
  EXPECT_EQ(out, (std::array<unsigned char, 5>{1, 2, 3, 1, 0}));
  EXPECT_TRUE(name == VKMUnicodeString());
}

}  // namespace
