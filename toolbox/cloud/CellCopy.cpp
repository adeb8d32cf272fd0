#include "toolbox/cloud/CellCopy.h"

#include "platform/cloud/CloudModel.h"
#include "toolbox/mesh/MeshReading.h"

namespace vkm {
namespace {

/// Copies the listed positions from `first` on, and then those before it.
CellCopy CopyPoints(const VKMCldUniCell& source, VKMCldUniCell* cell,
                    const PositionTable& newNumbers, int first = 1) {
  CellCopy copy{cell, PositionTable(newNumbers.size())};
  const int end = static_cast<int>(std::ssize(newNumbers));
  for (int step = 1; step < end; ++step) {
    const int position = (first - 1 + step - 1) % (end - 1) + 1;
    if (newNumbers[position] < 1) continue;
    copy.newPositions[position] = cell->AddPointByNumber(newNumbers[position]);
    cell->CopyDataAt(copy.newPositions[position], source, position);
  }
  return copy;
}

/// Where the copy of a closed scan that loses points opens: at the kept point after the widest
/// stretch of dropped points, measured by the chord that bridges it, so that the chords that the
/// copy keeps across the other stretches are as short as they can be; the first from the scan's
/// start when stretches are equally wide. Holes are no points of the loop, which runs past them,
/// so they open nothing. The loop has no start of its own, so apart from such a tie the copy is
/// the same open run wherever the scan starts. Position 1 for a scan that loses no point.
int OpeningOfLoop(const VKMCldScan& source, const PositionTable& newNumbers) {
  struct Kept {
    int position;
    bool isAfterDrop;  // a dropped point lies between it and the kept point before it
  };
  std::vector<Kept> kept;
  bool isDropPending = false;
  for (const int position : source.GetPositions()) {
    if (position < std::ssize(newNumbers) && newNumbers[position] >= 1) {
      kept.push_back({position, isDropPending});
      isDropPending = false;
    } else {
      isDropPending = true;
    }
  }
  if (kept.empty()) return 1;
  if (isDropPending) kept.front().isAfterDrop = true;  // the stretch that wraps past the end

  int opening = 1;
  double widest = -1;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (!kept[i].isAfterDrop) continue;
    const int from = kept[(i + kept.size() - 1) % kept.size()].position;
    const int to = kept[i].position;
    const double gap = source.GetPointAt(from).DistanceTo(source.GetPointAt(to));
    if (gap > widest) {
      widest = gap;
      opening = to;
    }
  }
  return opening;
}

CellCopy CopyScan(const VKMCldScan& source, VKMCldScan* scan, const PositionTable& newNumbers) {
  const int first = source.IsClosed() ? OpeningOfLoop(source, newNumbers) : 1;
  CellCopy copy = CopyPoints(source, scan, newNumbers, first);
  scan->SetClosed(source.IsClosed() && scan->GetPointCount() == source.GetValidPointCount());
  return copy;
}

CellCopy CopyMesh(const VKMCldPolygon& source, VKMCldPolygon* mesh,
                  const PositionTable& newNumbers) {
  CellCopy copy = CopyPoints(source, mesh, newNumbers);
  // In the order that the source reads, so that a part of a mesh of mixed winding, where the
  // other winding may hold more of the area, faces the way that it faced in the whole.
  const MeshReading reading(source);
  for (int triangle = 1; triangle <= source.GetTriangleCount(); ++triangle) {
    if (!source.IsTriangleValid(triangle)) continue;
    TriangleCorners corners = reading.OrientedCorners(triangle);
    for (int& corner : corners) corner = copy.newPositions[corner];
    mesh->AddTriangle(corners);  // refused when a corner was dropped
  }
  return copy;
}

CellCopy CopyVectors(const VKMCldVectors& source, VKMCldVectors* vectors,
                     const PositionTable& newNumbers) {
  vectors->SetSetting(source.GetSetting());
  CellCopy copy = CopyPoints(source, vectors, newNumbers);
  for (int position = 1; position < std::ssize(newNumbers); ++position) {
    const int newPosition = copy.newPositions[position];
    if (newPosition != 0) vectors->SetEntryAt(newPosition, source.GetEntryAt(position));
  }
  return copy;
}

}  // namespace

CellCopy CopyListedPoints(const VKMCldUniCell& source, const VKMCldGenEntity& owner,
                          const PositionTable& newNumbers) {
  VKMGeoFactory& factory = *owner.GetFactory();
  if (source.IsATypeOf(VKMCldCloud::kType)) {
    return CopyPoints(source, factory.CreateCldCloud(&owner), newNumbers);
  }
  if (const auto* scan = dynamic_cast<const VKMCldScan*>(&source)) {
    return CopyScan(*scan, factory.CreateCldScan(&owner), newNumbers);
  }
  if (const auto* mesh = dynamic_cast<const VKMCldPolygon*>(&source)) {
    return CopyMesh(*mesh, factory.CreateCldPolygon(&owner), newNumbers);
  }
  if (const auto* vectors = dynamic_cast<const VKMCldVectors*>(&source)) {
    return CopyVectors(*vectors, factory.CreateCldVectors(&owner), newNumbers);
  }
  return {};
}

VKMCldMultiCell* MakeSetLike(const VKMCldMultiCell& model, const VKMCldGenEntity& owner,
                             const std::vector<VKMCldUniCell*>& members) {
  if (members.empty()) return nullptr;
  if (model.IsATypeOf(VKMCldSetOfScans::kType)) {
    VKMCldSetOfScans* const scans = owner.GetFactory()->CreateCldSetOfScans(&owner);
    for (VKMCldUniCell* member : members) scans->AddScan(dynamic_cast<VKMCldScan*>(member));
    return scans;
  }
  if (model.IsATypeOf(VKMCldSetOfGrids::kType)) {
    VKMCldSetOfGrids* const grids = owner.GetFactory()->CreateCldSetOfGrids(&owner);
    for (VKMCldUniCell* member : members) grids->AddGrid(dynamic_cast<VKMCldGrid*>(member));
    return grids;
  }
  return nullptr;
}

}  // namespace vkm
