/*
 * Checks the oriented box of a block of 2 by 4 by 6, tilted by kSkewMotion and given as points,
 * clouds, a solid and a polyhedron. Each run must give the same centre, axes and half-lengths. Min
 * and max are measured from the barycentre along the inertia axes, so they are read together with
 * both. Further cases cover two solids of unequal volume and inputs that must be refused.
 */
#include <gtest/gtest.h>

#include "VKMCldOrientedBoundingBoxOper.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/poly/VKMPolyBody.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/polyhedral/PolyhedralBodies.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

const VKMMathPlane kFrame = kSkewMotion * VKMMathPlane();

TEST(OrientedBoundingBox, FindsATiltedBlockInEveryKindOfInput) {
  ScopedFactory factory;
  const IndexedMesh block = Moved(BoxMesh({0, 0, 0}, {2, 4, 6}, 4), kSkewMotion);
  const auto polyBody = MakeRef<VKMPolyBody>();
  polyBody->MakeFace(MakePolyMesh(block));
  VKMGeometry* stray = factory->CreateCartesianPoint({99, 0, 0});
  VKMListPtrVKMGeometry points;
  for (const VKMMathPoint& point : block.points)
    points.Append(factory->CreateCartesianPoint(point));
  // The list is read up to the null, so the stray point behind it must not move the box. Beside a
  // cloud or a solid the same point must have no effect either.
  points.Append(nullptr);
  points.Append(stray);

  struct {
    const char* name;
    VKMListPtrVKMGeometry inputs;
    double tolerance;
  } cases[] = {
      {"points", points, 1e-6},
      {"doubles", {MakeCloudBody(factory, block.points), stray}, 1e-6},
      {"floats", {MakeCloudBody(factory, block.points, Precision::Float)}, 1e-4},
      {"solid", {MakeBrepBlock(factory, kFrame, 2, 4, 6), stray}, 1e-6},
      {"polyhedron", {BuildPolyhedralBody(*factory, *polyBody)}, 1e-4},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted before the operator exists, so that anything Run left behind in the factory would
    // show.
    const int objectCount = CountObjects(factory);
    VKMCldOrientedBoundingBoxOper oper(c.inputs);
    ASSERT_TRUE(oper.Run());
    EXPECT_EQ(CountObjects(factory), objectCount);
    double min[3], max[3];
    oper.GetMin(min);
    oper.GetMax(max);
    // The axes go from the longest side to the shortest, so the half-lengths are 3, 2 and 1, and
    // the first axis is the normal of the frame.
    EXPECT_TRUE(Near(VKMMathPoint(min), {-3, -2, -1}, c.tolerance));
    EXPECT_TRUE(Near(VKMMathPoint(max), {3, 2, 1}, c.tolerance));
    EXPECT_TRUE(Near(oper.GetBarycenter(), kSkewMotion * VKMMathPoint(1, 2, 3), c.tolerance));
    VKMMathVector first, second, third;
    oper.GetAxisInertia().GetDirections(first, second, third);
    EXPECT_TRUE(NearUpToSign(first, kFrame.GetNormal(), c.tolerance));
    EXPECT_TRUE(NearUpToSign(second, kFrame.GetSecondDirection(), c.tolerance));
    EXPECT_TRUE(Near(third, Cross(first, second)));
  }
}

TEST(OrientedBoundingBox, WeighsSolidsByVolumeAndIsSymmetric) {
  ScopedFactory factory;
  VKMMathPlane beside = kFrame;
  beside.SetOrigin(kFrame.EvalPoint(20, 0));
  VKMListPtrVKMGeometry blocks{MakeBrepBlock(factory, kFrame, 2, 4, 6),
                               MakeBrepBlock(factory, beside, 6, 4, 6)};
  VKMCldOrientedBoundingBoxOper oper(blocks);
  ASSERT_TRUE(oper.Run());
  // The volumes are 48 and 144, centred at 1 and 23 along x: (48 * 1 + 144 * 23) / 192 = 17.5. The
  // solids reach from 0 to 26, which is 17.5 on one side and 8.5 on the other; the box takes the
  // larger for both.
  EXPECT_TRUE(Near(oper.GetBarycenter(), kSkewMotion * VKMMathPoint(17.5, 2, 3), 1e-6));
  double max[3];
  oper.GetMax(max);
  EXPECT_TRUE(Near(VKMMathPoint(max), {17.5, 3, 2}, 1e-6));
}

TEST(OrientedBoundingBox, RefusesInputWithoutAFrame) {
  ScopedFactory factory;
  // No input, a null in first place, an empty cloud, a coordinate that is not a number, and a
  // face, which encloses no volume. After a refusal the minimum reads VKMdoubleMax.
  VKMListPtrVKMGeometry cases[] = {
      {},
      {nullptr, MakeBrepBlock(factory, kFrame, 1, 2, 3)},
      {MakeCloudBody(factory)},
      {MakeCloudBody(factory, {{0, 0, 0}, {1, 0, 0}, {NAN, 1, 0}})},
      {MakeBrepFaceWithHole(factory, kFrame, 10, 1)},
  };
  for (VKMListPtrVKMGeometry& inputs : cases) {
    VKMCldOrientedBoundingBoxOper oper(inputs);
    EXPECT_FALSE(oper.Run());
    double min[3];
    oper.GetMin(min);
    EXPECT_EQ(min[0], VKMdoubleMax);
  }
}

}  // namespace
}  // namespace vkm::test
