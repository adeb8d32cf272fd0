#pragma once

#include <unordered_map>
#include <vector>

class VKMCell;

/// A set of cells in insertion order, counted from 0. It owns none of them.
class VKMCellHashTable {
public:
  /// Answers false, and changes nothing, for a cell that is there already.
  bool Insert(VKMCell* cell) {
    if (!_positions.try_emplace(cell, Size()).second) return false;
    _cells.push_back(cell);
    return true;
  }

  int Size() const { return static_cast<int>(_cells.size()); }
  bool Contains(const VKMCell* cell) const { return _positions.contains(cell); }

  /// Null out of range.
  VKMCell* operator[](int position) const {
    return position >= 0 && position < Size() ? _cells[position] : nullptr;
  }

  /// The cell after `cell`: the first for null, and null after the last or for a stranger.
  VKMCell* Next(const VKMCell* cell) const {
    if (!cell) return (*this)[0];
    const auto found = _positions.find(cell);
    return found == _positions.end() ? nullptr : (*this)[found->second + 1];
  }

  auto begin() const { return _cells.begin(); }
  auto end() const { return _cells.end(); }

private:
  std::vector<VKMCell*> _cells;
  std::unordered_map<const VKMCell*, int> _positions;
};
