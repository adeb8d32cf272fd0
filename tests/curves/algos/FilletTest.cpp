#include <gtest/gtest.h>

#include "VKMCldCurveOnSupportAlgos.h"
#include "platform/math/VKMMathLine.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Algos = VKMCldCurveOnSupportAlgos;

constexpr double kRadius = 5;
constexpr double kArc = kRadius * VKMPIBY2;
constexpr double kFlat = 15;
constexpr double kLength = 200;

/// On two flats joined by a quarter cylinder about the x axis, `across` from its middle.
VKMMathPoint OnSheet(double x, double across) {
  const double onArc = std::clamp(across, -kArc / 2, kArc / 2);
  const double angle = VKMPIBY4 + onArc / kRadius;
  const VKMMathVector tangent(0, -std::sin(angle), std::cos(angle));
  return kSkewMotion * (VKMMathPoint(x, kRadius * std::cos(angle), kRadius * std::sin(angle)) +
                        (across - onArc) * tangent);
}

IndexedMesh Sheet(double length) {
  return ParametricMesh(static_cast<int>(2 * length), 76, [&](double u, double v) {
    return OnSheet(u * length, (v - 0.5) * (kArc + 2 * kFlat));
  });
}

struct FilletPoints {
  FilletPoints(VKMCldPolygon* mesh, const VKMMathPoint& point, VKMMathVector normal,
               double radius) {
    Algos::ComputeFilletPoints(mesh, point, normal, radius, found[0], points[0], found[1],
                               points[1]);
  }

  unsigned char found[2];
  VKMMathPoint points[2];
};

TEST(FilletMedian, RunsAlongTheMiddleOfAFillet) {
  const ScopedFactory factory;
  const IndexedMesh sheet = Sheet(kLength);
  VKMCldBody* const body = MakeMeshBody(factory, sheet);
  const int objects = CountObjects(factory);
  VKMMathPoint start = OnSheet(103, 1);
  VKMMathVector unused;
  VKMListValVKMMathPoint line;
  ASSERT_TRUE(Algos::ComputeFilletMedianLine(body, body->GetMeshes()[0], start, unused, 10, line));
  EXPECT_EQ(CountObjects(factory), objects);
  ASSERT_GE(line.Size(), 15);

  const VKMMathLine middle(OnSheet(0, 0), OnSheet(1, 0));
  int gaps = 0;
  for (int i = 1; i <= line.Size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 1 && Dot(line[i] - start, line[i - 1] - start) < 0) {
      ++gaps;
    } else if (i > 1) {
      EXPECT_NEAR(line[i].DistanceTo(line[i - 1]), 10, 1.5);
    }
    if (line[i].DistanceTo(start) < 25) continue;
    EXPECT_LT(middle.DistanceTo(line[i]), 1.0);
    EXPECT_LT(DistanceToMesh(sheet, line[i]), 0.15);
  }
  EXPECT_EQ(gaps, 1);
}

TEST(FilletMedian, FindsNoneOnAPlane) {
  const ScopedFactory factory;
  VKMCldBody* const body = MakeMeshBody(factory, Moved(GridMesh(30, 30), kSkewMotion));
  VKMCldPolygon* const mesh = body->GetMeshes()[0];
  const VKMMathPoint picked = kSkewMotion * VKMMathPoint(15.2, 15.3, 0);
  VKMMathPoint point = picked;
  VKMMathVector zero;
  VKMListValVKMMathPoint line{picked};
  {
    const CapturedOutput messages;
    EXPECT_FALSE(Algos::ComputeFilletMedianLine(body, mesh, point, zero, 10, line));
    EXPECT_EQ(messages.Text(), "Zone plate\nZone plate\nZone plate\n");
  }
  EXPECT_TRUE(line.IsEmpty());
  EXPECT_TRUE(Near(point, picked + VKMMathVector(0.45, 0.3, 0.15)));

  VKMMathPoint result;
  EXPECT_FALSE(Algos::ComputeMedianLinePoint(body, mesh, point, zero, 10, result));
  EXPECT_EQ(result, point);
  float same[] = {1, 2, 3, 1, 2, 3};
  int number = 7;
  EXPECT_FALSE(Algos::FindMaxCurveLocation(mesh, same, 0, 1, result, number));
  EXPECT_EQ(number, 0);
}

