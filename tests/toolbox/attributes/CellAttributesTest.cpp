/*
 * Checks how the segment attribute and the survey point attribute of a cell are stored, linked and
 * copied. BytesOf and Read turn an attribute into raw bytes and back, so whole streams can be
 * compared with little-endian arrays laid out by hand. Links to bodies travel as persistent tags,
 * which need a factory in the stream to be resolved. MarksOf shows the survey marks as a vector,
 * in which a position without a value stands out as -1.
 */
#include <gtest/gtest.h>

#include "VKMCldSegmentAttr.h"
#include "VKMCldSurveyPntAttr.h"
#include "platform/base/VKMDictionary.h"
#include "platform/topology/VKMBody.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"

namespace {

using namespace vkm::test;
using Bytes = std::vector<std::uint8_t>;
using Links = std::vector<const VKMIHWBObject*>;

Bytes BytesOf(const VKMHWBStreamAttribute& attribute) {
  VKMHWBStream stream;
  attribute.Stream(stream);
  return stream.GetBytes();
}

void Read(VKMHWBStreamAttribute& attribute, const Bytes& bytes, VKMGeoFactory* factory = nullptr) {
  VKMHWBStream stream(bytes, factory);
  attribute.UnStream(stream);
}

/// -1 where there is no value.
std::vector<int> MarksOf(const VKMCldSurveyPntAttr& attribute) {
  int count = 0;
  attribute.GetNbAttributes(count);
  std::vector<int> marks(count, -1);
  // The result is not checked: where there is no value, the call leaves the -1 standing. Positions
  // count from 1.
  for (int i = 0; i < count; ++i) attribute.GetAttribute(i + 1, marks[i]);
  return marks;
}

TEST(CellAttributes, AreBoundToTheLibraryByName) {
  for (const char* name : {"VKMCldSegmentAttrId", "VKMCldSurveyPntAttrId"}) {
    EXPECT_NE(VKMHWBAttrId::Find(name), nullptr);
    const auto binder = VKMFillDictionary::CreateExtension<VKMIHWBDomainBinder>(name);
    ASSERT_TRUE(binder);
    EXPECT_STREQ(binder->GetAttrIdName(), name);
  }
}

TEST(SegmentAttr, MatchesHandWrittenBytesBothWays) {
  const auto attribute = vkm::MakeRef<VKMCldSegmentAttr>();
  // The type fills bytes 0 to 3, the axis and the two centres take 24 bytes each from 4, 28 and
  // 52, the radii start at 76 and 84, the colour is 92 to 94, the tag of the face starts at 95 and
  // the count of trimmed bodies at 99.
  Bytes bytes(103);
  bytes[92] = bytes[93] = bytes[94] = 99;
  EXPECT_EQ(BytesOf(*attribute), bytes);

  // The double whose top byte is 0x40 + n, and the rest 0, is 2^(16 n + 1).
  bytes[0] = 4;
  // Byte 23 of the axis is the top byte of its z, so 0x40 there reads as 2; 0xC0 adds the sign bit
  // and reads as -2.
  bytes[4 + 23] = 0x40;
  bytes[28 + 7] = 0xC0;
  bytes[52 + 15] = 0x40;
  bytes[76 + 7] = 0x40;
  bytes[84 + 7] = 0x41;
  bytes[93] = 7;
  attribute->SetType(4);
  attribute->SetAxis1({0, 0, 2});
  attribute->SetCenter1({-2, 0, 0});
  attribute->SetCenter2({0, 2, 0});
  attribute->SetRad1(2);
  attribute->SetRad2(131072);
  attribute->SetColor(99, 7, 99);
  EXPECT_EQ(BytesOf(*attribute), bytes);

  const auto restored = vkm::MakeRef<VKMCldSegmentAttr>();
  Read(*restored, bytes);
  EXPECT_EQ(BytesOf(*restored), bytes);

  // Clears the type and the geometry, bytes 0 to 91, and leaves the colour 99, 7, 99.
  restored->RAZType();
  std::fill_n(bytes.begin(), 92, 0);
  EXPECT_EQ(BytesOf(*restored), bytes);
}

TEST(SegmentAttr, LinksFollowTheBodiesThroughEditsCopiesAndStreams) {
  const vkm::ScopedFactory factory;
  VKMCldCell* const cell = MakeMesh(factory, GridMesh(1, 1));
  VKMCldCell* const other = MakeMesh(factory, GridMesh(1, 1));
  VKMBody* const face = factory->CreateBody();
  VKMBody* const first = factory->CreateBody();
  VKMBody* const second = factory->CreateBody();
  EXPECT_EQ(VKMCldSegmentAttr::DuplicateSegmentAttr(cell, nullptr), E_INVALIDARG);
  // A source without the attribute is no error, and the target gets none. With 0 GetSegmentAttr
  // only looks; with 1, as below, it creates what is missing.
  EXPECT_EQ(VKMCldSegmentAttr::DuplicateSegmentAttr(cell, other), S_OK);
  EXPECT_EQ(VKMCldSegmentAttr::GetSegmentAttr(other, 0), nullptr);

  VKMCldSegmentAttr* const attribute = VKMCldSegmentAttr::GetSegmentAttr(cell, 1);
  // Both setters run twice because the second call must replace the first. What remains is the
  // cell itself, face, first and second; the null entry gives no link.
  attribute->SetBodyFace(second);
  attribute->SetBodyFace(face);
  attribute->SetBodyTrimmed({first, first, face});
  attribute->SetBodyTrimmed({first, nullptr, second});
  EXPECT_EQ(attribute->GetLinks().size(), 4U);

  VKMCldSegmentAttr::DuplicateSegmentAttr(cell, other);
  EXPECT_EQ(VKMCldSegmentAttr::GetSegmentAttr(other, 0)->GetLinks(),
            (Links{other, face, first, second}));
  Bytes bytes = BytesOf(*VKMCldSegmentAttr::GetSegmentAttr(other, 0));
  // The three extra tags are first, null and second: the null is written too, but is gone from the
  // list read back.
  ASSERT_EQ(bytes.size(), 103U + 3 * 4);

  const auto restored = vkm::MakeRef<VKMCldSegmentAttr>();
  Read(*restored, bytes, factory);
  VKMListPtrVKMBody trimmed;
  restored->GetBodyTrimmed(trimmed);
  EXPECT_EQ(trimmed, (VKMListPtrVKMBody{first, second}));
  EXPECT_EQ(restored->GetLinks(), (Links{face, first, second}));

  // Byte 95 is the low byte of the face's tag. It now names a cell, which is no body, so that link
  // is dropped and the others stand.
  bytes[95] = static_cast<std::uint8_t>(cell->GetPersistentTag());
  Read(*restored, bytes, factory);
  EXPECT_EQ(restored->GetLinks(), (Links{first, second}));
  Read(*restored, bytes);
  EXPECT_TRUE(restored->GetLinks().empty());
}

TEST(CellAttributes, AShortStreamOrAWrongCountRaises) {
  const VKMRef<VKMHWBStreamAttribute> attributes[] = {vkm::MakeRef<VKMCldSegmentAttr>(),
                                                      vkm::MakeRef<VKMCldSurveyPntAttr>()};
  for (const auto& attribute : attributes) {
    Bytes bytes = BytesOf(*attribute);
    // Tries each proper prefix, from no byte at all to one byte short.
    for (auto end = bytes.begin(); end != bytes.end(); ++end) {
      EXPECT_THROW(Read(*attribute, {bytes.begin(), end}), VKMError);
    }
    // An empty attribute of either type ends with a four-byte count. A top byte of 0x7F makes it
    // 2130706432, far more than the stream can hold, and 0xFF makes it negative.
    for (const std::uint8_t topOfCount : {0x7F, 0xFF}) {
      bytes.back() = topOfCount;
      EXPECT_THROW(Read(*attribute, bytes), VKMError);
    }
  }
}

TEST(SurveyAttr, MatchesHandWrittenBytesAndAppendsOnReading) {
  const auto marks = vkm::MakeRef<VKMCldSurveyPntAttr>();
  EXPECT_EQ(BytesOf(*marks), (Bytes{1, 0, 0, 0, 0, 0}));
  // After two leading bytes come the count 2 and the marks 7 + 256 = 263 and -1.
  const Bytes bytes{3, 0, 2, 0, 0, 0, 7, 1, 0, 0, 255, 255, 255, 255};
  Read(*marks, bytes);
  EXPECT_EQ(BytesOf(*marks), bytes);
  Read(*marks, bytes);
  EXPECT_EQ(MarksOf(*marks), (std::vector{263, -1, 263, -1}));
}

TEST(SurveyAttr, MissingBlocksReadAsZeros) {
  const auto marks = vkm::MakeRef<VKMCldSurveyPntAttr>();
  marks->SetNbAttributes(2000);
  Bytes zeros(6 + 4 * 2000);
  zeros[0] = 1;
  zeros[2] = 2000 % 256;
  zeros[3] = 2000 / 256;
  EXPECT_EQ(BytesOf(*marks), zeros);
  // Nothing has been stored yet, so the queries give no value, although the stream writes zeros.
  EXPECT_EQ(MarksOf(*marks), std::vector(2000, -1));

  // The 7 travels from 5000 to 1 and on to 2; then 1500, which holds no mark, puts a 0 at 1.
  marks->SetAttribute(5000, 7);
  EXPECT_TRUE(marks->SwapAttributes(5000, 1));
  EXPECT_TRUE(marks->MoveAttribute(1, 2));
  EXPECT_TRUE(marks->MoveAttribute(1500, 1));
  EXPECT_TRUE(marks->RemoveAttribute(3000));
  EXPECT_FALSE(marks->MoveAttribute(2, 5001));
  EXPECT_FALSE(marks->SetAttribute(0, 1));
  EXPECT_FALSE(marks->CopyAttribute(nullptr, 1, 1));
  marks->SetNbAttributes(3);
  EXPECT_EQ(MarksOf(*marks), (std::vector{0, 7, 0}));
}

TEST(SurveyAttr, TransfersMarksAsOnesToCoincidentPointsPastHoles) {
  const vkm::ScopedFactory factory;
  VKMCldBody* const body = MakeCloudBody(factory);
  VKMCldPolygon* const source = AddMesh(body, GridMesh(1, 1));
  // A gap of 5e-4 still counts as coincident. The point (1, 1) is position 4 in the source and 5
  // here, and the hole at 3 must not shift it.
  VKMCldPolygon* const target = MakeMesh(factory, Moved(GridMesh(2, 1), VKMMathVector(0, 0, 5e-4)));
  target->RemovePointAt(3);
  VKMCldSurveyPntAttr::TransferSurveyPointsAttributes(target, body);
  EXPECT_EQ(target->GetAttribute<VKMCldSurveyPntAttr>(), nullptr);

  auto* const marks = new VKMCldSurveyPntAttr;
  source->PutAttribute(marks);
  marks->SetAttribute(4, 7);
  source->SetColorAt(4, VKMCldColor{1, 2, 3, 4});
  source->SetByteAt(4, 9);
  VKMCldSurveyPntAttr::TransferSurveyPointsAttributes(target, body);
  // The 7 arrives as 1, and a point without a marked partner gets 0.
  EXPECT_EQ(MarksOf(*target->GetAttribute<VKMCldSurveyPntAttr>()), (std::vector{0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(target->GetColorAt(5), source->GetColorAt(4));
  EXPECT_EQ(target->GetByteAt(5), 9);

  EXPECT_EQ(VKMCldSurveyPntAttr::DuplicateAttributes(source, source), nullptr);
  // This copy goes by position and keeps the value, so four marks replace the six.
  marks->ReportClonableAttributes(nullptr, source, target);
  EXPECT_EQ(MarksOf(*target->GetAttribute<VKMCldSurveyPntAttr>()), (std::vector{0, 0, 0, 7}));
}

}  // namespace
