#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <utility>

#include "VKMZqCloudPolygonCutOper.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/math/VKMMathLine.h"
#include "platform/math/VKMMathPlane.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

/// The lengths of the polylines, negated for open ones. Every point is checked on the way, within
/// `slack`.
std::vector<double> CutLengths(const VKMCldBody* body, const VKMMathPlane& plane,
                               double slack = 1e-4) {
  VKMZqCloudPolygonCutOper cutter(body);
  cutter.Run(&plane);
  cutter.InitGetResult();
  std::vector<double> lengths;
  int *firstEnds = nullptr, *secondEnds = nullptr;
  for (int count = 0; const float* xyz = cutter.GetResult(count, firstEnds, secondEnds);) {
    const std::vector<VKMMathPoint> points = PointsOf(xyz, count);
    double length = 0;
    for (int i = 0; i < count; ++i) {
      const VKMMathPoint a = body->GetPointByNumber(firstEnds[i]);
      const VKMMathPoint b = body->GetPointByNumber(secondEnds[i]);
      EXPECT_LT(plane.DistanceTo(points[i]), slack);
      EXPECT_LT(VKMMathLine(a, b).DistanceTo(points[i]), slack);
      EXPECT_LT(Dot(points[i] - a, points[i] - b), slack);
      if (i > 0) length += points[i - 1].DistanceTo(points[i]);
    }
    lengths.push_back(Near(points.front(), points.back(), 0.0005) ? length : -length);
  }
  return lengths;
}

TEST(PlaneCut, OfATorusThroughItsAxisIsTwoRings) {
  const ScopedFactory factory;
  const VKMCldBody* torus = MakeMeshBody(factory, Moved(TorusMesh(10, 3, 60, 48), kSkewMotion));
  // The second plane runs along mesh edges, up to rounding.
  for (const VKMMathVector& normal : {VKMMathVector(1, 2, 0), VKMMathVector(0, 1, 0)}) {
    const auto lengths = CutLengths(torus, kSkewMotion * VKMMathPlane({}, normal));
    ASSERT_EQ(lengths.size(), 2U);
    for (const double length : lengths) EXPECT_NEAR(length, 3 * VKM2PI, 0.05);
  }
}

TEST(PlaneCut, TakesAnEdgeInThePlaneOnce) {
  const ScopedFactory factory;
  const VKMCldBody* cube = MakeMeshBody(factory, BoxMesh({0, 0, 0}, {2, 2, 2}, 2));
  for (const double height : {0.0, 1.0, 2.0}) {
    EXPECT_EQ(CutLengths(cube, {{0, 0, height}, VKMMathVector(0, 0, 1)}), std::vector{8.0});
  }
  EXPECT_TRUE(CutLengths(cube, {{}, VKMMathVector(1, 1, 1)}).empty());
  EXPECT_TRUE(CutLengths(nullptr, {}).empty());
}

/// The walls of a closed profile in x and z, from y = 0 to 2: point k of the profile is point k
/// at y = 0 and point k + profile size at y = 2.
IndexedMesh Extruded(const std::vector<VKMMathPoint2D>& profile) {
  IndexedMesh walls;
  for (const double y : {0.0, 2.0}) {
    for (const VKMMathPoint2D& corner : profile) walls.points.emplace_back(corner.x, y, corner.y);
  }
  const int count = static_cast<int>(profile.size());
  for (int k = 0; k < count; ++k) {
    const int next = (k + 1) % count;
    walls.triangles.push_back({k, next, count + next});
    walls.triangles.push_back({k, count + next, count + k});
  }
  return walls;
}

/// A block of 2 x 2 x 2 with a step: the profile of its front, in x and z, is an L whose lower arm
/// ends at x = 2 and whose upper one, from z = 0 to 1, runs on to x = 4.
IndexedMesh SteppedBlock() {
  IndexedMesh block = Extruded({{0, -1}, {2, -1}, {2, 0}, {4, 0}, {4, 1}, {0, 1}});
  for (const auto& [a, b, c] : {std::array{0, 2, 1}, {0, 5, 2}, {2, 4, 3}, {2, 5, 4}}) {
    block.triangles.push_back({a, b, c});
    block.triangles.push_back({6 + a, 6 + c, 6 + b});
  }
  return block;
}

