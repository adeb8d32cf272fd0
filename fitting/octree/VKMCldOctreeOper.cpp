/*
 * Builds octrees for a body, moves them between this object and an attribute of the body, and
 * queries or draws them. A tree built or detached here is owned here; attaching hands it to the
 * body, while the plain pointer goes on referring to it. Sections by a plane walk down from a
 * cell, skip the boxes the plane misses, and test the remaining points at the coordinates the body
 * holds. Drawing walks the cells in the same way and emits the edges of cubes.
 */
#include "VKMCldOctreeOper.h"

#include <algorithm>

#include "VKMCldOctreeStreamAttr.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/math/VKMMathPlane.h"

namespace {

using NodeWalker = VKMCldOctree::NodeWalker;
using Position = VKMCldOctree::Position;
using TreeStrategy = VKMCldOctree::Strategy;

constexpr double kMillisecondsPerSecond = 1000;

VKMCldOctreeStreamAttr* AttributeOf(const VKMCldBody* body) {
  return body ? body->GetAttribute<VKMCldOctreeStreamAttr>() : nullptr;
}

// Compares the pointers, so an equal tree at another address does not count.
bool Holds(const VKMCldBody* body, const VKMCldOctree* octree) {
  const VKMCldOctreeStreamAttr* attribute = AttributeOf(body);
  return attribute && attribute->GetOctree() == octree;
}

/// How far a point may lie outside its cube below `cell`, since each level rounds the centre.
double RoundingSlack(const NodeWalker& cell) {
  const VKMMathVector center(cell.GetOrigin());
  const double reach = std::abs(center[center.DominantAxis()]) + cell.GetSize();
  // Allows one float rounding per level, taken at the largest coordinate the cell reaches. At a
  // reach of 1000 that is about 0.00012 for each level.
  return VKMCldOctree::kMaxDepth * std::numeric_limits<float>::epsilon() * reach;
}

// The box margin exceeds the tolerance, so that a cell is not skipped when rounding has left a
// point slightly outside its cube. The points themselves are tested with the plain tolerance. The
// body must be the one whose numbers the tree holds.
struct SectionSearch {
  const VKMCldBody& body;
  const VKMMathPlane& plane;
  double tolerance;
  double boxMargin;
  VKMRawCollint& found;

  void Visit(const NodeWalker& cell) const {
    const VKMCldOctree::Node* node = cell.GetNode();
    if (!node) return;
    VKMMathBox box;
    cell.GetBox(box, boxMargin);
    // An infinite margin can't give a usable box, so the cell is then searched without the test.
    if (std::isfinite(boxMargin) && !box.IsIntersecting(plane)) return;

    // The leaf test must come before the recursion: GetChildRunner on a leaf answers the same
    // cell, and the calls would not end.
    if (!node->IsLeaf()) {
      for (int octant = 0; octant < VKMCldOctree::NbPos; ++octant) {
        Visit(cell.GetChildRunner(Position(octant)));
      }
      return;
    }
    // Positions within a leaf count from 1.
    for (int position = 1; position <= node->NbPoints(); ++position) {
      const int number = node->GetPoint(position);
      // As the body holds it: a double set keeps its digits far from the origin.
      if (plane.DistanceTo(body.GetPointByNumber(number)) < tolerance) found.Append(number);
    }
  }
};

}  // namespace

// The tree is not cloned: this object only refers to it, and must not use it once its owner has
// deleted it. A tree owned here is dropped unless it is the very one being assigned, which also
// covers self-assignment.
VKMCldOctreeOper& VKMCldOctreeOper::operator=(const VKMCldOctreeOper& other) {
  if (_owned.get() != other._octree) _owned.reset();
  _body = other._body;
  _octree = other._octree;
  _strategy = other._strategy;
  _elapsedTime = other._elapsedTime;
  _cpuTime = other._cpuTime;
  return *this;
}

// The type of the argument picks the rule: 10 is a number of points, while 10.0 is a size.
void VKMCldOctreeOper::BuildOctree(VKMCldBody* body, int count) {
  _strategy = {.maxPointCount = count, .minSize = 0, .mode = TreeStrategy::CountOnly};
  BuildOctree(body);
}

void VKMCldOctreeOper::BuildOctree(VKMCldBody* body, double size) {
  _strategy = {.maxPointCount = 0, .minSize = size, .mode = TreeStrategy::SizeOnly};
  BuildOctree(body);
}

