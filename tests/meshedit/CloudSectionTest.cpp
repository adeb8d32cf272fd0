/*
 * Checks the operator that cuts a cloud of points by a plane and returns the section as a polyline
 * of floats. Each test flattens a cloud to x, y, z triples, gives the operator a plane, runs it
 * and then reads the result with its count. Shapes are mostly placed by a skew motion, so that no
 * axis lines up with the plane. The tests look at the section's length and closure, its
 * independence of place and of the plane's origin, and the inputs that must give nothing.
 */
#include <gtest/gtest.h>

#include "VKMZqCloudPlanarSectionOper.h"
#include "platform/math/VKMMathPlane.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Points = std::vector<VKMMathPoint>;

/// The section by z = `height`, computed in a skew position and moved back.
Points SectionOf(const Points& cloud, double height) {
  const std::vector<float> xyz = Flattened<float>(Moved(cloud));
  // The plane goes through the same motion as the cloud, so the cut is still the one at z =
  // `height` once the result is moved back.
  const VKMMathPlane plane = kSkewMotion * VKMMathPlane({3, 4, height}, VKMMathVector(0, 0, 1));
  VKMZqCloudPlanarSectionOper oper(1, xyz.data(), static_cast<int>(cloud.size()));
  oper.SetPlane(&plane);
  oper.Run();
  int count = 0;
  const float* result = oper.GetResult(count);
  return Moved(PointsOf(result, count), *kSkewMotion.Inverse());
}

double LengthOf(const Points& polyline) {
  // Counting from 1 keeps an empty polyline and a single point at length 0, without `size() - 1`
  // wrapping round.
  double length = 0;
  for (std::size_t i = 1; i < polyline.size(); ++i)
    length += polyline[i - 1].DistanceTo(polyline[i]);
  return length;
}

TEST(CloudSection, ClosesOnACylinderAndStaysOpenOnHalfOfIt) {
  Points cloud = TubeMesh(20, 10, 252, 20).points;
  for (const bool isWhole : {true, false}) {
    const Points section = SectionOf(cloud, 5.2);
    ASSERT_GT(section.size(), 100U);
    // A closed section repeats its first point exactly; an open one must not.
    EXPECT_EQ(section.front() == section.back(), isWhole);
    const double length = isWhole ? 20 * VKM2PI : 20 * VKMPI;
    EXPECT_NEAR(LengthOf(section), length, 0.01 * length);
    for (const VKMMathPoint& point : section) {
      EXPECT_NEAR(std::hypot(point.x, point.y), 20, 0.01);
      EXPECT_NEAR(point.z, 5.2, 1e-4);
    }
    // Leaves half the cylinder for the second pass, whose arc is then 20 pi long instead of 40 pi.
    // The margin of 1e-9 keeps the points at y = 0 that rounding put just below it.
    std::erase_if(cloud, [](const VKMMathPoint& point) { return point.y < -1e-9; });
  }
}

/// The same points far from the origin and at home, where floats hold them exactly too, give the
/// same section to within the spacing of floats where it lies.
TEST(CloudSection, IsTheSameFarFromTheOriginUpToTheSpacingOfFloatsThere) {
  const Points tube = Moved(TubeMesh(5, 10, 64, 20).points);
  const VKMMathPlane plane =
      kSkewMotion * VKMMathPlane({0.1, 0.2, 5.13}, VKMMathVector(0, 0.05, 1));
  const auto sectionOf = [&](const std::vector<float>& xyz, const VKMMathVector& shift) {
    // Only the origin is shifted and the directions are reused, so the plane's tilt is bit for bit
    // the same in both places.
    const VKMMathPlane moved(plane.GetOrigin() + shift, plane.GetFirstDirection(),
                             plane.GetSecondDirection());
    VKMZqCloudPlanarSectionOper oper(0.3F, xyz.data(), static_cast<int>(xyz.size() / 3));
    oper.SetPlane(&moved);
    oper.Run();
    int count = 0;
    const float* result = oper.GetResult(count);
    return Moved(PointsOf(result, count), VKMMathTransformation(-shift));
  };
  for (const double reach : {1e3, 1e4}) {
    SCOPED_TRACE(reach);
    const VKMMathVector shift(reach, -reach, reach);
    const std::vector<float> far = Flattened<float>(Moved(tube, VKMMathTransformation(shift)));
    std::vector<float> home(far.size());
    // Home is taken from the floats already rounded far away, not from the tube itself; otherwise
    // the two clouds would differ by that rounding before any section is made. The index `i % 3`
    // picks the shift of x, y or z in turn.
    for (std::size_t i = 0; i < far.size(); ++i)
      home[i] = static_cast<float>(far[i] - shift[i % 3]);
    // The gap to the next float: 2^-14, about 6.1e-5, at 1e3 and 2^-10, about 9.8e-4, at 1e4.
    const double spacing = std::nextafter(static_cast<float>(reach), HUGE_VALF) - reach;
    const Points atHome = sectionOf(home, {});
    // Without enough points the comparison below would pass while checking next to nothing.
    ASSERT_GT(atHome.size(), 10U);
    const Points section = sectionOf(far, shift);
    ASSERT_EQ(section.size(), atHome.size());
    for (std::size_t i = 0; i < section.size(); ++i) {
      EXPECT_LT(section[i].DistanceTo(atHome[i]), spacing) << i;
    }
  }
}

