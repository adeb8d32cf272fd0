#include <gtest/gtest.h>

#include <optional>

#include "VKMCldCurveOnSupportAlgos.h"
#include "platform/math/VKMMathLine.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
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
/// A median point lies in the middle of its window's smoothed section, which the smoothing flattens
/// by a few hundredths.
constexpr double kSampleResolution = 0.05;
const double kRetryShiftLength = std::sqrt(0.15 * 0.15 + 0.1 * 0.1 + 0.05 * 0.05);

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

/// A block of 30 by 25 in y and z whose edge at y = 30, z = 25 is rounded with a radius of 5, open
/// at x = 0 and x = `length`, tilted and off the origin. Its fillet is a quarter cylinder about
/// the line y = 25, z = 20, whose middle is `kBlockMiddle`.
constexpr double kBlockRadius = 5;
VKMMathPoint OnBlockProfile(double x, int step) {
  // Five runs of the profile, with as many steps as they are long, the arc in 16 steps.
  struct Run {
    int steps;
    std::function<VKMMathPoint2D(double)> at;
  };
  const Run runs[] = {
      {30, [](double t) { return VKMMathPoint2D(30 * t, 0); }},
      {20, [](double t) { return VKMMathPoint2D(30, 20 * t); }},
      {16,
       [](double t) {
         return VKMMathPoint2D(25 + kBlockRadius * std::cos(t * VKMPIBY2),
                               20 + kBlockRadius * std::sin(t * VKMPIBY2));
       }},
      {25, [](double t) { return VKMMathPoint2D(25 * (1 - t), 25); }},
      {25, [](double t) { return VKMMathPoint2D(0, 25 * (1 - t)); }},
  };
  for (const Run& run : runs) {
    if (step <= run.steps) {
      const VKMMathPoint2D yz = run.at(static_cast<double>(step) / run.steps);
      return kSkewMotion * VKMMathPoint(x, yz.x, yz.y);
    }
    step -= run.steps;
  }
  return {};
}
constexpr int kBlockProfileSteps = 116;

IndexedMesh FilletedBlock(double length) {
  return Welded(
      ParametricMesh(static_cast<int>(2 * length), kBlockProfileSteps, [&](double u, double v) {
        return OnBlockProfile(u * length, static_cast<int>(std::lround(v * kBlockProfileSteps)));
      }));
}

VKMMathPoint OnBlockMiddle(double x) {
  const double c = kBlockRadius * std::sqrt(0.5);
  return kSkewMotion * VKMMathPoint(x, 25 + c, 20 + c);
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
    EXPECT_LT(middle.DistanceTo(line[i]), kSampleResolution);
    EXPECT_LT(DistanceToMesh(sheet, line[i]), 0.15);
  }
  EXPECT_EQ(gaps, 1);
  EXPECT_LT(middle.DistanceTo(start), kSampleResolution);
}

