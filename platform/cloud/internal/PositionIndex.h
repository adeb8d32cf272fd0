#pragma once

#include <span>
#include <unordered_map>
#include <vector>

namespace vkm {

/// Maps point numbers to the positions at which a cell lists them.
///
/// Most cells list one run of the point set, which an array covers. A small cell scattered over a
/// large set goes to a hash table instead, so that the memory follows the size of the cell.
class PositionIndex {
public:
  /// `numbers[p - 1]` is the point number at position p, 0 for a hole.
  explicit PositionIndex(std::span<const int> numbers);

  /// The lowest position of a number, or 0.
  int First(int number) const;
  /// Its further positions, rising.
  std::span<const int> Repeats(int number) const;

  /// The position must be higher than all that are indexed.
  void Append(int number, int position);
  void Remove(int number, int position);

private:
  bool IsInRun(int number) const;
  int& FirstSlot(int number);

  int _runStart = 0;
  std::vector<int> _run;
  std::unordered_map<int, int> _scattered;
  std::unordered_map<int, std::vector<int>> _repeats;
};

}  // namespace vkm