TEST(PlaneCut, ClosesTheSameLoopsOnEveryCopyThroughVerticesAndAlongEdges) {
  // A torus about z, radii 10 and 3, with vertex rings on both equators and on top.
  constexpr int kSegments = 24;
  const IndexedMesh torus = Moved(TorusMesh(10, 3, kSegments, 16), kSkewMotion);
  const IndexedMesh block = Moved(SteppedBlock(), kSkewMotion);
  const double ring = 2 * kSegments * std::sin(VKMPI / kSegments);
  const struct {
    const char* name;
    const IndexedMesh& mesh;
    VKMMathPoint origin;
    VKMMathVector normal;
    int loops;                    // -1 when only the copies' agreement is known
    std::vector<double> lengths;  // when known, shortest first
  } cases[] = {
      // Tangent at a vertex of the inner equator, a saddle: one figure eight crossing there.
      {"saddle", torus, {7, 0, 0}, {1, 0, 0}, 1, {}},
      {"equators", torus, {0, 0, 0}, {0, 0, 1}, 2, {7 * ring, 13 * ring}},
      // The plane only touches the torus along the top ring.
      {"top", torus, {0, 0, 3}, {0, 0, 1}, 0, {}},
      {"vertex",
       torus,
       {10 + 3 * std::cos(VKMPI / 4), 0, 3 * std::sin(VKMPI / 4)},
       {1, 2, 0.5},
       -1,
       {}},
      // The tread lies in the plane, with the block going on below it at one riser and above it at
      // the other: the section is the lower arm's outline, as just below.
      {"tread", block, {0, 0, 0}, {0, 0, 1}, 1, {8}},
      // The block's top touches the plane from below: its outline.
      {"top of the block", block, {0, 0, 1}, {0, 0, 1}, 1, {12}},
  };
  const ScopedFactory factory;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VKMMathPlane plane(kSkewMotion * c.origin, kSkewMotion.GetMatrix() * c.normal);
    std::optional<std::vector<double>> atHome;
    for (const MeshVariant& copy : InvarianceTableAndFar(c.mesh)) {
      if (copy.scale < 1) continue;  // edges at the resolution
      SCOPED_TRACE(copy.name);
      const VKMMathPlane moved(OnVariant(copy, plane.GetOrigin()),
                               copy.motion.GetMatrix() * plane.GetNormal());
      // The polylines are floats.
      double reach = 0;
      for (const VKMMathPoint& point : copy.mesh.points) {
        reach = std::max(reach, point.DistanceTo({}));
      }
      std::vector<double> lengths =
          CutLengths(MakeMeshBody(factory, copy.mesh), moved, 1e-4 + 2.4e-7 * reach);
      for (double& length : lengths) {
        EXPECT_GT(length, 0) << "open";
        length /= copy.scale;
      }
      std::ranges::sort(lengths);
      if (!atHome) atHome = lengths;
      EXPECT_EQ(lengths.size(), atHome->size());
      for (std::size_t i = 0; i < std::min(lengths.size(), atHome->size()); ++i) {
        EXPECT_NEAR(lengths[i], (*atHome)[i], 1e-4 + 2.4e-6 * reach);
      }
    }
    if (c.loops >= 0) {
      EXPECT_EQ(std::ssize(*atHome), c.loops);
    }
    if (!c.lengths.empty() && atHome->size() == c.lengths.size()) {
      for (std::size_t i = 0; i < atHome->size(); ++i)
        EXPECT_NEAR((*atHome)[i], c.lengths[i], 1e-4);
    }
    // Each triangle on points of its own: every edge is a seam, chained by distance alone.
    std::vector<double> apart = CutLengths(MakeMeshBody(factory, Unwelded(c.mesh)), plane);
    std::ranges::sort(apart);
    EXPECT_EQ(apart.size(), atHome->size()) << "unwelded";
    for (std::size_t i = 0; i < std::min(apart.size(), atHome->size()); ++i) {
      EXPECT_NEAR(apart[i], (*atHome)[i], 1e-4) << "unwelded";
    }
  }
}

