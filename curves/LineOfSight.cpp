#include "curves/LineOfSight.h"

namespace vkm {
namespace {

/// Where, as shares of its length from the seen end, the line of sight is looked at.
constexpr double kSightChecks[] = {0.25, 0.5, 0.75};

}  // namespace

bool IsHiddenBehind(const VKMMathPoint& point, const VKMMathPoint& seen, const VKMMathVector& view,
                    double depth, double clearance, const DistanceToSurface& toSurface) {
  if (Dot(point - seen, view) <= depth) return false;
  for (const double share : kSightChecks) {
    const VKMMathPoint onSight = Lerp(seen, point, share);
    const auto distance = toSurface(onSight);
    if (!distance || *distance > clearance) return true;
  }
  return false;
}

}  // namespace vkm
