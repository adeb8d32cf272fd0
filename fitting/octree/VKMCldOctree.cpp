/*
 * Builds an octree over numbered points and holds the geometry its cursors share with it. A build
 * clears the old tree, fits a root cube around the points, turns them into float offsets from the
 * cube's centre, and then splits them recursively. Each level partitions its own range of one
 * entry array in place, so no points are copied until a leaf stores its numbers. Sizes are half
 * edges throughout, and a point on a splitting plane belongs to the high side. The counters in the
 * info are updated as leaves and branches are made.
 */
#include "VKMCldOctree.h"

#include <algorithm>
#include <cmath>

#include "platform/cloud/VKMCldBody.h"

namespace {

using Node = VKMCldOctree::Node;
using Position = VKMCldOctree::Position;

constexpr std::uint64_t kBytesPerNode = 72;
constexpr std::uint64_t kBytesPerPoint = 4;

constexpr bool IsOctant(Position position) {
  return position >= 0 && position < VKMCldOctree::NbPos;
}

/// The bit of a position that tells the side along an axis.
constexpr int SideBit(int axis) { return 4 >> axis; }

bool IsFinite(const std::array<float, 3>& xyz) {
  return std::ranges::all_of(xyz, [](float coordinate) { return std::isfinite(coordinate); });
}

// Makes a deep copy that shares no node with the source. Each cloned child is released into its
// new branch, whose destructor deletes it.
std::unique_ptr<Node> Clone(const Node* node) {
  if (!node) return nullptr;
  if (node->IsLeaf()) {
    VKMRawCollint numbers(node->NbPoints());
    node->AppendPoints(numbers);
    return std::make_unique<VKMCldOctree::LeafNode>(std::move(numbers));
  }
  auto branch = std::make_unique<VKMCldOctree::BranchNode>();
  for (int octant = 0; octant < VKMCldOctree::NbPos; ++octant) {
    branch->SetChild(Position(octant), Clone(node->GetChild(Position(octant))).release());
  }
  return branch;
}

}  // namespace

/// A point travels with its number, so that the partitions read memory in order. Its coordinates
/// are its offset from the root's centre.
struct VKMCldOctree::Entry {
  std::array<float, 3> xyz;
  int number;
};

VKMCldOctree::Info& VKMCldOctree::Info::operator+=(const Info& other) {
  _height = std::max(_height, other._height);
  _leafCount += other._leafCount;
  _leafMinPoints = std::min(_leafMinPoints, other._leafMinPoints);
  _leafMaxPoints = std::max(_leafMaxPoints, other._leafMaxPoints);
  _minLeafSize = std::min(_minLeafSize, other._minLeafSize);
  _memorySize += other._memorySize;
  return *this;
}

// Sizes halve with each level, so the size needs recording only when a leaf is deeper than those
// before it. This holds for leaves of one build, where the root has depth 1.
void VKMCldOctree::Info::UpdateWithNewLeaf(float size, int depth, int count) {
  if (depth > _height) {
    _height = static_cast<unsigned char>(depth);
    _minLeafSize = size;
  }
  const auto points = static_cast<std::uint64_t>(count);
  _leafMinPoints = std::min(_leafMinPoints, points);
  _leafMaxPoints = std::max(_leafMaxPoints, points);
  ++_leafCount;
  // An estimate from fixed costs, not a measurement: a leaf of 10 points adds 72 + 4 * 10 = 112
  // bytes.
  _memorySize += kBytesPerNode + kBytesPerPoint * points;
}

void VKMCldOctree::Info::UpdateWithNewBox() { _memorySize += kBytesPerNode; }

VKMCldOctree::BranchNode::~BranchNode() {
  for (const Node* child : _children) delete child;
}

void VKMCldOctree::BranchNode::AppendPoints(VKMRawCollint& numbers) const {
  for (const Node* child : _children) {
    if (child) child->AppendPoints(numbers);
  }
}

// A position out of range gets the same null as an empty octant.
Node* VKMCldOctree::BranchNode::GetChild(Position position) {
  return IsOctant(position) ? _children[position] : nullptr;
}

const Node* VKMCldOctree::BranchNode::GetChild(Position position) const {
  return IsOctant(position) ? _children[position] : nullptr;
}

// The branch deletes this child in its destructor, but does not delete the child it replaces here.
bool VKMCldOctree::BranchNode::SetChild(Position position, Node* child) {
  if (!IsOctant(position)) return false;
  _children[position] = child;
  return true;
}

// A null buffer or a negative capacity gives 0; a capacity of 3 on a leaf of 10 points copies the
// first 3.
int VKMCldOctree::LeafNode::GetPoints(int* buffer, int capacity) const {
  const int count = buffer ? std::clamp(capacity, 0, _numbers.Size()) : 0;
  std::copy_n(_numbers.begin(), count, buffer);
  return count;
}

