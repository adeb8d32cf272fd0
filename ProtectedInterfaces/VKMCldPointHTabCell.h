#pragma once

#include <bit>

#include "VKMCloudHTabCell.h"

/// Hash cell of one float point. A table of these cells holds no other kind.
///
/// The key is the bit pattern of the float sum (x + y) + z, so points with equal sums share a key.
/// Two cells are equal when their coordinates are: -0 equals +0, and NaN equals nothing.
class VKM_EXPORT VKMCldPointHTabCell final : public VKMCloudHTabCell {
public:
  /// `number` is the creator's, typically the index of the point in the mesh being built.
  VKMCldPointHTabCell(float x, float y, float z, int number)
      : _x(x), _y(y), _z(z), _number(number), _key(KeyOf(x, y, z)) {}

  unsigned int GetKey() const override { return _key; }

  bool IsEqual(const VKMCloudHTabCell* other) const override {
    const auto* point = static_cast<const VKMCldPointHTabCell*>(other);
    return point && _x == point->_x && _y == point->_y && _z == point->_z;
  }

  float GetX() const { return _x; }
  float GetY() const { return _y; }
  float GetZ() const { return _z; }
  int GetNumber() const { return _number; }

private:
  static unsigned int KeyOf(float x, float y, float z) {
    // Adding +0 turns a sum of -0 into +0: the two are equal and need the same bits.
    return std::bit_cast<unsigned int>(((x + y) + z) + 0.0f);
  }

  float _x;
  float _y;
  float _z;
  int _number;
  unsigned int _key;
};
