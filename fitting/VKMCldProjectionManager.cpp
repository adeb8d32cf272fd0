#include "VKMCldProjectionManager.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "VKMCldQuadricOper.h"
#include "platform/cloud/CloudModel.h"
#include "platform/cloud/LocalCoordinates.h"

namespace {

constexpr int kNormalNeighbours = 30;
/// Points as far as the last neighbour, to within this share of its distance, are neighbours too.
constexpr double kTiedDistance = 1e-9;
/// The most points read to find all those as near as the last neighbour, which bounds the cost of
/// a query from the centre of a ring or a ball of points.
constexpr int kMostNeighbours = 64 * kNormalNeighbours;

/// The points nearest to `point`, with all those as near as the last of them. A regular scan puts
/// many points at one distance, and which of them the search hands out depends on their numbers;
/// the plane of all of them depends on the surface alone. Where more than `kMostNeighbours` are
/// that near, those at the last one's distance are all left out.
std::vector<int> NeighboursOf(const VKMCldBody& body, const VKMMathPoint& point) {
  for (int count = 2 * kNormalNeighbours;; count *= 2) {
    std::vector<std::pair<double, int>> found;
    for (const int number : body.GetNearestPointNumbers(point, count)) {
      if (number != 0) found.emplace_back(point.DistanceTo(body.GetPointByNumber(number)), number);
    }
    std::ranges::sort(found);
    const bool isAll = std::ssize(found) < count;
    const double last =
        std::ssize(found) < kNormalNeighbours ? 0.0 : found[kNormalNeighbours - 1].first;
    const auto isAsNear = [&](const std::pair<double, int>& each) {
      return each.first <= last * (1 + kTiedDistance);
    };
    const auto isNearer = [&](const std::pair<double, int>& each) {
      return each.first < last * (1 - kTiedDistance);
    };
    const bool isShellWhole = isAll || !isAsNear(found.back());
    if (!isShellWhole && count < kMostNeighbours) continue;
    std::vector<int> neighbours;
    for (const auto& each : found) {
      if (std::ssize(found) <= kNormalNeighbours ||
          (isShellWhole ? isAsNear(each) : isNearer(each))) {
        neighbours.push_back(each.second);
      }
    }
    return neighbours;
  }
}

/// Each holds a reference on its body. One left at exit is not released: its factory may be gone.
struct Registration {
  bool wasLoaded = false;
  int useCount = 0;
};

std::map<VKMCldBody*, Registration>& Registrations() {
  static std::map<VKMCldBody*, Registration> registrations;
  return registrations;
}

}  // namespace

bool VKMCldProjectionManager::Load(VKMCldBody* body) {
  if (!body) return false;
  Registration& registration = Registrations()[body];
  if (registration.useCount++ == 0) {
    body->AddRef();
    registration.wasLoaded = body->IsLoaded(VKMCldData::Projection);
    body->Load(VKMCldData::Projection);
  }
  return true;
}

bool VKMCldProjectionManager::Unload(VKMCldBody* body) {
  const auto entry = Registrations().find(body);
  if (entry == Registrations().end()) return false;
  if (--entry->second.useCount == 0) {
    if (!entry->second.wasLoaded) body->Unload(VKMCldData::Projection);
    Registrations().erase(entry);
    body->Release();
  }
  return true;
}

bool VKMCldProjectionManager::Project(const VKMMathPoint& point, VKMCldBody* body,
                                      VKMMathPoint& projected, VKMMathVector& normal) {
  const auto foot = body ? body->Project(point) : std::nullopt;
  if (!foot) return false;
  // Asked before `projected` is written, which may be `point` itself.
  const std::vector<int> neighbours = NeighboursOf(*body, point);
  projected = foot->point;

  // The plane is fitted in floats about the foot, which keep the neighbours' spacing wherever the
  // body lies.
  const std::vector<float> xyz = vkm::CoordinatesFrom<float>(*body, neighbours, foot->point);
  VKMCldQuadricOper fitter(static_cast<int>(neighbours.size()), xyz.data());
  VKMMathPoint onPlane;
  return fitter.BestPlane() && fitter.GetPlane(onPlane, normal);
}
