#pragma once

#include <algorithm>
#include <vector>

/// Flags numbered from 1. Outside its size a flag reads as false and a write is ignored.
class VKMCldBitsArray {
public:
  VKMCldBitsArray() = default;
  explicit VKMCldBitsArray(int size) { SetSize(size); }

  /// Clears every flag; answers true.
  bool SetSize(int size) {
    _bits.assign(std::max(size, 0), false);
    return true;
  }
  int GetSize() const { return static_cast<int>(_bits.size()); }

  bool GetBitState(int number) const { return Holds(number) && _bits[number - 1]; }
  void SetBitState(int number, bool state) {
    if (Holds(number)) _bits[number - 1] = state;
  }

private:
  bool Holds(int number) const { return number >= 1 && number <= GetSize(); }

  std::vector<bool> _bits;
};