TEST(PlaneCut, KeepsTheSideBelowThePlaneOfAFlatPatchWhoseTwoSidesAreEqual) {
  // Flat on [1, 2] x [1, 2], falling away beyond two of its sides and rising beyond the other two:
  // a half turn about the patch's centre and the plane's normal swaps the sides.
  const auto slope = [](double t) { return t < 1 ? t - 1 : t > 2 ? t - 2 : 0; };
  const IndexedMesh sheet =
      Moved(HeightFieldMesh(12, 12, 3, 3, [&](double x, double y) { return slope(x) + slope(y); }),
            kSkewMotion);
  // The section leaves the patch at (1, 2) and (2, 1), along the sheet's diagonals.
  const double length = 2 + 2 * std::sqrt(2.0);
  const ScopedFactory factory;
  for (const double sense : {1.0, -1.0}) {
    SCOPED_TRACE(sense);
    // The corner that the side below the plane runs through.
    const VKMMathPoint corner =
        kSkewMotion * (sense > 0 ? VKMMathPoint(1, 1, 0) : VKMMathPoint(2, 2, 0));
    const VKMMathPlane plane(kSkewMotion * VKMMathPoint(),
                             kSkewMotion.GetMatrix() * VKMMathVector(0, 0, sense));
    for (const MeshVariant& copy : InvarianceTableAndFar(sheet)) {
      if (copy.scale < 1) continue;  // edges at the resolution
      SCOPED_TRACE(copy.name);
      const VKMMathPlane moved(OnVariant(copy, plane.GetOrigin()),
                               copy.motion.GetMatrix() * plane.GetNormal());
      VKMZqCloudPolygonCutOper cutter(MakeMeshBody(factory, copy.mesh));
      cutter.Run(&moved);
      cutter.InitGetResult();
      int count = 0;
      const float* xyz = cutter.GetResult(count);
      ASSERT_NE(xyz, nullptr);
      const std::vector<VKMMathPoint> points = PointsOf(xyz, count);
      EXPECT_EQ(cutter.GetResult(count), nullptr);
      double sum = 0;
      for (std::size_t i = 1; i < points.size(); ++i) sum += points[i - 1].DistanceTo(points[i]);
      // Floats 1e6 from the origin are 0.06 apart.
      EXPECT_NEAR(sum / copy.scale, length, 0.2);
      const VKMMathPoint target = OnVariant(copy, corner);
      EXPECT_TRUE(std::ranges::any_of(points, [&](const VKMMathPoint& point) {
        return point.DistanceTo(target) < 0.25 * copy.scale;
      }));
    }
  }
}

TEST(PlaneCut, ClosesALoopOfASoupWhoseEndsMeetAmongSegmentsShorterThanTheMatch) {
  // A square tube with a bump on one side in two steps shorter than the match, which together span
  // more than it. Each triangle on points of its own: the ends there are gathered into one place.
  // The table's copies turn it.
  const std::vector<VKMMathPoint2D> profile = {{0, 0},           {2, 0}, {2, 2}, {1.0006, 2},
                                               {1.0003, 2.0002}, {1, 2}, {0, 2}};
  double perimeter = 0;
  for (std::size_t k = 0; k < profile.size(); ++k) {
    perimeter += profile[k].DistanceTo(profile[(k + 1) % profile.size()]);
  }
  const VKMMathVector shift(3, -2, 5);
  const ScopedFactory factory;
  for (const double sense : {1.0, -1.0}) {
    SCOPED_TRACE(sense);
    const VKMMathPlane plane(VKMMathPoint(0, 1, 0) + shift, VKMMathVector(0, sense, 0));
    for (const MeshVariant& copy : InvarianceTable(Unwelded(Moved(Extruded(profile), shift)))) {
      if (copy.scale != 1) continue;
      SCOPED_TRACE(copy.name);
      const VKMMathPlane moved(OnVariant(copy, plane.GetOrigin()),
                               copy.motion.GetMatrix() * plane.GetNormal());
      // Floats 1e5 from the origin are 0.008 apart.
      const std::vector<double> lengths = CutLengths(MakeMeshBody(factory, copy.mesh), moved, 0.01);
      ASSERT_EQ(lengths.size(), 1U);
      EXPECT_NEAR(lengths.front(), perimeter, 0.02);
    }
  }
}

