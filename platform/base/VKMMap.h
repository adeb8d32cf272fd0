#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/VKMError.h"

namespace vkm {

/// Three floats as a key. They compare exactly, with -0 equal to +0.
using FloatTriple = std::array<float, 3>;

/// Folds a key (an integer, a pointer, a float or an array of these) into 64 bits, of which the
/// high ones are well mixed.
template <class Key>
std::uint64_t HashKey(const Key& key) {
  constexpr std::uint64_t kGoldenRatio = 0x9e3779b97f4a7c15;
  std::uint64_t bits = 0;
  if constexpr (std::is_pointer_v<Key>) {
    bits = reinterpret_cast<std::uintptr_t>(key);
  } else if constexpr (std::is_floating_point_v<Key>) {
    bits = std::bit_cast<std::uint64_t>(key + 0.0);  // the sum turns -0 into +0
  } else if constexpr (std::is_integral_v<Key>) {
    bits = static_cast<std::uint64_t>(key);
  } else {
    for (const auto& part : key) bits = std::rotl(bits, 23) + HashKey(part);
  }
  return (bits ^ (bits >> 32)) * kGoldenRatio;
}

/// A hash set that numbers its keys from 0 in order of insertion, and iterates in that order.
template <class Key>
class OrderedSet {
public:
  static constexpr int kAbsent = -1;

  OrderedSet() = default;
  /// An empty set with room for `capacity` keys.
  explicit OrderedSet(int capacity) {
    if (capacity > 0) Rehash(static_cast<std::size_t>(capacity));
  }

  int Size() const { return static_cast<int>(_keys.size()); }
  bool IsEmpty() const { return _keys.empty(); }

  /// Answers whether the key is new.
  bool Insert(const Key& key) {
    const int size = Size();
    return Number(key) == size;
  }
  /// The number of the key, which is inserted if it is new.
  int Number(const Key& key) {
    if (2 * _keys.size() >= _slots.size()) Rehash(_keys.size() + 1);
    int& slot = _slots[FindSlot(key)];
    if (slot == kAbsent) {
      _keys.push_back(key);
      slot = Size() - 1;
    }
    return slot;
  }
  /// The number of the key, or `kAbsent`.
  int IndexOf(const Key& key) const { return _slots.empty() ? kAbsent : _slots[FindSlot(key)]; }
  bool Contains(const Key& key) const { return IndexOf(key) != kAbsent; }
  void RemoveAll() {
    _keys.clear();
    _slots.clear();
  }

  /// Raises the index error outside 0..Size() - 1.
  const Key& operator[](int index) const {
    if (index < 0 || index >= Size()) VKMError::Throw(VKMHWBIndexOutOfRangeError(index, 0, Size()));
    return _keys[index];
  }
  /// Walks a set of pointers: null gives the first, and the last gives null.
  Key Next(Key key) const requires std::is_pointer_v<Key> {
    const int next = IndexOf(key) + 1;
    return next < Size() ? _keys[next] : nullptr;
  }
  const std::vector<Key>& AsVector() const { return _keys; }
  auto begin() const { return _keys.begin(); }
  auto end() const { return _keys.end(); }

private:
  /// Linear probing in a table whose size is a power of two, and that is at most half full.
  std::size_t FindSlot(const Key& key) const {
    const std::uint64_t mask = _slots.size() - 1;
    std::size_t slot = HashKey(key) >> std::countl_zero(mask);
    while (_slots[slot] != kAbsent && !(_keys[_slots[slot]] == key)) slot = (slot + 1) & mask;
    return slot;
  }

  void Rehash(std::size_t capacity) {
    _slots.assign(std::bit_ceil(2 * capacity), kAbsent);
    for (int i = 0; i < Size(); ++i) _slots[FindSlot(_keys[i])] = i;
  }

  std::vector<Key> _keys;
  std::vector<int> _slots;
};

}  // namespace vkm

/// A hash map that iterates in order of insertion and owns nothing that its pointers point to.
/// A null value is an entry like any other.
template <class Key, class Value>
class VKMMap {
public:
  using Entry = std::pair<const Key&, const Value&>;

  /// Enough for `for (const auto& [key, value] : map)`.
  struct Iterator {
    const VKMMap* map;
    int index;

    Entry operator*() const { return {map->_keys[index], map->_values[index]}; }
    void operator++() { ++index; }
    bool operator==(const Iterator&) const = default;
  };

  VKMMap() = default;
  /// An empty map with room for `capacity` entries.
  explicit VKMMap(int capacity) : _keys(capacity) {}

  int Size() const { return _keys.Size(); }
  bool IsEmpty() const { return _keys.IsEmpty(); }

  /// Answers whether the key is new; if it is not, the first value stays.
  bool Insert(const Key& key, Value value) {
    if (!_keys.Insert(key)) return false;
    _values.push_back(std::move(value));
    return true;
  }
  /// The value of the key, inserted as `Value()` if the key is new.
  Value& operator[](const Key& key) {
    const int index = _keys.Number(key);
    _values.resize(Size());
    return _values[index];
  }
  /// Null for an absent key; valid until the next insertion.
  const Value* Find(const Key& key) const {
    const int index = _keys.IndexOf(key);
    return index < 0 ? nullptr : &_values[index];
  }
  Value* Find(const Key& key) { return const_cast<Value*>(std::as_const(*this).Find(key)); }
  bool Contains(const Key& key) const { return _keys.Contains(key); }
  void RemoveAll() {
    _keys.RemoveAll();
    _values.clear();
  }

  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, Size()}; }

private:
  vkm::OrderedSet<Key> _keys;
  std::vector<Value> _values;
};

class VKMCell;

using VKMMapOfIntToInt = VKMMap<int, int>;
using VKMMapOfIntToPtr = VKMMap<int, void*>;
using VKMMapOfPtrToPtr = VKMMap<const void*, void*>;
using VKMMapOfFloatsToInt = VKMMap<vkm::FloatTriple, int>;
using VKMCellHashTable = vkm::OrderedSet<VKMCell*>;