TEST(FilletFlanks, PointsLieAtTheRadiusWhereTheSectionReachesIt) {
  const ScopedFactory factory;
  VKMCldPolygon* const plane = MakeMesh(factory, Moved(GridMesh(30, 30), kSkewMotion));
  const VKMMathPoint point = kSkewMotion * VKMMathPoint(10.2, 15.3, 0);
  const VKMMathVector normal = kSkewMotion * VKMMathVector(0.1, 1, 0);
  for (const double radius : {1e-4, 3.7}) {
    const FilletPoints both(plane, point, normal, radius);
    ASSERT_TRUE(both.found[0] && both.found[1]);
    EXPECT_NEAR(both.points[0].DistanceTo(point), radius, 1.01e-4);
    EXPECT_TRUE(Near(Midpoint(both.points[0], both.points[1]), point, 1e-4));
  }
  for (const auto& [radius, count] : {std::pair{15.0, 1}, {50.0, 0}, {-1.0, 0}, {NAN, 0}}) {
    const FilletPoints some(plane, point, normal, radius);
    EXPECT_EQ(some.found[0] + some.found[1], count);
  }
}

TEST(FilletFlanks, ACoarseClosedSectionGivesFinitePoints) {
  const ScopedFactory factory;
  VKMCldPolygon* const tube = MakeMesh(factory, TubeMesh(10, 10, 5, 1));
  for (int step = 0; step < 40; ++step) {
    const VKMMathPoint point(9 * std::cos(step * VKM2PI / 40), 9 * std::sin(step * VKM2PI / 40), 5);
    const FilletPoints both(tube, point, {0, 0, 1}, 0.1);
    EXPECT_TRUE(both.found[0] && both.found[1]);
    EXPECT_TRUE(both.points[0].IsFinite() && both.points[1].IsFinite());
  }
  EXPECT_FALSE(FilletPoints(tube, {9, 0, 5}, {0, 0, 1}, 30).found[0]);
}

TEST(FilletFlanks, FictivePointsRebuildTheSharpEdge) {
  const ScopedFactory factory;
  VKMCldPolygon* const sheet = MakeMesh(factory, Sheet(5));
  VKMMathVector normal = kSkewMotion * VKMMathVector(1, 0, 0);
  unsigned char found[4];
  VKMMathPoint p[4];
  VKMListValVKMMathPoint flanks[2];
  const auto compute = [&](double factor) {
    Algos::ComputeFictivePoints(sheet, OnSheet(2.2, 0), normal, 6, 6, found[0], p[0], found[1],
                                p[1], factor, found[2], p[2], found[3], p[3], flanks[0], flanks[1]);
  };
  compute(2);
  const VKMMathPoint sharp = kSkewMotion * VKMMathPoint(2.2, kRadius, kRadius);
  for (const int side : {0, 1}) {
    ASSERT_TRUE(found[side] && found[side + 2]);
    EXPECT_LT(VKMMathLine(p[side], p[side + 2]).DistanceTo(sharp), 1e-3);
    ASSERT_GT(flanks[side].Size(), 12);
    EXPECT_EQ(flanks[side][1], p[side]);
    EXPECT_EQ(flanks[side][flanks[side].Size()], p[side + 2]);
  }
  EXPECT_NEAR((p[2] - p[0]).AngleTo(p[3] - p[1]), 90, 0.01);

  compute(0.5);
  EXPECT_TRUE(!found[0] && found[2]);
  EXPECT_EQ(flanks[0].Size(), 1);
}

TEST(FilletFlanks, FarFromTheOriginThePointsAreThoseAtHome) {
  const VKMMathVector far(1e6, -7e5, 4e5);
  VKMMathVector normal = kSkewMotion * VKMMathVector(1, 0.2, 0);
  const auto compute = [&](const VKMMathVector& shift) {
    const ScopedFactory factory;
    VKMCldPolygon* const sheet = MakeMesh(factory, Moved(Sheet(5), shift));
    const FilletPoints fillet(sheet, OnSheet(2.2, 0.3) + shift, normal, 4);
    std::vector<VKMMathPoint> points{fillet.points[0] - shift, fillet.points[1] - shift};
    unsigned char found[4];
    VKMMathPoint p[4];
    VKMListValVKMMathPoint flanks[2];
    Algos::ComputeFictivePoints(sheet, OnSheet(2.2, 0.3) + shift, normal, 6, 5, found[0], p[0],
                                found[1], p[1], 2, found[2], p[2], found[3], p[3], flanks[0],
                                flanks[1]);
    EXPECT_TRUE(fillet.found[0] && fillet.found[1] && found[0] && found[1] && found[2] && found[3]);
    for (const VKMMathPoint& point : p) points.push_back(point - shift);
    return points;
  };
  const std::vector<VKMMathPoint> home = compute(VKMMathVector());
  const std::vector<VKMMathPoint> moved = compute(far);
  for (std::size_t i = 0; i < home.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Near(moved[i], home[i], 1e-8));
  }
}

}  // namespace
}  // namespace vkm::test
