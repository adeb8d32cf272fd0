#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/VKMError.h"

/// Growable, copyable list whose positions count from 1.
///
/// A bad position raises `VKMHWBIndexOutOfRangeError`. A list of pointers does not own what they
/// point to. The items are contiguous: range-for, `std::span` and the standard algorithms apply.
template <class T>
class VKMList {
public:
  using value_type = T;

  VKMList() = default;
  /// An empty list with room for `capacity` items.
  explicit VKMList(int capacity) { Reserve(capacity); }
  VKMList(std::initializer_list<T> items) : _items(items) {}
  explicit VKMList(std::vector<T> items) : _items(std::move(items)) {}

  int Size() const { return static_cast<int>(_items.size()); }
  bool IsEmpty() const { return _items.empty(); }
  void Reserve(int capacity) { _items.reserve(std::max(capacity, 0)); }
  /// Cuts the list, or pads it with `filler`.
  void Resize(int size, const T& filler = T()) { _items.resize(std::max(size, 0), filler); }

  T& operator[](int position) { return _items[Offset(position)]; }
  const T& operator[](int position) const { return _items[Offset(position)]; }

  /// Answers 0.
  int Append(T item) {
    _items.push_back(std::move(item));
    return 0;
  }
  /// Appends every item of `other`, which may be this list. Answers 0.
  int Append(const VKMList& other) {
    const int count = other.Size();
    for (int i = 0; i < count; ++i) _items.push_back(other._items[i]);
    return 0;
  }
  /// The item gets `position`, in 1..Size() + 1.
  void InsertAt(int position, T item) {
    if (position != Size() + 1) vkm::CheckIndex(position, Size());
    _items.insert(_items.begin() + (position - 1), std::move(item));
  }

  /// Position of the first item equal to `item` at or after `from`, or 0.
  int Locate(const T& item, int from = 1) const {
    for (int position = std::max(from, 1); position <= Size(); ++position) {
      if (_items[position - 1] == item) return position;
    }
    return 0;
  }

  void RemovePosition(int position) { _items.erase(_items.begin() + Offset(position)); }
  /// Removes the first item equal to `item`; answers the position that it had, or 0.
  int RemoveValue(const T& item) {
    const int position = Locate(item);
    if (position != 0) RemovePosition(position);
    return position;
  }
  void RemoveAll() { _items.clear(); }
  /// Keeps the first of equal items, in their order; answers how many went.
  int RemoveDuplicates() {
    const std::vector<bool> repeated = FindRepeated();
    const int before = Size();
    int kept = 0;
    for (int i = 0; i < before; ++i) {
      if (repeated[i]) continue;
      if (kept != i) _items[kept] = std::move(_items[i]);
      ++kept;
    }
    _items.erase(_items.begin() + kept, _items.end());
    return before - kept;
  }

  void Swap(int first, int second) { std::swap((*this)[first], (*this)[second]); }
  /// Sorts in ascending order. Not for pointers, whose order changes from run to run.
  void QuickSort() requires(!std::is_pointer_v<T>) { std::sort(_items.begin(), _items.end()); }

  /// The same items, counted from 0.
  const std::vector<T>& AsVector() const { return _items; }
  T* begin() { return _items.data(); }
  T* end() { return _items.data() + _items.size(); }
  const T* begin() const { return _items.data(); }
  const T* end() const { return _items.data() + _items.size(); }

  friend bool operator==(const VKMList& a, const VKMList& b) { return a._items == b._items; }

private:
  int Offset(int position) const {
    vkm::CheckIndex(position, Size());
    return position - 1;
  }

  /// Tells for each item whether an equal one precedes it.
  std::vector<bool> FindRepeated() const {
    std::vector<bool> repeated(_items.size());
    if constexpr (std::is_scalar_v<T>) {
      std::vector<int> order(_items.size());
      std::iota(order.begin(), order.end(), 0);
      std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return std::is_lt(std::weak_order(_items[a], _items[b]));
      });
      for (int i = 1; i < Size(); ++i) {
        repeated[order[i]] = _items[order[i]] == _items[order[i - 1]];
      }
    } else {
      for (int i = 0; i < Size(); ++i) repeated[i] = Locate(_items[i]) <= i;
    }
    return repeated;
  }

  std::vector<T> _items;
};

/// The header of each class names its own lists: `using VKMListPtrVKMEdge = VKMListPtr<VKMEdge>;`.
template <class T>
using VKMListPtr = VKMList<T*>;
template <class T>
using VKMListVal = VKMList<T>;

using VKMRawCollint = VKMList<int>;
using VKMRawCollVKMLONG32 = VKMList<std::int32_t>;
using VKMRawCollfloat = VKMList<float>;
using VKMRawColldouble = VKMList<double>;
using VKMRawCollPV = VKMList<void*>;
using VKMListPtrHWBVoidP = VKMList<void*>;
