/*
 * Tests the search for the thinnest slab between two parallel planes that holds a point set, along
 * with the hull it starts from. Most tests go through ZoneOf, which builds the hull, hands its
 * facets and edge records to the zone operator and runs it. Widths are checked against shapes with
 * a known answer or against an exhaustive search over chord pairs. Other tests cover input without
 * a hull, a damaged hull and the sorting of points by a finished zone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "VKMCldZPMOper.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/math/Predicates.h"
#include "tests/support/FormShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Points = std::vector<VKMMathPoint>;

// The result of the hull computation is ignored on purpose of the callers that pass points without
// a hull: Run() then has to report the failure through found. The hull ends with this call, so
// callers only read results from the returned zone.
VKMCldZPMOper ZoneOf(const Points& points, bool* found = nullptr) {
  VKMCldConvexHull3DOper hull(&points);
  hull.ComputeConvexHull3D();
  VKMCldZPMOper zone(&points, hull.GetNbPointConvexHull3D(), &hull.GetIndexConvexHull3D(),
                     &hull.GetFacetsConvexHull(), &hull.GetFacetGestion());
  const bool isFound = zone.Run();
  if (found) *found = isFound;
  return zone;
}

double ZoneWidth(const Points& points) { return ZoneOf(points).GetPlanarTolZone().GetWidth(); }

Points BlockPoints(int divisions) { return BoxMesh({0, 0, 0}, {1, 2, 3}, divisions).points; }

Points Turned(Points points, Random& random, const VKMMathVector& shift = {}) {
  const VKMMathVector axis = random.Direction();
  const double angle = random.Uniform(0, VKM2PI);
  for (VKMMathPoint& p : points) p = VKMMathPoint(p.AsVector().Rotated(axis, angle) + shift);
  return points;
}

/// The least extent across any two chords, which covers the faces too.
double BruteForceWidth(const Points& points) {
  // The thinnest slab rests on a face and a vertex or on two edges, and either way its normal is
  // perpendicular to two chords. Trying all pairs therefore finds it, at a steep cost: 12 points
  // give 66 chords and 2145 pairs.
  std::vector<VKMMathVector> chords;
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) chords.push_back(points[i] - points[j]);
  }
  double least = VKMdoubleMax;
  for (std::size_t i = 0; i < chords.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      // Parallel chords have a zero cross product and so no normal; the points passed in must not
      // contain such a pair.
      const VKMMathVector normal = Cross(chords[i], chords[j]).Normalized();
      double low = 0;
      double high = 0;
      for (const VKMMathPoint& p : points) {
        const double height = Dot(normal, p - points[0]);
        low = std::min(low, height);
        high = std::max(high, height);
        // An extent that has reached least can only grow, so the remaining points cannot improve
        // the result.
        if (high - low >= least) break;
      }
      least = std::min(least, high - low);
    }
  }
  return least;
}

TEST(ConvexHull3D, IsAClosedOutwardSurfaceRoundAllPoints) {
  Points repeated = BlockPoints(3);
  // Doubles the list with copies of one point. They must not count as hull points, or the facet
  // count below would no longer fit.
  repeated.resize(2 * repeated.size(), repeated[5]);
  for (const Points& points : {Moved(PlatePoints(0.05, 2000)), Moved(BlockPoints(4)), repeated,
                               Moved(IcosphereMesh(5, 1).points)}) {
    VKMCldConvexHull3DOper hull(&points);
    ASSERT_TRUE(hull.ComputeConvexHull3D());
    // Euler's formula for a closed surface of triangles, where each edge belongs to two facets. A
    // hull with 8 corners has 2 * 8 - 4 = 12 facets and 3 * 12 / 2 = 18 edges.
    EXPECT_EQ(hull.GetNbFacet(), 2 * hull.GetNbPointConvexHull3D() - 4);
    EXPECT_EQ(std::ssize(hull.GetFacetGestion()), 3 * hull.GetNbFacet() / 2);
    for (const auto& [number, facet] : hull.GetFacetsConvexHull()) {
      const int* corner = &hull.GetIndexFacetConvexHull().at(3 * facet.marker);
      // Only a strictly positive orientation lies outside; points in the facet's own plane give
      // zero and are allowed.
      EXPECT_TRUE(std::ranges::none_of(points, [&](const VKMMathPoint& p) {
        return Orientation(points[corner[0]], points[corner[1]], points[corner[2]], p) > 0;
      }));
      for (const EdgeKey& edge : VKMCldConvexHull3DOper::MakeFacetEdgeKeys(facet.key)) {
        const auto [first, second] = hull.GetFacetGestion().GetEdgeFacets(edge);
        // Exactly one slot names this facet and the other is filled as well, so the surface has no
        // gap at this edge.
        EXPECT_TRUE((first == number) != (second == number) && first >= 0 && second >= 0);
      }
    }
  }
}

TEST(MinimumZone, HasNoSlabForPointsWithoutAHull) {
  Points withNan = BlockPoints(1);
  withNan.emplace_back(0, NAN, 0);
  for (const Points& points : {Points{}, Points(5, {1, 2, 3}), GridMesh(3, 3).points, withNan}) {
    VKMCldConvexHull3DOper hull(&points);
    EXPECT_FALSE(hull.ComputeConvexHull3D());
    EXPECT_EQ(hull.GetNbFacet() + hull.GetNbPointConvexHull3D(), 0);

    std::ostringstream diagnostics;
    // Diagnostics are expected in the redirected stream and nowhere else, so stdout and stderr are
    // captured as well. The previous stream is put back before diagnostics goes out of scope.
    std::ostream* const previous = VKMHWBOutput::Redirect(&diagnostics);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool found = true;
    VKMCldZPMOper zone = ZoneOf(points, &found);
    EXPECT_EQ(testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout(), "");
    VKMHWBOutput::Redirect(previous);
    EXPECT_NE(diagnostics.str(), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(zone.GetMinimumWidthEE(), VKMdoubleMax);
    EXPECT_EQ(zone.GetMinimumWidthFV(), VKMdoubleMax);
  }
}

TEST(MinimumZone, RestsOnTheFaceAndVertexThatCarryAPlate) {
  bool found = false;
  auto original = std::make_unique<VKMCldZPMOper>(ZoneOf(Moved(PlatePoints(0.05, 2000)), &found));
  EXPECT_TRUE(found);
  // Called before the copy so that anything it leaves in the original is copied too. The original
  // is then destroyed, and the copy has to answer on its own.
  original->GetFace();
  VKMCldZPMOper zone = *original;
  original.reset();

  EXPECT_NEAR(zone.GetPlanarTolZone().GetWidth(), 0.05, 1e-9);
  EXPECT_EQ(zone.GetVertex(), 3);
  EXPECT_EQ(std::vector(zone.GetFace(), zone.GetFace() + 3), (std::vector{0, 1, 2}));
  EXPECT_TRUE(Near(zone.GetNormalFV(), kSkewMotion * VKMMathVector(0, 0, -1)));
  EXPECT_NEAR(zone.GetTopPlane().DistanceTo(zone.GetBelowPlane().GetOrigin()), 0.05, 1e-9);
}

TEST(MinimumZone, NeverUnderstatesAPlateWhoseFacetsAreTooFlatToTellApart) {
  Random random;
  for (const double flatness : {1e-3, 1e-4, 1e-5, 1e-7, 1e-10, 1e-16}) {
    for (int turn = 0; turn < 10; ++turn) {
      const double width = ZoneWidth(Turned(PlatePoints(flatness, 200), random));
      // The margin of 1e-12 is for rounding and dominates at the small end. A flatness of 1e-3
      // demands a width between about 0.001 and 0.0012, whereas 1e-16 only demands one below about
      // 1e-12.
      EXPECT_GT(width, flatness - 1e-12);
      EXPECT_LT(width, 1.2 * flatness + 1e-12);
    }
  }
}

TEST(MinimumZone, RestsOnTwoEdgesOfATetrahedron) {
  // Gives a regular tetrahedron of edge 1, as sqrt(a * a + a * a) = 1. Its height is sqrt(2 / 3),
  // about 0.816, but opposite edges are only a, about 0.707, apart, so the edge pair must win.
  const double a = std::sqrt(0.5);
  VKMCldZPMOper zone = ZoneOf(Moved(Points{{0, 0, 0}, {a, a, 0}, {a, 0, a}, {0, a, a}}));
  EXPECT_NEAR(zone.GetMinimumWidthFV(), std::sqrt(2.0 / 3), 1e-9);
  EXPECT_NEAR(zone.GetMinimumWidthEE(), a, 1e-9);
  EXPECT_NEAR(zone.GetPlanarTolZone().GetWidth(), a, 1e-9);
}

TEST(MinimumZone, IsTheThinnestSideOfARotatedBlock) {
  Random random;
  for (int turn = 0; turn < 40; ++turn) {
    for (const int divisions : {1, 3}) {
      for (const double shift : {0.0, 1000.0}) {
        Points block = Turned(BlockPoints(divisions), random, {shift, 0, 0});
        EXPECT_NEAR(ZoneWidth(block), 1, 1e-9);
        // Single precision spaces coordinates near 1000 by 2^-14, about 6e-5, hence the wider
        // tolerance of 1e-4 after this rounding.
        for (VKMMathPoint& point : block) point = VKMMathPointf(point);
        EXPECT_NEAR(ZoneWidth(block), 1, 1e-4);
      }
    }
  }
}

TEST(MinimumZone, EqualsABruteForceSearch) {
  Random random;
  for (const double thickness : {50.0, 1.0, 0.05}) {
    for (int trial = 0; trial < 8; ++trial) {
      Points points;
      for (int i = 0; i < 12; ++i) {
        points.push_back(
            {random.Uniform(0, 100), random.Uniform(0, 60), random.Uniform(0, thickness)});
      }
      points = Turned(points, random);
      EXPECT_NEAR(ZoneWidth(points), BruteForceWidth(points), 1e-10) << thickness;
    }
  }
}

/// A plate of side `size` whose points lie between two planes `size * flatness` apart, with a
/// point on each so that the brute force has that thickness to find.
Points PlateOfFlatness(double size, double flatness, Random& random) {
  const double thickness = size * flatness;
  Points points{{0, 0, 0}, {size, 0, 0}, {0, 0.6 * size, 0}, {size, 0.6 * size, thickness}};
  for (int i = 0; i < 20; ++i) {
    const double x = random.Uniform(0, size);
    const double y = random.Uniform(0, 0.6 * size);
    points.push_back({x, y, random.Uniform(0, thickness)});
  }
  return Moved(points);
}

TEST(MinimumZone, IsExactOnFlatFacesOfAnySize) {
  Random random;
  for (const double size : {10.0, 100.0, 300.0, 1000.0}) {
    for (const double flatness : {1e-2, 1e-3, 1e-4, 1e-5, 1e-6}) {
      for (int trial = 0; trial < 3; ++trial) {
        const Points points = PlateOfFlatness(size, flatness, random);
        const double truth = BruteForceWidth(points);
        // The tolerance scales with the result: a plate of size 10 and flatness 1e-6 is at most
        // 1e-5 thick, which leaves an error of 1e-14.
        EXPECT_NEAR(ZoneWidth(points), truth, 1e-9 * truth) << size << " " << flatness;
      }
    }
  }
}

TEST(MinimumZone, SkipsWhatABrokenHullLacks) {
  const Points points = Moved(BlockPoints(1));
  VKMCldConvexHull3DOper hull(&points);
  hull.ComputeConvexHull3D();
  // The edge records still name the erased facet, the index list gains an entry the hull never
  // made, and the count of 50 passed below is not the hull's own. Lost candidates may widen the
  // slab but must never make it thinner than the block, so only a lower bound is checked.
  hull.GetFacetsConvexHull().erase(hull.GetFacetsConvexHull().begin());
  hull.GetIndexConvexHull3D().push_back(99);
  VKMCldZPMOper zone(&points, 50, &hull.GetIndexConvexHull3D(), &hull.GetFacetsConvexHull(),
                     &hull.GetFacetGestion());
  zone.Run();
  EXPECT_GT(zone.GetPlanarTolZone().GetWidth(), 1 - 1e-9);
}

TEST(PlanarZone, SortsPointsByExactComparisons) {
  const VKMCldPlanarTolZone zone({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0.5}, {1, 0, 0.5},
                                 {0, 1, 0.5});
  // The planes are z = 0 and z = 0.5 and reach beyond their three points, so (5, 5, 0.5) counts as
  // on the boundary. No tolerance applies: 1e-12 is already inside. The heights 0.6 and -0.1 and
  // the NaN are outside, in input order.
  const Points points{{0, 0, 0.25}, {0, 0, 0},     {5, 5, 0.5}, {0, 0, 0.6},
                      {0, 0, -0.1}, {0, 0, 1e-12}, {0, 0, NAN}};
  const VKMCldCheckReport report = zone.CheckZone(&points);
  EXPECT_EQ(report.GetPointsin(), (Points{points[0], points[5]}));
  EXPECT_EQ(report.GetPointsinOut(), (Points{points[1], points[2]}));
  EXPECT_EQ(report.GetPointsOut().size(), 3U);
  EXPECT_EQ(report.GetPointsOut(1), points[4]);
  EXPECT_ANY_THROW(report.GetPointsOut(3));
}

}  // namespace
}  // namespace vkm::test
