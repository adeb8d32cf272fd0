/*
 * Builds and edits a tree of boxes whose nodes lie in one array. The constructor lets Builder cut
 * the leaves into nested groups from the top down; later, Insert walks down to a node and Append
 * or Split carries the change upwards, while Remove closes the gap it leaves. Links run both ways,
 * down through children and up through `_holders` and `parent`, and SetChild writes both. Nodes
 * are passed by index, since NewNode may move the array.
 */
#include "platform/math/internal/BoxHierarchy.h"

#include <bit>
#include <numeric>
#include <utility>

#include "platform/math/LargeArrays.h"

namespace vkm {
namespace {

constexpr int kBitsPerAxis = 10;
constexpr std::uint32_t kStepsPerAxis = 1u << kBitsPerAxis;

/// Below this many items a comparison sort beats the radix sort.
constexpr std::size_t kRadixSortThreshold = 512;

/// Finite even for an infinite box, so that centres can always be ordered.
float Centre(const FloatBox& box, int axis) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  // Halving before the sum keeps it from overflowing; a box without limits gives -max / 2 + max /
  // 2 = 0.
  return std::max(box.low[axis], -kLargest) / 2 + std::min(box.high[axis], kLargest) / 2;
}

/// Unlike volume and area, this tells flat boxes and thin ones apart.
float EdgeSum(const FloatBox& box) {
  return (box.high[0] - box.low[0]) + (box.high[1] - box.low[1]) + (box.high[2] - box.low[2]);
}

/// Moves each of ten bits to three times its place.
std::uint32_t SpreadBits(std::uint32_t bits) {
  // For 0b11 the first three steps change nothing, and the last masks 0b1111 down to 0b1001: bit 1
  // has moved to place 3.
  bits = (bits | bits << 16) & 0x030000ff;
  bits = (bits | bits << 8) & 0x0300f00f;
  bits = (bits | bits << 4) & 0x030c30c3;
  return (bits | bits << 2) & 0x09249249;
}

struct Item {
  std::uint32_t code;
  int leaf;
};

using Items = std::span<Item>;

void SortByCode(Items items) {
  if (items.size() < kRadixSortThreshold) {
    std::ranges::stable_sort(items, {}, &Item::code);
    return;
  }
  std::vector<Item> scratch;
  ReserveLarge(scratch, items.size());
  scratch.assign(items.begin(), items.end());
  Items from = scratch;
  Items to = items;  // where the third pass ends
  // Each pass keeps the order of equal digits, so taking the lowest digit first leaves the whole
  // code in order. The number of passes is odd, so starting from the copy makes the last one write
  // to `items`.
  for (int shift = 0; shift < 3 * kBitsPerAxis; shift += kBitsPerAxis) {
    const auto digit = [shift](const Item& item) { return (item.code >> shift) % kStepsPerAxis; };
    std::array<std::uint32_t, kStepsPerAxis> places{};
    for (const Item& item : from) ++places[digit(item)];
    std::exclusive_scan(places.begin(), places.end(), places.begin(), 0u);
    for (const Item& item : from) to[places[digit(item)]++] = item;
    std::swap(from, to);
  }
}

struct Centred {
  std::array<float, 3> centre;
  int leaf;
};

/// Orders the boxes so that each run that fills a node lies close together.
void SortIntoFullNodes(std::span<Centred> boxes) {
  constexpr std::size_t kWidth = BoxHierarchy::kWidth;
  if (boxes.size() <= kWidth) return;
  FloatBox extent;
  for (const Centred& box : boxes) extent.Enclose({box.centre, box.centre});
  const int axis = extent.LongestAxis();
  // A multiple of eight, so that only the last run can stay short: 20 boxes need 3 runs, so 8 go
  // left, and the other 12 are cut into 8 and 4.
  const std::size_t cut = (boxes.size() + kWidth - 1) / kWidth / 2 * kWidth;
  std::ranges::nth_element(boxes, boxes.begin() + cut, {},
                           [axis](const Centred& box) { return box.centre[axis]; });
  SortIntoFullNodes(boxes.first(cut));
  SortIntoFullNodes(boxes.subspan(cut));
}

/// The slot whose box grows least by taking `box` in, and the smallest of those.
int CheapestSlot(const BoxHierarchy::Node& node, const FloatBox& box) {
  int cheapest = 0;
  std::pair lowestCost(FloatBox::kInfinity, FloatBox::kInfinity);
  for (int slot = 0; slot < node.count; ++slot) {
    FloatBox grown = node.Box(slot);
    const float size = EdgeSum(grown);
    grown.Enclose(box);
    const std::pair cost(EdgeSum(grown) - size, size);
    // Pairs compare growth first, then size. An infinite box grows by infinity - infinity, which
    // is NaN and never the lower, so slot 0 stands if no slot wins.
    if (cost < lowestCost) {
      lowestCost = cost;
      cheapest = slot;
    }
  }
  return cheapest;
}

}  // namespace

