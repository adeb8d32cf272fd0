// The cursors of the octree, and its neighbour search.

#include <algorithm>

#include "VKMCldOctree.h"

namespace {

using Direction = VKMCldOctree::Direction;
using Position = VKMCldOctree::Position;
using Step = std::array<int, 3>;

// The index of a step is its Direction value, so the order here must match the enumerators.
// CrossingFrom also searches this table to turn a step back into a direction.
constexpr std::array<Step, VKMCldOctree::NbDir> kSteps{{
    {-1, 0, 0},  {1, 0, 0},   {0, -1, 0},  {0, 1, 0},   {0, 0, -1},   {0, 0, 1},   {0, 1, 1},
    {0, -1, 1},  {0, -1, -1}, {0, 1, -1},  {1, 0, 1},   {-1, 0, 1},   {-1, 0, -1}, {1, 0, -1},
    {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0},  {1, 1, 1},    {1, 1, -1},  {1, -1, 1},
    {1, -1, -1}, {-1, 1, 1},  {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1},
}};

/// Where a step from a child leads.
struct Crossing {
  Position neighbor{};
  VKMCldOctree::Type type{};
  Direction fatherDirection{};
};

// Bits 4, 2 and 1 of an octant tell its high side along x, y and z. A step along an axis flips
// that bit, and leaves the father if the octant already lies on the side stepped to. From octant 5
// along {1, 1, 0}, the neighbour is 5 ^ 4 ^ 2 = 3; x leaves the father and y does not, so the type
// is 1 and the father's direction is {1, 0, 0}.
constexpr Crossing CrossingFrom(int octant, int direction) {
  int neighbor = octant;
  int leavingAxes = 0;
  Step fatherStep{};
  for (int axis = 0; axis < 3; ++axis) {
    const int step = kSteps[direction][axis];
    const int sideBit = 4 >> axis;
    if (step != 0) neighbor ^= sideBit;
    if (step != (octant & sideBit ? 1 : -1)) continue;
    fatherStep[axis] = step;
    ++leavingAxes;
  }
  const auto father = std::ranges::find(kSteps, fatherStep) - kSteps.begin();
  // With no leaving axis, fatherStep is all zeros and the search runs to the end of the table, so
  // the direction itself is kept.
  return {Position(neighbor), VKMCldOctree::Type(leavingAxes),
          Direction(leavingAxes == 0 ? direction : father)};
}

constexpr auto kCrossings = [] {
  std::array<std::array<Crossing, VKMCldOctree::NbPos>, VKMCldOctree::NbDir> table{};
  for (int direction = 0; direction < VKMCldOctree::NbDir; ++direction) {
    for (int octant = 0; octant < VKMCldOctree::NbPos; ++octant) {
      table[direction][octant] = CrossingFrom(octant, direction);
    }
  }
  return table;
}();

// The lookup has no bounds test of its own. GhostToNeighAscend reads kCrossings directly, after
// testing its direction itself.
const Crossing& CheckedCrossing(Position position, Direction direction) {
  vkm::CheckIndex(position + 1, VKMCldOctree::NbPos);
  vkm::CheckIndex(direction + 1, VKMCldOctree::NbDir);
  return kCrossings[direction][position];
}

}  // namespace

Position VKMCldOctree::NeighPos(Position position, Direction direction) {
  return CheckedCrossing(position, direction).neighbor;
}

VKMCldOctree::Type VKMCldOctree::NeighType(Position position, Direction direction) {
  return CheckedCrossing(position, direction).type;
}

Direction VKMCldOctree::FatherDir(Position position, Direction direction) {
  return CheckedCrossing(position, direction).fatherDirection;
}

void VKMCldOctree::NodeWalker::Init(VKMCldOctree& octree) {
  _frame = octree._frame;
  Init(octree.Root(), octree.RootOrigin(), octree.RootSize());
  // The offset just derived from the float centre may differ from zero by rounding. The build
  // splits the root at exactly zero, and a descent by point must compare against the same planes.
  _cell.offset = {};
}

// A null centre keeps the centre and offset the cell already has.
void VKMCldOctree::NodeWalker::Init(Node* node, const float* center, float size) {
  if (center) {
    _cell.center = VKMMathPointf(center).ToArray();
    _cell.offset = OffsetOf(_frame, VKMMathPointf(center).ToDouble());
  }
  _cell.node = node;
  _cell.size = size;
}

// An empty octant still counts as a step: the answer is true, the node becomes null and the box is
// that of the octant. The next step down then fails.
bool VKMCldOctree::NodeWalker::GoToChild(Position position) {
  if (!_cell.node || _cell.node->IsLeaf() || position < 0 || position >= NbPos) return false;
  // The size is half the edge, and is halved first because a child's centre lies one child size
  // away along each axis: from size 8, the children have size 4 and centres at plus or minus 4.
  _cell.size /= 2;
  CalcChildOri(position, GetOrigin(), _cell.size, _cell.center.data());
  CalcChildOri(position, _cell.offset.data(), _cell.size, _cell.offset.data());
  _cell.node = _cell.node->GetChild(position);
  return true;
}

bool VKMCldOctree::NodeWalker::GoToChild(const float* point) {
  return point && GoToChild(VKMMathPointf(point).ToDouble());
}

bool VKMCldOctree::NodeWalker::GoToChild(const VKMMathPoint& point) {
  Position position{};
  CalcChildPos(OffsetOf(_frame, point).data(), _cell.offset.data(), position);
  return GoToChild(position);
}

