/*
 * Checks the operator that traces level lines over a mesh with a value per vertex and splits the
 * mesh along them. The fixture computes values from flat grid coordinates, runs the operator on a
 * tilted copy, and moves lines and parts back to compare them with areas and lengths known from
 * geometry. Part 0 lies below the level and part 1 above it, except in a symmetric run. A last
 * test repeats one split on moved, scaled and reordered copies and compares it with a separate
 * calculation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "VKMBvqIntersectOperator.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

constexpr int kHalf = 40;
// The grid has 80 by 80 unit squares, so 6400.
constexpr double kWholeArea = 4 * kHalf * kHalf;

/// A tilted grid of step 1, with values that are functions of its own x and y in [-40, 40].
class IsoContours : public testing::Test {
protected:
  template <class Function>
  void SetValues(const Function& value) {
    // Vertices are numbered from 1, so element 0 is a filler and point k of `_flat` has its value
    // at k + 1.
    _values = {0};
    for (const VKMMathPoint& point : _flat.points) _values.push_back(value(point.x, point.y));
    // A failed assertion here leaves this function but not the test that called it.
    ASSERT_TRUE(_oper.SetPoids(_values.data()));
  }

  /// The polylines of a split run, back in the plane z = 0 like the parts.
  std::vector<std::vector<VKMMathPoint>> Run(double level, bool symmetric = false,
                                             int minPoints = 2) {
    // The order matters: the level is set first, then the run makes the lines and parts that the
    // two getters hand out.
    EXPECT_TRUE(_oper.InitRun(level, minPoints, 1, symmetric));
    EXPECT_TRUE(_oper.Run());
    EXPECT_TRUE(_oper.GetSplitResult(_bodies[0], _bodies[1]));
    const VKMMathTransformation back = *kSkewMotion.Inverse();
    for (const int side : {0, 1}) {
      // A side without a body becomes an empty mesh, so that its area counts as 0 and no old part
      // remains from an earlier run.
      _parts[side] = _bodies[side] ? Moved(ArraysOf(*_bodies[side]), back) : IndexedMesh();
    }
    int count = 0;
    VKMCldBody* body = nullptr;
    if (!_oper.GetResult(count, body)) return {};
    auto polylines = PolylinesOf(*body);
    for (auto& polyline : polylines) polyline = Moved(polyline, back);
    return polylines;
  }

  ScopedFactory _factory;
  IndexedMesh _flat = Moved(GridMesh(2 * kHalf, 2 * kHalf), VKMMathVector(-kHalf, -kHalf, 0));
  // The members from `_flat` to `_oper` are each built from the one before, so their order must
  // stay.
  VKMCldPolygon* _mesh = MakeMesh(_factory, Moved(_flat, kSkewMotion));
  VKMBvqIntersectOperator _oper{_mesh};
  std::vector<double> _values;
  std::array<VKMCldBody*, 2> _bodies{};
  std::array<IndexedMesh, 2> _parts;
};

TEST_F(IsoContours, CircleIsOneClosedLineThatSplitsOffItsDisc) {
  constexpr double kRadius = 30.3;
  SetValues([](double x, double y) { return x * x + y * y; });
  EXPECT_EQ(_oper.GetMinWeight(), 0);
  EXPECT_EQ(_oper.GetMaxWeight(), 2 * kHalf * kHalf);
  const auto lines = Run(kRadius * kRadius);

  ASSERT_EQ(lines.size(), 1U);
  EXPECT_TRUE(Near(lines[0].front(), lines[0].back(), 0.0005));
  // Values are interpolated linearly, but x * x + y * y is not linear. On a diagonal of length
  // sqrt(2) the error reaches 2 / 4 = 0.5, which at this radius is 0.5 / 60.6, about 0.008, and
  // thus within 0.01.
  for (const VKMMathPoint& point : lines[0]) EXPECT_NEAR(point.AsVector().Norm(), kRadius, 0.01);
  EXPECT_NEAR((Area(_parts[0]) + Area(_parts[1])) / kWholeArea, 1, 1e-4);
  EXPECT_NEAR(Area(_parts[0]) / (VKMPI * kRadius * kRadius), 1, 0.002);
  for (const IndexedMesh& part : _parts) {
    EXPECT_TRUE(IsConsistentlyWound(part));
    for (const auto& [a, b, c] : part.triangles) {
      // Mapped back, the grid faces up, so a normal that points down would mean that splitting
      // turned a triangle over.
      EXPECT_GT(TriangleNormal(part.points[a], part.points[b], part.points[c]).z, 0.99);
    }
  }
}

TEST_F(IsoContours, OpenLinesComeInOnePieceAndSplitTheWholeMesh) {
  // The arch is first met at its middle. The other levels lie on vertices, and on saddles.
  SetValues([](double x, double y) { return x * x / 10 - y; });
  const auto arch = Run(20.5);
  ASSERT_EQ(arch.size(), 1U);
  // The arch y = x * x / 10 - 20.5 leaves the grid at y = 40, where x * x = 605. Its ends have
  // opposite signs of x, hence the product -605.
  EXPECT_NEAR(arch[0].front().x * arch[0].back().x, -605, 1);
  for (std::size_t index = 1; index < arch[0].size(); ++index) {
    // A grid triangle is at most sqrt(2) across, so a longer step would be a jump between pieces
    // joined in the wrong order.
    EXPECT_LT(arch[0][index].DistanceTo(arch[0][index - 1]), 1.5);
  }
  EXPECT_NEAR(Area(_parts[0]) + Area(_parts[1]), kWholeArea, 0.01);
  // The area of a parabola's segment is two thirds of width times height: here 2 * sqrt(605) wide
  // and 40 + 20.5 = 60.5 high, about 1984.
  EXPECT_NEAR(Area(_parts[0]), 4.0 / 3 * 60.5 * std::sqrt(605), 2);

  SetValues([](double x, double) { return x; });
  // Level 10 runs along a column of vertices. It must still give one line and share out the widths
  // 50 and 30 without losing or doubling a triangle.
  EXPECT_EQ(Run(10).size(), 1U);
  EXPECT_NEAR(Area(_parts[0]), 50 * 80, 0.01);
  EXPECT_NEAR(Area(_parts[1]), 30 * 80, 0.01);

  SetValues(
      [](double x, double y) { return std::fmod(x * x * 7 + y * y * y * y + x * y + 1e4, 5); });
  // These values jump between neighbours and often equal the level, so just the sum of the areas
  // is foreseeable.
  Run(2, false, 1);
  EXPECT_NEAR(Area(_parts[0]) + Area(_parts[1]), kWholeArea, 0.05);
}

TEST_F(IsoContours, SymmetricLevelGivesTwoLinesAndABandOfWholeTriangles) {
  SetValues([](double x, double) { return x; });
  const auto lines = Run(10.5, true);
  ASSERT_EQ(lines.size(), 2U);
  for (const int index : {0, 1}) {
    EXPECT_NEAR(lines[index].front().DistanceTo(lines[index].back()), 2 * kHalf, 1e-4);
    for (const VKMMathPoint& p : lines[index]) EXPECT_NEAR(p.x, index ? -10.5 : 10.5, 1e-4);
  }
  // Triangles crossed by a line are in neither part. Of the 80 columns, those from 10 to 11 and
  // from -11 to -10 drop out; part 0 has the 2 * 29 = 58 outside and part 1 the 20 between, each
  // of 80 squares with two triangles.
  EXPECT_EQ(_parts[0].triangles.size(), 2U * 58 * 80);
  EXPECT_EQ(_parts[1].triangles.size(), 2U * 20 * 80);

  int count = 0;
  VKMCldBody** bodies = nullptr;
  ASSERT_TRUE(_oper.GetResult(count, bodies) && _oper.GetResult(count, bodies));
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(ScanLength(*bodies[1]), 2 * kHalf, 1e-3);
  // The caller owns the array of bodies and releases it with free.
  std::free(bodies);
}

TEST_F(IsoContours, PatchWithoutValuesOrInactiveLetsNeitherSideThrough) {
  const auto isInPatch = [](double x, double y) { return std::abs(x) < 4 && std::abs(y) < 4; };
  // The value 0 stands for the third case, in which the vertices keep their values but are made
  // inactive. It has to come last, since nothing turns them active again on the shared mesh.
  for (const double missing : {VKMdoubleMax, std::nan(""), 0.0}) {
    const bool isInactive = missing == 0;
    SetValues([&](double x, double y) { return isInPatch(x, y) && !isInactive ? missing : x; });
    for (int index = 0; isInactive && index < std::ssize(_flat.points); ++index) {
      _mesh->SetActiveAt(index + 1, !isInPatch(_flat.points[index].x, _flat.points[index].y));
    }
    // The level passes through the patch, which interrupts it and leaves two lines.
    EXPECT_EQ(Run(0.5).size(), 2U);
    for (const int side : {0, 1}) {
      // The smaller side is 39.5 wide, an area of 3160. Losing its share of the patch, 3.5 * 8 =
      // 28, leaves 3132, still above 3120.
      EXPECT_GT(Area(_parts[side]), 39 * 80);
      for (const VKMMathPoint& point : _parts[side].points) {
        // The factor widens the patch to about 4.44, which also skips the vertices on its rim at
        // 4.
        if (isInPatch(0.9 * point.x, 0.9 * point.y)) continue;
        EXPECT_LT(side ? 0.5 - point.x : point.x - 0.5, 1e-4) << point;
      }
    }
  }
}

TEST_F(IsoContours, PartsKeepAndInterpolateColours) {
  SetValues([](double x, double) { return x; });
  for (int vertex = 1; vertex < std::ssize(_values); ++vertex) {
    _mesh->SetColorAt(vertex, VKMCldColor{std::uint8_t(_values[vertex] > 0 ? 200 : 0), 0, 0, 0});
  }
  Run(0.25);
  const VKMCldPolygon* part = _bodies[1]->GetMeshes().front();
  for (int vertex = 1; vertex <= part->GetPointCount(); ++vertex) {
    ASSERT_TRUE(part->GetColorAt(vertex));
    // Level 0.25 cuts the edges between x = 0, with red 0, and x = 1, with red 200, at a quarter:
    // 0.25 * 200 = 50. The other points of this part have their own 200.
    EXPECT_NEAR((*part->GetColorAt(vertex))[0], _parts[1].points[vertex - 1].x < 0.5 ? 50 : 200, 1);
  }
}

TEST_F(IsoContours, DropsShortContoursAndFailsWithoutValues) {
  int count = 0;
  // No values have been set yet, so starting a run has to fail, as it must for a null mesh and for
  // values that are all missing.
  EXPECT_FALSE(_oper.InitRun(1, 2, 1, 0));
  _oper.InitGetPolyline(1, 2);
  EXPECT_EQ(_oper.GetPolyline(count), nullptr);
  EXPECT_FALSE(VKMBvqIntersectOperator(nullptr).InitRun(1, 2, 0, 0));
  _values.assign(_flat.points.size() + 1, VKMdoubleMax);
  EXPECT_FALSE(_oper.SetPoids(_values.data()));

  // The contour round one vertex of valence six has seven points.
  SetValues([](double x, double y) { return x == 0 && y == 0 ? 1.0 : 0.0; });
  EXPECT_FALSE(_oper.InitRun(std::nan(""), 2, 1, 1));
  EXPECT_EQ(Run(0.5, false, 7).size(), 1U);
  EXPECT_TRUE(Run(0.5, false, 8).empty());
  // So near the peak value of 1 the crossings lie about 0.00001 from the vertex, too close
  // together to remain a contour even when one point would suffice.
  EXPECT_TRUE(Run(0.99999, false, 1).empty());
  // The level is below all values, so there is neither a line nor a part.
  EXPECT_TRUE(Run(-1).empty());
  EXPECT_FALSE(_bodies[0] || _bodies[1]);

  _oper.InitGetPolyline(0.5, 8);
  EXPECT_EQ(_oper.GetPolyline(count), nullptr);
  // The contour was refused for having fewer than 8 points, yet it can still be fetched together
  // with its count of 7.
  EXPECT_NE(_oper.IsLongEnough(count), nullptr);
  EXPECT_EQ(count, 7);
}

/// The area where the value, linear in each triangle, is below the level.
double AreaBelow(const IndexedMesh& mesh, const std::vector<double>& values, double level) {
  double area = 0;
  for (const TriangleCorners& corners : mesh.triangles) {
    std::vector<VKMMathPoint> below;
    for (int corner = 0; corner < 3; ++corner) {
      const int from = corners[corner];
      const int to = corners[(corner + 1) % 3];
      if (values[from] < level) below.push_back(mesh.points[from]);
      // An edge is cut where just one end is below, so the two values differ and the division is
      // sound. Values 400 and 600 at level 500.5 give the fraction 0.5025.
      if ((values[from] < level) != (values[to] < level)) {
        const double fraction = (level - values[from]) / (values[to] - values[from]);
        below.push_back(mesh.points[from] + fraction * (mesh.points[to] - mesh.points[from]));
      }
    }
    // What remains of the triangle has three or four corners in order and is convex, so a fan from
    // its first corner covers it once. With none below, the loop does not run.
    for (std::size_t k = 2; k < below.size(); ++k) {
      area += TriangleArea(below[0], below[k - 1], below[k]);
    }
  }
  return area;
}

TEST(IsoSplit, CutsTheSamePartsAlongTheSameContoursOnEveryCopyOfTheMesh) {
  // An ellipse with a skewed axis, so that no crossing falls on a vertex, and a pit about one
  // vertex whose short contour is dropped from the scans, wherever the tracing meets it, and cut.
  const IndexedMesh flat = Moved(GridMesh(2 * kHalf, 2 * kHalf), VKMMathVector(-kHalf, -kHalf, 0));
  constexpr double kLevel = 500.5;
  constexpr int kLongContour = 10;
  const auto value = [](const VKMMathPoint& p) {
    // The pit is 2000 deep and ends 1.6 from its centre. The vertex (30, 32) is 0.22 away and
    // falls from about 1870 to 150, below the level, while its neighbours stay above. Its contour
    // of seven points is shorter than `kLongContour`.
    const double pit = 2000 * std::max(0.0, 1 - p.DistanceTo({30.2, 31.9, 0}) / 1.6);
    return Square(p.x - 3.3) / 1.7 + Square(p.y + 2.1) + 0.3 * p.x * p.y - pit;
  };
  std::vector<double> flatValues;
  for (const VKMMathPoint& point : flat.points) flatValues.push_back(value(point));
  const double below = AreaBelow(flat, flatValues, kLevel);
  const IndexedMesh tilted = Moved(flat, kSkewMotion);
  const std::vector<MeshVariant> copies = InvarianceTableAndFar(tilted);
  std::optional<double> inside;
  std::optional<double> contourLength;
  for (const MeshVariant& copy : copies) {
    SCOPED_TRACE(copy.name);
    const ScopedFactory factory;
    VKMBvqIntersectOperator oper(MakeMesh(factory, copy.mesh));
    // `pointOf` tells where a flat vertex went in the copy. A point that none maps to keeps the
    // mark for a missing value.
    std::vector<double> values(copy.mesh.points.size() + 1, VKMdoubleMax);
    for (std::size_t point = 0; point < flat.points.size(); ++point) {
      values[copy.pointOf[point] + 1] = value(flat.points[point]);
    }
    ASSERT_TRUE(oper.SetPoids(values.data()));
    ASSERT_TRUE(oper.InitRun(kLevel, kLongContour, 1, 0));
    ASSERT_TRUE(oper.Run());
    std::array<VKMCldBody*, 2> parts{};
    ASSERT_TRUE(oper.GetSplitResult(parts[0], parts[1]));
    ASSERT_TRUE(parts[0] && parts[1]);
    // Dividing by the square of the scale makes the areas of all copies comparable. The first copy
    // sets `inside`, and `AreaBelow` checks it without using the operator.
    const double area = Area(ArraysOf(*parts[0])) / Square(copy.scale);
    if (!inside) inside = area;
    EXPECT_NEAR(area, *inside, 1e-6 * *inside);
    EXPECT_NEAR(area, below, 1e-6 * below);
    EXPECT_NEAR(Area(ArraysOf(*parts[1])) / Square(copy.scale), kWholeArea - *inside,
                1e-6 * kWholeArea);
    // The cut keeps to the mesh's plane.
    const VKMMathTransformation back = *kSkewMotion.Inverse() * *copy.motion.Inverse();
    for (const VKMMathPoint& point : ArraysOf(*parts[0]).points) {
      EXPECT_LT(std::abs((back * point).z), 1e-6);
    }
    // So do the contours, which keep their length.
    int count = 0;
    VKMCldBody* contours = nullptr;
    ASSERT_TRUE(oper.GetResult(count, contours));
    // Just the ellipse is left, as the pit's contour is too short for the scans. The area above
    // still includes the pit, so the cut was made there too.
    ASSERT_EQ(count, 1);
    double length = 0;
    for (const std::vector<VKMMathPoint>& polyline : PolylinesOf(*contours)) {
      for (std::size_t i = 0; i < polyline.size(); ++i) {
        EXPECT_LT(std::abs((back * polyline[i]).z), 1e-6);
        if (i > 0) length += polyline[i - 1].DistanceTo(polyline[i]) / copy.scale;
      }
    }
    if (!contourLength) contourLength = length;
    // Points that close merge, which shows on the copy scaled down, within the resolution.
    EXPECT_NEAR(length, *contourLength, std::max(1e-6 * *contourLength, 1e-3 / copy.scale));
  }
}
}  // namespace
}  // namespace vkm::test