/// Sorts the boxes along a Morton curve and cuts the sorted list where the curve jumps farthest.
class BoxHierarchy::Builder {
public:
  Builder(BoxHierarchy& hierarchy, std::span<const Child> leaves)
      : _hierarchy(hierarchy), _leaves(leaves) {}

  Child BuildNode(Items items) {
    const int index = _hierarchy.NewNode();
    std::array<Items, kWidth> groups{items};
    const int groupCount = items.size() > kTwigSize ? Divide(groups) : Pack(groups);

    // A group that fits into the slots left over needs no node of its own.
    std::size_t freeSlots = kWidth - groupCount;
    FloatBox bounds;
    const auto place = [&](const Child& child) {
      _hierarchy.Place(index, child);
      bounds.Enclose(child.box);
    };
    for (const Items group : std::span(groups).first(groupCount)) {
      // Each group has one slot reserved and may use the free ones too. With 20 items, groups of
      // 8, 8 and 4 leave 5 slots free: the eights exceed 6 and become nodes, while the four boxes
      // lie here directly and leave 2 free. A single item always fits, so no node below the root
      // starts with fewer than two children.
      if (group.size() > freeSlots + 1) {
        place(BuildNode(group));
        continue;
      }
      freeSlots = freeSlots + 1 - group.size();
      for (const Item& item : group) place(_leaves[item.leaf]);
    }
    return {index, bounds};
  }

private:
  /// So many boxes fit into two levels of nodes.
  static constexpr std::size_t kTwigSize = kWidth * kWidth;

  /// Cuts the largest group until there are enough groups or each fits into two levels.
  int Divide(std::array<Items, kWidth>& groups) const {
    int count = 1;
    for (; count < kWidth; ++count) {
      Items& largest = *std::ranges::max_element(groups, {}, &Items::size);
      if (largest.size() <= kTwigSize) break;
      const std::size_t cut = FindCut(largest);
      groups[count] = largest.subspan(cut);
      largest = largest.first(cut);
    }
    return count;
  }

  /// Cuts the first group at medians into groups that fill their nodes. The curve would leave the
  /// lowest nodes, which are nearly all, half empty.
  int Pack(std::array<Items, kWidth>& groups) const {
    const Items items = groups[0];
    if (items.size() <= kWidth) return 1;
    std::array<Centred, kTwigSize> centred;
    for (std::size_t at = 0; at < items.size(); ++at) {
      const FloatBox& box = _leaves[items[at].leaf].box;
      for (int axis = 0; axis < 3; ++axis) centred[at].centre[axis] = Centre(box, axis);
      centred[at].leaf = items[at].leaf;
    }
    SortIntoFullNodes(std::span(centred).first(items.size()));
    int count = 0;
    for (std::size_t at = 0; at < items.size(); ++at) {
      // Only the leaves are reordered, so the codes no longer match them. They are not read again,
      // because groups of at most eight go straight back to Pack.
      items[at].leaf = centred[at].leaf;
      if (at % kWidth != 0) continue;
      groups[count++] = items.subspan(at, std::min<std::size_t>(kWidth, items.size() - at));
    }
    return count;
  }

