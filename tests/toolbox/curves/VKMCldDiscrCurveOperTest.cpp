/*
 * Checks how VKMCldDiscrCurveOper turns the edges of a wire into a scan: by sag and step, by a
 * number of points along length or parameter, by a length increment, or by crossing parallel
 * planes. A setter picks the mode and ComputeScan applies it, so the tests set the mode on the
 * fixture's one oper before they scan. Unusable settings show up as a null scan.
 */
#include "VKMCldDiscrCurveOper.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMLine.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Near.h"
#include "tests/support/NurbsShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

constexpr double kFloatAccuracy = 1e-5;

class CurveDiscretisation : public testing::Test {
protected:
  // The edge runs with its curve but the wire uses it reversed. Scans expected from the low
  // parameter upwards thus also show that the wire's sense is ignored.
  VKMBody* WireOn(VKMCurve* curve, const VKMCrvLimits& limits) {
    return BuildWireBody(*factory, {{BuildEdge(*curve, limits), kReversed}});
  }
  // A null scan becomes an empty list, so a failed computation surfaces in the size checks of the
  // callers.
  std::vector<VKMMathPoint> ScanOf(VKMBody* wire) {
    const VKMCldBody* scans = oper.ComputeScan(wire);
    return scans ? PolylinesOf(*scans).at(0) : std::vector<VKMMathPoint>();
  }
  /// On a part of an endless line, along which the parameter is x.
  void ExpectAbscissae(const VKMCrvLimits& limits, const std::vector<double>& expected) {
    const auto points =
        ScanOf(WireOn(factory->CreateLine({0, 1, 2}, VKMMathVector(1, 0, 0)), limits));
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i)
      EXPECT_TRUE(Near(points[i], {expected[i], 1, 2}, kFloatAccuracy));
  }

  ScopedFactory factory;
  VKMCldDiscrCurveOper oper;
};

TEST_F(CurveDiscretisation, KeepsTheSagAndTheStepOnACircle) {
  VKMBody* circle = WireOn(factory->CreateCircle(10, SkewFrame()), {0, VKM2PI});
  for (const double step : {-1.0, 0.3}) {
    oper.SetModeSagStep(0.01, step);
    const auto points = ScanOf(circle);
    double length = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
      EXPECT_GT(Midpoint(points[i - 1], points[i]).DistanceTo(SkewFrame().GetOrigin()), 9.99);
      // With a negative step the sag alone limits the chord, to 2 * sqrt(2 * 10 * 0.01 - 0.01 *
      // 0.01), about 0.894, which is under the bound of 1.
      EXPECT_LT(points[i - 1].DistanceTo(points[i]), step > 0 ? step + kFloatAccuracy : 1);
      length += points[i - 1].DistanceTo(points[i]);
    }
    // Chords are shorter than their arcs. At the full sag half the angle is about 0.0447, which
    // costs 0.0447 * 0.0447 / 6, about 3.3e-4 of the length. The bound of 4e-4 allows that but no
    // missing chord.
    EXPECT_NEAR(length / (20 * VKMPI), 1, 4e-4);
  }
  // The radius is below the sag and the circumference, about 0.031, below the step of 0.3, so
  // neither forces a point. The circle still has to keep at least 8 chords.
  EXPECT_GE(ScanOf(WireOn(factory->CreateCircle(0.005, SkewFrame()), {0, VKM2PI})).size(), 9u);
}

TEST_F(CurveDiscretisation, PlacesPointsOnTheCircleFarFromTheOrigin) {
  const VKMMathPoint centre = SkewFrame().GetOrigin() + VKMMathVector(1e6, -7e5, 4e5);
  const VKMMathPlane frame(centre, SkewFrame().GetFirstDirection(),
                           SkewFrame().GetSecondDirection());
  oper.SetModeSagStep(0.01, 0.3);
  const auto points = ScanOf(WireOn(factory->CreateCircle(10, frame), {0, VKM2PI}));
  // A circumference of 62.8 in steps of at most 0.3 takes at least 210 chords.
  ASSERT_GT(points.size(), 200u);
  for (const VKMMathPoint& point : points) {
    // Floats near 1e6 lie 0.0625 apart, so a bound of 1e-8 needs points kept as doubles.
    EXPECT_NEAR(point.DistanceTo(centre), 10, 1e-8);
    EXPECT_NEAR(Dot(point - centre, frame.GetNormal()), 0, 1e-8);
  }
}