TEST(PlaneCut, RepeatsTheFirstPointOfALoopThroughAVertexFarFromTheOrigin) {
  const ScopedFactory factory;
  const VKMMathTransformation farAway =
      VKMMathTransformation(VKMMathVector(1000, -700, 600)) * kSkewMotion;
  const IndexedMesh ball = Moved(IcosphereMesh(10, 1), farAway);
  const VKMCldBody* body = MakeMeshBody(factory, ball);
  const VKMMathVector normal = farAway.GetMatrix() * VKMMathVector(0, 1, 0);
  VKMZqCloudPolygonCutOper cutter(body);
  int loops = 0;
  for (const VKMMathPoint& vertex : ball.points) {
    const VKMMathPlane plane(vertex, normal);
    cutter.Run(&plane);
    cutter.InitGetResult();
    for (int count = 0; const float* xyz = cutter.GetResult(count);) {
      ++loops;
      const std::vector<VKMMathPoint> points = PointsOf(xyz, count);
      EXPECT_EQ(points.front(), points.back()) << "through " << vertex;
    }
  }
  EXPECT_EQ(loops, std::ssize(ball.points) - 2) << "the planes through the poles only touch";
}

TEST(PlaneCut, ChainsAFinelyMeshedBoreInMetresAndRefusesAPlaneWithoutANormal) {
  // Edges of 1e-4 against a resolution of 1e-6, 12 mm off the origin: the chaining distance
  // follows the resolution.
  const ScopedFactory factory(VKMTolerance({.resolution = 1e-6}));
  constexpr int kSegments = 600;
  constexpr double kRadius = 0.01;
  const VKMMathTransformation motion(kSkewMotion.GetMatrix(), 1e-3 * kSkewMotion.GetVector());
  const VKMCldBody* bore =
      MakeMeshBody(factory, Moved(TubeMesh(kRadius, 0.04, kSegments, 4), motion));
  const VKMMathPlane across(motion * VKMMathPoint(0, 0, 0.015), motion * VKMMathVector(0, 0, 1));
  VKMZqCloudPolygonCutOper cutter(bore);
  const auto polylines = [&](const VKMMathPlane& plane) {
    cutter.Run(&plane);
    cutter.InitGetResult();
    std::vector<std::vector<VKMMathPoint>> found;
    for (int count = 0; const float* xyz = cutter.GetResult(count);) {
      found.push_back(PointsOf(xyz, count));
    }
    return found;
  };

  const auto loops = polylines(across);
  ASSERT_EQ(loops.size(), 1U);
  const std::vector<VKMMathPoint>& loop = loops[0];
  EXPECT_EQ(loop.front(), loop.back());
  double length = 0;
  for (std::size_t i = 1; i < loop.size(); ++i) length += loop[i - 1].DistanceTo(loop[i]);
  EXPECT_NEAR(length, 2 * kSegments * kRadius * std::sin(VKMPI / kSegments), 1e-6);

  for (const VKMMathVector& normal : {VKMMathVector(), VKMMathVector(NAN, 0, 1)}) {
    EXPECT_TRUE(polylines(VKMMathPlane(across.GetOrigin(), normal)).empty());
  }
}

TEST(PlaneCut, StopsAtHiddenAndUnsoundVertices) {
  const ScopedFactory factory;
  VKMCldBody* strip = MakeMeshBody(factory, GridMesh(10, 1));
  strip->GetMeshes()[0]->SetActiveAt(4, false);
  strip->GetMeshes()[0]->SetPointAt(11, {NAN, 0, 0});
  const auto lengths = CutLengths(strip, {{0, 0.5, 0}, VKMMathVector(0, 1, 0)});
  ASSERT_EQ(lengths.size(), 2U);
  EXPECT_EQ(lengths[0] + lengths[1], -8);
}

TEST(PlaneCutDeathTest, NeedsInitGetResultAfterEachRun) {
  const ScopedFactory factory;
  VKMZqCloudPolygonCutOper cutter(MakeMeshBody(factory, SphereMesh(1)));
  const VKMMathPlane plane;
  int count = 0;
  cutter.Run(&plane);
  cutter.InitGetResult();
  cutter.Run(&plane);
  // The assertion's line reaches standard error only through the message service.
  EXPECT_DEATH(
      {
        VKMHWBOutput::Redirect(&std::cerr);
        cutter.GetResult(count);
      },
      "AssertionFailed:_FlagSegment != NULL");
}

}  // namespace
}  // namespace vkm::test
