/*
 * Fits faces to boundary edges, clouds of points, contacts and internal curves, and measures them
 * against shapes known in advance: a plane, a bump, a wave and a sphere. Constraints are
 * registered first, then Run fits the face and throws if there is none. The same filling can take
 * more constraints or other limits and run again. Largest and Along measure the face
 * independently, so that the errors the filling reports can be checked as well. The four-sided
 * topological fill is tested alone and as a source of start surfaces.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMKnotVector.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/geometry/measure/CurveDistance.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/filling/FaceHealing.h"
#include "platform/modeler/filling/VKMCContactDerivative.h"
#include "platform/modeler/filling/VKMIPGMFilling.h"
#include "platform/modeler/filling/VKMIPGMTopologicalFill.h"
#include "platform/topology/Builders.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/Topology.h"
#include "platform/topology/journal/VKMHWBJournalList.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

using Edges = std::vector<VKMEdge*>;
using Points = std::vector<VKMMathPoint>;
using Height = std::function<double(double, double)>;

constexpr double kPointTolerance = 0.05, kCurveTolerance = 0.01, kResolution = 0.001;
constexpr double kRadius = 100;

/// Every shape is described in this frame. The sphere lies about its origin.
const VKMMathPlane kFrame(VKMMathPoint(12.3, -7.1, 4.7), VKMMathVector(1, 2, 3));

VKMMathPoint At(double x, double y, double z = 0) {
  return kFrame.EvalPoint(x, y) + z * kFrame.GetNormal();
}
double Flat(double, double) { return 0; }
// Vanishes along the sides of the 100 by 100 square, so it agrees with straight boundary edges
// there. It peaks at 8 in the middle.
double Bump(double x, double y) {
  return 8 * Square(std::sin(VKMPI * x / 100) * std::sin(VKMPI * y / 100));
}
VKMMathVector Radial(const VKMMathPoint& point) { return (point - At(0, 0)).Normalized(); }
// Projects the point (slopeX, slopeY, 1) from the centre onto the sphere, so (0, 0) gives the top.
// Holding one slope fixed traces a great circle, which is why the sides of Quad match those of its
// neighbours and scaled slopes stay inside it.
VKMMathPoint OnSphere(double slopeX, double slopeY) {
  return At(0, 0) + kRadius * Radial(At(slopeX, slopeY, 1));
}
double OffSphere(const VKMMathPoint& point) {
  return std::abs(point.DistanceTo(At(0, 0)) - kRadius);
}
// Captures the height by value, since callers pass temporaries that are gone when the returned
// function is called. The error is measured along the frame's normal, not as the shortest
// distance.
auto Off(const Height& height) {
  return [=](const VKMMathPoint& point) {
    const VKMMathPoint2D foot = kFrame.Project(point);
    return std::abs(kFrame.SignedDistanceTo(point) - height(foot.x, foot.y));
  };
}

// Gives 33 by 33 points from 2 to 98, so none lies on the boundary of the square.
Points Grid(const Height& height) {
  Points points;
  for (double x = 2; x < 99; x += 3)
    for (double y = 2; y < 99; y += 3) points.push_back(At(x, y, height(x, y)));
  return points;
}

// Points closer than 2 to the rim are left out, so the cloud does not compete with the boundary
// edges.
Points CapPoints(double rim) {
  Points points;
  for (double x = -rim; x < rim; x += rim / 18)
    for (double y = -rim; y < rim; y += rim / 18)
      if (std::hypot(x, y) < rim - 2)
        points.push_back(At(x, y, std::sqrt(Square(kRadius) - x * x - y * y)));
  return points;
}

// Samples 61 by 61 parameters over the region's box and skips those that the border trims away. A
// face of which no sample is inside would give 0.
double Largest(const VKMFace& face, const std::function<double(const VKMMathPoint&)>& error) {
  const FaceRegion region(face);
  double largest = 0;
  for (int i = 0; i <= 60; ++i)
    for (int j = 0; j <= 60; ++j)
      if (const auto at = region.GetParamBox().At(i / 60.0, j / 60.0); region.Contains(at))
        largest = std::max(largest, error(face.GetSurface()->EvalPoint(at)));
  return largest;
}

/// The largest distance of an edge from the face's border, and the largest angle there between the
/// face's normal and the sphere's.
struct Contact {
  double gap = 0, tilt = 0;
};
Contact Along(const VKMEdge& edge, const VKMFace& face) {
  std::vector<CurveDistance> borders;
  const Edges own = face.GetAllEdges();
  for (const VKMEdge* side : own) borders.emplace_back(*side->GetFirstCurve(), side->GetLimits());
  Contact worst;
  for (int i = 0; i <= 53; ++i) {
    const VKMMathPoint point = edge.EvalPoint(edge.GetLimits().At(i / 53.0));
    // The gap starts at the largest double, so the first border always replaces it. On a tie the
    // earlier border stays.
    Contact nearest{VKMdoubleMax};
    for (size_t side = 0; side < own.size(); ++side) {
      const CurveFoot foot = borders[side].To(point);
      if (foot.distance >= nearest.gap) continue;
      // The edge's curve and its p-curve share one parameter, so the foot found in space leads
      // straight to the place on the surface where the normal is taken.
      const auto at = own[side]->GetGeometryOnFace(&face)->EvalSurParam(foot.parameter);
      const double angle = face.EvalNormal(at).AngleTo(Radial(point));
      // Folds the angle to at most 90 degrees, so a face turned inside out is not reported as
      // tilted: 179 degrees counts as 1.
      nearest = {foot.distance, std::min(angle, 180 - angle)};
    }
    // The two maxima are kept apart and may come from different points of the edge.
    worst = {std::max(worst.gap, nearest.gap), std::max(worst.tilt, nearest.tilt)};
  }
  return worst;
}

// Picks the border edge whose middle lies nearest to that of the given edge. This tells sides
// apart even when they share corners, but the face must have at least one edge.
VKMEdge* EdgeAlong(const VKMFace& face, const VKMEdge& given) {
  return std::ranges::min(face.GetAllEdges(), {}, [&](const VKMEdge* edge) {
    return edge->EvalMiddle().DistanceTo(given.EvalMiddle());
  });
}

// Supplies the sphere's tangent plane along an edge as a contact constraint. It holds a reference
// to the edge, which must outlive it. Only position, first derivatives and the tangency tolerance
// are provided, and the calls for second order return a non-zero status without writing their
// output.
class SphereContact final : public VKMCContactDerivative {
public:
  explicit SphereContact(const VKMEdge& edge) : _edge(edge) {}
  int Bounds(double* low, double* high) const override {
    *low = _edge.GetLimits().GetLow();
    *high = _edge.GetLimits().GetHigh();
    return 0;
  }
  int D0(double t, VKMMathPoint* point) override { return *point = _edge.EvalPoint(t), 0; }
  int D1(double t, VKMMathPoint* point, VKMMathVector* u, VKMMathVector* v) override {
    D0(t, point);
    // Flips the normal on each call, so the two directions span the same plane but with changing
    // handedness. The filling may rely on the plane alone, not on the side to which the normal
    // points.
    _sign = -_sign;
    VKMMathPlane(*point, _sign * Radial(*point)).GetDirections(*u, *v);
    return 0;
  }
  int ToleranceG1(double, double* degrees) const override { return *degrees = 1, 0; }

  int HasContact(short, unsigned char*) const override { return 1; }
  int IsGeometricalContact(short, unsigned char*) const override { return 1; }
  int D2(double, VKMMathPoint*, VKMMathVector*, VKMMathVector*, VKMMathVector*, VKMMathVector*,
         VKMMathVector*) override {
    return 1;
  }
  int D0Derivative(int, double, VKMMathVector*) override { return 1; }
  int ToleranceG0(double, double*) const override { return 1; }
  int ToleranceG2(double, double*) const override { return 1; }
  void SetToleranceG2(const double&) override {}

private:
  const VKMEdge& _edge;
  double _sign = 1;
};

class Filling : public testing::Test {
protected:
  /// Shuffled, with two edges reversed. The first starts `gap` short of its corner.
  Edges Square100(double gap = 0) {
    return {MakeLineEdge(_factory, At(gap, 0), At(100, 0)),
            MakeLineEdge(_factory, At(0, 100), At(100, 100)),
            MakeLineEdge(_factory, At(0, 100), At(0, 0)),
            MakeReversedEdge(MakeLineEdge(_factory, At(100, 0), At(100, 100)))};
  }
  // The circle of radius rim lies at the height where the sphere has that radius, about 86.6 for
  // 50. The order gives both the number of equal arcs and the sequence in which they are
  // registered, so {3, 0, 4, 2, 1} is five arcs of 72 degrees, shuffled.
  Edges Parallel(double rim, const std::vector<int>& order) {
    const VKMMathPlane plane(At(0, 0, std::sqrt(Square(kRadius) - rim * rim)), kFrame.GetNormal());
    const double angle = VKM2PI / order.size();
    Edges arcs;
    for (const int i : order)
      arcs.push_back(MakeArcEdge(_factory, plane, rim, i * angle, (i + 1) * angle));
    return arcs;
  }
  // Takes the short way round. The two points must not coincide or lie opposite each other, as
  // they would then fix no plane with the centre.
  VKMEdge* GreatArc(const VKMMathPoint& from, const VKMMathPoint& to) {
    return MakeArcEdge(_factory, {At(0, 0), from, to}, kRadius, 0,
                       Radial(from).GetAngleTo(Radial(to)));
  }
  // The sides come neither in loop order nor in one direction: the first two both start at a, and
  // the third runs back from c to b.
  Edges Quad(double x, double y) {
    const VKMMathPoint a = OnSphere(0, 0), b = OnSphere(x, 0), c = OnSphere(x, y),
                       d = OnSphere(0, y);
    return {GreatArc(a, b), GreatArc(a, d), GreatArc(c, b), GreatArc(d, c)};
  }

  static void Add(VKMIPGMFilling& filling, const Edges& edges, bool outlineOnly = false) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    for (VKMEdge* edge : edges)
      ASSERT_EQ(filling.AddBoundaryInPosition(edge, true, kCurveTolerance, outlineOnly), 0);
  }
  static void Add(VKMIPGMFilling& filling, const Points& points) {
    const VKMPowerCloudOfPoints cloud(points);
    ASSERT_EQ(filling.AddPowerCloud(&cloud, kPointTolerance), 0);
  }
  VKMFace* Run(VKMIPGMFilling& filling) {
    // Throws because ASSERT macros need a function that returns void. The exception also ends the
    // test before a missing face is dereferenced.
    if (filling.Run() != 0) throw std::runtime_error("The filling made no face");
    return filling.GetResultFace();
  }
  VKMFace* Run() { return Run(_filling); }

  // The order matters: the filling refers to the factory and the data, and the data to the
  // journal, so they must be made before it and destroyed after it.
  ScopedFactory _factory;
  VKMHWBJournalList _journal;
  VKMTopData _data{nullptr, &_journal};
  VKMIPGMFilling _filling{*_factory, &_data};
};

TEST_F(Filling, FollowsThePointsInsideItsBoundary) {
  const Edges edges = Square100();
  // Runs with no points, with the cloud once and with the cloud twice, so repeated points must not
  // upset the fit. The empty cloud is registered in every case and must be accepted without
  // effect.
  for (const int copies : {0, 1, 2}) {
    SCOPED_TRACE(copies);
    VKMIPGMFilling filling(*_factory, nullptr);
    Add(filling, edges);
    Add(filling, Points{});
    for (int i = 0; i < copies; ++i) Add(filling, Grid(Bump));
    const VKMFace& face = *Run(filling);
    // With the boundary alone the face must be flat almost exactly. With points, a little more
    // than their tolerance is allowed between the samples.
    EXPECT_LE(Largest(face, Off(copies ? Bump : Flat)), copies ? 0.06 : 1e-6);
    EXPECT_LE(filling.GetFittingDeviation(), kPointTolerance);
    EXPECT_LE(filling.GetMaxG0Error(), kCurveTolerance);
    EXPECT_EQ(filling.GetMaxG1Error(), 0);
    // The reported error has to cover what is measured along the edges, so the filling cannot
    // understate it.
    for (const VKMEdge* edge : edges)
      EXPECT_LE(Along(*edge, face).gap, filling.GetMaxG0Error() + 1e-6);
    for (const VKMVertex* vertex : face.GetAllVertices())
      EXPECT_LE(Off(Flat)(vertex->GetPosition()), kResolution);
  }
}

TEST_F(Filling, GivesOneFaceWhicheverBoundaryEdgeComesFirst) {
  // An uneven quadrilateral on the sphere, whose diagonals differ: a reach measured from the first
  // edge's start would space the samples of the fit by the order of the edges.
  const VKMMathPoint a = OnSphere(0, 0), b = OnSphere(0.9, 0.1), c = OnSphere(0.6, 0.7),
                     d = OnSphere(-0.1, 0.4);
  const Edges loop{GreatArc(a, b), GreatArc(b, c), GreatArc(c, d), GreatArc(d, a)};
  std::optional<std::pair<double, double>> first;
  for (int start = 0; start < 4; ++start) {
    for (const int sense : {1, -1}) {
      SCOPED_TRACE(testing::Message() << "start " << start << ", sense " << sense);
      VKMIPGMFilling filling(*_factory, &_data);
      Edges edges;
      // Walks the loop from any edge in either direction. Adding 4 keeps the dividend from going
      // negative: start 0, sense -1 and k = 3 give 1.
      for (int k = 0; k < 4; ++k) edges.push_back(loop[(start + sense * k + 4) % 4]);
      Add(filling, edges);
      const double offSphere = Largest(*Run(filling), OffSphere);
      // The first of the eight orders sets the reference for the rest.
      if (!first) first = {offSphere, filling.GetMaxG0Error()};
      EXPECT_NEAR(offSphere, first->first, 1e-6);
      EXPECT_NEAR(filling.GetMaxG0Error(), first->second, 1e-6);
    }
  }
}

TEST_F(Filling, KeepsItsLimitsAndReportsWhatItMisses) {
  Add(_filling, Square100());
  Points points = Grid(Bump);
  // The bump is about 8 high at this place, so the extra point stands some 3 above it. The limited
  // surface cannot reach it, and the reported deviation must say so.
  points.push_back(At(51, 51, 11));
  Add(_filling, points);
  _filling.SetSpansAndDegree(20, 4);
  const VKMSurface* surface = Run()->GetSurface();
  // Here the limit of 20 applies to the product of the arcs in both directions, whereas the call
  // further down limits each direction separately and gives each its own degree.
  EXPECT_LE(
      surface->GetKnotVector(0)->GetNumberOfArcs() * surface->GetKnotVector(1)->GetNumberOfArcs(),
      20);
  EXPECT_EQ(surface->GetKnotVector(0)->GetDegree(), 4);
  EXPECT_NEAR(_filling.GetFittingDeviation(), 3, 0.3);

  _filling.SetSpansAndDegrees(2, 3, 3, 6);
  surface = Run()->GetSurface();
  EXPECT_LE(surface->GetKnotVector(0)->GetNumberOfArcs(), 2);
  EXPECT_LE(surface->GetKnotVector(1)->GetNumberOfArcs(), 3);
  EXPECT_EQ(surface->GetKnotVector(1)->GetDegree(), 6);
}

TEST_F(Filling, DoesNotFollowNoiseThatNoSurfaceCanMeet) {
  Random random;
  Add(_filling, Square100());
  Add(_filling, Grid([&](double, double) { return random.Gaussian(kPointTolerance); }));
  // Half of the point tolerance: the face has to average the noise out, not chase single points.
  EXPECT_LE(Largest(*Run(), Off(Flat)), 0.025);
}

TEST_F(Filling, DoesNotSwingToFollowARoughBoundary) {
  Random random;
  for (const double side : {0, 100}) {
    Points alongX, alongY;
    for (double t = 0; t <= 100; t += 5) {
      // The corners stay exact so that neighbouring splines still meet. Only the points between
      // them are disturbed.
      const double noise = t > 0 && t < 100 ? 0.03 : 0;
      alongX.push_back(At(t, side, random.Gaussian(noise)));
      alongY.push_back(At(side, t, random.Gaussian(noise)));
    }
    Add(_filling, Edges{MakeSplineEdge(_factory, alongX), MakeSplineEdge(_factory, alongY)});
  }
  _filling.SetInitialSurface(_factory->CreatePlane({At(0, 0), At(1, 1), At(-1, 1)}));
  EXPECT_LE(Largest(*Run(), Off(Flat)), 1);
  // The boundary is too rough to be met within its tolerance, and the filling must report that
  // instead of swinging to reach it. Points are then added to the same filling for a second run.
  EXPECT_GT(_filling.GetMaxG0Error(), kCurveTolerance);
  Add(_filling, Grid(Bump));
  EXPECT_LE(Largest(*Run(), Off(Bump)), 0.2);
}

TEST_F(Filling, AnOutlineFarFromAWavyFaceStillGivesASimpleLoop) {
  // The outline lies in the plane, while the points wave between about 12 and 28 above it. The
  // loop brought onto the face must still not cross itself.
  Add(_filling, Square100(), true);
  Add(_filling,
      Grid([](double x, double y) { return 20 + 8 * std::sin(x / 6) * std::cos(y / 7); }));
  Run();
  VKMIPGMFaceBoundaryIntersectionChecker checker(*_factory, nullptr, *_filling.GetResult());
  checker.Run();
  EXPECT_FALSE(checker.HasIntersection());
}

TEST_F(Filling, TrimsACapOfASphere) {
  const struct {
    double rim;
    // Covers five shuffled arcs, one full circle as a single edge, and two halves around a cap
    // that is nearly a hemisphere.
    std::vector<int> order;
  } cases[] = {{50, {3, 0, 4, 2, 1}}, {50, {0}}, {95, {1, 0}}};
  for (const auto& [rim, order] : cases) {
    SCOPED_TRACE(order.size());
    VKMIPGMFilling filling(*_factory, &_data);
    // Must be set before the run for the origins of the new edges to be recorded in the journal.
    filling.SetJournalMode();
    const Edges arcs = Parallel(rim, order);
    Add(filling, arcs);
    Add(filling, CapPoints(rim));
    const VKMFace& face = *Run(filling);
    EXPECT_LE(Largest(face, OffSphere), 0.1);
    EXPECT_LE(filling.GetMaxG0Error(), kCurveTolerance);
    // The area of a cap is 2 * pi * R times its height. For a rim of 50 the height is 100 - 86.6 =
    // 13.4, which gives about 8418.
    const double area = VKM2PI * kRadius * (kRadius - std::sqrt(Square(kRadius) - rim * rim));
    EXPECT_NEAR(face.CalcArea(), area, 0.002 * area);
    EXPECT_EQ(face.GetAllEdges().size(), order.size());
    EXPECT_TRUE(face.GetLoop(1)->IsClosed());
    for (VKMEdge* arc : arcs) {
      VKMEdge* edge = EdgeAlong(face, *arc);
      EXPECT_EQ(typeid(*edge->GetFirstCurve()), typeid(VKMPCurve));
      VKMListPtrVKMGeometry origins;
      // Each border edge must lead back to exactly the arc it came from, however the arcs were
      // shuffled.
      _journal.FindFirsts(edge, origins);
      EXPECT_EQ(origins, VKMListPtrVKMGeometry{arc});
    }
  }
}

TEST_F(Filling, MeetsTheTangentPlanesOfAContact) {
  const Edges arcs = Parallel(50, {3, 0, 4, 2, 1});
  for (VKMEdge* arc : arcs) {
    // This contact is gone after its turn of the loop, before the filling runs, so what the fit
    // needs from it must be read while the constraint is being added.
    SphereContact contact(*arc);
    double length = 0;
    ASSERT_EQ(contact.GetLength(&length), 0);
    // A fifth of a circle of radius 50: 2 * pi * 50 / 5 = 20 * pi.
    EXPECT_NEAR(length, 20 * VKMPI, 1e-3);
    ASSERT_EQ(_filling.AddContactConstraint(arc, &contact, true, kCurveTolerance, false), 0);
  }
  for (const bool hasPoints : {false, true}) {
    if (hasPoints) Add(_filling, CapPoints(50));
    const VKMFace& face = *Run();
    // Without points only the rim and its tangents shape the cap, so a deviation of 2 is allowed.
    // The points added for the second run tighten that to 0.1.
    EXPECT_LE(Largest(face, OffSphere), hasPoints ? 0.1 : 2);
    EXPECT_LE(_filling.GetMaxG1Error(), 1);
    for (const VKMEdge* arc : arcs)
      EXPECT_LE(Along(*arc, face).tilt, _filling.GetMaxG1Error() + 0.01);
  }
}

TEST_F(Filling, JoinsFourSidedFacesInTangency) {
  std::vector<VKMFace*> made;
  // Goes round the top of the sphere by quadrants. The first patch has no neighbour, the next two
  // have one, and the last closes the ring and must join two.
  for (const auto& [x, y] : {std::pair{0.4, 0.4}, {-0.4, 0.4}, {-0.4, -0.4}, {0.4, -0.4}}) {
    SCOPED_TRACE(made.size());
    Edges edges = Quad(x, y);
    std::vector<VKMFace*> supports(4);
    for (int i = 0; i < 4; ++i)
      for (VKMFace* face : made)
        if (Along(*edges[i], *face).gap < 1) edges[i] = EdgeAlong(*(supports[i] = face), *edges[i]);
    VKMIPGMTopologicalFill patch(*_factory, nullptr, VKMListPtrVKMEdge(edges),
                                 VKMListPtrVKMFace(supports));
    for (int side = 1; side <= 4; ++side) patch.SetSideContinuity(side, 1);
    ASSERT_EQ(patch.Run(), 0);
    const VKMFace& start = *patch.GetResult()->GetAllFaces().front();
    EXPECT_LE(patch.GetDeviation(), kResolution);
    EXPECT_LE(patch.GetMaxAngle(), 0.5);

    VKMIPGMFilling filling(*_factory, nullptr);
    for (int i = 0; i < 4; ++i) {
      // A side without a support asks for no tangency. RefusesBadInput shows that a missing
      // support is rejected once continuity is asked for.
      ASSERT_EQ(filling.AddBoundaryInTangency(edges[i], supports[i], supports[i] ? 2 : 0, 0.0025,
                                              true, 1),
                0);
      const VKMPCurve* side = EdgeAlong(start, *edges[i])->GetGeometryOnFace(&start);
      // Passed for two of the four patches, so the fit is tried both with given p-curves and
      // without them.
      if (x > 0) filling.SetBoundaryPCurve(edges[i], side, side->GetLimits());
    }
    Points points;
    for (int i = 1; i < 20; ++i)
      for (int j = 1; j < 20; ++j) points.push_back(OnSphere(x * i / 20, y * j / 20));
    Add(filling, points);
    filling.SetInitialSurface(start.GetSurface());
    VKMFace* face = made.emplace_back(Run(filling));
    EXPECT_LE(Largest(*face, OffSphere), 0.05);
    // The sides must fall on the borders of the surface itself, so the face needs no trimming.
    EXPECT_EQ(face->GetParamBox(), face->GetSurface()->GetMaxLimits());
    for (const VKMEdge* edge : edges) {
      EXPECT_LE(Along(*edge, *face).gap, 0.0025);
      EXPECT_LE(Along(*edge, *face).tilt, 0.5);
    }
  }
}

TEST_F(Filling, ClosesASmallGapAndBridgesALargeOne) {
  for (const double gap : {0.08, 30.0}) {
    VKMIPGMFilling filling(*_factory, nullptr);
    Add(filling, Square100(gap));
    const VKMFace& face = *Run(filling);
    // The gap of 0.08 is closed by moving both sides by half, which shows as an error of 0.04. The
    // gap of 30 gets a fifth edge along the straight base, so there is no error and the area stays
    // the same.
    EXPECT_EQ(face.GetAllEdges().size(), gap < 1 ? 4u : 5u);
    EXPECT_NEAR(filling.GetMaxG0Error(), gap < 1 ? gap / 2 : 0, 1e-4);
    EXPECT_NEAR(face.CalcArea(), 1e4, 1);
  }
}

TEST_F(Filling, AnOutlineTrimsWithoutHoldingTheFace) {
  // The outline lies 3 below the points. The face must follow the points and use the outline only
  // for its extent, so no position error is reported.
  const Height raised = [](double, double) { return 3; };
  Add(_filling, Square100(), true);
  Add(_filling, Grid(raised));
  EXPECT_LE(Largest(*Run(), Off(raised)), 1e-4);
  EXPECT_NEAR(_filling.GetResultFace()->CalcArea(), 1e4, 1);
  EXPECT_EQ(_filling.GetMaxG0Error(), 0);
}

TEST_F(Filling, PointsAloneGiveTheWholeSurface) {
  VKMCartesianPoint* point = _factory->CreateCartesianPoint({});
  for (const auto& [x, y] : {std::pair{0.3, 0.2}, {-0.3, 0.2}, {-0.3, -0.2}, {0.3, -0.2}}) {
    // One point object is moved and passed in four times, so its position must be taken when the
    // point is added.
    point->SetMathPoint(OnSphere(x, y));
    const auto normal = Radial(OnSphere(x, y)).ToArray();
    ASSERT_EQ(_filling.AddPointWithNormal(point, normal.data(), kPointTolerance, true, 1), 0);
  }
  const VKMFace& face = *Run();
  EXPECT_EQ(face.GetParamBox(), face.GetSurface()->GetMaxLimits());
  // The plane of the four points lies 5.9 below the sphere.
  EXPECT_LE(OffSphere(face.GetSurface()->EvalPoint(face.GetParamBox().At(0.5, 0.5))), 2.5);
  EXPECT_LE(_filling.GetFittingDeviation(), kPointTolerance);
}

TEST_F(Filling, AnInternalCurveLiftsTheFaceWithoutTrimmingIt) {
  Add(_filling, Square100());
  VKMEdge* const ridge[] = {MakeLineEdge(_factory, At(40, 50, 4), At(60, 50, 4))};
  // The ridge stands 4 above the flat boundary and ends inside the face, so it must raise the
  // surface without becoming an edge of it.
  ASSERT_EQ(_filling.AddInternalCurvesInPosition(ridge, std::array{0}, std::array{0.05}), 0);
  const VKMFace& face = *Run();
  EXPECT_EQ(face.GetAllEdges().size(), 4u);
  EXPECT_NEAR(Largest(face, Off(Flat)), 4, 0.06);
}

TEST_F(Filling, KeepsTheShapeOfItsStartSurface) {
  Add(_filling, Parallel(50, {0, 1, 2}));
  // The sphere's first direction is the cap's axis, which puts the start of its parameter range at
  // the top of the cap instead of a pole.
  const VKMMathPlane frame(At(0, 0), kFrame.GetNormal(), kFrame.GetFirstDirection());
  _filling.SetInitialSurface(_factory->CreateSphere(frame, kRadius));  // its seam crosses the cap
  // Nothing but the rim is given, so the bulge of the cap can come only from the start surface.
  EXPECT_LE(Largest(*Run(), OffSphere), 0.02);
  EXPECT_NEAR(_filling.GetResultFace()->CalcArea(), 8418, 5);
}

TEST_F(Filling, RefusesBadInput) {
  VKMEdge* line = MakeLineEdge(_factory, At(0, 0), At(9, 0));
  const VKMPowerCloudOfPoints broken({At(0, 0), At(std::nan(""), 0)});
  EXPECT_EQ(_filling.AddPowerCloud(&broken, 1), 1);
  EXPECT_EQ(_filling.AddPoint(nullptr, 1), 1);
  EXPECT_EQ(_filling.AddBoundaryInPosition(nullptr, true, 1, false), 1);
  EXPECT_EQ(_filling.AddBoundaryInPosition(line, true, 0, false), 1);
  EXPECT_EQ(_filling.AddBoundaryInTangency(line, nullptr, 1, 1, true, 1), 1);
  EXPECT_EQ(_filling.Run(), 1);
  Add(_filling, Edges{line});
  // A single open line bounds nothing, and a start surface does not change that. The refused run
  // must leave the factory as it was, with no face and an error of -1.
  EXPECT_EQ(_filling.Run(), 1);
  _filling.SetInitialSurface(_factory->CreatePlane(kFrame));
  const int objects = CountObjects(_factory);
  EXPECT_EQ(_filling.Run(), 1);
  EXPECT_EQ(CountObjects(_factory), objects);
  EXPECT_EQ(_filling.GetResultFace(), nullptr);
  EXPECT_EQ(_filling.GetMaxG0Error(), -1);
}

using TopologicalFill = Filling;

// Five resolutions are 0.005, so the second gap is just accepted and the third refused. The
// deviation is half the gap but not less than half a resolution: 0.0005 for a closed loop and
// 0.0025 for a gap of 0.005. A loop of three edges is refused too.
TEST_F(TopologicalFill, NeedsFourEdgesClosedWithinFiveResolutions) {
  for (const double gap : {0.0, 0.005, 0.006}) {
    VKMIPGMTopologicalFill patch(*_factory, nullptr, VKMListPtrVKMEdge(Square100(gap)), {});
    ASSERT_EQ(patch.Run(), gap > 0.0055 ? 1 : 0);
    if (!patch.GetResult()) continue;
    EXPECT_NEAR(patch.GetDeviation(), std::max(gap, kResolution) / 2, 1e-6);
    EXPECT_NEAR(patch.GetResult()->GetAllFaces().front()->CalcArea(), 1e4, 0.1);
  }
  EXPECT_EQ(
      VKMIPGMTopologicalFill(*_factory, nullptr, VKMListPtrVKMEdge(Parallel(50, {0, 1, 2})), {})
          .Run(),
      1);
}

TEST_F(TopologicalFill, TakesItsCrossTangentsFromTheSupports) {
  // Turning the sphere's first direction downwards puts the top at the parameter pi. That lies
  // within the window from 2 to 4, so the support covers the quad without a seam.
  const VKMMathPlane frame(At(0, 0), -kFrame.GetNormal(), kFrame.GetFirstDirection());
  VKMFace* sphere =
      BuildPatchFace(*_factory->CreateSphere(frame, kRadius), {VKMCrvLimits(2, 4), {-1, 1}});
  // These arcs lie inside the support and are not edges of it, so the tangents must be found from
  // positions on its surface.
  const Edges edges = Quad(0.5, 0.4);
  VKMIPGMTopologicalFill patch(*_factory, nullptr, VKMListPtrVKMEdge(edges),
                               {sphere, sphere, sphere, sphere});
  for (int side = 1; side <= 4; ++side) patch.SetSideContinuity(side, 1);
  ASSERT_EQ(patch.Run(), 0);
  const VKMFace& face = *patch.GetResult()->GetAllFaces().front();
  for (const VKMEdge* edge : edges) {
    EXPECT_LE(Along(*edge, face).gap, kResolution / 2);
    EXPECT_LE(Along(*edge, face).tilt, 0.02);
  }
  EXPECT_LE(Largest(face, OffSphere), 0.05);
}

TEST_F(TopologicalFill, FollowsWavySplinesAndServesAsAStart) {
  const Height wave = [](double x, double y) { return 8 * std::sin(x / 25) * std::cos(y / 12); };
  Edges edges;
  for (const double side : {0, 100}) {
    Points alongX, alongY;
    for (double t = 0; t <= 100; t += 5) {
      // Both splines take their corner heights from the same function, so they meet without a gap.
      alongX.push_back(At(t, side, wave(t, side)));
      alongY.push_back(At(side, t, wave(side, t)));
    }
    edges.insert(edges.end(), {MakeSplineEdge(_factory, alongX), MakeSplineEdge(_factory, alongY)});
  }
  VKMIPGMTopologicalFill patch(*_factory, nullptr, VKMListPtrVKMEdge(edges), {});
  ASSERT_EQ(patch.Run(), 0);
  const VKMFace& start = *patch.GetResult()->GetAllFaces().front();
  for (const VKMEdge* edge : edges) EXPECT_LE(Along(*edge, start).gap, kResolution / 2);

  Add(_filling, edges);
  Add(_filling, Grid(wave));
  // The fill through the edges alone serves as the start, and the points then pull it onto the
  // wave. The boundary may miss its tolerance by a factor of two here, as it competes with the
  // points.
  _filling.SetInitialSurface(start.GetSurface());
  EXPECT_LE(Largest(*Run(), Off(wave)), 0.1);
  EXPECT_LE(_filling.GetMaxG0Error(), 2 * kCurveTolerance);
}

}  // namespace
}  // namespace vkm::test
