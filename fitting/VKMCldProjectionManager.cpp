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

/// The points nearest to `point`, with all those as near as the last of them. A regular scan puts
/// many points at one distance, and which of them the search hands out depends on their numbers;
/// the plane of all of them depends on the surface alone.
std::vector<int> NeighboursOf(const VKMCldBody& body, const VKMMathPoint& point) {
  std::vector<std::pair<double, int>> found;
  for (const int number : body.GetNearestPointNumbers(point, 2 * kNormalNeighbours)) {
    if (number != 0) found.emplace_back(point.DistanceTo(body.GetPointByNumber(number)), number);
  }
  std::ranges::sort(found);
  std::vector<int> neighbours;
  for (const auto& [distance, number] : found) {
    if (std::ssize(neighbours) >= kNormalNeighbours &&
        distance > found[kNormalNeighbours - 1].first * (1 + kTiedDistance)) {
      break;
    }
    neighbours.push_back(number);
  }
  return neighbours;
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
