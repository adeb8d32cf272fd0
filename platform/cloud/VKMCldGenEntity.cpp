/*
 * Implements what bodies and cells share: collecting cells by type, caching bounding boxes, and
 * forwarding point writes to the common point set. An edit of the listed points raises the edit
 * count, and the point set counts moves; together they form the revision against which cached
 * boxes are checked. Once freed, an entity has no point set, and its writes do nothing.
 */
#include "platform/cloud/VKMCldGenEntity.h"

#include "platform/cloud/VKMCldPolygon.h"
#include "platform/cloud/VKMCldScan.h"

VKMCldGenEntity::VKMCldGenEntity(VKMCldSetOfPoints& pointSet) : _pointSet(&pointSet) {
  Use(_pointSet);
}

void VKMCldGenEntity::FreeContents() {
  _pointSet = nullptr;
  ++_edits;
}

void VKMCldGenEntity::Changed(const vkm::ListingChange&) { ++_edits; }

void VKMCldGenEntity::ReplacePointSet(VKMCldSetOfPoints& pointSet) {
  ReplaceUse(_pointSet, &pointSet);
  // The same numbers may now name other points, so the edit count must outdate the caches even if
  // both sets have equal move counts.
  Changed({.isWholesale = true});
}

VKMListPtrVKMCldCell VKMCldGenEntity::GetCells(VKMGeometricType type) const {
  VKMListPtrVKMCldCell cells;
  CollectCells(type, cells);
  // A cell reached through several holders is collected more than once.
  if (cells.Size() > 1) cells.RemoveDuplicates();
  return cells;
}

std::vector<VKMCldUniCell*> VKMCldGenEntity::GetUniCells() const {
  return GetCellsOf<VKMCldUniCell>();
}

std::vector<VKMCldPolygon*> VKMCldGenEntity::GetMeshes() const {
  return GetCellsOf<VKMCldPolygon>();
}

std::vector<VKMCldScan*> VKMCldGenEntity::GetScans() const { return GetCellsOf<VKMCldScan>(); }

const VKMMathBox& VKMCldGenEntity::GetBox(CachedBox& cache, bool activeOnly) const {
  // The stored revision is empty at first, so the first call computes; a box cached at 3 edits and
  // 7 moves is dropped when either count changes.
  if (cache.revision == GetRevision()) return cache.box;
  cache = {{}, GetRevision()};
  for (const int number : activeOnly ? GetActivePointNumbers() : GetPointNumbers()) {
    cache.box.AddInside(GetPointByNumber(number));
  }
  return cache.box;
}

VKMMathBox VKMCldGenEntity::GetBoundingBox() const { return GetBox(_box, false); }

VKMMathBox VKMCldGenEntity::GetActiveBoundingBox() const { return GetBox(_activeBox, true); }

void VKMCldGenEntity::SetPointByNumber(int number, const VKMMathPoint& point) {
  if (_pointSet) _pointSet->SetPoint(number, point);
}

std::vector<VKMMathPoint> VKMCldGenEntity::GetPointsByNumber(std::span<const int> numbers) const {
  std::vector<VKMMathPoint> points;
  points.reserve(numbers.size());
  for (const int number : numbers) points.push_back(GetPointByNumber(number));
  return points;
}

void VKMCldGenEntity::SetStatusByNumber(int number, int status) {
  if (_pointSet) _pointSet->SetStatus(number, status);
}

void VKMCldGenEntity::SetLinkByNumber(int number, int link) {
  if (_pointSet) _pointSet->SetLink(number, link);
}

void VKMCldGenEntity::ResetStatuses(int status) {
  for (const int number : GetPointNumbers()) SetStatusByNumber(number, status);
}

void VKMCldGenEntity::ResetLinks() {
  for (const int number : GetPointNumbers()) SetLinkByNumber(number, 0);
}
