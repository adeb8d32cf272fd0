#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace vkm {

/// A box in single precision, empty at first.
struct FloatBox {
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  void Enclose(const FloatBox& other) {
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], other.low[axis]);
      high[axis] = std::max(high[axis], other.high[axis]);
    }
  }

  friend bool operator==(const FloatBox&, const FloatBox&) = default;

  std::array<float, 3> low{kInfinity, kInfinity, kInfinity};
  std::array<float, 3> high{-kInfinity, -kInfinity, -kInfinity};
};

/// Makes room for `size` values and for the first edits, which would otherwise double the array.
template <class Value>
void ReserveWithSpare(std::vector<Value>& values, std::size_t size) {
  values.reserve(size + size / 16);
}

/// The structure of the box tree: numbered boxes under nodes of up to eight children, in one array.
///
/// It is built along a Morton curve and edited like an R-tree (Guttman, 1984): a full node splits
/// upwards, so no order of insertion makes it deep.
class BoxHierarchy {
public:
  static constexpr int kWidth = 8;
  static constexpr int kNone = -1;

  /// The boxes of the children lie coordinate by coordinate, to be tested together.
  struct Node {
    FloatBox Box(int slot) const {
      return {{low[0][slot], low[1][slot], low[2][slot]},
              {high[0][slot], high[1][slot], high[2][slot]}};
    }
    void SetBox(int slot, const FloatBox& box) {
      for (int axis = 0; axis < 3; ++axis) {
        low[axis][slot] = box.low[axis];
        high[axis][slot] = box.high[axis];
      }
    }
    FloatBox Bounds() const;
    int SlotOf(int child) const;

    float low[3][kWidth] = {};
    float high[3][kWidth] = {};
    int children[kWidth] = {};  ///< A node's index, or the complement of a box's number.
    int count = 0;
    int parent = kNone;
  };

  static bool IsLeaf(int child) { return child < 0; }
  static int NumberOf(int leaf) { return ~leaf; }

  BoxHierarchy() : _nodes(1) {}
  /// Holds `boxes[number]` for each of the numbers, which are distinct.
  BoxHierarchy(std::span<const FloatBox> boxes, std::span<const int> numbers);

  const Node& Root() const { return _nodes[_root]; }
  const Node& At(int index) const { return _nodes[index]; }
  std::size_t MemoryUse() const;

  bool Contains(int number) const {
    return static_cast<std::size_t>(number) < _holders.size() && _holders[number] != kNone;
  }
  /// The number is not negative and not in use.
  void Insert(int number, const FloatBox& box);
  /// The number is in use.
  void Remove(int number);
  /// Raises every number from `first` on by `count`; `first` is below the highest number yet used.
  void InsertNumbers(int first, int count);

private:
  class Builder;

  struct Child {
    int reference;
    FloatBox box;
  };

  int NewNode();
  void SetChild(int index, int slot, const Child& child);
  void Place(int index, const Child& child);
  void Append(int index, const Child& child);
  void Split(int index, const Child& extra);
  void Refit(int index);

  std::vector<Node> _nodes;  ///< All but the root have two children or more.
  std::vector<int> _freeNodes;
  std::vector<int> _holders;  ///< By number, the node that holds the box.
  int _root = 0;
};

}  // namespace vkm
