#include <gtest/gtest.h>

#include <cmath>

#include "VKMCldPolygonPlanarSectionOper.h"
#include "platform/math/VKMMathPlane.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Polylines = std::vector<std::vector<VKMMathPoint>>;

Polylines Section(VKMCldPolygonPlanarSectionOper& oper, VKMMathPlane plane) {
  oper.Run(&plane);
  Polylines polylines;
  int count = 0;
  while (const double* xyz = oper.GetResultInDouble(count))
    polylines.push_back(PointsOf(xyz, count));
  return polylines;
}

TEST(PlanarSection, GivesTheCircleOfTheLastMeshBeforeTheFirstNull) {
  const ScopedFactory factory;
  VKMCldBody* body = MakeCloudBody(factory);
  for (const double z : {-50.0, 50.0, 0.0}) {
    AddMesh(body, Moved(Moved(IcosphereMesh(10, 4), VKMMathVector(0, 0, z)), kSkewMotion));
  }
  const VKMMathPoint center = kSkewMotion * VKMMathPoint(0, 0, 6);
  const VKMMathVector normal = kSkewMotion * VKMMathVector(0, 0, 1);
  VKMCldPolygonPlanarSectionOper oper(body);
  const Polylines loops = Section(oper, {center, normal});

  ASSERT_EQ(loops.size(), 1U);
  const auto& loop = loops[0];
  EXPECT_EQ(loop.front(), loop.back());
  constexpr double kSag = 0.012;
  for (const VKMMathPoint& point : loop) EXPECT_NEAR((point - center).Norm(), 8, 2 * kSag);
  EXPECT_GT(TripleProduct(normal, loop[0] - center, loop[1] - center), 0);

  int count = 0;
  oper.InitGetResult();
  const float* rounded = oper.GetResult(count);
  EXPECT_EQ(std::vector(rounded, rounded + 3 * count), Flattened<float>(loop));
  EXPECT_EQ(oper.GetResultInDouble(count), nullptr);
  EXPECT_EQ(count, 0);
  oper.Run(nullptr);
  EXPECT_EQ(oper.GetResult(count), nullptr);
  // Without a normal a plane would fall back on z, which meets the middle sphere.
  for (const VKMMathVector& unusable : {VKMMathVector(), VKMMathVector(NAN, 0, 1)}) {
    EXPECT_TRUE(Section(oper, {center, unusable}).empty());
  }
}

TEST(PlanarSection, CutsHiddenTrianglesToo) {
  const ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(factory, Moved(IcosphereMesh(10, 3), kSkewMotion));
  const VKMMathPlane plane(kSkewMotion * VKMMathPoint(0, 0, 3),
                           kSkewMotion * VKMMathVector(0, 0, 1));
  VKMCldPolygonPlanarSectionOper before(mesh);
  const Polylines shown = Section(before, plane);
  ASSERT_EQ(shown.size(), 1U);
  for (const int position : mesh->GetPositions()) mesh->SetActiveAt(position, false);
  ASSERT_EQ(mesh->GetActiveTriangleCount(), 0);
  VKMCldPolygonPlanarSectionOper after(mesh);
  EXPECT_EQ(Section(after, plane), shown);
}

TEST(PlanarSection, HandlesPlanesThroughVerticesEdgesAndFaces) {
  const IndexedMesh cube = BoxMesh({0, 0, 0}, {2, 2, 2}, 2);
  const IndexedMesh fins = {{{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
                            {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}}};
  const struct {
    const char* name;
    IndexedMesh mesh;
    VKMMathPlane plane;
    std::size_t wires;
    bool isClosed;
    double length;
    bool isTouching = false;  // tilted, rounding decides whether it cuts
  } cases[] = {
      {"face", cube, {{0, 0, 2}, VKMMathVector(0, 0, 1)}, 1, true, 8},
      {"opposite edges", cube, {{0, 0, 0}, VKMMathVector(1, -1, 0)}, 1, true, 4 + 4 * std::sqrt(2)},
      {"one edge", cube, {{0, 0, 0}, VKMMathVector(1, 1, 0)}, 1, false, 2, true},
      {"corner", cube, {{0, 0, 0}, VKMMathVector(1, 1, 1)}, 0, false, 0},
      {"flat sheet", GridMesh(2, 2), {}, 0, false, 0, true},
      {"open sheet", GridMesh(3, 3), {{1.5, 0, 0}, VKMMathVector(1, 0, 0)}, 1, false, 3},
      {"non-manifold", fins, {}, 3, false, 3},
      {"not finite", cube, {{NAN, 0, 0}, VKMMathVector(1, 0, 0)}, 0, false, 0},
  };
  for (const bool isTilted : {false, true}) {
    const VKMMathTransformation motion = isTilted ? kSkewMotion : VKMMathTransformation();
    for (const auto& c : cases) {
      if (isTilted && c.isTouching) continue;
      SCOPED_TRACE(c.name);
      const ScopedFactory factory;
      VKMCldPolygonPlanarSectionOper oper(MakeMesh(factory, Moved(c.mesh, motion)));
      const Polylines wires =
          Section(oper, {motion * c.plane.GetOrigin(), motion * c.plane.GetNormal()});
      EXPECT_EQ(wires.size(), c.wires);
      double length = 0;
      for (const auto& wire : wires) {
        EXPECT_EQ(wire.front() == wire.back(), c.isClosed);
        for (std::size_t i = 1; i < wire.size(); ++i) {
          EXPECT_NE(wire[i], wire[i - 1]);
          length += (wire[i] - wire[i - 1]).Norm();
        }
      }
      EXPECT_NEAR(length, c.length, 1e-12);
    }
  }
}

}  // namespace
}  // namespace vkm::test