// The walk ends on a leaf or in an empty octant, and answers false for the latter. A point outside
// the cell is not refused; the comparisons still lead it to some octant.
bool VKMCldOctree::NodeWalker::GoToLeaf(const float* point) {
  while (GoToChild(point)) {
  }
  return _cell.node && _cell.node->IsLeaf();
}

bool VKMCldOctree::NodeWalker::GoToLeaf(const VKMMathPoint& point) {
  while (GoToChild(point)) {
  }
  return _cell.node && _cell.node->IsLeaf();
}

bool VKMCldOctree::NodeWalker::GoToLeaf(const float* point, VKMRawCollint& numbers) {
  if (!GoToLeaf(point)) return false;
  _cell.node->AppendPoints(numbers);
  return true;
}

// If the step fails, as it does on a leaf, the copy stays on this same cell, so a recursion must
// test for a leaf first.
VKMCldOctree::NodeWalker VKMCldOctree::NodeWalker::GetChildRunner(Position position) const {
  NodeWalker child = *this;
  child.GoToChild(position);
  return child;
}

void VKMCldOctree::NodeWalker::GetBox(VKMMathBox& box, double margin) const {
  const VKMMathPointf center(_cell.center);
  const VKMMathVectorf half(_cell.size, _cell.size, _cell.size);
  const VKMMathVector border(margin, margin, margin);
  box.SetExtremities((center - half).ToDouble() - border, (center + half).ToDouble() + border);
}

void VKMCldOctree::NodeRunner::Init(Node* node, const float* center, float size, Node* father,
                                    Position position) {
  NodeWalker::Init(node, center, size);
  _father = father;
  _position = position;
}

bool VKMCldOctree::NodeRunner::GoToChild(Position position) {
  Node* const left = _cell.node;
  if (!NodeWalker::GoToChild(position)) return false;
  _father = left;
  _position = position;
  return true;
}

VKMCldOctree::NodeRunner VKMCldOctree::NodeRunner::GetChildRunner(Position position) const {
  NodeRunner child = *this;
  // Cleared so that, after a failed step, SetCurNodeInFather does nothing on the copy.
  child._father = nullptr;
  child.GoToChild(position);
  return child;
}

void VKMCldOctree::NodeRunner::SetCurNodeInFather(Node* node) {
  if (_father && _father->SetChild(_position, node)) SetCurNode(node);
}

bool VKMCldOctree::BranchRunner::GoToChild(Position position) {
  if (_top == kMaxDepth) return false;
  // Saved before the move, which overwrites both values. If the move fails, _top stays and the
  // entry is reused.
  _ancestors[_top] = {_cell, _position};
  if (!NodeRunner::GoToChild(position)) return false;
  ++_top;
  return true;
}

bool VKMCldOctree::BranchRunner::GoToFather() {
  if (_top == 0) return false;
  --_top;
  _cell = _ancestors[_top].cell;
  _position = _ancestors[_top].position;
  _father = _top > 0 ? _ancestors[_top - 1].cell.node : nullptr;
  return true;
}

void VKMCldOctree::BranchRunner::GoToRoot() {
  while (GoToFather()) {
  }
}

// The neighbour may be a branch when the tree is finer on that side; the points of all its leaves
// are then appended.
bool VKMCldOctree::BranchRunner::GetNeightPoints(Direction direction, VKMRawCollint& numbers) {
  if (!GhostToNeighQuick(direction)) return false;
  _ghost.GetNode()->AppendPoints(numbers);
  return true;
}

Position VKMCldOctree::BranchRunner::GhostPosInFather() const {
  return _ghostLevel == _top ? _position : _ancestors[_ghostLevel].position;
}

bool VKMCldOctree::BranchRunner::GhostToFather() {
  if (_ghostLevel == 0) return false;
  --_ghostLevel;
  return true;
}

// Climbs until a step stays within one father, pushing the neighbour's octant at each level so
// that the descent pops them from the top down. From octant 4 inside octant 0 along +x, it pushes
// 0, climbs, pushes 4 and stops; the descent takes 4, then 0. False means the step leaves the
// root.
bool VKMCldOctree::BranchRunner::GhostToNeighAscend(Direction direction, StackPosition& path) {
  if (direction < 0 || direction >= NbDir) return false;
  InitGhostAscend();
  while (true) {
    const Crossing& crossing = kCrossings[direction][GhostPosInFather()];
    path.Push(crossing.neighbor);
    if (!GhostToFather()) return false;
    if (crossing.type == Sibling) return true;
    direction = crossing.fatherDirection;
  }
}

void VKMCldOctree::BranchRunner::InitGhostDescent() {
  // The ghost starts from the common father at the level the ascent stopped at, so the ascent must
  // come first.
  _ghost._cell = _ghostLevel == _top ? _cell : _ancestors[_ghostLevel].cell;
  _ghost._frame = _frame;
}

bool VKMCldOctree::BranchRunner::GhostToNeighQuick(Direction direction) {
  _path.Clear();
  if (!GhostToNeighAscend(direction, _path)) return false;
  InitGhostDescent();
  // The descent stops early on an empty cell, or on a coarser leaf, which then is the neighbour.
  while (!_path.IsEmpty() && _ghost.GoToChild(_path.Pop())) {
  }
  return _ghost.GetNode() != nullptr;
}