  // Returns a cut with at least one item on each side. All codes start at 0, so the first call
  // finds both ends equal and thereby does the initial sort too.
  std::size_t FindCut(Items items) const {
    // Items that the curve cannot tell apart get a finer one, over their own extent.
    if (items.front().code == items.back().code) SortAlongCurve(items);
    // The highest bit in which the ends differ: 0b0101 and 0b0110 give 0b0011, hence 0b0010. The
    // sorted codes agree in all bits above it, so those with the bit clear come first.
    const std::uint32_t bit = std::bit_floor(items.front().code ^ items.back().code);
    // All centres coincide, so no curve can part them; halving still makes both sides smaller.
    if (bit == 0) return items.size() / 2;
    const auto isBefore = [bit](const Item& item) { return (item.code & bit) == 0; };
    return std::ranges::partition_point(items, isBefore) - items.begin();
  }

  void SortAlongCurve(Items items) const {
    // In doubles, because the distance between two float centres can exceed the largest float.
    std::array<double, 3> low;
    std::array<double, 3> high;
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = high[axis] = Centre(_leaves[items.front().leaf].box, axis);
    }
    for (const Item& item : items) {
      for (int axis = 0; axis < 3; ++axis) {
        const double centre = Centre(_leaves[item.leaf].box, axis);
        low[axis] = std::min(low[axis], centre);
        high[axis] = std::max(high[axis], centre);
      }
    }
    const double extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    if (extent == 0.0) return;
    // One scale for all axes keeps the cells cubic, and the farthest centre lands on step 1023 at
    // most, which fits ten bits.
    const double scale = (kStepsPerAxis - 1) / extent;
    for (Item& item : items) {
      item.code = 0;
      for (int axis = 0; axis < 3; ++axis) {
        const double step = (Centre(_leaves[item.leaf].box, axis) - low[axis]) * scale;
        item.code |= SpreadBits(static_cast<std::uint32_t>(step)) << axis;
      }
    }
    SortByCode(items);
  }

  BoxHierarchy& _hierarchy;
  std::span<const Child> _leaves;
};

FloatBox BoxHierarchy::Node::Bounds() const {
  FloatBox bounds;
  for (int slot = 0; slot < count; ++slot) bounds.Enclose(Box(slot));
  return bounds;
}

int BoxHierarchy::Node::SlotOf(int child) const {
  return static_cast<int>(std::find(children, children + count, child) - children);
}

BoxHierarchy::BoxHierarchy(std::span<const Child> leaves, std::size_t numberCount) {
  ResizeWithSpare(_holders, numberCount, kNone);
  std::vector<Item> items;
  ReserveLarge(items, leaves.size());
  for (int leaf = 0; leaf < std::ssize(leaves); ++leaf) items.push_back({0, leaf});

  constexpr double kUsualLeavesPerNode = 5.6;
  ReserveWithSpare(_nodes, static_cast<std::size_t>(leaves.size() / kUsualLeavesPerNode));
  _root = Builder(*this, leaves).BuildNode(items).reference;
}

std::size_t BoxHierarchy::MemoryUse() const {
  return HugePageAllocator<Node>::BlockBytes(_nodes.capacity()) +
         (_freeNodes.capacity() + _holders.capacity()) * sizeof(int);
}

void BoxHierarchy::Insert(const Child& leaf) {
  const auto needed = static_cast<std::size_t>(NumberOf(leaf.reference)) + 1;
  if (_holders.size() < needed) _holders.resize(needed, kNone);
  int index = _root;
  // A node can hold boxes and nodes side by side, so the walk ends at the first node whose
  // cheapest child is a box, or at once in an empty root.
  while (_nodes[index].count > 0) {
    const int child = _nodes[index].children[CheapestSlot(_nodes[index], leaf.box)];
    if (IsLeaf(child)) break;
    index = child;
  }
  Append(index, leaf);
}

BoxHierarchy::Payload BoxHierarchy::Remove(int number) {
  const int index = _holders[number];
  Node& node = _nodes[index];
  const int slot = node.SlotOf(LeafOf(number));
  const Payload payload = node.payloads[slot];
  SetChild(index, slot, node.At(--node.count));
  // Must follow SetChild, which writes this number's holder again when the removed box was itself
  // the last child.
  _holders[number] = kNone;
  if (node.count > 1 || index == _root) {
    Refit(index);
  } else {
    // The only child left takes the place of its node.
    SetChild(node.parent, _nodes[node.parent].SlotOf(index), node.At(0));
    // The node keeps its contents until NewNode reuses it, so its parent can still be read below.
    _freeNodes.push_back(index);
    Refit(node.parent);
  }
  return payload;
}

