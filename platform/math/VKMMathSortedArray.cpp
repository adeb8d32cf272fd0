/*
 * Sorts fixed-size records by computing a permutation of their indices and moving data only
 * afterwards. The `Order` overloads return that permutation, while the sorting methods apply it
 * through `SortInPlace`. The constructor checks the keys once, so the comparison can index fields
 * without further tests.
 */
#include "platform/math/VKMMathSortedArray.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/base/VKMError.h"

namespace {

/// A strict weak order even with NaN, which the sort needs to stay inside its range.
template <class Field>
bool Precedes(Field a, Field b) {
  return a < b || (std::isnan(b) && !std::isnan(a));
}

}  // namespace

VKMMathSortedArray::VKMMathSortedArray(int recordSize, std::vector<int> keys)
    : _recordSize(recordSize), _keys(std::move(keys)) {
  // Tests the `int` parameter, because `_recordSize` is unsigned and would hold a negative size as
  // a huge value.
  const auto isOutside = [recordSize](int key) { return key < 0 || key >= recordSize; };
  if (recordSize < 1 || std::ranges::any_of(_keys, isOutside)) {
    VKMError::Throw(VKMMathInputError("A sort key lies outside the record"));
  }
}

template <class Field>
std::vector<int> VKMMathSortedArray::OrderOf(std::span<const Field> records) const {
  std::vector<int> order(records.size() / _recordSize);
  std::iota(order.begin(), order.end(), 0);
  // Later keys only break ties. With keys 0 and 1, the records (1, 9), (1, 3), (0, 5) give the
  // order 2, 1, 0. Records equal in every key keep their order.
  std::stable_sort(order.begin(), order.end(), [&](int first, int second) {
    for (const int key : _keys) {
      const Field a = records[first * _recordSize + key];
      const Field b = records[second * _recordSize + key];
      if (Precedes(a, b)) return true;
      if (Precedes(b, a)) return false;
    }
    return false;
  });
  return order;
}

template <class Field>
void VKMMathSortedArray::SortInPlace(std::span<Field> records) const {
  // The copy is needed because the indices refer to the original positions, which the loop
  // overwrites.
  const std::vector<Field> unsorted(records.begin(), records.end());
  auto out = records.begin();
  // `Field` is spelled out because it cannot be deduced through the conversion from vector to
  // span.
  for (const int index : OrderOf<Field>(unsorted)) {
    out = std::copy_n(&unsorted[index * _recordSize], _recordSize, out);
  }
}

std::vector<int> VKMMathSortedArray::Order(std::span<const int> records) const {
  return OrderOf(records);
}

std::vector<int> VKMMathSortedArray::Order(std::span<const float> records) const {
  return OrderOf(records);
}

std::vector<int> VKMMathSortedArray::Order(std::span<const double> records) const {
  return OrderOf(records);
}

void VKMMathSortedArray::Sort(std::span<float> records) const { SortInPlace(records); }

void VKMMathSortedArray::Sort(std::span<double> records) const { SortInPlace(records); }

void VKMMathSortedArray::VKMMathMultIntDirSort(std::span<int> records) const {
  SortInPlace(records);
}
