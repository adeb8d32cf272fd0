/*
 * Projects points and curves onto meshes whose true shape has a simple formula, so that results
 * can be checked without the mesh code. The sphere, block and sheets are placed by a skew motion,
 * and checks either use the moved centre or map points back by the inverse. The error reported for
 * a laid curve is a squared distance. The last two tests set it against a departure sampled
 * independently along that curve.
 */
#include <gtest/gtest.h>

#include "VKMCldEdgeFaceServices.h"
#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMLine.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/NurbsShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

/// The largest of a distance, known without the mesh, over dense samples of a curve.
template <class Distance>
double FarthestAlong(const VKMCurve& curve, const Distance& distance) {
  // Both ends are among the 20001 samples. The result can fall short of the true maximum but not
  // pass it, so it is a lower bound for a reported error.
  constexpr int kSamples = 20000;
  double farthest = 0;
  for (int i = 0; i <= kSamples; ++i)
    farthest = std::max(
        farthest,
        distance(curve.EvalPoint(curve.GetLimits().At(static_cast<double>(i) / kSamples))));
  return farthest;
}

class ProjectionOnMesh : public testing::Test {
protected:
  ScopedFactory factory;
  VKMCldEdgeFaceServices services;
  VKMMathPoint foot;
  VKMMathVector normal;
};

TEST_F(ProjectionOnMesh, GivesOneNormalAtAnyHeightOverARidge) {
  // The edges of an icosahedron are ridges, and its vertex normals are radial.
  const IndexedMesh arrays = Moved(IcosphereMesh(1, 0), kSkewMotion);
  VKMCldPolygon* mesh = MakeMesh(factory, arrays);
  const VKMMathPoint center = kSkewMotion * VKMMathPoint();
  const auto [a, b, c] = mesh->GetCornerPoints(3);
  // A corner, two edge midpoints and a facet's centre. At the first three several facets are
  // equally near, and the normal must be the radial one, not that of whichever facet is found
  // first.
  for (const VKMMathPoint& expected : {a, Midpoint(a, b), Midpoint(c, a), Centroid(a, b, c)}) {
    const VKMMathVector radial = (expected - center).Normalized();
    for (const double height : {0.1, 1.0, 50.0}) {
      const VKMMathPoint point = expected + height * radial;
      ASSERT_EQ(services.NormalePointOnPolygone(mesh, point, foot, normal), 0);
      EXPECT_TRUE(Near(foot, expected) && Near(normal, radial, 1e-6));
      ASSERT_TRUE(services.NormalPointOnMesh(mesh, point, foot, normal));
      EXPECT_TRUE(Near(foot, expected, 1e-5) && Near(normal, radial, 1e-5));
    }
  }
}

TEST_F(ProjectionOnMesh, TellsWhenThereIsNoProjection) {
  VKMCldPolygon* grid = MakeMesh(factory, GridMesh(2, 2));
  // The point lies 3 beyond the border, so no perpendicular foot exists. A nearest point does, and
  // ProjPointOnPolygone returns it with 0.
  EXPECT_FALSE(services.NormalPointOnMesh(grid, {5, 1, 1}, foot, normal));
  EXPECT_EQ(services.ProjPointOnPolygone(grid, {5, 1, 1}, foot), 0);
  EXPECT_TRUE(Near(foot, {2, 1, 0}));
  EXPECT_FALSE(services.NormalPointOnMesh(nullptr, {}, foot, normal));
  // A null mesh gives 1, while a coordinate that is not a number or an empty mesh gives -1.
  EXPECT_EQ(services.NormalePointOnPolygone(nullptr, {}, foot, normal), 1);
  EXPECT_EQ(services.NormalePointOnPolygone(grid, {std::nan(""), 0, 0}, foot, normal), -1);
  EXPECT_EQ(services.ProjPointOnPolygone(MakeMesh(factory, {}), {}, foot), -1);
}

TEST_F(ProjectionOnMesh, LaysAHalfCircleOnASphere) {
  VKMCldPolygon* sphere = MakeMesh(factory, Moved(SphereMesh(10, 144, 72), kSkewMotion));
  const VKMMathPoint center = kSkewMotion * VKMMathPoint();
  VKMEdge* edge = BuildEdge(*factory->CreateCircle(12, SkewFrame()), {0, VKMPI});
  VKMEdge* oblique =
      BuildEdge(*factory->CreateCircle(12, {center, VKMMathVector(1, 2, 3)}), {0, VKMPI});
  VKMEdge* laid = nullptr;
  double largest = 0, mean = 0;
  const auto project = [&](VKMCldPolygon* mesh, VKMEdge* source, VKMFace* face, double tolerance) {
    return services.ProjectCurveOnPolygon(factory, mesh, source, face, tolerance, 5, 15, laid,
                                          largest, mean);
  };
  // Across the rows of facets the nearest points zigzag sideways, by the height of 2 times a
  // facet's tilt of up to 0.018. Fifteen arcs cannot follow that over 72 facets.
  for (const auto& [source, bound] : {std::pair(edge, 0.02), {oblique, 0.036}}) {
    ASSERT_EQ(project(sphere, source, nullptr, 0.02), 0);
    for (int i = 0; i <= 200; ++i)
      EXPECT_NEAR(laid->EvalPoint(laid->GetLimits().At(i / 200.0)).DistanceTo(center), 10, 0.03);
    EXPECT_NEAR(laid->CalcLength(), 10 * VKMPI, 0.1);
    // The reported error is squared, so the bound is too: 0.036 becomes about 0.0013. For the
    // oblique circle that allows more than the tolerance of 0.02 passed in, though the call must
    // still return 0.
    EXPECT_LE(largest, Square(bound));
    EXPECT_TRUE(mean > 0 && mean < largest);
  }

  const VKMBody* body = factory->CreateBody();
  EXPECT_EQ(project(sphere, edge, body->CreateFace(), 0.02), 1);
  EXPECT_EQ(project(sphere, body->CreateEdge(), nullptr, 0.02), 1);
  EXPECT_EQ(project(MakeMesh(factory, {}), edge, nullptr, 0.02), 1);
  // A tolerance of 0 has its own code. The pointer is null afterwards, so the curve of an earlier
  // success does not linger.
  EXPECT_EQ(project(sphere, edge, nullptr, 0), 111);
  EXPECT_EQ(laid, nullptr);
}

