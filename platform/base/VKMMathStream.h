#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/VKMExport.h"

/// A little-endian buffer in memory. Writing appends; reading goes on from the start.
///
/// Labels document the calls and are not stored. Reading past the end raises `VKMError` and
/// consumes nothing.
class VKM_EXPORT VKMMathStream {
public:
  VKMMathStream() = default;
  /// A stream from which to read `bytes`.
  explicit VKMMathStream(std::vector<std::uint8_t> bytes);
  virtual ~VKMMathStream();

  const std::vector<std::uint8_t>& GetBytes() const { return _bytes; }
  /// Number of bytes not yet read.
  std::size_t GetRemaining() const { return _bytes.size() - _cursor; }

  void WriteUChar(std::uint8_t value, const char* label = "");
  void WriteUShort(std::uint16_t value, const char* label = "");
  void WriteLong(std::int32_t value, const char* label = "");
  void WriteULong(std::uint32_t value, const char* label = "");
  void WriteDouble(double value, const char* label = "");

  std::uint8_t ReadUChar(const char* label = "");
  std::uint16_t ReadUShort(const char* label = "");
  std::int32_t ReadLong(const char* label = "");
  std::uint32_t ReadULong(const char* label = "");
  double ReadDouble(const char* label = "");

  /// Points and vectors are three doubles. They are templates because their types lie above this
  /// folder: any type with `x`, `y`, `z` and a constructor from three doubles will do.
  template <class Point>
  void WritePoint(const Point& point, const char* label = "") {
    for (const double value : {point.x, point.y, point.z}) WriteDouble(value, label);
  }
  template <class Vector>
  void WriteVector(const Vector& vector, const char* label = "") {
    WritePoint(vector, label);
  }
  template <class Point>
  void ReadPoint(Point& point, const char* label = "") {
    Require(3 * sizeof(double));
    // Braces evaluate from left to right.
    point = Point{ReadDouble(label), ReadDouble(label), ReadDouble(label)};
  }
  template <class Vector>
  void ReadVector(Vector& vector, const char* label = "") {
    ReadPoint(vector, label);
  }

private:
  void Require(std::size_t size) const;
  template <class Unsigned>
  void Write(Unsigned bits);
  template <class Unsigned>
  Unsigned Read();

  std::vector<std::uint8_t> _bytes;
  std::size_t _cursor = 0;
};