TEST(FilletMedian, IsTheSameLineOnEveryCopyOfABlock) {
  // The trace's step and the smoothing's tolerance are lengths: a scaled copy is another problem.
  constexpr double kBlockLength = 300;
  const IndexedMesh block = FilletedBlock(kBlockLength);
  const VKMMathLine middle(OnBlockMiddle(0), OnBlockMiddle(1));
  const VKMMathVector along = (OnBlockMiddle(1) - OnBlockMiddle(0)).Normalized();
  // On the arc, a little off its middle.
  const VKMMathPoint pick =
      kSkewMotion * VKMMathPoint(140, 25 + 5 * std::cos(0.6), 20 + 5 * std::sin(0.6));
  const ScopedFactory factory;
  std::vector<VKMMathPoint> first;
  std::optional<VKMMathPoint> firstFailed, firstMedian;
  for (const MeshVariant& copy : InvarianceTableAndFar(block)) {
    if (copy.scale != 1.0) continue;
    SCOPED_TRACE(copy.name);
    VKMCldBody* const body = MakeMeshBody(factory, copy.mesh);
    VKMMathPoint start = OnVariant(copy, pick);
    VKMMathVector unused;
    VKMListValVKMMathPoint line;
    ASSERT_TRUE(
        Algos::ComputeFilletMedianLine(body, body->GetMeshes()[0], start, unused, 10, line));
    const VKMMathTransformation back = *copy.motion.Inverse();
    std::vector<VKMMathPoint> found{back * start};
    for (const VKMMathPoint& point : line) found.push_back(back * point);
    // A single median point from the picked one, across a row of vertices, and the bulge of a
    // symmetric window of a section given in floats.
    VKMMathVector normal = copy.motion * along;
    VKMMathPoint picked = OnVariant(copy, pick), median;
    EXPECT_TRUE(
        Algos::ComputeMedianLinePoint(body, body->GetMeshes()[0], picked, normal, 10, median));
    std::vector<float> section;
    for (int step = 30; step <= 80; ++step) {
      for (const double coordinate : OnVariant(copy, OnBlockProfile(150, step)).ToArray())
        section.push_back(static_cast<float>(coordinate));
    }
    VKMMathPoint bulge;
    int number = 0;
    EXPECT_TRUE(
        Algos::FindMaxCurveLocation(body->GetMeshes()[0], section.data(), 14, 42, bulge, number));
    EXPECT_LT(middle.DistanceTo(back * median), kSampleResolution);
    for (const VKMMathPoint& point : found) EXPECT_LT(middle.DistanceTo(point), kSampleResolution);
    // Floats hold a point to a few parts in 1e8 of its distance from the origin.
    const double rounding = 1e-7 * (OnVariant(copy, pick) - VKMMathPoint()).Norm();
    EXPECT_LT((back * bulge).DistanceTo(OnBlockMiddle(150)), kSampleResolution + rounding);

    // Windows too narrow to bend fail every start, each shift being one in the fillet's frame.
    VKMMathPoint failed = OnVariant(copy, OnBlockMiddle(140.3));
    {
      const CapturedOutput messages;
      EXPECT_FALSE(
          Algos::ComputeFilletMedianLine(body, body->GetMeshes()[0], failed, unused, 0.5, line));
    }
    EXPECT_NEAR(failed.DistanceTo(OnVariant(copy, OnBlockMiddle(140.3))), 3 * kRetryShiftLength,
                1e-9);
    if (first.empty()) {
      // From one end of the fillet to the other in steps of 10, but for the start left out.
      first = found;
      std::vector<double> steps;
      for (std::size_t i = 2; i < found.size(); ++i)
        steps.push_back(Dot(found[i] - found[i - 1], along));
      std::ranges::sort(steps);
      EXPECT_NEAR(std::abs(steps.back() + steps.front()), 30, 0.1);
      EXPECT_NEAR(steps[steps.size() - 2], steps[1], 0.1);
      EXPECT_NEAR(std::abs(steps[1]), 10, 0.1);
      EXPECT_GT(std::abs(Dot(found[1] - found.back(), along)), kBlockLength - 20);
    }
    if (!firstMedian) firstMedian = back * median;
    EXPECT_TRUE(Near(back * median, *firstMedian, 1e-8));
    if (!firstFailed) firstFailed = back * failed;
    EXPECT_TRUE(Near(back * failed, *firstFailed, 1e-9));
    ASSERT_EQ(found.size(), first.size());
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_TRUE(Near(found[i], first[i], 1e-8));
  }
}

