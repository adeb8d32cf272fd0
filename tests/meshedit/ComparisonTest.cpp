/*
 * Checks two operators that measure how far apart two meshes lie, one working on cloud polygons
 * and one on poly meshes. A test hands both meshes to `SetMesh_Data` and then queries distances in
 * either direction through `Report`, which runs the query and holds what it returns. The shapes
 * have known gaps, so thresholds just above and below them decide which points and triangles must
 * be reported.
 */
#include <gtest/gtest.h>

#include <memory>

#include "VKMCldQuickLightCompare.h"
#include "VKMMshQuickLightCompareOper.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

// Runs one query through a member pointer while it is constructed, and owns the arrays that the
// query hands back. They are freed with `delete[]`, so a report must not be copied: both copies
// would free the same arrays.
struct Report {
  template <class Oper, class Query>
  Report(Oper& oper, Query query, double threshold)
      : status((oper.*query)(threshold, count, distances, vectors, farCount, far, triangleCount,
                             triangles)) {}
  ~Report() {
    delete[] distances;
    delete[] vectors;
    delete[] far;
    delete[] triangles;
  }

  int count = -1, farCount = -1, triangleCount = -1;
  float *distances = nullptr, *vectors = nullptr;
  int *far = nullptr, *triangles = nullptr;
  // Must stay the last member. Members are initialised in the order of declaration, so the query
  // that sets this one runs after the defaults above; declared earlier, its results would be
  // overwritten by them.
  int status;
};

TEST(MeshComparison, FindsConcentricSpheresEvenlyApartBothWays) {
  using Oper = VKMCldQuickLightCompare;
  const ScopedFactory factory;
  const IndexedMesh inner = Moved(IcosphereMesh(10, 4), kSkewMotion);
  const IndexedMesh outer = Moved(SphereMesh(10.5, 96, 48), kSkewMotion);
  auto original = std::make_unique<Oper>();
  // A query before any meshes are set answers 1, as does a missing second mesh below.
  EXPECT_EQ(Report(*original, &Oper::GetDistance_Ref_Src, 1).status, 1);
  EXPECT_EQ(original->SetMesh_Data(MakeMesh(factory, inner), 0, nullptr, 0), 1);
  ASSERT_EQ(original->SetMesh_Data(MakeMesh(factory, inner), 0, MakeMesh(factory, outer), 0), 0);
  // The copy has to work on its own once the operator it came from is gone.
  Oper oper = *original;
  original.reset();

  // The spheres are 0.5 apart: no point is beyond 0.6, while all are beyond 0.4.
  const Report outwards(oper, &Oper::GetDistance_Ref_Src, 0.6);
  const Report inwards(oper, &Oper::GetDistance_Src_Ref, 0.4);
  ASSERT_EQ(outwards.count, std::ssize(inner.points));
  ASSERT_EQ(inwards.count, std::ssize(outer.points));
  for (const Report* report : {&outwards, &inwards}) {
    for (int i = 0; i < report->count; ++i) ASSERT_NEAR(report->distances[i], 0.5, 0.012);
  }
  // Vectors are stored as three floats each, so that of point 7 starts at 21; it must lead onto
  // the outer sphere.
  EXPECT_LT(DistanceToMesh(outer, inner.points[7] + VKMMathVector(outwards.vectors + 21)), 1e-6);
  EXPECT_EQ(outwards.farCount, 0);
  EXPECT_EQ(inwards.triangleCount, std::ssize(outer.triangles));

  EXPECT_EQ(oper.SetMesh_Data(MakeMesh(factory, inner), 0, MakeMesh(factory, {}), 0), 1);
  // A failed `SetMesh_Data` also ends the earlier comparison: the query leaves the count at its
  // default of -1.
  EXPECT_EQ(Report(oper, &Oper::GetDistance_Ref_Src, 1).count, -1);
}

TEST(MeshComparison, ReportsALiftedVertexUnderItsOwnNumber) {
  using Oper = VKMMshQuickLightCompareOper;
  constexpr int kLifted = 25;
  const auto flat = MakePolyMesh(GridMesh(6, 6));
  const auto bumped = MakePolyMesh(GridMesh(6, 6));
  // A gap in the numbers ahead of the lifted vertex, which must still be reported as 25.
  flat->RemoveVertex(1);
  bumped->RemoveVertex(1);
  bumped->SetVertexPosition(kLifted, {3, 3, 0.3});
  const std::vector<int> around = bumped->GetVertexTriangles(kLifted);
  const std::unique_ptr<Oper> oper(Oper::NewOper());
  // The two values add up to 0.29, between the 0.28 to the flank of the bump and the 0.3 by which
  // its top is lifted.
  ASSERT_EQ(oper->SetMesh_Data(flat, 0.15, bumped, 0.14), 0);

  const Report report(*oper, &Oper::GetDistance_Src_Ref, 0.1);
  ASSERT_EQ(report.farCount, 1);
  EXPECT_EQ(report.far[0], kLifted);
  // Index 3 * 25 - 1 = 74 is the z of slot 24, counted from 0.
  EXPECT_FLOAT_EQ(report.vectors[3 * kLifted - 1], -0.3F);
  EXPECT_EQ(std::vector(report.triangles, report.triangles + report.triangleCount), around);

  // The flat mesh is only 0.28 from the flank of the bump.
  VKMRawCollint ofFlat{1};
  VKMRawCollint ofBumped;
  // `ofFlat` starts with an entry, so finding it empty shows that the call clears its lists.
  ASSERT_EQ(oper->GetDiferentiateFaces(ofFlat, ofBumped), 0);
  EXPECT_TRUE(ofFlat.IsEmpty());
  EXPECT_EQ(ofBumped.AsVector(), around);

  bumped->SetVertexPosition(kLifted, {3, 3, NAN});
  oper->SetMesh_Data(flat, 0, bumped, 0);
  EXPECT_EQ(oper->GetDiferentiateFaces(ofFlat, ofBumped), 1);
  // One reference is the test's and one the operator's: setting the same mesh a second time must
  // not add another.
  EXPECT_EQ(bumped->GetRefCount(), 2);
}

}  // namespace
}  // namespace vkm::test