void VKMCldOctreeOper::BuildOctree(VKMCldBody* body, double size, int count) {
  BuildOctree(body, size, count, CountOrSize);
}

// CountOrSize reads the size as minSize and CountAndSize reads it as maxSize, so both are set. For
// size 1 and count 10, a cell of size 1 with 8 points is a leaf under CountOrSize, but is split
// under CountAndSize, which needs a size below 1.
void VKMCldOctreeOper::BuildOctree(VKMCldBody* body, double size, int count, Strategy strategy) {
  const int mode = strategy == CountOrSize ? TreeStrategy::CountOrSize : TreeStrategy::CountAndSize;
  _strategy = {.maxPointCount = count, .minSize = size, .maxSize = size, .mode = mode};
  BuildOctree(body);
}

void VKMCldOctreeOper::BuildOctree(VKMCldBody* body) {
  if (!body) return;
  _body = body;
  // This deletes the tree owned so far; one already attached to a body is not touched.
  _owned = std::make_unique<VKMCldOctree>();
  _octree = _owned.get();

  const VKMTimeMark start = VKMResetTimes();
  _octree->Build(body, _strategy);
  VKMGetTimes(start, _cpuTime, _elapsedTime);
  _cpuTime /= kMillisecondsPerSecond;
  _elapsedTime /= kMillisecondsPerSecond;
}

// On success the attribute owns the tree; on false it stays with the caller. A tree the body
// already holds is not wrapped again, as two attributes would then both own it.
bool VKMCldOctreeOper::AttachOctree(VKMCldBody* body, VKMCldOctree* octree) {
  if (!body || !octree) return false;
  if (!Holds(body, octree)) {
    body->PutAttribute(new VKMCldOctreeStreamAttr(std::unique_ptr<VKMCldOctree>(octree)));
  }
  return true;
}

bool VKMCldOctreeOper::AttachOctree(VKMCldBody* body) {
  if (!body || !_octree) return false;
  // The null tests come first because release gives up ownership. On a second call nothing is
  // owned any more, and the answer tells whether this body is the one that holds the tree.
  return _owned ? AttachOctree(body, _owned.release()) : Holds(body, _octree);
}

bool VKMCldOctreeOper::DetachOctree(VKMCldBody* body, VKMCldOctree*& octree) {
  VKMCldOctreeStreamAttr* attribute = AttributeOf(body);
  if (!attribute) return false;
  // The tree is taken out before the attribute is released, and then belongs to the caller.
  octree = attribute->TakeOctree().release();
  body->ReleaseAttribute(attribute);
  return true;
}

bool VKMCldOctreeOper::DetachOctree(VKMCldBody* body) {
  if (!DetachOctree(body, _octree)) return false;
  // Takes over the detached tree and deletes the one owned before.
  _owned.reset(_octree);
  _body = body;
  return true;
}

// The tree stays with the body. An attribute without a tree is released but still answers true, so
// callers must test the pointer as well.
bool VKMCldOctreeOper::GetRefOctree(VKMCldBody* body, VKMCldOctree*& octree) {
  VKMCldOctreeStreamAttr* attribute = AttributeOf(body);
  if (!attribute) return false;
  octree = attribute->GetOctree();
  if (!octree) body->ReleaseAttribute(attribute);
  return true;
}

// Pointers and cursors to this tree, including the one in an operator that attached it, are
// invalid afterwards.
bool VKMCldOctreeOper::DeleteOctree(VKMCldBody* body) {
  VKMCldOctree* octree = nullptr;
  const bool wasAttached = DetachOctree(body, octree);
  delete octree;
  return wasAttached;
}

int VKMCldOctreeOper::GetOctreeHeight() const { return _octree ? _octree->GetInfo().Height() : 0; }

void VKMCldOctreeOper::GetOctreeSpec(unsigned char& height, std::uint64_t& leafCount,
                                     double& minLeafEdge, double& rootEdge,
                                     std::uint64_t& leafMinPoints, std::uint64_t& leafMaxPoints,
                                     double& elapsedTime, double& cpuTime,
                                     std::uint64_t& memorySize) const {
  // Without a tree the arguments keep their values.
  if (!_octree) return;
  const VKMCldOctree::Info& info = _octree->GetInfo();
  height = info.Height();
  leafCount = info.LeafCount();
  // Sizes are half edges, so a leaf size of 0.5 is reported as an edge of 1.
  minLeafEdge = 2 * info.MinSizeLeaf();
  rootEdge = 2 * _octree->RootSize();
  leafMinPoints = info.LeafMinPntCount();
  leafMaxPoints = info.LeafMaxPntCount();
  // The times belong to the last build by this object, even if the tree has since been replaced by
  // a detached one.
  elapsedTime = _elapsedTime;
  cpuTime = _cpuTime;
  memorySize = info.MemSize();
}

