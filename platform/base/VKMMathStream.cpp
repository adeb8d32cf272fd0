#include "platform/base/VKMMathStream.h"

#include <bit>
#include <climits>
#include <utility>

#include "platform/base/VKMError.h"

VKMMathStream::VKMMathStream(std::vector<std::uint8_t> bytes) : _bytes(std::move(bytes)) {}

VKMMathStream::~VKMMathStream() = default;

void VKMMathStream::Require(std::size_t size) const {
  if (GetRemaining() < size) VKMError::Throw(VKMError("Read past the end of a stream"));
}

template <class Unsigned>
void VKMMathStream::Write(Unsigned bits) {
  for (std::size_t i = 0; i < sizeof bits; ++i) {
    _bytes.push_back(static_cast<std::uint8_t>(bits >> (CHAR_BIT * i)));
  }
}

template <class Unsigned>
Unsigned VKMMathStream::Read() {
  Require(sizeof(Unsigned));
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
    bits |= std::uint64_t{_bytes[_cursor++]} << (CHAR_BIT * i);
  }
  return static_cast<Unsigned>(bits);
}

void VKMMathStream::WriteUChar(std::uint8_t value, const char*) { Write(value); }
void VKMMathStream::WriteUShort(std::uint16_t value, const char*) { Write(value); }
void VKMMathStream::WriteULong(std::uint32_t value, const char*) { Write(value); }

void VKMMathStream::WriteLong(std::int32_t value, const char*) {
  Write(std::bit_cast<std::uint32_t>(value));
}

void VKMMathStream::WriteDouble(double value, const char*) {
  Write(std::bit_cast<std::uint64_t>(value));
}

std::uint8_t VKMMathStream::ReadUChar(const char*) { return Read<std::uint8_t>(); }
std::uint16_t VKMMathStream::ReadUShort(const char*) { return Read<std::uint16_t>(); }
std::uint32_t VKMMathStream::ReadULong(const char*) { return Read<std::uint32_t>(); }

std::int32_t VKMMathStream::ReadLong(const char*) {
  return std::bit_cast<std::int32_t>(Read<std::uint32_t>());
}

double VKMMathStream::ReadDouble(const char*) {
  return std::bit_cast<double>(Read<std::uint64_t>());
}