TEST_F(CurveDiscretisation, SpacesARationalArcByLengthOrByParameter) {
  VKMNurbsCurve* circle = factory->CreateNurbsCurve(NurbsCircle(SkewFrame(), 10));
  oper.SetModeLengthNbPoints(7);
  const auto byLength = ScanOf(WireOn(circle, {0, 1}));
  oper.SetModeParam(7);
  const auto byParameter = ScanOf(WireOn(circle, {0, 1}));
  ASSERT_EQ(byLength.size(), 7u);
  ASSERT_EQ(byParameter.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    // The parameter range 0 to 1 is a quarter turn, so seven points evenly spaced by length lie 15
    // degrees apart. A rational circle isn't run through at even speed, so equal parameter steps
    // are compared with the curve itself.
    const double angle = 15 * i * VKMDegreeToRadian;
    EXPECT_TRUE(
        Near(byLength[i], SkewFrame().EvalPoint(10 * std::cos(angle), 10 * std::sin(angle)), 1e-4));
    EXPECT_TRUE(Near(byParameter[i], circle->EvalPoint(i / 6.0), kFloatAccuracy));
  }
}

TEST_F(CurveDiscretisation, AddsTheEndAfterTheLastIncrement) {
  oper.SetModeLengthIncrement(3);
  ExpectAbscissae({0, 10}, {0, 3, 6, 9, 10});
  oper.SetModeLengthIncrement(2.5);
  // Four increments land exactly on the end, which must not be listed twice.
  ExpectAbscissae({0, 10}, {0, 2.5, 5, 7.5, 10});
  oper.SetModeLengthIncrement(0.1);
  // Summed in doubles, ten steps of 0.1 give 0.9999999999999999, just short of 1. The end is then
  // added after it, which makes twelve points.
  ExpectAbscissae({0, 1}, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1, 1});
}

TEST_F(CurveDiscretisation, CrossesEveryPlane) {
  // Planes lie at the multiples of 1 along axis 0, so -2.5 to 1.5 crosses those at -2, -1, 0 and
  // 1. Both ends are added, once each even where they lie on a plane.
  oper.SetModeDirection(1, 0);
  ExpectAbscissae({-2.5, 1.5}, {-2.5, -2, -1, 0, 1, 1.5});
  ExpectAbscissae({2.5, 6.2}, {2.5, 3, 4, 5, 6, 6.2});
  ExpectAbscissae({-1, 1}, {-1, 0, 1});
  oper.SetModeDirection(1, 1);
  // The line keeps y = 1 and so lies within a plane instead of crossing it, which leaves the two
  // ends.
  ExpectAbscissae({0, 3}, {0, 3});

  // Five planes cut the circle twice each.
  oper.SetModeDirection(1, 0);
  // Ten crossings and the two ends, which coincide where the circle closes, make 12.
  EXPECT_EQ(ScanOf(WireOn(factory->CreateCircle(2.5, VKMMathPlane()), {0, VKM2PI})).size(), 12u);
}

