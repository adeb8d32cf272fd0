/*
 * Checks the recognizer that fits lines, circles and ellipses to stretches of a planar point
 * sequence. Points are set first, then the median plane is computed, and Run takes the indices at
 * which the sequence is cut plus an optional request for each piece. Results are then read piece
 * by piece, through the getter that matches the recognised type. The inputs are a known section,
 * bad breaks, a line that doubles back and a noisy closed ring.
 */
#include <gtest/gtest.h>

#include "VKMBvqScan2DOper.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Oper = VKMBvqScan2DOper;
using Points = std::vector<VKMMathPoint>;

Oper RecognizerOf(const Points& points) {
  Oper oper(0.001);
  EXPECT_TRUE(oper.SetPoints(VKMMathSetOfPointsND(points)));
  EXPECT_EQ(oper.ComputeMedianPlane(), 0);
  return oper;
}

/// A line up to the x axis, three quarters of a circle of radius 5, and a clockwise elliptic arc.
Points Section() {
  // The 61 points join without gaps. Indices 0 to 9 are the line, 10 is (5, 0), on both line and
  // circle, and 40 is (0, -5), where the circle's 270 degrees meet the top of the ellipse centred
  // on (0, -8).
  Points points;
  for (int i = -10; i < 0; ++i) points.emplace_back(5, i, 0);
  for (int i = 0; i < 30; ++i) {
    points.emplace_back(5 * std::cos(i * VKMPI / 20), 5 * std::sin(i * VKMPI / 20), 0);
  }
  for (int i = 0; i <= 20; ++i) {
    points.emplace_back(8 * std::sin(i / 8.0), -8 + 3 * std::cos(i / 8.0), 0);
  }
  return Moved(points);
}