void BoxHierarchy::InsertNumbers(int first, int count) {
  if (first >= std::ssize(_holders)) return;
  _holders.insert(_holders.begin() + first, count, kNone);
  for (Node& node : _nodes) {
    for (int& child : std::span(node.children, node.count)) {
      // References in the nodes contain numbers too and must move along with `_holders`: with
      // `first` 3 and `count` 2, box 4, stored as ~4 = -5, becomes 6, stored as -7.
      if (IsLeaf(child) && NumberOf(child) >= first) child = LeafOf(NumberOf(child) + count);
    }
  }
}

int BoxHierarchy::NewNode() {
  if (_freeNodes.empty()) {
    // Nodes are most of the memory, so their array grows by less than the usual doubling.
    if (_nodes.size() == _nodes.capacity())
      ReserveLarge(_nodes, _nodes.size() + _nodes.size() / 4 + 1);
    _nodes.emplace_back();
    return static_cast<int>(_nodes.size()) - 1;
  }
  const int index = _freeNodes.back();
  _freeNodes.pop_back();
  // A freed node still has its old children and count, but Place fills slots from a count of 0.
  _nodes[index] = {};
  return index;
}

// Links parent and child in both directions but leaves `count` alone, so it can replace a child as
// well as add one.
void BoxHierarchy::SetChild(int index, int slot, const Child& child) {
  _nodes[index].children[slot] = child.reference;
  _nodes[index].SetBox(slot, child.box);
  _nodes[index].payloads[slot] = child.payload;
  (IsLeaf(child.reference) ? _holders[NumberOf(child.reference)] : _nodes[child.reference].parent) =
      index;
}

void BoxHierarchy::Place(int index, const Child& child) {
  SetChild(index, _nodes[index].count++, child);
}

void BoxHierarchy::Append(int index, const Child& child) {
  if (_nodes[index].count == kWidth) return Split(index, child);
  Place(index, child);
  Refit(index);
}

// Parts nine children by centre along the longest axis: four stay at `index`, five go to a
// sibling. The parent then takes the sibling in, and may have to split in turn.
void BoxHierarchy::Split(int index, const Child& extra) {
  std::array<Child, kWidth + 1> children{extra};
  for (int slot = 0; slot < kWidth; ++slot) {
    children[slot + 1] = _nodes[index].At(slot);
  }
  FloatBox extent;
  for (const Child& child : children) {
    const std::array centre{Centre(child.box, 0), Centre(child.box, 1), Centre(child.box, 2)};
    extent.Enclose({centre, centre});
  }
  const int axis = extent.LongestAxis();
  std::ranges::sort(children, {}, [axis](const Child& child) { return Centre(child.box, axis); });

  const int sibling = NewNode();
  _nodes[index].count = 0;
  for (int rank = 0; rank <= kWidth; ++rank) {
    Place(rank < kWidth / 2 ? index : sibling, children[rank]);
  }
  const Child kept{index, _nodes[index].Bounds()};
  // A root has no parent to take the sibling in, so a new root adopts the kept half first; only
  // then can the parent be read.
  if (index == _root) {
    _root = NewNode();
    Place(_root, kept);
  }
  const int parent = _nodes[index].parent;
  SetChild(parent, _nodes[parent].SlotOf(index), kept);
  Append(parent, {sibling, _nodes[sibling].Bounds()});
}

void BoxHierarchy::Refit(int index) {
  while (index != _root) {
    const FloatBox bounds = _nodes[index].Bounds();
    const int parentIndex = _nodes[index].parent;
    Node& parent = _nodes[parentIndex];
    const int slot = parent.SlotOf(index);
    // An unchanged box leaves the bounds of all nodes above as they were, so the climb can stop.
    if (parent.Box(slot) == bounds) return;
    parent.SetBox(slot, bounds);
    index = parentIndex;
  }
}

}  // namespace vkm
