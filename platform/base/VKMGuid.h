#pragma once

#include <array>
#include <compare>
#include <cstdint>

/// A 128-bit identifier, written `{0x01234567, 0x89ab, 0xcdef, {0x01, ...}}`.
struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::array<std::uint8_t, 8> Data4 = {};

  friend auto operator<=>(const GUID&, const GUID&) = default;
};

/// Identifier of an interface.
using IID = GUID;

namespace vkm {

/// The identifier of a class or interface name: the same in every run and on every machine.
constexpr GUID GuidFromName(const char* name) {
  // Two 64-bit FNV-1a hashes; the second also takes in the first, so that the halves differ.
  constexpr std::uint64_t kBasis = 0xcbf29ce484222325;
  constexpr std::uint64_t kPrime = 0x100000001b3;
  std::uint64_t high = kBasis;
  std::uint64_t low = kBasis;
  for (; *name != '\0'; ++name) {
    high = (high ^ static_cast<unsigned char>(*name)) * kPrime;
    low = (low ^ (high >> 32)) * kPrime;
  }
  GUID guid{static_cast<std::uint32_t>(high >> 32), static_cast<std::uint16_t>(high >> 16),
            static_cast<std::uint16_t>(high)};
  for (std::uint8_t& byte : guid.Data4) {
    byte = static_cast<std::uint8_t>(low);
    low >>= 8;
  }
  return guid;
}

}  // namespace vkm
