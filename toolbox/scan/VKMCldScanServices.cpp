/*
 * Converts between scans and plain point sets and answers small questions of proximity about them.
 * The functions share no state, and a null scan, set, factory or point ends them early with false,
 * zero, null or an untouched output. Sets and vectors made with new are left to the caller.
 */
#include "VKMCldScanServices.h"

#include <algorithm>
#include <vector>

#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldSetOfScans.h"

void VKMCldScanServices::BuildData(VKMMathSetOfPointsND*& set, VKMCldScan* scan) {
  if (!scan || scan->GetValidPointCount() == 0) return;
  std::vector<VKMMathPoint> points = scan->GetPoints();
  // Passing through single precision drops the digits that a float cannot hold, so the set can
  // differ slightly from the scan.
  for (VKMMathPoint& point : points) point = VKMMathPointf(point);
  set = new VKMMathSetOfPointsND(points);
}

VKMCldBody* VKMCldScanServices::CreateCldBodyFromSet(VKMGeoFactoryProtected* factory,
                                                     const VKMListPtrVKMMathSetOfPointsND& sets,
                                                     unsigned char doublePrecision,
                                                     unsigned char setOfScans) {
  const auto isPolyline = [](const VKMMathSetOfPointsND* set) {
    return set && set->GetNumberOfPoints() > 1;
  };
  // Tested before anything is created, so that a list without a usable set leaves no empty body in
  // the factory.
  if (!factory || std::ranges::none_of(sets, isPolyline)) return nullptr;
  VKMCldBody* const body =
      factory->CreateCldBody(doublePrecision ? factory->CreateCldSetOfPointsD() : nullptr);
  if (!body) return nullptr;

  VKMCldSetOfScans* const group = setOfScans ? factory->CreateCldSetOfScans(body) : nullptr;
  for (const VKMMathSetOfPointsND* set : sets) {
    if (!isPolyline(set)) continue;
    VKMCldScan* const scan = factory->CreateCldScan(body);
    scan->AddPoints(set->GetPoints());
    if (group) {
      group->AddScan(scan);
    } else {
      body->AddCell(scan);
    }
  }
  if (group) body->AddCell(group);
  return body;
}

int VKMCldScanServices::ComputeTangents(VKMMathSetOfPointsND* set, VKMRawCollint positions,
                                        VKMListPtrVKMMathVector& tangents) {
  if (!set || set->GetNumberOfPoints() == 0) return 0;
  const int last = set->GetNumberOfPoints() - 1;
  for (const int position : positions) {
    // Takes the neighbours on both sides, or the point itself at an end. With 5 points, position 0
    // gives points 0 and 1, position 2 gives 1 and 3, position 4 gives 3 and 4. A position out of
    // range, such as 9, gives 4 twice and so a zero vector.
    const int before = std::clamp(position, 1, last + 1) - 1;
    const int after = std::clamp(position, -1, last - 1) + 1;
    tangents.Append(new VKMMathVector(set->GetPoint(after) - set->GetPoint(before)));
  }
  // Vectors that were in the list before the call count too.
  return tangents.Size();
}

bool VKMCldScanServices::ConfusionBetweenPoints(const double* a, const double* b, double distance) {
  return a && b && VKMMathPoint(a).DistanceTo(VKMMathPoint(b)) <= distance;
}

bool VKMCldScanServices::OneIsIncludedInTwo(VKMMathSetOfPointsND* one, VKMMathSetOfPointsND* two,
                                            double distance) {
  // An empty first set counts as included.
  return one && two && std::ranges::all_of(one->GetPoints(), [&](const VKMMathPoint& point) {
           return two->IsIncludedIn(point, distance);
         });
}

bool VKMCldScanServices::ScanIntersectionIndex(VKMCldScan* a, VKMCldScan* b) {
  // Compares point numbers, not coordinates.
  return a && b && std::ranges::any_of(a->GetPointNumbers(), [&](int number) {
           return b->IsListedByNumber(number);
         });
}
