#include <gtest/gtest.h>

#include <new>

#include "VKMCldMeshCleanerOpr.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "tests/memory/FailingAllocations.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

using Detect = VKMCldMeshCleanerOpr;

// The caller's list takes the first two repeated points in the room left in its block; the third
// needs a new block, which the system refuses. The list is as it was before the detection.
TEST(OnExhaustedMemory, ConfusedPointsLeaveTheCallersListAsItWas) {
  ScopedFactory factory;
  VKMCldPolygon* torus = MakeMesh(factory, TorusMesh(10, 3));
  for (int i = 0; i < 3; ++i) torus->AddPoint(torus->GetPointAt(5));

  constexpr int kShift = 17;  // blocks of 131,072 records of 8 bytes
  constexpr int kBlock = 1 << kShift;
  constexpr int kBefore = kBlock - 2;
  Detect::VKMHWBBucketsOfConfusedPoints out;
  out.Init(kShift);
  out.Set(kBefore, {.Point = 7, .FirstPoint = 3});
  {
    const LargeAllocationsFail refusal(std::size_t{512} << 10);
    EXPECT_THROW(Detect::GetConfusedPoints(torus, out, true), std::bad_alloc);
    EXPECT_EQ(refusal.Failures(), 1);
  }
  EXPECT_EQ(out.NbItems(), kBefore);
  EXPECT_EQ(out[kBefore].Point, 7);

  EXPECT_EQ(Detect::GetConfusedPoints(torus, out, true), 3);
  EXPECT_EQ(out.NbItems(), kBefore + 3);
  EXPECT_EQ(out[kBefore + 3].FirstPoint, 5);
}

}  // namespace
}  // namespace vkm::test
