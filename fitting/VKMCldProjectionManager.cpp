#include "VKMCldProjectionManager.h"

#include <map>
#include <vector>

#include "VKMCldQuadricOper.h"
#include "platform/cloud/CloudModel.h"
#include "platform/cloud/LocalCoordinates.h"

namespace {

constexpr int kNormalNeighbours = 30;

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
  std::vector<int> neighbours = body->GetNearestPointNumbers(point, kNormalNeighbours);
  projected = foot->point;

  std::erase(neighbours, 0);
  // The plane is fitted in floats about the foot, which keep the neighbours' spacing wherever the
  // body lies.
  const std::vector<float> xyz = vkm::CoordinatesFrom<float>(*body, neighbours, foot->point);
  VKMCldQuadricOper fitter(static_cast<int>(neighbours.size()), xyz.data());
  VKMMathPoint onPlane;
  return fitter.BestPlane() && fitter.GetPlane(onPlane, normal);
}