TEST(FilletMedian, FindsNoneWhereTheWindowLiesOnTheRoundAlone) {
  // The round's chord is 7.7 long: a half-width of 3 or 2 ends on the round, whose window bulges
  // in its own middle wherever it is put. Picks across the round on both sides of its middle.
  const IndexedMesh sheet = Sheet(kLength);
  const ScopedFactory factory;
  for (const MeshVariant& copy : InvarianceTableAndFar(sheet)) {
    if (copy.scale != 1) continue;
    SCOPED_TRACE(copy.name);
    VKMCldBody* const body = MakeMeshBody(factory, copy.mesh);
    VKMCldPolygon* const mesh = body->GetMeshes()[0];
    VKMMathVector along = copy.motion * (kSkewMotion * VKMMathVector(1, 0, 0));
    for (const double halfWidth : {3.0, 2.0}) {
      for (const double across : {-2.5, -1.0, 0.4, 1.8, 3.0}) {
        SCOPED_TRACE(testing::Message() << halfWidth << " " << across);
        VKMMathPoint point = OnVariant(copy, OnSheet(97, across)), result;
        const CapturedOutput messages;
        EXPECT_FALSE(Algos::ComputeMedianLinePoint(body, mesh, point, along, halfWidth, result));
      }
    }
    VKMMathPoint start = OnVariant(copy, OnSheet(103, 1));
    VKMMathVector unused;
    VKMListValVKMMathPoint line;
    const CapturedOutput messages;
    EXPECT_FALSE(Algos::ComputeFilletMedianLine(body, mesh, start, unused, 3, line));
    EXPECT_TRUE(line.IsEmpty());
  }
}

TEST(FilletMedian, GivesNoPointOffTheMiddleOfARoundTurningPastAHalfRound) {
  // A hook: a round of radius 5 turning by 200 degrees, with flats of 4. A window of half-width
  // 8.5 is 17 long, a little shorter than the round's 17.45, so off the middle it lies on the
  // round alone, and its end segments meet behind its ends.
  constexpr double kHookRadius = 5;
  const double turn = 200 * VKMPI / 180;
  const double arc = kHookRadius * turn;
  const auto onHook = [&](double x, double across) {
    const double onArc = std::clamp(across, -arc / 2, arc / 2);
    const double angle = onArc / kHookRadius;
    const VKMMathVector tangent(0, std::cos(angle), std::sin(angle));
    return kSkewMotion *
           (VKMMathPoint(x, kHookRadius * std::sin(angle), kHookRadius * (1 - std::cos(angle))) +
            (across - onArc) * tangent);
  };
  const double width = arc + 8;
  const IndexedMesh hook =
      ParametricMesh(60, static_cast<int>(width / 0.2),
                     [&](double u, double v) { return onHook(60 * u, (v - 0.5) * width); });
  const ScopedFactory factory;
  for (const MeshVariant& copy : InvarianceTableAndFar(hook)) {
    if (copy.scale != 1) continue;
    SCOPED_TRACE(copy.name);
    VKMCldBody* const body = MakeMeshBody(factory, copy.mesh);
    const VKMMathLine middle(OnVariant(copy, onHook(0, 0)), OnVariant(copy, onHook(1, 0)));
    VKMMathVector along = copy.motion * (kSkewMotion * VKMMathVector(1, 0, 0));
    for (const double across : {-3.0, -1.5, 1.3, 3.5}) {
      SCOPED_TRACE(across);
      VKMMathPoint point = OnVariant(copy, onHook(30, across)), result;
      const CapturedOutput messages;
      if (Algos::ComputeMedianLinePoint(body, body->GetMeshes()[0], point, along, 8.5, result)) {
        EXPECT_LT(middle.DistanceTo(result), kSampleResolution);
      }
      // A window of half-width 12 reaches the flats, and finds the middle.
      point = OnVariant(copy, onHook(30, across));
      ASSERT_TRUE(
          Algos::ComputeMedianLinePoint(body, body->GetMeshes()[0], point, along, 12, result));
      EXPECT_LT(middle.DistanceTo(result), kSampleResolution);
    }
  }
}

