#include <gtest/gtest.h>

#include "platform/math/VKMMathPlane.h"
#include "platform/meshops/boolean/VKMPolyBooleanSegmentsOper.h"
#include "platform/meshops/boolean/VKMPolyMeshPartitionOper.h"
#include "platform/poly/VKMPolyExactArithmetic.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

/// How many segments of the lines along which the meshes meet turn each way about an axis:
/// {positive, negative}.
std::array<int, 2> TurnsAbout(const IndexedMesh& first, const IndexedMesh& second,
                              const VKMMathPoint& centre, const VKMMathVector& axis) {
  const auto firstMesh = MakePolyMesh(first);
  const auto secondMesh = MakePolyMesh(second);
  const VKMPolyExactArithmetic exact;
  const VKMPolyBars noBars;
  const VKMPolyMeshPartitionOper partition;
  VKMPolyBooleanSegmentsOper oper({*firstMesh, noBars, {exact, *firstMesh}},
                                  {*secondMesh, noBars, {exact, *secondMesh}}, partition);
  EXPECT_EQ(oper.Run(), S_OK);
  const VKMPolyBooleanSegments2 segments(*oper.GetIntersectionSegments());
  VKMPolyBooleanSegments2Iterator segment(segments);
  std::array<int, 2> turns{};
  for (int from = 0, to = 0; segment.GetNextSegment(from, to);) {
    const VKMMathPoint& start = segments.GetConstructedPoints()[from];
    const VKMMathPoint& end = segments.GetConstructedPoints()[to];
    ++turns[TripleProduct(start - centre, end - centre, axis) > 0 ? 0 : 1];
  }
  return turns;
}

TEST(PolyBooleanSegments, RunOneWayRoundTheCutOfEveryCopyOfASphere) {
  // A sphere cut by a plane through its upper half: a circle about the plane's normal, which runs
  // along the plane's normal crossed with the sphere's outward one.
  const IndexedMesh sphere = Moved(IcosphereMesh(5, 3), kSkewMotion);
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint(0, 0, 2);
  const VKMMathVector normal = kSkewMotion * VKMMathVector(0, 0, 1);
  const IndexedMesh plane = Moved(Moved(GridMesh(4, 4, 4), VKMMathVector(-8, -8, 2)), kSkewMotion);
  for (const MeshVariant& copy : InvarianceTable(sphere)) {
    SCOPED_TRACE(copy.name);
    const std::array<int, 2> turns = TurnsAbout(copy.mesh, Moved(plane, copy.motion),
                                                OnVariant(copy, centre), copy.motion * normal);
    EXPECT_GT(turns[0], 20);
    EXPECT_EQ(turns[1], 0);
  }
}

}  // namespace
}  // namespace vkm::test
