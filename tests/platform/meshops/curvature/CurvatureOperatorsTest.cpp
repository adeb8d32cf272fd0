/*
 * Checks the colours given to scalar values and the principal curvatures estimated at mesh
 * vertices. Curvatures are compared with surfaces whose values are known, a sphere and a helicoid,
 * on copies that are moved, scaled or renumbered; lengths are multiplied by the copy's scale and
 * curvatures are brought back by it. Vertices are numbered from 1 in the estimators but from 0 in
 * the point arrays. Where no estimate is possible, the tests expect an exception or a status code,
 * depending on the class.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/base/VKMError.h"
#include "platform/math/VKMTolerance.h"
#include "platform/meshops/curvature/CurvatureMesh.h"
#include "platform/meshops/curvature/VKMPolyScalarColorizer.h"
#include "platform/meshops/curvature/VKMPolyVertexCurvatureAttributeOpe.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Rgb = std::array<double, 3>;
// Blue marks the low end of the range and red the high end. Green is its middle, and also the
// answer where there is no usable value.
constexpr Rgb kBlue{0, 0, 1};
constexpr Rgb kGreen{0, 1, 0};
constexpr Rgb kRed{1, 0, 0};

TEST(ScalarColorizer, ClipsTheExtremesUnlessThatLeavesNoRange) {
  std::map<int, double> ramp;
  for (int key = 0; key < 100; ++key) ramp[key] = key;
  ramp[100] = 1e6;  // the highest 2% are clipped, so it does not squeeze the ramp
  ramp[101] = NAN;
  VKMPolyScalarColorizer colorizer(ramp);
  colorizer.Run();
  EXPECT_EQ(colorizer.GetColor(0), kBlue);
  EXPECT_EQ(colorizer.GetColor(50), kGreen);
  EXPECT_EQ(colorizer.GetColor(100), kRed);
  EXPECT_EQ(colorizer.GetColor(101), kGreen);
  EXPECT_EQ(colorizer.GetColor(999), kGreen);
  // With 2 of the 101 finite values clipped at either end, the range runs from 2 to 98. Key 26
  // lies at (26 - 2) / 96 = 0.25, halfway from blue to green, and key 50 at 0.5, which is pure
  // green.
  const Rgb quarter = colorizer.GetColor(26);
  EXPECT_NEAR(quarter[2], 0.5, 1e-12);
  EXPECT_NEAR(quarter[1], 0.5, 1e-12);

  // 98 of the 100 values are 5, so clipping two at either end would leave a range from 5 to 5. The
  // full range from -1 to 5 must then be used, which makes -1 blue and 5 red.
  std::map<int, double> spikes;
  for (int key = 0; key < 100; ++key) spikes[key] = 5;
  spikes[7] = -1;
  spikes[8] = 3;
  VKMPolyScalarColorizer unclipped(spikes);
  unclipped.Run();
  EXPECT_EQ(unclipped.GetColor(7), kBlue);
  EXPECT_EQ(unclipped.GetColor(0), kRed);

  // Equal values leave no range even unclipped, so they take the middle colour.
  VKMPolyScalarColorizer constant({{1, 2.5}, {2, 2.5}});
  constant.Run();
  EXPECT_EQ(constant.GetColor(1), kGreen);
}

TEST(VertexCurvatureAttribute, GivesTheSphereEverywhereAndRaisesWhereNothingIsKnown) {
  IndexedMesh sphere = Moved(IcosphereMesh(10, 4), kSkewMotion);
  sphere.points.push_back(VKMMathPoint(1, 2, 3));  // on no triangle
  const VKMTolerance tolerance;
  VKMPolyVertexCurvatureAttributeOpe oper(MakePolyMesh(sphere), tolerance, 0);
  ASSERT_EQ(oper.Run(), S_OK);
  // The isolated point was appended last, so its number equals the point count. The run must
  // succeed despite it, and the loop below stops just before it.
  const int isolated = static_cast<int>(sphere.points.size());
  for (int vertex = 1; vertex < isolated; ++vertex) {
    double first = 0, second = 0;
    oper.GetCurvatures(vertex, first, second);
    // A sphere of radius 10 has both curvatures equal to 1 / 10; the margin of 3% allows for the
    // facets.
    ASSERT_NEAR(first, 0.1, 0.003) << vertex;
    ASSERT_NEAR(second, 0.1, 0.003) << vertex;
    ASSERT_GE(first, second);
  }
  double first = 0, second = 0;
  EXPECT_THROW(oper.GetCurvatures(isolated, first, second), VKMHWBIndexOutOfRangeError);
  EXPECT_THROW(oper.GetCurvatures(0, first, second), VKMHWBIndexOutOfRangeError);

  // A failed run must leave the object in a state where a query throws rather than returns a
  // value.
  VKMPolyVertexCurvatureAttributeOpe empty(MakePolyMesh(), tolerance, 0);
  EXPECT_EQ(empty.Run(), E_FAIL);
  EXPECT_THROW(empty.GetCurvatures(1, first, second), VKMHWBIndexOutOfRangeError);
}

TEST(VertexCurvatures, KeepToTheSideOfTheVertexAtAnyRadiusAndRefuseAnEndlessOne) {
  constexpr double kRadius = 10;
  for (const MeshVariant& copy : InvarianceTable(Moved(IcosphereMesh(kRadius, 4), kSkewMotion))) {
    SCOPED_TRACE(copy.name);
    const auto mesh = MakePolyMesh(copy.mesh);
    // The view is built on the mesh's store and handed to the estimator by address, so mesh and
    // view are declared first and outlive it.
    const CurvatureMesh view(mesh->Store());
    VKMCloudCSMCurvatures estimator;
    estimator.LoadMesh(&view);
    const double radius = kRadius * copy.scale;
    // From a share of 2, the diameter, the search radius reaches across the whole sphere. The far
    // side must not disturb the estimate at the vertex.
    for (const double share : {0.5, 1.0, 1.2, 1.5, 2.0, 3.0}) {
      SCOPED_TRACE(share);
      for (const int original : {0, 16, 399, 1999}) {
        // pointOf leads from a point's index in the given mesh to its index in the copy; adding 1
        // turns that into a vertex number.
        const int vertex = copy.pointOf[original] + 1;
        double first = 0, second = 0;
        double directions[2][3] = {};
        ASSERT_EQ(estimator.GetCurvatures(vertex, share * radius, first, second, directions[0],
                                          directions[1]),
                  VKMCloudCSMCurvatures::Done)
            << vertex;
        // The sign follows the mesh's reading, outwards on every copy of a closed sphere.
        EXPECT_NEAR(first * radius, 1, 1e-6) << vertex;
        EXPECT_NEAR(second * radius, 1, 1e-6) << vertex;
      }
    }
  }
  const auto mesh = MakePolyMesh(Moved(IcosphereMesh(kRadius, 4), kSkewMotion));
  const CurvatureMesh view(mesh->Store());
  VKMCloudCSMCurvatures estimator;
  estimator.LoadMesh(&view);
  for (const double radius :
       {std::numeric_limits<double>::infinity(), std::nan(""), 0.0, -kRadius}) {
    SCOPED_TRACE(radius);
    // The value 7 is a marker: a refused call must leave both outputs as they were.
    double first = 7, second = 7;
    EXPECT_EQ(estimator.GetCurvatures(1, radius, first, second, nullptr, nullptr),
              VKMCloudCSMCurvatures::BadArgument);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 7);
  }
}

TEST(VertexCurvatures, RefuseAPatchWhoseSheetsOverlapOverTheTangentPlane) {
  // Helicoids of pitch c per radian between radii 2 and 4: k = +-c / (c^2 + r^2). The vertex is
  // the middle of the row at radius 3, half a turn along. Over two turns the next turn passes over
  // the vertex; over a turn and a quarter the ends overlap a quarter turn away from it.
  constexpr double kPitch = 0.3;
  const struct {
    const char* name;
    // Both cases have 200 rows to a turn, so the vertex studied has the same index in each.
    double turns;
    int rows;
  } cases[] = {{"two turns", 2, 400}, {"a turn and a quarter", 1.25, 250}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IndexedMesh ramp =
        Moved(ParametricMesh(20, c.rows,
                             [&](double u, double v) {
                               const double radius = 2 + 2 * u;
                               const double angle = 2 * VKMPI * c.turns * v;
                               return VKMMathPoint(radius * std::cos(angle),
                                                   radius * std::sin(angle), kPitch * angle);
                             }),
              kSkewMotion);
    // Half a turn is 400 / 2 / 2 = 100 rows, or 250 / 1.25 / 2 = 100. A row of 20 cells has 21
    // points, and the tenth step lies at radius 3, which gives 100 * 21 + 10 = 2110.
    const int original = static_cast<int>(c.rows / c.turns / 2) * 21 + 10;
    // Ties that index to the expected position, in case the mesh numbers its points differently.
    ASSERT_NEAR(ramp.points[original].DistanceTo(kSkewMotion * VKMMathPoint(-3, 0, kPitch * VKMPI)),
                0, 1e-9);
    // The principal curvatures have opposite signs, so a rewound copy only swaps them.
    const double truth = kPitch / (kPitch * kPitch + 9);
    for (const MeshVariant& copy : InvarianceTable(ramp)) {
      SCOPED_TRACE(copy.name);
      const auto mesh = MakePolyMesh(copy.mesh);
      const CurvatureMesh view(mesh->Store());
      VKMCloudCSMCurvatures estimator;
      estimator.LoadMesh(&view);
      const int vertex = copy.pointOf[original] + 1;
      double first = 0, second = 0;
      // A radius of 0.4 stays well short of the next turn, which lies 2 * pi * 0.3, about 1.9,
      // above, so the patch is a single sheet. The directions are optional, and null is accepted
      // for them.
      ASSERT_EQ(estimator.GetCurvatures(vertex, 0.4 * copy.scale, first, second, nullptr, nullptr),
                VKMCloudCSMCurvatures::Done);
      EXPECT_NEAR(first * copy.scale, truth, 0.1 * truth);
      EXPECT_NEAR(second * copy.scale, -truth, 0.1 * truth);
      // No point of the ramp is as far as 8 from the vertex, so both radii take in the entire ramp
      // with its overlapping sheets.
      for (const double radius : {10.0, 50.0}) {
        SCOPED_TRACE(radius);
        first = second = 7;
        EXPECT_EQ(
            estimator.GetCurvatures(vertex, radius * copy.scale, first, second, nullptr, nullptr),
            VKMCloudCSMCurvatures::Undetermined);
        EXPECT_EQ(first, 7);
      }
    }
  }
}

}  // namespace
}  // namespace vkm::test