TEST_F(ProjectionOnMesh, ACurveBesideASharpEdgeReportsHowFarItLeavesTheMesh) {
  // A block of side 20; its distance from any point, inside or out, is known without the mesh.
  VKMCldPolygon* block = MakeMesh(factory, Moved(BoxMesh({0, 0, 0}, {20, 20, 20}, 8), kSkewMotion));
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  const auto fromBlock = [&](const VKMMathPoint& point) {
    const VKMMathPoint p = back * point;
    // An axis adds only what exceeds the block: (23, 24, 10) is 3 and 4 out, so 5 away. Inside,
    // the nearest of the six faces counts: (18, 10, 10) gives 2.
    const double outside =
        std::hypot(std::max({-p.x, p.x - 20, 0.0}), std::max({-p.y, p.y - 20, 0.0}),
                   std::max({-p.z, p.z - 20, 0.0}));
    const double inside = std::min({p.x, 20 - p.x, p.y, 20 - p.y, p.z, 20 - p.z});
    return outside > 0 ? outside : inside;
  };
  // Round an edge the feet jump from one face to the other; the curve follows both faces.
  const struct {
    const char* name;
    // Seen along z, the first line passes the edge at x = 20, y = 0 at a distance of 2.1 and the
    // second at 10.6; the third keeps 1 from a single face.
    VKMMathPoint start, end;
  } cases[] = {{"round a vertical edge", {18, -5, 10}, {25, 2, 12}},
               {"far round it", {5, -30, 10}, {50, 15, 12}},
               {"along a face", {3, -1, 4}, {17, -1, 15}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMLine* line = factory->CreateLine(kSkewMotion * c.start, kSkewMotion * c.end);
    VKMEdge* edge = BuildEdge(*line, line->GetLimits());
    VKMCurve* laid = nullptr;
    double largest = 0, mean = 0;
    ASSERT_EQ(services.ProjectCurveOnPolygon(factory, block, edge, nullptr, 0.05, 5, 15, laid,
                                             largest, mean),
              0);
    const double farthest = FarthestAlong(*laid, fromBlock);
    EXPECT_LE(farthest, 0.05);
    // The report may not understate the departure found by sampling.
    EXPECT_LE(Square(farthest), largest);
  }
}

TEST_F(ProjectionOnMesh, ACurveThatBridgesAGapSaysHowFarItLeavesTheMesh) {
  // Two squares of side 10, 4 apart: over the gap the feet jump from one border to the other.
  VKMCldPolygon* sheets = MakeMesh(
      factory, Moved(Joined(GridMesh(10, 10), Moved(GridMesh(10, 10), {14, 0, 0})), kSkewMotion));
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  const auto fromSheets = [&](const VKMMathPoint& point) {
    const VKMMathPoint p = back * point;
    // In the gap the nearer border counts: x = 12 gives 2. Over either square the other terms are
    // 0 or less, and max yields 0.
    const double across = std::max({0.0, std::min(p.x - 10, 14 - p.x), -p.x, p.x - 24});
    return std::hypot(across, std::max({0.0, -p.y, p.y - 10}), p.z);
  };
  VKMLine* line = factory->CreateLine(kSkewMotion * VKMMathPoint(2, 5, 1),
                                      kSkewMotion * VKMMathPoint(22, 5, 1));
  VKMCurve* laid = nullptr;
  double largest = 0, mean = 0;
  ASSERT_EQ(services.ProjectCurveOnPolygon(factory, sheets, BuildEdge(*line, line->GetLimits()),
                                           nullptr, 0.05, 5, 15, laid, largest, mean),
            0);
  const double farthest = FarthestAlong(*laid, fromSheets);
  // A connected curve has to cross x = 12, which is 2 from both borders. The call still returns 0,
  // so the reported error is what tells the caller that the tolerance of 0.05 was exceeded.
  EXPECT_GT(farthest, 1.9);
  EXPECT_LE(Square(farthest), largest);
  // Keeps the report from being needlessly large: for a departure of 2 it must lie between 4 and
  // 4.41.
  EXPECT_LE(largest, Square(farthest + 0.1));
}

}  // namespace
}  // namespace vkm::test