TEST(CloudSection, IsTheSameWhereverThePlaneHasItsOrigin) {
  const std::vector<float> xyz = Flattened<float>(Moved(TubeMesh(5, 10, 90, 40).points));
  const VKMMathPlane plane =
      kSkewMotion * VKMMathPlane({0.1, 0.2, 5.13}, VKMMathVector(0, 0.05, 1));
  const auto sectionFrom = [&](double u, double v) {
    // A point evaluated in the plane lies in it, so with the directions kept this is the same
    // plane under another origin. The sections must agree point by point, in number and order.
    const VKMMathPlane same(plane.EvalPoint(u, v), plane.GetFirstDirection(),
                            plane.GetSecondDirection());
    VKMZqCloudPlanarSectionOper oper(0.3F, xyz.data(), static_cast<int>(xyz.size() / 3));
    oper.SetPlane(&same);
    oper.Run();
    int count = 0;
    const float* result = oper.GetResult(count);
    return PointsOf(result, count);
  };
  const Points atHome = sectionFrom(0, 0);
  ASSERT_GT(atHome.size(), 60U);
  for (const double away : {1e3, 1e6}) {
    SCOPED_TRACE(away);
    const Points section = sectionFrom(away, -0.7 * away);
    ASSERT_EQ(section.size(), atHome.size());
    // The section lies about 15 from the origin, where floats are 2e-6 apart.
    for (std::size_t i = 0; i < section.size(); ++i)
      EXPECT_LT(section[i].DistanceTo(atHome[i]), 1e-5);
  }
}

TEST(CloudSection, PutsAStragglerBackInItsPlace) {
  // Growth runs along the row and leaves the point beside it for last.
  Points cloud;
  // Two layers, one on either side of z = 0, give the cut its pairs. The steps along the row widen
  // from 1.001 to 1.039, so the next point is nearest to the one before it.
  for (const double z : {-0.1, 0.1}) {
    for (int i = 0; i <= 20; ++i) cloud.emplace_back(i + 0.001 * i * i, 0, z);
    cloud.emplace_back(8.5, 1.5, z);
  }
  // The row is 20.4 long. Visiting (8.5, 1.5) between x = 8.064 and x = 9.081 adds about 2.2,
  // which makes 22.6; hung on an end of the row, the point would add at least 8.6.
  EXPECT_LT(LengthOf(SectionOf(cloud, 0)), 23);
}

TEST(CloudSection, IsEmptyForAPlaneWithoutANormal) {
  const std::vector<float> xyz = Flattened<float>(Moved(TubeMesh(20, 10, 252, 20).points));
  VKMZqCloudPlanarSectionOper oper(1, xyz.data(), static_cast<int>(xyz.size() / 3));
  int count = 0;
  // One operator serves all three planes. The valid one comes first, so the null results after it
  // show that a run drops the section of the run before.
  for (const VKMMathVector& normal :
       {kSkewMotion * VKMMathVector(0, 0, 1), VKMMathVector(), VKMMathVector(0, NAN, 1)}) {
    const VKMMathPlane plane(kSkewMotion * VKMMathPoint(0, 0, 5.2), normal);
    oper.SetPlane(&plane);
    oper.Run();
    EXPECT_EQ(oper.GetResult(count) != nullptr, plane.IsValid());
  }
  EXPECT_EQ(count, 0);
}

TEST(CloudSection, IsEmptyWithoutPairsAcrossThePlane) {
  // In turn: no points, a flat cloud wholly below the plane, and a lone point on each side with a
  // NaN point beside them.
  EXPECT_TRUE(SectionOf({}, 0).empty());
  EXPECT_TRUE(SectionOf(GridMesh(5, 5).points, 0.5).empty());
  EXPECT_TRUE(SectionOf({{0, 0, -0.1}, {0, 0, 0.1}, {NAN, 0, 0}}, 0).empty());
}

}  // namespace
}  // namespace vkm::test
