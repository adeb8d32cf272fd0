/*
 * Checks services that work on whole sets of points: principal axes of points and of curves, the
 * box around points, the search for the closest point left, and point sets that are cleaned,
 * reversed and joined. Most expected values come from shapes whose answer is known in closed form,
 * moved by a skew motion so that no axis of the shape lies along a coordinate axis. Axes are
 * compared up to sign, except where the sign itself is the subject. The closest point search is
 * compared with a full scan instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/math/PrincipalAxes.h"
#include "platform/math/VKMCldBscServices.h"
#include "platform/math/VKMMathLine.h"
#include "platform/math/VKMMathSetOfPoints.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/math/VKMPolyFitPlaneToPointsOper.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Points = std::vector<VKMMathPoint>;

// The box is centred on the origin, so after the motion its centre is the image of the origin. A
// half side of zero makes corners coincide, which gives a rectangle, a segment or a single point
// repeated eight times.
Points TiltedCorners(const VKMMathVector& halfSides) {
  const VKMMathBox box{VKMMathPoint(-halfSides), VKMMathPoint(halfSides)};
  Points corners;
  for (int corner = 0; corner < 8; ++corner) corners.push_back(box.GetCorner(corner));
  return Moved(corners);
}

TEST(PrincipalAxes, SpreadsOfABlockAreItsHalfSides) {
  // Every corner lies one half side away from the centre along each axis, so the root mean square
  // distance along the axes is the half sides themselves, such as 5, 2 and 1. The later blocks
  // lose a dimension at a time or have equal sides.
  const VKMMathVector blocks[] = {{5, 2, 1}, {500, 200, 0}, {5, 0, 0}, {3, 3, 3}, {0, 0, 0}};
  for (const VKMMathVector& halfSides : blocks) {
    SCOPED_TRACE(testing::PrintToString(halfSides));
    const PrincipalAxes found = FindPrincipalAxes(TiltedCorners(halfSides));
    ASSERT_TRUE(found.isValid);
    EXPECT_TRUE(Near(found.center, kSkewMotion * VKMMathPoint(), 1e-12));
    EXPECT_TRUE(Near(VKMMathVector(found.spreads), halfSides, 1e-12));
    // Read backwards the spreads ascend, so the largest comes first.
    EXPECT_TRUE(std::is_sorted(found.spreads.rbegin(), found.spreads.rend()));
    // A triple product of 1 asks for a right-handed frame even where the points leave axes open,
    // as when all eight coincide.
    EXPECT_NEAR(TripleProduct(found.axes[0], found.axes[1], found.axes[2]), 1, 1e-14);
    // The first axis is determined only if one side is strictly the longest; for a cube or a
    // single point any direction would do.
    if (halfSides.x > halfSides.y) {
      EXPECT_TRUE(NearUpToSign(found.axes[0], kSkewMotion * VKMMathVector(1, 0, 0)));
    }
  }
  // The normal of the fitted plane is the direction of least spread, here z with its half side of
  // 1.
  const auto plane = VKMPolyFitPlaneToPointsOper::Fit(TiltedCorners({5, 2, 1}));
  EXPECT_TRUE(NearUpToSign(plane.value().GetNormal(), kSkewMotion * VKMMathVector(0, 0, 1)));
}

// The solver may hand out either sign of an eigenvector, and which one follows the order and the
// rounding of the points. A ring has no first axis, and the normal of its two equal axes flipped
// with them.
TEST(PrincipalAxes, KeepTheirSignsWhateverTheOrderAndThePlaceOfThePoints) {
  Random random;
  Points ring, plate;
  for (int i = 0; i < 90; ++i) {
    const double angle = i * VKM2PI / 90;
    // The ripple lifts the ring off an exact plane but leaves its two spreads within the plane
    // equal, so only the third axis is determined.
    ring.emplace_back(15 * std::cos(angle), 15 * std::sin(angle), 0.01 * std::sin(7 * angle));
  }
  for (int i = 0; i < 200; ++i) {
    // Ranges of 20, 8 and 0.1 keep the three spreads far apart, so each axis of the plate is
    // determined up to its sign.
    plate.emplace_back(random.Uniform(-20, 20), random.Uniform(-8, 8), random.Uniform(-0.1, 0.1));
  }

  for (int pose = 0; pose < 12; ++pose) {
    SCOPED_TRACE(pose);
    const VKMMathVector axis = random.Direction();
    const VKMMathTransformation motion(random.Uniform(0, VKM2PI),
                                       VKMMathLine(VKMMathPoint(1, 2, 3), axis));
    for (const bool isRing : {true, false}) {
      SCOPED_TRACE(isRing ? "ring" : "plate");
      const Points points = Moved(isRing ? ring : plate, motion);
      const PrincipalAxes home = FindPrincipalAxes(points);
      // Only axes with a direction of their own are compared: the normal for the ring, which is
      // simply listed twice, and the first and third for the plate. The second then follows from
      // the right-handed frame.
      const std::array<int, 2> fixed = {isRing ? 2 : 0, 2};
      for (const int k : fixed) EXPECT_TRUE(HasLargestComponentPositive(home.axes[k]));
      EXPECT_NEAR(TripleProduct(home.axes[0], home.axes[1], home.axes[2]), 1, 1e-12);

      Points reversed(points.rbegin(), points.rend());
      Points shuffled = points;
      // Each place from the last down swaps with a random one at or below it, so the copy holds
      // the same points in another order.
      for (std::size_t i = shuffled.size() - 1; i > 0; --i) {
        std::swap(shuffled[i], shuffled[random.Integer(0, static_cast<int>(i))]);
      }
      // A large shift changes how the coordinates round but not the shape, so the axes must keep
      // both direction and sign.
      const VKMMathVector far(1e6, -7e5, 4e5);
      Points moved = points;
      for (VKMMathPoint& point : moved) point += far;
      for (const Points* copy : {&reversed, &shuffled, &moved}) {
        const PrincipalAxes found = FindPrincipalAxes(*copy);
        for (const int k : fixed) EXPECT_TRUE(Near(found.axes[k], home.axes[k], 1e-9));
      }
      if (isRing) continue;
      // Turned, the axes turn with the points, in the sense that the rule gives them there.
      const VKMMathTransformation turn(1.1, VKMMathLine(VKMMathPoint(-4, 0, 9), axis));
      const PrincipalAxes turned = FindPrincipalAxes(Moved(points, turn));
      for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(NearUpToSign(turned.axes[k], turn * home.axes[k], 1e-9));
      }
    }
  }
}

// Where all spreads are equal the box comes from the points' convex hull: a cube's lattice, with
// points repeated and many on the hull's faces and edges, gives the cube's diagonal whichever
// way it is turned, as do its corners about its centre.
TEST(PrincipalAxes, DiagonalOfACubeDoesNotFollowItsPose) {
  Points lattice;
  // The digits of i in base 4 are the coordinates, which run from 0 to 3: i = 27 gives (3, 2, 1).
  // The edge of the cube is therefore 3 and its diagonal 3 times the root of 3.
  for (int i = 0; i < 64; ++i) lattice.emplace_back(i % 4, i / 4 % 4, i / 16);
  const Points once = lattice;
  lattice.insert(lattice.end(), once.begin(), once.end());  // each point twice
  Points corners = TiltedCorners({1, 1, 1});
  // The centre lies inside the hull, so it must leave the diagonal at that of a cube with edge 2.
  corners.push_back(kSkewMotion * VKMMathPoint());
  const VKMMathTransformation aboutZ(0.3, VKMMathLine(VKMMathPoint(), VKMMathVector(0, 0, 1)));
  const struct {
    const char* name;
    Points points;
    double diagonal;
  } cases[] = {
      {"lattice", lattice, 3 * std::sqrt(3.0)},
      {"lattice skewed", Moved(lattice), 3 * std::sqrt(3.0)},
      {"lattice turned about z", Moved(lattice, aboutZ), 3 * std::sqrt(3.0)},
      {"corners and centre", corners, 2 * std::sqrt(3.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(DiagonalAlongPrincipalAxes(c.points), c.diagonal, 1e-9 * c.diagonal);
  }
}

// The outline of a rectangle 2a by 2b, taken as a curve, spreads by a^2 (a / 3 + b) / (a + b) along
// its long side and b^2 (b / 3 + a) / (a + b) across, however its segments are split and given.
TEST(PrincipalAxes, OfCurvesFollowTheCurveNotItsCorners) {
  constexpr double a = 20, b = 5;
  const auto at = [](double x, double y) { return kSkewMotion * VKMMathPoint(x, y, 0); };
  const VKMMathPoint p0 = at(-a, -b), p1 = at(a, -b), p2 = at(a, b), p3 = at(-a, b);
  Points finely{p0};
  // This side is 40 long and is cut into 40 pieces of length 1. Were points counted rather than
  // lengths, the centre and the spreads would be drawn towards this side.
  for (int i = 1; i <= 40; ++i) finely.push_back(at(-a + i * 2 * a / 40, -b));
  finely.insert(finely.end(), {p2, p3, p0});
  const VKMMathVector far(1e6, -7e5, 4e5);
  const struct {
    const char* name;
    std::vector<Points> polylines;
    VKMMathVector offset;
  } cases[] = {
      {"closed", {{p0, p1, p2, p3, p0}}, {}},
      {"started elsewhere", {{p2, p3, p0, p1, p2}}, {}},
      {"one side finely split", {finely}, {}},
      {"a corner twice", {{p0, p1, p1, p2, p3, p0}}, {}},
      {"in pieces, one of a single point", {{p0, p1, p2}, {p3}, {p2, p3, p0}}, {}},
      {"far from the origin", {{p0, p1, p2, p3, p0}}, far},
  };
  // With a = 20 and b = 5 the squares are 400 * 11.667 / 25 = 186.67 and 25 * 21.667 / 25 = 21.67,
  // so the spreads are about 13.66 and 4.65. The third is zero because the outline is flat.
  const VKMMathVector spreads(std::sqrt(a * a * (a / 3 + b) / (a + b)),
                              std::sqrt(b * b * (b / 3 + a) / (a + b)), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Points> polylines = c.polylines;
    for (Points& polyline : polylines) {
      for (VKMMathPoint& point : polyline) point += c.offset;
    }
    const PrincipalAxes found = FindPrincipalAxesOfCurves(polylines);
    ASSERT_TRUE(found.isValid);
    EXPECT_TRUE(Near(found.center, kSkewMotion * VKMMathPoint() + c.offset, 1e-9));
    EXPECT_TRUE(Near(VKMMathVector(found.spreads), spreads, 1e-9));
    EXPECT_TRUE(NearUpToSign(found.axes[0], kSkewMotion * VKMMathVector(1, 0, 0), 1e-9));
    EXPECT_TRUE(NearUpToSign(found.axes[2], kSkewMotion * VKMMathVector(0, 0, 1), 1e-9));
  }
  const VKMMathPoint nowhere(std::nan(""), 0, 0);
  // None of these has a usable length: no polyline at all, polylines of one point each, a point
  // repeated, and a line where one point that is not finite spoils the sound segment before it.
  for (const std::vector<Points>& lengthless :
       {std::vector<Points>{}, {{p0}, {p1}}, {{p0, p0, p0}}, {{p0, p1, nowhere}}}) {
    EXPECT_FALSE(FindPrincipalAxesOfCurves(lengthless).isValid);
  }
}

TEST(PrincipalAxes, MedialAxisAlwaysWritesAFrame) {
  // The first three points share the same y, so the spread across their plane is exactly zero and
  // the third axis is exactly y. The fourth point, with its NaN, is read only when the count is 4.
  const float xyz[] = {1e6F, 0.1F, 3, 1e6F + 1, 0.1F, 3, 1e6F, 0.1F, 5, NAN, 0, 0};
  double center[3], values[3], axes[3][3];
  ASSERT_TRUE(VKMCldBscServices::MedialAxis(3, xyz, center, values, axes));
  EXPECT_EQ(values[2], 0);
  EXPECT_EQ(VKMMathVector(axes[2]), VKMMathVector(0, 1, 0));

  // The arrays still hold the result of the successful call, so these checks show that a failure
  // overwrites them too: zero spreads, the coordinate axes, and as centre the single point or else
  // the origin.
  for (const int count : {1, 0, -1, 4}) {
    SCOPED_TRACE(count);
    EXPECT_FALSE(VKMCldBscServices::MedialAxis(count, xyz, center, values, axes));
    EXPECT_EQ(VKMMathPoint(center), count == 1 ? VKMMathPoint(xyz) : VKMMathPoint());
    EXPECT_EQ(VKMMathVector(values), VKMMathVector());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(VKMMathVector(axes[i]), VKMMathVector::Axis(i));
  }
}

TEST(BasicServices, BoxHoldsThePointsExactly) {
  const VKMMathPoint a = kSkewMotion * VKMMathPoint(1, 5, -3);
  const VKMMathPoint b = kSkewMotion * VKMMathPoint(4, 2, 6);
  float xyz[6];
  a.CopyTo(xyz);
  b.CopyTo(xyz + 3);
  const VKMMathBox box = VKMCldBscServices::GetMinMaxCoords(2, xyz);
  // The expected corners are built from the stored floats, not from a and b, so rounding to float
  // cannot disturb an exact comparison.
  EXPECT_EQ(box.GetLow(), ComponentMin(VKMMathPoint(xyz), VKMMathPoint(xyz + 3)));
  EXPECT_EQ(box.GetHigh(), ComponentMax(VKMMathPoint(xyz), VKMMathPoint(xyz + 3)));
  EXPECT_TRUE(VKMCldBscServices::GetMinMaxCoords(0, xyz).IsEmpty());
}

TEST(BasicServices, ClosestPointEqualsBruteForceWithTies) {
  constexpr int kCount = 120;
  Random random;
  std::vector<float> xyz(3 * kCount);
  // Small whole numbers are exact in float and repeat often, which makes equal distances and
  // coinciding points common.
  for (float& coordinate : xyz) coordinate = static_cast<float>(random.Integer(0, 5));
  std::vector<int> sorted(kCount);
  std::iota(sorted.begin(), sorted.end(), 0);
  // Sorted by y, which matches the axis 1 passed to the search. From here on points are named by
  // their position in this order, in `taken` as well as in the result.
  std::ranges::stable_sort(sorted, {}, [&](int i) { return xyz[3 * i + 1]; });
  const auto at = [&](int position) { return VKMMathPoint(&xyz[3 * sorted[position]]); };

  std::vector<bool> taken(kCount);
  int from = kCount / 2;
  // Walks from each point to the nearest one not yet taken, so the search meets every state from
  // nearly all points free to a single one left.
  for (int step = 1; step < kCount; ++step) {
    taken[from] = true;
    std::pair expected(VKMMathInfinite, -1);
    // Pairs compare by distance first and position second, so the lowest position wins a tie.
    for (int i = 0; i < kCount; ++i) {
      if (!taken[i]) expected = std::min(expected, {at(from).SquareDistanceTo(at(i)), i});
    }
    const auto found = VKMCldBscServices::FindClosestPoint(xyz.data(), sorted, 1, from, taken);
    ASSERT_EQ(std::pair(found.value().squareDistance, found->position), expected);
    from = found->position;
  }
  // Every point but `from` is taken now, and a point does not count as its own neighbour.
  EXPECT_FALSE(VKMCldBscServices::FindClosestPoint(xyz.data(), sorted, 1, from, taken));
}

TEST(SetOfPoints, CleansAgainstTheLastPointKept) {
  // With tolerance 1, the point at 0.6 goes; 1.2 stays, being 1.2 from the origin; 1.8 goes, being
  // 0.6 from 1.2; and the final origin stays although it repeats the first point. Comparing with
  // the direct predecessor instead would also drop 1.2.
  VKMMathSetOfPointsND set(Points{{0, 0, 0}, {0.6, 0, 0}, {1.2, 0, 0}, {1.8, 0, 0}, {0, 0, 0}});
  set.RemoveMultiplePoints(1);
  // A distance of exactly the tolerance is still too close. The next point is accepted although an
  // earlier one equals it, since only the last point counts.
  EXPECT_FALSE(set.AddNewPoint({0, 1, 0}, 1));
  EXPECT_TRUE(set.AddNewPoint({1.2, 0, 0}, 1));
  EXPECT_EQ(set.GetPoints(), (Points{{0, 0, 0}, {1.2, 0, 0}, {0, 0, 0}, {1.2, 0, 0}}));
  // The limit is inclusive here as well. The second query lies between two points, 0.6 from
  // either, and is refused: the segment joining them does not count.
  EXPECT_TRUE(set.IsIncludedIn({1.2, 0.5, 0}, 0.5));
  EXPECT_FALSE(set.IsIncludedIn({0.6, 0, 0}, 0.5));
}

TEST(SetOfPoints, ReversesAndAppendsItself) {
  VKMMathSetOfPointsNDTwoTangents set(VKMMathSetOfPointsND(Points{{1, 2, 3}, {4, 5, 6}}), {1, 0, 0},
                                      {0, 1, 0});
  set.AutoInvert();
  // The set is its own source, so the append must take just the two points it held at the start.
  set.AddSet(set);
  EXPECT_EQ(set.GetPoints(), (Points{{4, 5, 6}, {1, 2, 3}, {4, 5, 6}, {1, 2, 3}}));
  // Reversing swaps the end tangents and negates both, so the former last tangent (0, 1, 0)
  // becomes the first as (0, -1, 0).
  EXPECT_EQ(set.GetFirstTangent(), VKMMathVector(0, -1, 0));
  EXPECT_EQ(set.GetLastTangent(), VKMMathVector(-1, 0, 0));
  EXPECT_THROW(set.GetPoint(4), VKMHWBIndexOutOfRangeError);
  EXPECT_THROW(set.AddPoint(0.5), VKMMathInputError);
  EXPECT_THROW(VKMMathSetOfPoints(2).GetPoint(-1), VKMHWBIndexOutOfRangeError);
}

}  // namespace
}  // namespace vkm::test