// An edge reversed on its curve gives, in every mode, the scan of the edge that runs with the curve
// over the same limits: its points start at the curve's low parameter.
TEST_F(CurveDiscretisation, RunsWithTheCurveWhateverTheEdgesOrientation) {
  const VKMMathPlane frame = SkewFrame({3, -2, 1});
  const VKMMathPoint a = frame.EvalPoint(10, 0);
  const VKMMathPoint b = frame.EvalPoint(10 * std::cos(1.0), 10 * std::sin(1.0));
  const double chord = a.DistanceTo(b);
  // Here the edge itself runs against its curve: its start vertex sits at the high limit and its
  // end at the low one. The wire uses it forward, so the sense on the curve is the one thing
  // reversed.
  const auto reversedWire = [&](VKMCurve* curve, const VKMCrvLimits& limits) {
    VKMEdge* edge = BuildEdge(*curve, limits);
    edge->SetCurve(edge->GetCurve(), kReversed);
    BindVertex(*edge, VKMEdge::kStart, *BuildVertex(*factory), limits.GetHigh());
    BindVertex(*edge, VKMEdge::kEnd, *BuildVertex(*factory), limits.GetLow());
    return BuildWireBody(*factory, {{edge, kForward}});
  };
  struct Path {
    const char* name;
    VKMCurve* curve;
    VKMCrvLimits limits;
    double length;
  };
  const Path paths[] = {
      {"chord", factory->CreateLine(b, a), {0, chord}, chord},
      {"trimmed arc", factory->CreateCircle(10, frame), {0.4, 1.7}, 13},
      {"closed circle", factory->CreateCircle(10, frame), {0, VKM2PI}, 20 * VKMPI},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    VKMBody* forward = WireOn(path.curve, path.limits);
    VKMBody* reversed = reversedWire(path.curve, path.limits);
    for (int mode = 1; mode <= 5; ++mode) {
      if (mode == 1) oper.SetModeSagStep(0.01, 0.7);
      if (mode == 2) oper.SetModeLengthNbPoints(5);
      if (mode == 3) oper.SetModeLengthIncrement(0.3 * path.length);
      if (mode == 4) oper.SetModeParam(5);
      if (mode == 5) oper.SetModeDirection(0.5, 1);
      const auto expected = ScanOf(forward);
      const auto points = ScanOf(reversed);
      ASSERT_GE(expected.size(), 2u) << "mode " << mode;
      ASSERT_EQ(points.size(), expected.size()) << "mode " << mode;
      // Comparing the two scans alone would miss both running backwards, so the first point is
      // held against the curve as well.
      EXPECT_TRUE(Near(points.front(), path.curve->EvalPoint(path.limits.GetLow()), 1e-9))
          << "mode " << mode;
      for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_TRUE(Near(points[i], expected[i], 1e-9)) << "mode " << mode << " point " << i;
    }
  }

  // On the chord, the increment steps from b, where the curve starts, and ends at a.
  oper.SetModeLengthIncrement(0.3 * chord);
  const auto points = ScanOf(reversedWire(factory->CreateLine(b, a), {0, chord}));
  ASSERT_EQ(points.size(), 5u);
  // The factor 0.3 * i reaches 1.2 for the last point, and the cut to 1 puts it on a.
  for (std::size_t i = 0; i < points.size(); ++i)
    EXPECT_TRUE(Near(points[i], b + std::min(0.3 * i, 1.0) * (a - b), 1e-9)) << "point " << i;
}

TEST_F(CurveDiscretisation, LeavesNothingBehindWithoutPoints) {
  VKMBody* wire = WireOn(factory->CreateCircle(10, SkewFrame()), {0, 1});
  // Made before the objects are counted, since the extra edge, which has no curve, would otherwise
  // raise the count.
  const VKMListPtrVKMEdge unusable{nullptr, wire->CreateEdge()};
  const int objects = CountObjects(factory);
  const auto expectNothing = [&](auto setter, auto... values) {
    // A working mode is set first. If a refused value left it in force, the scan would succeed and
    // the check would fail.
    oper.SetModeParam(3);
    (oper.*setter)(values...);
    EXPECT_EQ(oper.ComputeScan(wire), nullptr);
  };
  for (const int count : {0, 1, 10'000'001, std::numeric_limits<int>::max()}) {
    expectNothing(&VKMCldDiscrCurveOper::SetModeLengthNbPoints, count);
    expectNothing(&VKMCldDiscrCurveOper::SetModeParam, count);
  }
  // On this arc of length 10, an increment of 1e-300 would ask for about 1e301 points and has to
  // be refused like zero.
  for (const double length : {0.0, -2.0, 1e-300, std::nan("")}) {
    expectNothing(&VKMCldDiscrCurveOper::SetModeLengthIncrement, length);
    expectNothing(&VKMCldDiscrCurveOper::SetModeDirection, length, 0);
  }
  for (const int axis : {-1, 3}) expectNothing(&VKMCldDiscrCurveOper::SetModeDirection, 1.0, axis);
  // With a working mode in force, the null results below come from the missing wire and the
  // unusable edges.
  oper.SetModeParam(3);
  EXPECT_EQ(oper.ComputeScan(nullptr), nullptr);
  EXPECT_EQ(oper.ComputeScan(wire, unusable), nullptr);
  EXPECT_EQ(CountObjects(factory), objects);
}

}  // namespace
}  // namespace vkm::test
