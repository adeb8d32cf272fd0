#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "platform/math/LargeArrays.h"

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

  int LongestAxis() const {
    const std::array sides{high[0] - low[0], high[1] - low[1], high[2] - low[2]};
    return static_cast<int>(std::ranges::max_element(sides) - sides.begin());
  }

  friend bool operator==(const FloatBox&, const FloatBox&) = default;

  std::array<float, 3> low{kInfinity, kInfinity, kInfinity};
  std::array<float, 3> high{-kInfinity, -kInfinity, -kInfinity};
};

/// The structure of the box tree: numbered boxes under nodes of up to eight children, in one array.
///
/// It is built along a Morton curve and edited like an R-tree (Guttman, 1984): a full node splits
/// upwards, so no order of insertion makes it deep.
class BoxHierarchy {
public:
  static constexpr int kWidth = 8;
  static constexpr int kNone = -1;

  /// What the owner keeps with each box. It lies in the node, so reading it costs no further wait
  /// for memory.
  using Payload = std::array<int, 3>;

  struct Child {
    int reference;  ///< A node's index, or the complement of a box's number.
    FloatBox box;
    Payload payload{};
  };

  /// The boxes of the children lie coordinate by coordinate, to be tested together.
  struct Node {
    Child At(int slot) const { return {children[slot], Box(slot), payloads[slot]}; }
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
    int children[kWidth] = {};
    int count = 0;
    int parent = kNone;
    Payload payloads[kWidth] = {};
  };

  static bool IsLeaf(int child) { return child < 0; }
  static int NumberOf(int leaf) { return ~leaf; }
  static int LeafOf(int number) { return ~number; }

  BoxHierarchy() : _nodes(1) {}
  /// The leaves have distinct numbers, from 0 to below `numberCount`.
  BoxHierarchy(std::span<const Child> leaves, std::size_t numberCount);

  const Node& Root() const { return _nodes[_root]; }
  const Node& At(int index) const { return _nodes[index]; }
  std::size_t MemoryUse() const;

  bool Contains(int number) const {
    return static_cast<std::size_t>(number) < _holders.size() && _holders[number] != kNone;
  }
  /// The leaf's number is not in use.
  void Insert(const Child& leaf);
  /// The number is in use.
  Payload Remove(int number);
  /// Raises every number from `first` on by `count`; neither is negative.
  void InsertNumbers(int first, int count);

private:
  class Builder;

  int NewNode();
  void SetChild(int index, int slot, const Child& child);
  void Place(int index, const Child& child);
  void Append(int index, const Child& child);
  void Split(int index, const Child& extra);
  void Refit(int index);

  /// All but the root have two children or more. Searches read them at random, and building them
  /// writes them all: on whole huge pages both cost far fewer address translations and faults.
  std::vector<Node, HugePageAllocator<Node>> _nodes;
  std::vector<int> _freeNodes;
  std::vector<int> _holders;  ///< By number, the node that holds the box.
  int _root = 0;
};

}  // namespace vkm
