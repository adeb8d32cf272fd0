/*
 * Builds faces whose borders cross and checks that the intersection checker flags them and that
 * the healer splits them into simple parts of known area. ExpectParts runs that whole path on one
 * body: check, heal, check again, then compare areas. The last test covers the opposite risk,
 * borders that touch or repeat without crossing.
 */
#include "platform/modeler/filling/FaceHealing.h"

#include <gtest/gtest.h>

#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMKnotVector.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

const VKMMathPlane kFrame(VKMMathPoint(3, -7, 2), VKMMathVector(1, 2, 3));

class FaceHealing : public testing::Test {
protected:
  // Joins the last corner back to the first, so the list must not repeat its starting corner.
  std::vector<LoopEdge> Polygon(const std::vector<VKMMathPoint2D>& corners) {
    std::vector<LoopEdge> loop;
    for (size_t i = 0; i < corners.size(); ++i)
      loop.push_back({MakeLineEdge(_factory, kFrame.EvalPoint(corners[i]),
                                   kFrame.EvalPoint(corners[(i + 1) % corners.size()]))});
    return loop;
  }
  VKMBody* BodyOf(const std::vector<std::vector<LoopEdge>>& loops) {
    return BuildShellBody(*_factory, {{BuildFace(*_factory->CreatePlane(kFrame), loops)}});
  }
  bool IsFlagged(const VKMBody& body) {
    VKMIPGMFaceBoundaryIntersectionChecker checker(*_factory, nullptr, body);
    return checker.Run() == 0 && checker.HasIntersection();
  }
  // The areas must be given in rising order. More than one means that the input has to be flagged,
  // while a single area stands for a simple face that must pass through the healer unchanged in
  // size.
  void ExpectParts(const VKMBody& body, const std::vector<double>& risingAreas) {
    EXPECT_EQ(IsFlagged(body), risingAreas.size() > 1);
    VKMIPGMFaceHealerOperator healer(*_factory, nullptr, body);
    ASSERT_EQ(healer.Run(), 0);
    EXPECT_FALSE(IsFlagged(*healer.GetResult()));
    ASSERT_EQ(healer.GetResult()->GetNbDomains(), std::ssize(risingAreas));
    std::vector<double> areas;
    for (const VKMFace* face : healer.GetResult()->GetAllFaces()) {
      EXPECT_TRUE(face->GetLoop(1)->IsClosed());
      areas.push_back(face->CalcArea());
    }
    // Sorting frees the test from the healer's order of faces, and the ratio judges an ear of 10
    // as strictly as a square of 1e4.
    std::ranges::sort(areas);
    for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i] / risingAreas[i], 1, 1e-6);
  }

  ScopedFactory _factory;
};

TEST_F(FaceHealing, SplitsAPolygonAtItsCrossings) {
  // The side from (100,-5) to (100,100) crosses the base at (100,0) and cuts off an ear of 4 * 5 /
  // 2 = 10. The square hole below takes 100 from the large part. The second ear, at (0,100), has
  // the area 2 * 3 / 2 = 3.
  const auto oneEar = Polygon({{0, 0}, {104, 0}, {100, -5}, {100, 100}, {0, 100}});
  ExpectParts(*BodyOf({oneEar}), {10, 1e4});
  ExpectParts(*BodyOf({oneEar, Polygon({{10, 10}, {10, 20}, {20, 20}, {20, 10}})}), {10, 9900});
  ExpectParts(*BodyOf({Polygon({{0, 0}, {104, 0}, {100, -5}, {100, 100}, {-2, 100}, {0, 103}})}),
              {3, 10, 1e4});
  ExpectParts(*BodyOf({Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}})}), {1e4});
}

TEST_F(FaceHealing, SplitsAnEdgeThatCrossesItself) {
  // The nodal cubic (t^2 - 1, t^3 - t) over [-2, 2], closed by a line. Its loop has the area 8/15.
  const std::vector poles{kFrame.EvalPoint(3, -6), kFrame.EvalPoint(-7.0 / 3, 26.0 / 3),
                          kFrame.EvalPoint(-7.0 / 3, -26.0 / 3), kFrame.EvalPoint(3, 6)};
  VKMCurve* cubic = _factory->CreateNurbsCurve({3, false, 1, VKMCrvLimits(-2, 2)}, poles);
  // The cubic and the line both run from the first pole to the last, so one of them must be
  // reversed to close the loop.
  const std::vector<LoopEdge> loop{{BuildEdge(*cubic, cubic->GetLimits()), kReversed},
                                   {MakeLineEdge(_factory, poles.front(), poles.back())}};
  ExpectParts(*BodyOf({loop}), {8.0 / 15, 232.0 / 15});
}

TEST_F(FaceHealing, SeamsPolesAndHolesAreNoCrossings) {
  // A seam is used twice by one face and so meets itself all along, which must not count as a
  // crossing.
  EXPECT_FALSE(IsFlagged(*MakeBrepCone(_factory, kFrame, 10, 20)));
  EXPECT_FALSE(IsFlagged(*MakeBrepSphere(_factory, kFrame, 10)));
  EXPECT_FALSE(IsFlagged(*MakeBrepTorus(_factory, kFrame, 10, 3)));
  EXPECT_FALSE(IsFlagged(*MakeBrepNurbsFaceWithHole(_factory, kFrame, 20, 4, 0.02)));
}

}  // namespace
}  // namespace vkm::test
