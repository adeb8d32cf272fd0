/*
 * Measures exact bodies for tests by handing the work to the modeler's mass properties and minimum
 * distance operators.
 */
#include "tests/support/BrepMeasures.h"

#include <algorithm>

#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/measure/VKMDistanceMinBodyBody.h"
#include "platform/modeler/measure/VKMIPGMMassProperties3D.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"

namespace vkm::test {

double SolidVolume(const VKMBody* body) {
  const auto mass =
      VKMRef<VKMIPGMMassProperties3D>::Adopt(VKMPGMDynCreateMassProperties3D(nullptr, body));
  // The modeler gives no object for a body it cannot measure, and that becomes 0.
  return mass ? mass->GetVolume() : 0;
}

double FarthestFrom(const VKMBody& body, const std::vector<VKMMathPoint>& points) {
  VKMGeoFactory& factory = *body.GetFactory();
  double farthest = 0;
  for (const VKMMathPoint& point : points) {
    // Each point becomes a vertex body in the measured body's own factory, and nothing here
    // removes it. A test that counts the factory's objects should do so before this call. Without
    // points the result is 0.
    VKMDistanceMinBodyBody distance(factory, nullptr, body,
                                    *BuildVertexBody(factory, *BuildVertex(factory, point)));
    distance.Run();
    farthest = std::max(farthest, distance.GetDistance());
  }
  return farthest;
}

}  // namespace vkm::test
