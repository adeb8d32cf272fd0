#pragma once

#include <span>
#include <vector>

#include "platform/base/VKMExport.h"

/// A stable ascending sort of records, stored one after another, by some of their fields.
///
/// NaN sorts last. Values after the last whole record stay where they are.
class VKM_EXPORT VKMMathSortedArray {
public:
  /// `keys` are field positions, from 0, the most significant first. A record size below 1 or a key
  /// outside the record raises `VKMMathInputError`.
  VKMMathSortedArray(int recordSize, std::vector<int> keys);

  /// The indices of the records, from 0, in sorted order. The records do not move.
  std::vector<int> Order(std::span<const int> records) const;
  std::vector<int> Order(std::span<const float> records) const;
  std::vector<int> Order(std::span<const double> records) const;

  /// Sorts the records in place.
  void Sort(std::span<float> records) const;
  void Sort(std::span<double> records) const;
  void VKMMathMultIntDirSort(std::span<int> records) const;

private:
  template <class Field>
  std::vector<int> OrderOf(std::span<const Field> records) const;
  template <class Field>
  void SortInPlace(std::span<Field> records) const;

  std::size_t _recordSize;
  std::vector<int> _keys;
};
