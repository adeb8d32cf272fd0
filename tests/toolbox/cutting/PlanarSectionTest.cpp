/*
 * Cuts meshes by planes with `VKMCldPolygonPlanarSectionOper` and checks the number, length,
 * closure and sense of the polylines. `Section` runs the operator and reads its polylines one
 * after another until none is left. `SignedArea` turns the sense of a closed loop into a sign, on
 * which the tests of solids and cavities rely. Where a mesh is moved by the skew motion, its plane
 * has to be moved along with it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VKMCldPolygonPlanarSectionOper.h"
#include "platform/math/VKMMathPlane.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Polylines = std::vector<std::vector<VKMMathPoint>>;

// Takes the plane by value, so that a temporary will do although `Run` wants an address. Each call
// of `GetResultInDouble` hands out the next polyline and sets `count` to its number of points;
// null ends the loop.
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
  // The sphere at z = 0 is added last and is the one that the section must use. The plane at z = 6
  // cuts it in a circle of radius sqrt(100 - 36) = 8 and passes far from the other two.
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
  // Positive when the loop sets out counter-clockwise about the normal.
  EXPECT_GT(TripleProduct(normal, loop[0] - center, loop[1] - center), 0);

  int count = 0;
  // `Section` has read to the end, so the reading must be rewound before the same polyline can be
  // fetched again, now in floats.
  oper.InitGetResult();
  const float* rounded = oper.GetResult(count);
  EXPECT_EQ(std::vector(rounded, rounded + 3 * count), Flattened<float>(loop));
  EXPECT_EQ(oper.GetResultInDouble(count), nullptr);
  EXPECT_EQ(count, 0);
  // A run without a plane drops the earlier result.
  oper.Run(nullptr);
  EXPECT_EQ(oper.GetResult(count), nullptr);
  // Without a normal a plane would fall back on z, which meets the middle sphere.
  for (const VKMMathVector& unusable : {VKMMathVector(), VKMMathVector(NAN, 0, 1)}) {
    EXPECT_TRUE(Section(oper, {center, unusable}).empty());
  }
}

/// Twice the area that a closed polyline encloses, turning counter-clockwise about `normal`.
double SignedArea(const std::vector<VKMMathPoint>& loop, const VKMMathVector& normal) {
  // Sums a fan of triangles from the first point; the steps that leave that point and return to it
  // add nothing. A unit square turning counter-clockwise gives 0 + 1 + 1 + 0 = 2.
  double twice = 0;
  for (std::size_t i = 1; i < loop.size(); ++i)
    twice += TripleProduct(normal, loop[i - 1] - loop[0], loop[i] - loop[0]);
  return twice;
}

/// A sphere of radius about 10 whose points lie up to 0.5 off it.
IndexedMesh BumpySphere() {
  IndexedMesh mesh = IcosphereMesh(10, 3);
  // The fixed seed gives the same bumps in every run. Points move only along their radius, to
  // between 9.5 and 10.5 from the origin, so the triangles keep their neighbours.
  Random random(11);
  for (VKMMathPoint& point : mesh.points) {
    const double radius = 10 + random.Uniform(-0.5, 0.5);
    point = VKMMathPoint() + point.AsVector().Normalized() * radius;
  }
  return mesh;
}

// The sense of a section of a solid comes from its geometry: the stored winding of its triangles,
// turned all together, half at random or in the order of its faces, changes nothing.
TEST(PlanarSection, TurnsRoundASolidCounterClockwiseWhateverItsWinding) {
  const IndexedMesh ball = Moved(BumpySphere(), kSkewMotion);
  std::vector<MeshVariant> variants = InvarianceTable(ball);
  for (MeshVariant& variant : InvarianceTable(TurnedOver(ball), 3)) {
    variant.name = "rewound, " + variant.name;
    variants.push_back(std::move(variant));
  }
  for (const MeshVariant& variant : variants) {
    SCOPED_TRACE(variant.name);
    const ScopedFactory factory;
    VKMCldPolygonPlanarSectionOper oper(MakeMesh(factory, variant.mesh));
    // (1, 2, -2) has length 3, so both axes are unit vectors and `height` is the true distance of
    // the plane from the centre, below the least radius of 9.5.
    for (const VKMMathVector& axis : {VKMMathVector(0, 0, 1), VKMMathVector(1, 2, -2) / 3}) {
      for (const double height : {-6.0, 0.5, 7.0}) {
        const VKMMathVector normal = variant.motion * (kSkewMotion * axis);
        const VKMMathPoint origin = OnVariant(variant, kSkewMotion * VKMMathPoint(height * axis));
        const Polylines loops = Section(oper, {origin, normal});
        ASSERT_EQ(loops.size(), 1U);
        ASSERT_EQ(loops[0].front(), loops[0].back());
        EXPECT_GT(SignedArea(loops[0], normal), 0);
      }
    }
  }
}

// A hollow ball in one mesh: the wall of the cavity faces into it, out of the matter, so that its
// section turns the other way round, however either shell is wound.
TEST(PlanarSection, TurnsRoundACavityClockwise) {
  const IndexedMesh outer = Moved(SphereMesh(10), kSkewMotion);
  const IndexedMesh inner = Moved(SphereMesh(6), kSkewMotion);
  const VKMMathPlane plane(kSkewMotion * VKMMathPoint(0, 0, 1),
                           kSkewMotion * VKMMathVector(0, 0, 1));
  for (const bool isOuterTurned : {false, true}) {
    for (const bool isInnerTurned : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "outer turned " << isOuterTurned << ", inner turned " << isInnerTurned);
      const ScopedFactory factory;
      // `inner` is turned over when its flag is false, so that its faces look into the cavity; the
      // flag undoes that.
      VKMCldPolygonPlanarSectionOper oper(
          MakeMesh(factory, Joined(isOuterTurned ? TurnedOver(outer) : outer,
                                   isInnerTurned ? inner : TurnedOver(inner))));
      const Polylines loops = Section(oper, plane);
      ASSERT_EQ(loops.size(), 2U);
      std::vector<double> areas;
      for (const auto& loop : loops) areas.push_back(SignedArea(loop, plane.GetNormal()));
      // Sorting by size without sign puts the cavity first, 35 against 99, whichever way the loops
      // turn. The signs are left for the checks below.
      std::ranges::sort(areas, {}, [](double area) { return std::abs(area); });
      // Twice the areas of the discs cut 1 off the centres of spheres of radii 6 and 10, to the
      // facets' sag.
      EXPECT_NEAR(areas[0] / (2 * VKMPI * (36 - 1)), -1, 0.03);
      EXPECT_NEAR(areas[1] / (2 * VKMPI * (100 - 1)), 1, 0.03);
    }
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
  // The hidden mesh must give the very same points in the same order, not merely a similar curve.
  EXPECT_EQ(Section(after, plane), shown);
}

TEST(PlanarSection, HandlesPlanesThroughVerticesEdgesAndFaces) {
  const IndexedMesh cube = BoxMesh({0, 0, 0}, {2, 2, 2}, 2);
  // Three triangles share the edge on the z axis. The plane z = 0 cuts each in a piece of length 1
  // that starts at the axis, and the pieces stay three wires instead of being joined there.
  const IndexedMesh fins = {{{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
                            {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}}};
  // The cube has a side of 2. The plane x = y holds two upright edges and two diagonals, 2 * 2 + 2
  // * 2 * sqrt(2), while x + y = 0 only touches the edge at the origin, of length 2.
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
          // A cut through a vertex must not leave a step of zero length.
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