VKMCldOctree& VKMCldOctree::operator=(const VKMCldOctree& other) {
  if (this == &other) return *this;
  _root = Clone(other._root.get());
  _frame = other._frame;
  _rootCenter = other._rootCenter;
  _rootSize = other._rootSize;
  _info = other._info;
  _strategy = other._strategy;
  return *this;
}

// A null body leaves the present tree as it is.
void VKMCldOctree::Build(const VKMCldBody* body, const Strategy& strategy) {
  if (!body) return;
  InitBuild(strategy);
  if (!CalcRootOriginAndSize(body->GetBoundingBox())) return;
  const std::vector<int> numbers = body->GetPointNumbers();
  std::vector<Entry> entries;
  entries.reserve(numbers.size());
  for (const int number : numbers) {
    const VKMMathPoint point = body->GetPointByNumber(number);
    // The root's frame and size are already set here, so clearing again is what leaves a
    // consistent empty tree.
    if (!IsFinite(point.ToArray<float>())) return InitBuild(strategy);
    entries.push_back({OffsetOf(_frame, point), number});
  }
  _body = body;
  StartBuild(entries);
  _body = nullptr;
}

// On success the caller's numbers are reordered so that the points of each cell stand together;
// when the input is refused they stay as they were and the tree is empty.
void VKMCldOctree::Build(int count, int* numbers, const float* xyz, const Strategy& strategy) {
  InitBuild(strategy);
  if (count < 1 || !numbers || !xyz) return;
  const auto pointOf = [xyz](int number) {
    // Numbers count from 1: number 5 reads from xyz[12]. The wide type keeps the product from
    // overflowing an int.
    return VKMMathPointf(xyz + 3 * std::ptrdiff_t{number - 1}).ToDouble();
  };
  VKMMathBox box;
  for (const int number : std::span(numbers, count)) {
    if (number < 1 || !pointOf(number).IsFinite()) return;
    box.AddInside(pointOf(number));
  }
  if (!CalcRootOriginAndSize(box)) return;
  std::vector<Entry> entries;
  entries.reserve(count);
  // A second pass is needed, since the offsets depend on the frame, which is known only once the
  // box is complete.
  for (const int number : std::span(numbers, count)) {
    entries.push_back({OffsetOf(_frame, pointOf(number)), number});
  }
  StartBuild(entries);
  std::ranges::transform(entries, numbers, &Entry::number);
}

void VKMCldOctree::Build(const VKMRawCollint& numbers, const float* xyz, const Strategy& strategy) {
  // The build reorders its array, so it works on a copy and the caller's list keeps its order.
  std::vector<int> copy = numbers.AsVector();
  Build(numbers.Size(), copy.data(), xyz, strategy);
}

void VKMCldOctree::InitBuild(const Strategy& strategy) {
  _root.reset();
  _frame = VKMMathPoint();
  _rootCenter = {};
  _rootSize = 0;
  _info.Init();
  _strategy = strategy;
}

void VKMCldOctree::StartBuild(Entries entries) {
  constexpr std::array<float, 3> kFrameCenter{};
  _root = BuildRec(kFrameCenter.data(), _rootSize, entries, 1);
}

// With a minimum size, the edge is doubled from it until it covers the box, so that halving comes
// back to that size: for 1 and an extent of 5, the edge becomes 8 and the sizes go 4, 2, 1. The
// cube shares the low corner of the box. On failure no member has changed.
bool VKMCldOctree::CalcRootOriginAndSize(const VKMMathBox& box) {
  const double extent = std::ranges::max(box.GetDiagonal().ToArray());
  auto edge = static_cast<float>(_strategy.minSize);
  if (edge > 0) {
    while (edge < extent) edge *= 2;
  } else {
    edge = static_cast<float>(extent);
  }
  const float size = edge / 2;
  const VKMMathPoint center = box.GetLow() + VKMMathVector(size, size, size);
  if (!VKMMathPointf(center).IsFinite()) return false;
  _rootSize = size;
  _frame = center;
  _rootCenter = VKMMathPointf(center).ToArray();
  return true;
}

bool VKMCldOctree::IsLeafCell(int count, float size, int depth) const {
  // Points that coincide can't be separated, so under CountOnly this limit is what ends the
  // splitting. Such a leaf may hold more than maxPointCount points.
  if (depth >= kMaxDepth) return true;
  const bool hasFewPoints = count <= _strategy.maxPointCount;
  const bool isSmall = size <= _strategy.minSize;
  switch (_strategy.mode) {
    case Strategy::CountAndSize:
      return hasFewPoints && size < _strategy.maxSize;
    case Strategy::CountOrSize:
      return hasFewPoints || isSmall;
    case Strategy::SizeOnly:
      return isSmall;
    case Strategy::CountOnly:
      return hasFewPoints;
    default:
      return true;
  }
}

