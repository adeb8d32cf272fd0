/*
 * Checks that the two version identifiers hold the expected bytes in memory, and that the last
 * level of both operators is 1.
 */
#include "VKMCldOperatorsConfigurations.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

using Bytes = std::array<std::uint8_t, 16>;

Bytes InMemory(const GUID& guid) {
  // The copy takes exactly 16 bytes: a smaller GUID would be read past its end and a larger one
  // cut short, so the size is settled at compile time.
  static_assert(sizeof(GUID) == 16);
  Bytes bytes;
  std::memcpy(bytes.data(), &guid, bytes.size());
  return bytes;
}

TEST(OperatorsConfigurations, IdentifiersHaveTheLayoutOfTheirWrittenForm) {
  // 741c063d-3994-41d4-9d73-74919796076f and fbf09f26-dda8-423f-8ebe-98c2c41af757: the first three
  // fields little-endian, the last eight bytes in order.
  EXPECT_EQ(InMemory(VKMCldOperatorsConfigurations::GetCurveOnSupportVersionUUID()),
            (Bytes{0x3d, 0x06, 0x1c, 0x74, 0x94, 0x39, 0xd4, 0x41, 0x9d, 0x73, 0x74, 0x91, 0x97,
                   0x96, 0x07, 0x6f}));
  EXPECT_EQ(InMemory(VKMCldOperatorsConfigurations::GetTessellateVersionUUID()),
            (Bytes{0x26, 0x9f, 0xf0, 0xfb, 0xa8, 0xdd, 0x3f, 0x42, 0x8e, 0xbe, 0x98, 0xc2, 0xc4,
                   0x1a, 0xf7, 0x57}));
  EXPECT_EQ(VKMCldOperatorsConfigurations::GetCurveOnSupportLastLevel(), 1);
  EXPECT_EQ(VKMCldOperatorsConfigurations::GetTessellateLastLevel(), 1);
}

}  // namespace