void VKMCldOctreeOper::GetPlanarSection(const VKMMathPlane& plane, double tolerance,
                                        VKMRawCollint& numbers) const {
  if (_octree) GetPlanarSection(plane, *_octree, _body, tolerance, numbers);
}

void VKMCldOctreeOper::GetPlanarSection(const VKMMathPlane& plane, VKMCldOctree& octree,
                                        VKMCldBody* body, double tolerance,
                                        VKMRawCollint& numbers) {
  GetPlanarSection(NodeWalker(octree), body, plane, tolerance, numbers);
}

void VKMCldOctreeOper::GetPlanarSection(const VKMMathPlane& plane, VKMCldBody* body,
                                        double tolerance, VKMRawCollint& numbers) {
  VKMCldOctree* octree = nullptr;
  if (GetRefOctree(body, octree) && octree)
    GetPlanarSection(plane, *octree, body, tolerance, numbers);
}

void VKMCldOctreeOper::GetPlanarSection(NodeWalker cell, VKMCldBody* body,
                                        const VKMMathPlane& plane, double tolerance,
                                        VKMRawCollint& numbers) {
  // Written as a negation so that a NaN tolerance is refused too.
  if (!body || !(tolerance > 0)) return;
  SectionSearch{*body, plane, tolerance, tolerance + RoundingSlack(cell), numbers}.Visit(cell);
}

void VKMCldOctreeOper::TestLeafWalker(VKMCldBody* body, VKMRawCollint& numbers) {
  VKMCldOctree* octree = nullptr;
  if (GetRefOctree(body, octree) && octree && octree->Root()) octree->Root()->AppendPoints(numbers);
}

// Depth 1 draws the root cube alone, 0 draws nothing, and a negative depth goes down to the
// leaves.
void VKMCldOctreeOper::DrawOctree(int depth, VKMRawCollPV& segments) const {
  if (_octree) DrawRec(NodeWalker(*_octree), depth < 0 ? VKMCldOctree::kMaxDepth : depth, segments);
}

void VKMCldOctreeOper::DrawRec(const NodeWalker& cell, int depth, VKMRawCollPV& segments) {
  if (depth == 0 || !cell.GetNode()) return;
  // Only the cells where the walk ends are drawn, not the branches around them.
  if (depth == 1 || cell.GetNode()->IsLeaf()) {
    DrawCube(cell.GetOrigin(), cell.GetSize(), segments);
    return;
  }
  for (int octant = 0; octant < VKMCldOctree::NbPos; ++octant) {
    DrawRec(cell.GetChildRunner(Position(octant)), depth - 1, segments);
  }
}

void VKMCldOctreeOper::DrawCube(const float* center, float size, VKMRawCollPV& segments) {
  constexpr int kCornerCount = 8;
  float corners[kCornerCount][3];
  for (int corner = 0; corner < kCornerCount; ++corner) {
    for (int axis = 0; axis < 3; ++axis) {
      // A set bit means the low side here, and bit 1 is x, unlike in Position, where a set bit is
      // the high side and 4 is x.
      corners[corner][axis] = center[axis] + (corner & (1 << axis) ? -size : size);
    }
  }
  for (int corner = 0; corner < kCornerCount; ++corner) {
    for (const int bit : {1, 2, 4}) {
      // Drawing just from a clear bit to a set one gives each of the 12 edges once: corner 0
      // starts three, corner 6 one and corner 7 none.
      if ((corner & bit) == 0) DrawLine(corners[corner], corners[corner | bit], segments);
    }
  }
}

void VKMCldOctreeOper::DrawLine(const float* start, const float* end, VKMRawCollPV& segments) {
  // Each segment is an array of its own, start before end, and nothing in this function keeps or
  // deletes it.
  segments.Append(new float[6]{start[0], start[1], start[2], end[0], end[1], end[2]});
}
