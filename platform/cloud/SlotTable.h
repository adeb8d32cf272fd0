#pragma once

#include <span>
#include <utility>
#include <vector>

namespace vkm {

/// One value for each number from 1, stored only as far as one was ever written. A slot that was
/// not written holds `Value()`.
template <class Value>
class SlotTable {
public:
  Value Get(int number) const { return Holds(number) ? _values[number - 1] : Value(); }

  /// The number must be 1 or more.
  void Set(int number, Value value) {
    if (!Holds(number)) {
      if (value == Value()) return;
      _values.resize(number);
    }
    _values[number - 1] = std::move(value);
  }

  /// Empties a slot and answers what it held.
  Value Take(int number) {
    return Holds(number) ? std::exchange(_values[number - 1], {}) : Value();
  }

  /// Moves the values from `number` on up by one.
  void Insert(int number) {
    if (Holds(number)) _values.emplace(_values.begin() + (number - 1));
  }

  void Swap(int first, int second) {
    Value held = Take(first);
    Set(first, Take(second));
    Set(second, std::move(held));
  }

  /// `newNumbers[old]` is the new number of each slot, or 0 to drop it.
  void Renumber(std::span<const int> newNumbers) {
    SlotTable renumbered;
    for (int old = 1; Holds(old) && old < std::ssize(newNumbers); ++old) {
      if (newNumbers[old] != 0) renumbered.Set(newNumbers[old], Take(old));
    }
    *this = std::move(renumbered);
  }

  /// For a table of numbers: replaces each by `newNumbers[number]`.
  void Translate(std::span<const int> newNumbers) {
    for (Value& value : _values) value = value < std::ssize(newNumbers) ? newNumbers[value] : 0;
  }

  /// The slots that are stored, from number 1 on.
  std::span<const Value> Stored() const { return _values; }

private:
  bool Holds(int number) const { return number >= 1 && number <= std::ssize(_values); }

  std::vector<Value> _values;
};

}  // namespace vkm
