/*
 * Writes a fixed sequence of numbers, compares the exact bytes and reads them back in the same
 * order.
 */
#include "platform/base/VKMMathStream.h"

#include <gtest/gtest.h>

#include "platform/base/VKMError.h"

namespace {

TEST(Stream, IsLittleEndianWithoutLabelsAndRaisesAtItsEnd) {
  VKMMathStream out;
  out.WriteUShort(0x0102, "version");
  out.WriteLong(-2);
  out.WriteDouble(1.0);
  out.WriteUChar(7);
  const std::vector<std::uint8_t> bytes = {2, 1, 0xfe, 0xff, 0xff, 0xff, 0, 0,
                                           0, 0, 0,    0,    0xf0, 0x3f, 7};
  EXPECT_EQ(out.GetBytes(), bytes);

  VKMMathStream in(bytes);
  EXPECT_EQ(in.ReadUShort(), 0x0102);
  EXPECT_EQ(in.ReadLong(), -2);
  EXPECT_EQ(in.ReadDouble(), 1.0);
  // Only one byte is left; the failed read must not consume it, since the next line still reads 7.
  EXPECT_THROW(in.ReadULong(), VKMError);
  EXPECT_EQ(in.ReadUChar(), 7);
}

}  // namespace
