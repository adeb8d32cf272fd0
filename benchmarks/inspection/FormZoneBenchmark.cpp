/*
 * Times the form zones of inspection: circumscribed and inscribed circles, flatness, and the 3D
 * convex hull that flatness rests on. Inputs are made before each loop, while the operators are
 * built within it, except for the ellipsoid's hull. Four targets limit growth over 16 times the
 * points, and one compares the hull with CGAL's on the same kind of scan.
 */
#include <cmath>
#include <vector>

#include "VKMCldMCCircleOper.h"
#include "VKMCldMICircleOper.h"
#include "VKMCldZPMOper.h"
#include "benchmarks/peers/ConvexHull.h"
#include "benchmarks/support/Targets.h"
#include "tests/support/FormShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::bench {
namespace {

using namespace vkm::test;

constexpr long kFewPoints = 6'249;
// Derived from the small size so that the ratio is exactly 16, here 99,984 points, as the targets'
// limit of 32 assumes.
constexpr long kManyPoints = 16 * kFewPoints;

void CircumscribedCircle(benchmark::State& state) {
  // Nearly every point is a hull vertex, and no diameter holds them all.
  const auto points = Moved(RingPoints(static_cast<int>(state.range(0)), 10.001, 10, 10));
  for (auto _ : state) VKMCldMCCircleOper(&points).InitMCCircle();
}

void InscribedCircle(benchmark::State& state) {
  const auto points = Moved(RingPoints(static_cast<int>(state.range(0)), 10, 10.02, 10.1));
  for (auto _ : state) VKMCldMICircleOper(&points).InitMICircle();
}

void Flatness(benchmark::State& state) {
  const auto points = Moved(PlatePoints(0.05, static_cast<int>(state.range(0))));
  for (auto _ : state) {
    // The hull is built inside the loop, so this times hull and zone together. It must be computed
    // before the zone operator takes its indices and facets, and must outlive that operator, which
    // is given pointers into it.
    VKMCldConvexHull3DOper hull(&points);
    hull.ComputeConvexHull3D();
    VKMCldZPMOper(&points, hull.GetNbPointConvexHull3D(), &hull.GetIndexConvexHull3D(),
                  &hull.GetFacetsConvexHull(), &hull.GetFacetGestion())
        .Run();
  }
}

/// Every point of an ellipsoid is a vertex of its hull.
void EllipsoidFlatness(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  std::vector<VKMMathPoint> points;
  // The golden angle, about 2.4 radians: successive points turn by it, which spreads them evenly
  // round the axis without lining up in columns.
  const double golden = 3.14159265358979323846 * (3 - std::sqrt(5.0));
  for (int i = 0; i < count; ++i) {
    // Heights at the middles of equal slabs, so for 4 points 0.75, 0.25, -0.25 and -0.75. Equal
    // slabs of a sphere have equal area, and the poles, where the radius would be 0, are never
    // reached.
    const double z = 1 - 2 * (i + 0.5) / count;
    const double radius = std::sqrt(1 - z * z);
    points.emplace_back(30 * radius * std::cos(golden * i), 20 * radius * std::sin(golden * i),
                        10 * z);
  }
  points = Moved(points);
  // Built once before the loop, unlike in `Flatness`, so that the zone search is timed by itself
  // on a hull with very many vertices.
  VKMCldConvexHull3DOper hull(&points);
  hull.ComputeConvexHull3D();
  for (auto _ : state) {
    VKMCldZPMOper(&points, hull.GetNbPointConvexHull3D(), &hull.GetIndexConvexHull3D(),
                  &hull.GetFacetsConvexHull(), &hull.GetFacetGestion())
        .Run();
  }
}

/// A noisy torus, in the order of its scan lines.
std::vector<VKMMathPoint> ScanVertices() {
  std::vector<VKMMathPoint> points = Moved(TorusMesh(40, 15, 300, 120).points);
  Random random;
  for (VKMMathPoint& point : points) point += random.Vector(0.05);
  return points;
}

void OurHull(benchmark::State& state) {
  const auto points = ScanVertices();
  for (auto _ : state) VKMCldConvexHull3DOper(&points).ComputeConvexHull3D();
}

void CgalHull(benchmark::State& state) {
  std::vector<std::array<double, 3>> points;
  // Converted before the loop, so that the peer's time holds no change of format.
  for (const VKMMathPoint& point : ScanVertices()) points.push_back(point.ToArray());
  for (auto _ : state) benchmark::DoNotOptimize(peers::CgalConvexHull(points));
}

const GrowthTarget kCircumscribed("form/circumscribed circle, 16x points", CircumscribedCircle,
                                  kFewPoints, kManyPoints, 32);
const GrowthTarget kInscribed("form/inscribed circle, 16x points", InscribedCircle, kFewPoints,
                              kManyPoints, 32);
const GrowthTarget kFlatness("form/flatness zone, 16x points", Flatness, kFewPoints, kManyPoints,
                             32);
const GrowthTarget kEllipsoidFlatness("form/flatness zone of an ellipsoid's hull, 16x vertices",
                                      EllipsoidFlatness, 3'125, 50'000, 32);
const RatioTarget kHull("form/3D hull vs CGAL", OurHull, CgalHull, 2);

}  // namespace
}  // namespace vkm::bench
