// The free edges of the active part of a mesh, as scans and as point sets.

#include <unordered_map>

#include "VKMCldPolygonServices.h"
#include "VKMCldScanServices.h"
#include "VKMCldTopServices.h"
#include "platform/cloud/CloudModel.h"
#include "platform/model/ScopedGeometry.h"

namespace {

/// The scans that share no point number with another.
std::vector<VKMCldScan*> WithoutTouching(const std::vector<VKMCldScan*>& scans) {
  // Each point number remembers the first scan that used it, and a later scan with that number
  // marks both. If scans 0, 1 and 2 share a point, 1 marks 0 and itself, then 2 marks 0 and
  // itself. A number repeated within one scan marks nothing.
  std::vector<bool> touches(scans.size());
  std::unordered_map<int, std::size_t> firstScanOfPoint;
  for (std::size_t scan = 0; scan < scans.size(); ++scan) {
    for (const int number : scans[scan]->GetPointNumbers()) {
      const std::size_t first = firstScanOfPoint.try_emplace(number, scan).first->second;
      if (first != scan) touches[first] = touches[scan] = true;
    }
  }
  std::vector<VKMCldScan*> apart;
  for (std::size_t scan = 0; scan < scans.size(); ++scan) {
    if (!touches[scan]) apart.push_back(scans[scan]);
  }
  return apart;
}

/// Adds the loops into which a scan splits, again and again, or else the scan itself.
void AddSimpleLoops(VKMGeoFactoryProtected* factory, VKMCldScan* scan, VKMCldSetOfScans& loops) {
  // Holds every split set until the function returns, because pending still points to scans of
  // those sets.
  vkm::ScopedGeometries splits(factory);
  std::vector<VKMCldScan*> pending{scan};
  while (!pending.empty()) {
    VKMCldScan* const next = pending.back();
    pending.pop_back();
    if (const auto* split = splits.Add(VKMCldScanServices::SplitClosedScan(factory, next))) {
      const std::vector<VKMCldScan*> pieces = split->GetScans();
      // Pushed in reverse, so that the pieces leave the stack in their own order and the loops
      // come out in sequence.
      pending.insert(pending.end(), pieces.rbegin(), pieces.rend());
    } else {
      // No split means that the scan cannot be divided further.
      loops.AddScan(next);
    }
  }
}

void AppendPointSets(const VKMCldGenEntity& entity, bool isPeriodic,
                     VKMListPtrVKMMathSetOfPointsND& sets) {
  for (VKMCldScan* scan : entity.GetScans()) {
    // Fewer than two valid points form no edge, so such a scan gives no set.
    if (scan->GetValidPointCount() < 2) continue;
    VKMMathSetOfPointsND* set = nullptr;
    VKMCldScanServices::BuildData(set, scan);
    if (isPeriodic) set->SetPeriodic(true);
    // The list takes over the set, which InitPoints deletes when it refills the list.
    sets.Append(set);
  }
}

}  // namespace

VKMCldSetOfScans* VKMCldTopServices::GetFreeEdgesFromActivePolygon(VKMCldPolygon* mesh) {
  if (!mesh) return nullptr;
  // Equal counts mean that no valid point is inactive, so the mesh can be used without extracting
  // a copy.
  if (mesh->GetActivePointCount() == mesh->GetValidPointCount()) return mesh->CreateFreeBorders();
  VKMCldPolygon* active = nullptr;
  VKMCldPolygonServices::ExtractActivePolygon(mesh, active);
  // The extracted mesh is only needed until its borders exist: the return value is built before
  // this guard is destroyed.
  const vkm::ScopedGeometry scratch(mesh->GetFactory(), active, VKMRemoval::Alone);
  return active ? active->CreateFreeBorders() : nullptr;
}

VKMCldSetOfScans* VKMCldScanServices::GetFreeEdges(VKMCldPolygon* mesh, int cleanUp) {
  VKMGeoFactoryProtected* const factory = VKMCldTopServices::GetHWBContainer(mesh);
  if (!factory) return nullptr;
  VKMCldSetOfScans* const borders = VKMCldTopServices::GetFreeEdgesFromActivePolygon(mesh);
  // This return must stay ahead of the guard below, which would otherwise remove the very set
  // handed to the caller.
  if (!borders || !cleanUp) return borders;

  // The scans that the result does not take go with their first set.
  const vkm::ScopedGeometry scratch(factory, borders);
  VKMCldSetOfScans* const loops = factory->CreateCldSetOfScans(borders);
  // Scans that touch another are dropped whole; only the isolated ones are split into loops.
  for (VKMCldScan* scan : WithoutTouching(borders->GetScans())) {
    AddSimpleLoops(factory, scan, *loops);
  }
  return loops;
}

bool VKMCldScanServices::InitPoints(VKMCldBody* body, VKMListPtrVKMMathSetOfPointsND& sets,
                                    int withFreeEdges) {
  // A null body leaves the caller's list as it was, whereas any other call discards the old sets
  // first.
  if (!body) return false;
  for (const VKMMathSetOfPointsND* set : sets) delete set;
  sets.RemoveAll();

  AppendPointSets(*body, false, sets);
  if (withFreeEdges) {
    for (VKMCldPolygon* mesh : body->GetMeshes()) {
      // The border set is temporary; its points are copied into periodic sets before the guard
      // ends with this pass of the loop.
      const vkm::ScopedGeometry borders(mesh->GetFactory(),
                                        VKMCldTopServices::GetFreeEdgesFromActivePolygon(mesh));
      if (borders) AppendPointSets(*borders, true, sets);
    }
  }
  // False also when the body was read but gave no set.
  return !sets.IsEmpty();
}