TEST(FilletMedian, FindsNoneOnASectionThatClosesWithinTheHalfWidth) {
  // A thin tube cut across: its loop has no ends but where it is stored to begin.
  const IndexedMesh tube = Moved(TubeMesh(2, 20), kSkewMotion);
  const ScopedFactory factory;
  for (const MeshVariant& copy : InvarianceTableAndFar(tube)) {
    SCOPED_TRACE(copy.name);
    VKMCldBody* const body = MakeMeshBody(factory, copy.mesh);
    VKMMathPoint point = OnVariant(copy, kSkewMotion * VKMMathPoint(2, 0, 10.3)), result;
    VKMMathVector axis = copy.motion * (kSkewMotion * VKMMathVector(0, 0, 1));
    const CapturedOutput messages;
    EXPECT_FALSE(Algos::ComputeMedianLinePoint(body, body->GetMeshes()[0], point, axis,
                                               10 * copy.scale, result));
  }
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
  // Three shifts, each 0.05 along the normal.
  EXPECT_NEAR(point.DistanceTo(picked), 3 * kRetryShiftLength, 1e-9);
  EXPECT_NEAR(SkewFrame().DistanceTo(point), 0.15, 1e-9);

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

TEST(FilletFlanks, AreTheSamePointsOnEveryCopyOfTheMesh) {
  // The section across the block is one closed loop; forwards it turns about the normal, from the
  // block's side y = 30 over the fillet to its top z = 25. That across the sheet is open.
  const struct {
    const char* name;
    IndexedMesh mesh;
    VKMMathPoint centre;
    bool isBlock;
  } shapes[] = {{"block", FilletedBlock(20), OnBlockMiddle(10.3), true},
                {"sheet", Sheet(20), OnSheet(10.3, 0.4), false}};
  const VKMMathVector normal = kSkewMotion * VKMMathVector(1, 0.1, -0.2);
  const VKMMathTransformation unskew = *kSkewMotion.Inverse();
  const ScopedFactory factory;
  for (const auto& shape : shapes) {
    const VKMMathPoint& centre = shape.centre;
    std::vector<VKMMathPoint> first;
    for (const MeshVariant& copy : InvarianceTableAndFar(shape.mesh)) {
      SCOPED_TRACE(std::string(shape.name) + " " + copy.name);
      VKMCldPolygon* const mesh = MakeMesh(factory, copy.mesh);
      const VKMMathPoint point = OnVariant(copy, centre);
      VKMMathVector seen = copy.motion * normal;
      const FilletPoints fillet(mesh, point, seen, 6 * copy.scale);
      unsigned char found[4];
      VKMMathPoint p[4];
      VKMListValVKMMathPoint flanks[2];
      Algos::ComputeFictivePoints(mesh, point, seen, 4 * copy.scale, 7 * copy.scale, found[0], p[0],
                                  found[1], p[1], 2, found[2], p[2], found[3], p[3], flanks[0],
                                  flanks[1]);
      EXPECT_TRUE(fillet.found[0] && fillet.found[1]);
      EXPECT_TRUE(found[0] && found[1] && found[2] && found[3]);

      const VKMMathTransformation back = *copy.motion.Inverse();
      std::vector<VKMMathPoint> answer{back * fillet.points[0], back * fillet.points[1]};
      for (const VKMMathPoint& q : p) answer.push_back(back * q);
      for (const auto& flank : flanks) {
        for (const VKMMathPoint& q : flank) answer.push_back(back * q);
      }
      if (first.empty() && shape.isBlock) {
        const double radii[] = {6, 6, 4, 7, 8, 14};
        for (int i = 0; i < 6; ++i) {
          SCOPED_TRACE(i);
          // At the radius itself, also where the segment reached runs askew to the centre.
          EXPECT_NEAR(answer[i].DistanceTo(centre), radii[i], 1e-9);
          EXPECT_NEAR(Dot(answer[i] - centre, normal.Normalized()), 0, 1e-9);
          const VKMMathPoint onBlock = unskew * answer[i];
          EXPECT_NEAR(i % 2 == 0 ? onBlock.y : onBlock.z, i % 2 == 0 ? 30 : 25, 1e-9);
        }
      }
      if (first.empty()) first = answer;
      ASSERT_EQ(answer.size(), first.size());
      for (std::size_t i = 0; i < answer.size(); ++i) {
        EXPECT_TRUE(Near(answer[i], first[i], 1e-8 * (1 + first[i].DistanceTo(centre))));
      }
    }
  }
}

TEST(FilletFlanks, RepeatNoPointAcrossARowOfVertices) {
  // The plane holds the row of vertices at x = 10, each of which every edge that meets it crosses
  // again, to the last digits of its coordinates.
  const IndexedMesh sheet = Sheet(20);
  const VKMMathPoint centre = OnSheet(10, 0.4);
  const ScopedFactory factory;
  for (const MeshVariant& copy : InvarianceTableAndFar(sheet)) {
    SCOPED_TRACE(copy.name);
    VKMCldPolygon* const mesh = MakeMesh(factory, copy.mesh);
    const VKMMathPoint point = OnVariant(copy, centre);
    VKMMathVector seen = copy.motion * (kSkewMotion * VKMMathVector(1, 0, 0));
    unsigned char found[4];
    VKMMathPoint p[4];
    VKMListValVKMMathPoint flanks[2];
    Algos::ComputeFictivePoints(mesh, point, seen, 6 * copy.scale, 6 * copy.scale, found[0], p[0],
                                found[1], p[1], 2, found[2], p[2], found[3], p[3], flanks[0],
                                flanks[1]);
    EXPECT_TRUE(found[0] && found[1] && found[2] && found[3]);
    const double rounding = 1e-12 * (1 + (point - VKMMathPoint()).Norm());
    for (const auto& flank : flanks) {
      ASSERT_GT(flank.Size(), 2);
      for (int i = 2; i <= flank.Size(); ++i)
        EXPECT_GT(flank[i].DistanceTo(flank[i - 1]), rounding);
    }
  }
}

TEST(FilletFlanks, GoRoundAClosedSectionOnceOnEveryCopy) {
  // Across a thin tube no point is 100 from the centre: each walk takes every point of the loop
  // beyond 0.5, once, wherever the loop is stored to begin.
  const IndexedMesh tube = Moved(TubeMesh(2, 20), kSkewMotion);
  const VKMMathPoint centre =
      kSkewMotion * VKMMathPoint(2 * std::cos(0.05), 2 * std::sin(0.05), 10.3);
  const ScopedFactory factory;
  std::vector<VKMMathPoint> first[2];
  for (const MeshVariant& copy : InvarianceTableAndFar(tube)) {
    if (copy.scale != 1.0) continue;
    SCOPED_TRACE(copy.name);
    VKMCldPolygon* const mesh = MakeMesh(factory, copy.mesh);
    const VKMMathPoint point = OnVariant(copy, centre);
    VKMMathVector axis = copy.motion * (kSkewMotion * VKMMathVector(0, 0, 1));
    unsigned char found[4];
    VKMMathPoint p[4];
    VKMListValVKMMathPoint flanks[2];
    Algos::ComputeFictivePoints(mesh, point, axis, 0.5, 0.5, found[0], p[0], found[1], p[1], 200,
                                found[2], p[2], found[3], p[3], flanks[0], flanks[1]);
    EXPECT_TRUE(found[0] && found[1] && !found[2] && !found[3]);
    const VKMMathTransformation back = *copy.motion.Inverse();
    for (int side = 0; side < 2; ++side) {
      std::vector<VKMMathPoint> flank;
      for (const VKMMathPoint& q : flanks[side]) flank.push_back(back * q);
      if (first[side].empty()) first[side] = flank;
      ASSERT_EQ(flank.size(), first[side].size());
      for (std::size_t i = 0; i < flank.size(); ++i)
        EXPECT_TRUE(Near(flank[i], first[side][i], 1e-9));
    }
  }
}

}  // namespace
}  // namespace vkm::test
