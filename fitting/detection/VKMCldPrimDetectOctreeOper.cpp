/*
 * Finds the neighbours of a cloud point through the octree of its body, for the growth that the
 * base class runs. A point is first located in its leaf; its neighbourhood is then that leaf, the
 * leaf with the cells round it, or the seven neighbour cells towards a direction. Init has to
 * fetch the octree first, as without one the searches add nothing.
 */
#include "VKMCldPrimDetectOctreeOper.h"

#include "VKMCldOctreeOper.h"

namespace {

using Step = VKMCldOctree::Direction;

constexpr int kStepsPerOctant = 7;
/// A leaf finer than the points' spacing holds one point, and its neighbours of the same size are
/// mostly empty: a wave from it would soon stop.
constexpr int kLeastWaveCellPoints = 2;

template <class... Numbers>
constexpr std::array<Step, kStepsPerOctant> Steps(Numbers... numbers) {
  return {Step(numbers)...};
}

constexpr std::array<Step, kStepsPerOctant> kOctantSteps[VKMCldOctree::NbPos] = {
    Steps(25, 8, 12, 16, 4, 2, 0), Steps(24, 7, 11, 16, 5, 2, 0), Steps(23, 9, 12, 15, 4, 3, 0),
    Steps(22, 6, 11, 15, 5, 3, 0), Steps(21, 8, 13, 17, 4, 2, 1), Steps(20, 7, 10, 17, 5, 2, 1),
    Steps(19, 9, 13, 14, 4, 3, 1), Steps(18, 6, 10, 14, 5, 3, 1),
};

// The signs of the vector pick the row, and zero counts as negative: (1, -2, 3) gives 4 + 0 + 1 =
// 5, the sixth row.
const std::array<Step, kStepsPerOctant>& StepsTowards(const VKMMathVector& vector) {
  return kOctantSteps[4 * (vector.x > 0) + 2 * (vector.y > 0) + (vector.z > 0)];
}

}  // namespace

// The base class gets one list per step, as many as a directed search can fill.
VKMCldPrimDetectOctreeOper::VKMCldPrimDetectOctreeOper() : VKMCldPrimDetectOper(kStepsPerOctant) {}

bool VKMCldPrimDetectOctreeOper::Init(VKMCldBody* body) {
  if (!VKMCldPrimDetectOper::Init(body)) return false;
  _octree = nullptr;
  return VKMCldOctreeOper::GetRefOctree(body, _octree) && _octree;
}

void VKMCldPrimDetectOctreeOper::ConvertVectorToDir(const VKMMathVector& vector,
                                                    const VKMCldOctree::Direction*& directions,
                                                    int& count) {
  directions = StepsTowards(vector).data();
  count = kStepsPerOctant;
}

// Climbs from the leaf until the cell holds at least two points or has no father, so that a wave
// meets neighbours of a useful size.
VKMCldOctree::BranchRunner VKMCldPrimDetectOctreeOper::LocateWave(int number) const {
  VKMCldOctree::BranchRunner cell = Locate(number);
  VKMRawCollint numbers;
  while (cell.GetNode()) {
    numbers.RemoveAll();
    cell.GetNode()->AppendPoints(numbers);
    if (numbers.Size() >= kLeastWaveCellPoints || !cell.GoToFather()) break;
  }
  return cell;
}

// Dereferences the octree, so callers check it first.
VKMCldOctree::BranchRunner VKMCldPrimDetectOctreeOper::Locate(int number) const {
  double point[3] = {};
  GetCoords(number, point);
  VKMCldOctree::BranchRunner cell(*_octree);
  cell.GoToLeaf(VKMMathPoint(point));
  return cell;
}

// Appends to the list without emptying it, which is left to the caller.
void VKMCldPrimDetectOctreeOper::GetNeighborhood(int number, VKMRawCollint& numbers) {
  if (!_octree) return;
  const VKMCldOctree::BranchRunner cell = Locate(number);
  if (cell.GetNode()) cell.GetNode()->AppendPoints(numbers);
}

void VKMCldPrimDetectOctreeOper::GetBigNeighborhood(int number, VKMRawCollint& numbers) {
  if (!_octree) return;
  VKMCldOctree::BranchRunner cell = Locate(number);
  if (cell.GetNode()) cell.GetNode()->AppendPoints(numbers);
  for (int step = 0; step < VKMCldOctree::NbDir; ++step) cell.GetNeightPoints(Step(step), numbers);
}

void VKMCldPrimDetectOctreeOper::GetNeighborhood(int number, const VKMMathVector& direction,
                                                 VKMRawCollint& numbers) {
  if (!_octree) return;
  VKMCldOctree::BranchRunner cell = Locate(number);
  for (const Step step : StepsTowards(direction)) cell.GetNeightPoints(step, numbers);
}

void VKMCldPrimDetectOctreeOper::GetNeighborhood(int number, const VKMMathVector& direction,
                                                 int& count, VKMRawCollint* lists) {
  count = 0;
  if (!_octree || !lists) return;
  VKMCldOctree::BranchRunner cell = LocateWave(number);
  for (const Step step : StepsTowards(direction)) {
    // The count moves on only after a step that succeeds, so the lists in use stay packed from the
    // front.
    if (cell.GetNeightPoints(step, lists[count])) ++count;
  }
}
