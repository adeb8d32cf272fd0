/*
 * Tessellates spheres, sheets and a block at software levels 0 and 1, and judges the meshes by
 * point distance, free edges, signed volume and Euler number. The fixture builds the operator on a
 * shared factory and data object; the level travels through the data's configuration, while sag
 * and step are set on the operator itself. Input bodies must exist before objects are counted,
 * because that count is compared with a later one to find leftovers.
 */
#include <gtest/gtest.h>

#include "VKMCldOperatorsConfigurations.h"
#include "VKMCldTopTessellateOper.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/Topology.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

class TopTessellate : public testing::TestWithParam<int> {
protected:
  // The members, the tessellator included, are built before this body runs, so the level is set on
  // a finished operator and the tests rely on Tessellate reading it at call time.
  TopTessellate() {
    SetLevel(GetParam());
    _tessellator.SetParameters(0.05, 0, true);
  }

  void SetLevel(int level) {
    _data.GetSoftwareConfiguration()->SetLevel(
        VKMCldOperatorsConfigurations::GetTessellateVersionUUID(), level);
  }

  ScopedFactory _factory;
  const VKMMathPlane _frame{VKMMathPoint(3, -2, 7), VKMMathVector(1, 2, 3)};
  VKMTopData _data{MakeRef<VKMSoftwareConfiguration>()};
  VKMCldTopTessellateOper _tessellator{_factory, &_data};
};

TEST_P(TopTessellate, GivesAClosedMeshOfASphere) {
  // The null entry beside the sphere must be passed over; a list of nothing but null gives a null
  // result in FailsWithoutALeftover.
  const VKMCldBody* body = _tessellator.Tessellate({nullptr, MakeBrepSphere(_factory, _frame, 10)});
  ASSERT_NE(body, nullptr);
  const IndexedMesh mesh = ArraysOf(*body);
  for (const VKMMathPoint& point : mesh.points) {
    ASSERT_NEAR(point.DistanceTo(_frame.GetOrigin()), 10, 1e-9);
  }
  EXPECT_EQ(FreeEdgeCount(mesh), 0);
  // A mesh that strays at most 0.05 inwards from radius 10 keeps at least 0.995 cubed, about
  // 0.985, of the volume, hence the 0.02. The sign is the winding: outwards at level 1, inwards at
  // level 0.
  EXPECT_NEAR(Volume(mesh) / (4000 * VKMPI / 3), GetParam() == 1 ? 1 : -1, 0.02);
}

TEST_P(TopTessellate, SewsSkinsMergesTheMeshesAndLeavesNothingElse) {
  const VKMListPtrVKMBody bodies{
      MakeBrepFaceWithHole(_factory, _frame, 10, 2),
      MakeBrepFaceWithHole(_factory,
                           VKMMathPlane(_frame.EvalPoint(10, 0), _frame.GetFirstDirection(),
                                        _frame.GetSecondDirection()),
                           10, 2),
      MakeBrepBlock(_factory, VKMMathPlane({40, 0, 0}, VKMMathVector(3, 1, 1)), 1, 2, 3)};
  const int objects = CountObjects(_factory);
  VKMCldBody* const body = _tessellator.Tessellate(bodies);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetMeshes().size(), 1U);
  // The block counts 2, and one sheet with two holes -1; apart, the sheets would count 0.
  EXPECT_EQ(EulerNumber(ArraysOf(*body)), 1);
  _factory->Remove(body, VKMRemoval::WithDependencies);
  EXPECT_EQ(CountObjects(_factory), objects);
}

TEST_P(TopTessellate, FailsWithoutALeftover) {
  VKMBody* const sphere = MakeBrepSphere(_factory, _frame, 10);
  VKMBody* const empty = _factory->CreateBody();
  const int objects = CountObjects(_factory);
  EXPECT_EQ(_tessellator.Tessellate({empty}), nullptr);
  EXPECT_EQ(_tessellator.Tessellate({nullptr}), nullptr);
  VKMTopData bare;
  EXPECT_EQ(VKMCldTopTessellateOper(_factory, &bare).Tessellate({sphere}), nullptr);
  SetLevel(2);
  EXPECT_EQ(_tessellator.Tessellate({sphere}), nullptr);
  // Without the tested level restored, the next null result could come from level 2 and would say
  // nothing about the step.
  SetLevel(GetParam());
  // About 580,000 triangles of side 0.05 would cover the sphere.
  _tessellator.SetParameters(0.05, 0.05, true);
  EXPECT_EQ(_tessellator.Tessellate({sphere}), nullptr);
  EXPECT_EQ(CountObjects(_factory), objects);
}

TEST_P(TopTessellate, RefusesASagThatWouldTakeTooManyTrianglesWithoutAStep) {
  // Chords of a sphere of radius 300 that stray 0.001 from it are about 1.5 long: more than a
  // million triangles would cover it, whatever the step.
  VKMBody* const sphere = MakeBrepSphere(_factory, _frame, 300);
  const int objects = CountObjects(_factory);
  // A chord c strays about c * c / (8 * 300) from the sphere, so 0.001 gives a c of about 1.55.
  _tessellator.SetParameters(0.001, 0, true);
  EXPECT_EQ(_tessellator.Tessellate({sphere}), nullptr);
  // A sag below the resolution is met at the resolution, and stays as heavy.
  _tessellator.SetParameters(1e-9, 0, true);
  EXPECT_EQ(_tessellator.Tessellate({sphere}), nullptr);
  EXPECT_EQ(CountObjects(_factory), objects);
}

TEST(TopTessellateLevel, IsTheFirstWhenTheConfigurationHasNone) {
  ScopedFactory factory;
  VKMTopData data{MakeRef<VKMSoftwareConfiguration>()};
  VKMCldTopTessellateOper tessellator(factory, &data);
  // A step of -1 must still give a mesh, as 0 does in the fixture.
  tessellator.SetParameters(0.05, -1, false);
  const VKMCldBody* body = tessellator.Tessellate(
      {MakeBrepSphere(factory, VKMMathPlane(VKMMathPoint(-4, 6, 1), VKMMathVector(2, -1, 3)), 10)});
  ASSERT_NE(body, nullptr);
  // Only the first level winds the mesh inwards.
  EXPECT_NEAR(Volume(ArraysOf(*body)) / (4000 * VKMPI / 3), -1, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Level, TopTessellate, testing::Values(0, 1));

}  // namespace
}  // namespace vkm::test