TEST(SectionRecognizer, FindsTheRequestedPieces) {
  const Points points = Section();
  Oper oper = RecognizerOf(points);
  const VKMRawCollint breaks{0, 10, 20, 40, 60};
  // Leaving the requests empty must give the same pieces as naming them.
  for (const VKMRawCollint& requests : {VKMRawCollint{0, 1, 1, 2}, VKMRawCollint{}}) {
    ASSERT_EQ(oper.Run(breaks, requests), 0);
    ASSERT_EQ(oper.GetNumberOfCurves(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(oper.GetType(i), (std::array{1, 2, 2, 3}[i]));
      // Only piece 2 continues the curve of the piece before it: both are cut from the one circle
      // of radius 5.
      EXPECT_EQ(oper.IsSame(i), i == 2);
      EXPECT_EQ(oper.GetAround(i), (std::array{10, 11, 11, 1}[i]));
    }
  }

  double start[3], end[3];
  ASSERT_TRUE(oper.GetLine(0, start, end));
  EXPECT_TRUE(Near(VKMMathPoint(start), points[0], 1e-6));
  EXPECT_TRUE(Near(VKMMathPoint(end), points[10], 1e-6));

  const struct {
    double major, minor, sweep, turn;
  } arcs[] = {{5, 5, VKMPIBY2, 1}, {5, 5, VKMPI, 1}, {8, 3, 2.5, -1}};
  for (int piece = 1; piece <= 3; ++piece) {
    VKMMathPlane plane;
    // GetCircle does not take minor, so its preset 5 stands in as the circle's second radius in
    // the shared checks below.
    double major = 0, minor = 5, from = 0, to = 0;
    int orientation = 0;
    ASSERT_TRUE(piece < 3 ? oper.GetCircle(piece, major, plane, from, to, orientation)
                          : oper.GetEllipse(piece, major, minor, plane, from, to, orientation));
    const auto& arc = arcs[piece - 1];
    EXPECT_NEAR(major, arc.major, 1e-6);
    EXPECT_NEAR(minor, arc.minor, 1e-6);
    EXPECT_NEAR(to - from, arc.sweep, 1e-6);
    // The normal may come out on either side of the plane; only its product with the orientation
    // tells the sense of travel, which is reversed for the clockwise ellipse.
    EXPECT_TRUE(Near(orientation * plane.GetNormal(), kSkewMotion * VKMMathVector(0, 0, arc.turn)));
    const double first = orientation > 0 ? from : to;
    EXPECT_TRUE(Near(plane.EvalPoint(major * std::cos(first), minor * std::sin(first)),
                     points[breaks[piece + 1]], 1e-6));
  }
}

TEST(SectionRecognizer, LeavesMisfitsAndBadBreaksUnrecognised) {
  Oper oper = RecognizerOf(Section());
  EXPECT_EQ(oper.Run({3}, {}), 1);
  // Run itself succeeds, but no piece is recognised: the first starts before index 0, the second
  // asks for a line on a quarter circle, and the last ends at 61 when the highest index is 60.
  ASSERT_EQ(oper.Run({-1, 10, 20, 61}, {0, 0, 1}), 0);
  double start[3], end[3];
  for (int piece = 0; piece < 3; ++piece) EXPECT_EQ(oper.GetType(piece), 0);
  EXPECT_FALSE(oper.GetLine(0, start, end) || oper.GetLine(2, start, end));
}

TEST(SectionRecognizer, BoundsAClosedLineByItsExtremes) {
  Oper oper = RecognizerOf({{0, 1, 0}, {1, 0, 0}, {0, 1, 0}});
  oper.Run({0, 2}, {Oper::kAskLine});
  double start[3], end[3];
  // The first and last points coincide, so taking them as the ends would give length 0 instead of
  // the sqrt(2) between the extremes.
  ASSERT_TRUE(oper.GetLine(0, start, end));
  EXPECT_NEAR(VKMMathPoint(start).DistanceTo(VKMMathPoint(end)), std::sqrt(2), 1e-9);
}

TEST(SectionRecognizer, FitsAClosedLoopTheSameWhereverItStarts) {
  // A closed piece ends on its first point again, which must not weigh twice in its fits.
  Random random(5);
  Points ring;
  for (int i = 0; i < 120; ++i) {
    const double angle = VKM2PI * i / 120;
    const double radius = 10 + 0.05 * std::cos(3 * angle) + random.Gaussian(0.01);
    ring.push_back(kSkewMotion *
                   VKMMathPoint(radius * std::cos(angle), radius * std::sin(angle), 0));
  }
  const auto fitted = [&](int start, bool isClosed) {
    Points loop;
    for (int i = 0; i < 120; ++i) loop.push_back(ring[(start + i) % 120]);
    if (isClosed) loop.push_back(loop.front());
    Oper oper(0.001);
    EXPECT_TRUE(oper.SetPoints(VKMMathSetOfPointsND(loop)));
    oper.ComputeMedianPlane();
    // The ring strays from a circle by 0.05 plus noise, far beyond the initial 0.001, so the piece
    // is accepted only with a wider tolerance.
    oper.SetTolerance(1);
    EXPECT_EQ(oper.Run({0, static_cast<int>(loop.size()) - 1}, {Oper::kAskCircle}), 0);
    std::pair<double, VKMMathPlane> circle;
    double from = 0, to = 0;
    int orientation = 0;
    EXPECT_TRUE(oper.GetCircle(0, circle.first, circle.second, from, to, orientation));
    return circle;
  };
  // The open loop holds each point once and serves as the reference. Each closed loop repeats a
  // different point, which would pull the fit its own way if it counted twice.
  const auto [radius, plane] = fitted(0, false);
  for (const int start : {0, 17, 60}) {
    SCOPED_TRACE(start);
    const auto [closedRadius, closedPlane] = fitted(start, true);
    EXPECT_NEAR(closedRadius, radius, 1e-9 * radius);
    EXPECT_TRUE(Near(closedPlane.GetOrigin(), plane.GetOrigin(), 1e-9 * radius));
    EXPECT_TRUE(NearUpToSign(closedPlane.GetNormal(), plane.GetNormal(), 1e-9));
  }
}

}  // namespace
}  // namespace vkm::test