std::unique_ptr<Node> VKMCldOctree::BuildRec(const float* center, float size, Entries entries,
                                             int depth) {
  // Empty octants get no node and don't count in the info.
  if (entries.empty()) return nullptr;
  const auto count = static_cast<int>(entries.size());
  if (IsLeafCell(count, size, depth)) {
    _info.UpdateWithNewLeaf(size, depth, count);
    VKMRawCollint numbers(count);
    for (const Entry& entry : entries) numbers.Append(entry.number);
    return std::make_unique<LeafNode>(std::move(numbers));
  }

  // The octants are subranges of these entries, so each recursive call reorders just its own part.
  const std::array<Entries, NbPos> octants = SortByPos(center, entries);
  auto branch = std::make_unique<BranchNode>();
  for (int octant = 0; octant < NbPos; ++octant) {
    float childCenter[3];
    // The cursors descend with this same float arithmetic, so that they meet the same splitting
    // planes.
    CalcChildOri(Position(octant), center, size / 2, childCenter);
    branch->SetChild(Position(octant),
                     BuildRec(childCenter, size / 2, octants[octant], depth + 1).release());
  }
  _info.UpdateWithNewBox();
  return branch;
}

auto VKMCldOctree::SortByPos(const float* center, Entries entries) -> std::array<Entries, NbPos> {
  // The whole range starts in octant 0 and the others are empty. The x pass splits 0 into 0 and 4,
  // the y pass gives 0, 2, 4 and 6, and the z pass fills all eight.
  std::array<Entries, NbPos> octants{entries};
  for (int axis = 0; axis < 3; ++axis) {
    for (int low = 0; low < NbPos; low += 2 * SideBit(axis)) {
      const Entries both = octants[low];
      const std::size_t lowCount = SortByPos(center, axis, both);
      octants[low] = both.first(lowCount);
      octants[low + SideBit(axis)] = both.subspan(lowCount);
    }
  }
  return octants;
}

/// Hoare's partition; answers the size of the low part. It is written out because the order within
/// a leaf steers the detection, and must not depend on the standard library.
std::size_t VKMCldOctree::SortByPos(const float* center, int axis, Entries entries) {
  const float limit = center[axis];
  std::size_t low = 0;
  std::size_t high = entries.size();
  while (true) {
    while (low < high && entries[low].xyz[axis] < limit) ++low;
    while (low < high && entries[high - 1].xyz[axis] >= limit) --high;
    // With finite coordinates the two ends meet exactly. A NaN would fail both comparisons and
    // could let them pass each other, which is why the builds refuse such points first. For -1, 2,
    // -3, 4 and limit 0, one swap gives -1, -3, 2, 4 and the answer 2.
    if (low == high) return low;
    std::swap(entries[low++], entries[--high]);
  }
}

// The half size passed in is the child's own size. Both centres may be the same array, as each
// axis is read before it is written.
void VKMCldOctree::CalcChildOri(Position position, const float* center, float halfOfSize,
                                float* childCenter) {
  if (!IsOctant(position)) return;
  for (int axis = 0; axis < 3; ++axis) {
    childCenter[axis] = center[axis] + (position & SideBit(axis) ? halfOfSize : -halfOfSize);
  }
}

// Equality goes to the high side, as in the partition: (1, -2, 0) around the origin gives 4 + 0 +
// 1 = 5.
void VKMCldOctree::CalcChildPos(const float* point, const float* center, Position& position) {
  int octant = 0;
  for (int axis = 0; axis < 3; ++axis) octant += SideBit(axis) * (point[axis] >= center[axis]);
  position = Position(octant);
}

bool VKMCldOctree::NoChild(const Node& node) {
  for (int octant = 0; octant < NbPos; ++octant) {
    if (node.GetChild(Position(octant))) return false;
  }
  return true;
}

// The position is set to the first child found even if there are more, so it is meaningful only
// when the answer is true.
bool VKMCldOctree::OnlyOneChild(const Node& node, Position& position) {
  int count = 0;
  for (int octant = 0; octant < NbPos; ++octant) {
    if (node.GetChild(Position(octant)) && ++count == 1) position = Position(octant);
  }
  return count == 1;
}

// A point on a face of the cube counts as inside.
bool VKMCldOctree::OutOfRoot(const float* point) const {
  for (int axis = 0; axis < 3; ++axis) {
    const float center = _rootCenter[axis];
    if (point[axis] > center + _rootSize || point[axis] < center - _rootSize) return true;
  }
  return false;
}
