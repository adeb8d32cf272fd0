#include "toolbox/cloud/CellCopy.h"

#include "platform/cloud/CloudModel.h"

namespace vkm {
namespace {

CellCopy CopyPoints(const VKMCldUniCell& source, VKMCldUniCell* cell,
                    const PositionTable& newNumbers) {
  CellCopy copy{cell, PositionTable(newNumbers.size())};
  for (int position = 1; position < std::ssize(newNumbers); ++position) {
    if (newNumbers[position] < 1) continue;
    copy.newPositions[position] = cell->AddPointByNumber(newNumbers[position]);
    cell->CopyDataAt(copy.newPositions[position], source, position);
  }
  return copy;
}

CellCopy CopyScan(const VKMCldScan& source, VKMCldScan* scan, const PositionTable& newNumbers) {
  CellCopy copy = CopyPoints(source, scan, newNumbers);
  scan->SetClosed(source.IsClosed() && scan->GetPointCount() == source.GetValidPointCount());
  return copy;
}

CellCopy CopyMesh(const VKMCldPolygon& source, VKMCldPolygon* mesh,
                  const PositionTable& newNumbers) {
  CellCopy copy = CopyPoints(source, mesh, newNumbers);
  for (const int triangle : source.GetValidTriangles()) {
    VKMCldPolygon::Corners corners = source.GetCorners(triangle);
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
