#pragma once

#include <vector>

class VKMCldGenEntity;
class VKMCldMultiCell;
class VKMCldUniCell;

namespace vkm {

/// A table with an entry at each position of a cell, from 1; entry 0 is unused and 0 means none.
using PositionTable = std::vector<int>;

struct CellCopy {
  VKMCldUniCell* cell = nullptr;
  PositionTable newPositions;
};

/// A new cloud, scan, mesh or vectors cell on the point set of `owner`, of the positions to which
/// `newNumbers` gives a point of that set. They keep their data, and a valid triangle stays when
/// its corners do, in the order that the source reads. A scan stays closed when it loses no point;
/// a closed one that loses points opens after its widest stretch of dropped points (by the chord
/// across it; the first from the scan's start among equally wide ones), wherever it starts. Any
/// other kind gives no cell.
CellCopy CopyListedPoints(const VKMCldUniCell& source, const VKMCldGenEntity& owner,
                          const PositionTable& newNumbers);

/// A new set of the kind of `model` on the point set of `owner`; null without a member.
VKMCldMultiCell* MakeSetLike(const VKMCldMultiCell& model, const VKMCldGenEntity& owner,
                             const std::vector<VKMCldUniCell*>& members);

}  // namespace vkm
