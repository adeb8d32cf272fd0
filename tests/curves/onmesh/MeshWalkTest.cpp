/*
 * Checks the walk of a stroke over a mesh against geometry worked out by hand. In a flat grid the
 * crossings of a segment with the triangle sides follow from cross products, so the tests compute
 * them there and compare them with what the engine finds on a tilted copy. Ratios along the
 * segment link the two, since the motion leaves them unchanged. The other tests pin the walk's
 * limit, strokes whose ends touch, near coincidences of crossings, and samples that must advance.
 */
#include <algorithm>
#include <random>

#include "tests/curves/onmesh/DrawnCurve.h"

namespace vkm::test {
namespace {

constexpr double kRounding = 1e-9;

/// Where the segment from `a` to `b` meets the sides of a triangle in the plane z = 0, as ratios.
std::vector<double> MeetingsWith(const IndexedMesh& mesh, const std::array<int, 3>& triangle,
                                 const VKMMathPoint& a, const VKMMathPoint& b) {
  // Solves a + r(b - a) = from + s * edge for each side and keeps r where s lies on the side. r is
  // not limited to 0..1, so callers clamp it. A line through a corner gives that ratio twice, once
  // for each side that meets there.
  std::vector<double> ratios;
  for (int side = 0; side < 3; ++side) {
    const VKMMathPoint from = mesh.points[triangle[side]];
    const VKMMathVector edge = mesh.points[triangle[(side + 1) % 3]] - from;
    const double sine = Cross(b - a, edge).z;
    // A side parallel to the segment has no single meeting point. When the segment runs along it,
    // the other two sides still yield its two ends.
    if (std::abs(sine) < kRounding) continue;
    const double onEdge = Cross(from - a, b - a).z / sine;
    if (onEdge > -kRounding && onEdge < 1 + kRounding) {
      ratios.push_back(Cross(from - a, edge).z / sine);
    }
  }
  return ratios;
}

struct Band {
  std::vector<int> triangles;
  bool hasPoints = false;
};

Band BandOf(VKMCldCurveOnMesh& curve, const VKMMathPoint& a, const VKMMathPoint& b) {
  double* points = nullptr;
  int* triangles = nullptr;
  const int count =
      curve.GetPointsAndTriangles(a.ToArray().data(), b.ToArray().data(), &points, &triangles);
  // The triangles are copied before the arrays, which the caller owns, are freed; of the points
  // only their presence is kept.
  const Band band{{triangles, triangles + count}, points != nullptr};
  std::free(points);
  std::free(triangles);
  return band;
}

struct Stroke {
  const char* name;
  VKMMathPoint start;
  VKMMathPoint end;
  bool hasHole = false;
  VKMMathVector view{0, 0, -1};
};

void ExpectAnalyticWalk(const Stroke& stroke, const IndexedMesh& flat) {
  const ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(factory, Moved(flat, kSkewMotion));
  const Points ends = Moved(Points{stroke.start, stroke.end});
  VKMCldCurveOnMesh engine;
  engine.SetMesh(mesh);
  const std::vector<int> band = BandOf(engine, ends[0], ends[1]).triangles;

  // The ends belong to the expected stroke even when they lie inside a triangle.
  std::vector<double> ratios{0, 1};
  for (int i = 0; i < std::ssize(flat.triangles); ++i) {
    const auto meetings = MeetingsWith(flat, flat.triangles[i], stroke.start, stroke.end);
    if (meetings.empty()) continue;
    // Meetings beyond an end fall onto 0 or 1 and merge with the ends below.
    for (const double ratio : meetings) ratios.push_back(std::clamp(ratio, 0.0, 1.0));
    const auto [low, high] = std::ranges::minmax(meetings);
    const auto isOnLine = [&](int corner) {
      return Cross(flat.points[corner] - stroke.start, stroke.end - stroke.start).Norm() <
             kRounding;
    };
    // A triangle must be in the band if the segment runs through it for more than rounding. One
    // with a side on the line is exempt, as the band may hold the triangle across that side
    // instead.
    const bool isCut = std::min(high, 1.0) - std::max(low, 0.0) > kRounding &&
                       std::ranges::count_if(flat.triangles[i], isOnLine) < 2;
    // The band numbers triangles from 1, the vector from 0.
    EXPECT_TRUE(!isCut || std::ranges::count(band, i + 1) > 0) << "triangle " << i + 1;
  }
  std::ranges::sort(ratios);
  const auto isSame = [](double a, double b) { return b - a < kRounding; };
  ratios.erase(std::unique(ratios.begin(), ratios.end(), isSame), ratios.end());

  const Points found = DrawnCurve(mesh, ends, kSkewMotion * stroke.view).Stroke(1, 2);
  ASSERT_EQ(found.size(), ratios.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_TRUE(Near(found[i], Lerp(ends[0], ends[1], ratios[i]), 1e-6));
  }
}

TEST(MeshWalk, FindsTheAnalyticCrossingsWhateverTheOrderOfTheTrianglesAndCorners) {
  const Stroke strokes[] = {
      {"general", {0.3, 1.6, 0}, {10.8, 7.1, 0}},
      {"through vertices", {0.5, 1.25, 0}, {10.6, 6.3, 0}},
      {"along a grid line", {0.4, 3, 0}, {10.7, 3, 0}},
      {"along a diagonal", {0.4, 0.4, 0}, {9.7, 9.7, 0}},
      {"across the diagonals", {0.4, 9.6, 0}, {9.7, 0.3, 0}},
      {"along the border", {0.4, 0, 0}, {10.7, 0, 0}},
      {"from a vertex", {2, 3, 0}, {10.8, 7.1, 0}},
      {"from a vertex to a vertex", {2, 1, 0}, {11, 7, 0}},
      {"from an edge", {2, 3.4, 0}, {10.8, 7.1, 0}},
      {"from within the resolution past an edge", {2.0004, 3.4, 0}, {10.8, 7.1, 0}},
      {"across a hole", {0.3, 4.6, 0}, {10.8, 7.1, 0}, true},
      {"across a hole by vertices", {0.4, 6, 0}, {10.7, 6, 0}, true},
      {"oblique long view", {0.3, 1.6, 0}, {10.8, 7.1, 0}, false, {6, 0, -8}},
      {"no view", {0.5, 1.25, 0}, {10.6, 6.3, 0}, false, {}},
  };
  std::mt19937 random(7);
  // Taken by value, because the rounds swap its ends.
  for (Stroke stroke : strokes) {
    IndexedMesh flat = Without(GridMesh(12, 12), [&](const VKMMathPoint& p) {
      return stroke.hasHole && p.x > 4 && p.x < 8 && p.y > 4 && p.y < 8;
    });
    // On the very border, a projection along the view may miss by rounding.
    if (stroke.start.y == 0) stroke.view = {};
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE(testing::Message() << stroke.name << ", round " << round);
      ExpectAnalyticWalk(stroke, flat);
      std::swap(stroke.start, stroke.end);
      std::ranges::shuffle(flat.triangles, random);
      // Rotating the corners changes which comes first but keeps the winding.
      for (auto& corners : flat.triangles) std::ranges::rotate(corners, corners.begin() + 1);
    }
  }
}

TEST(MeshWalk, StopsAtAThousandCrossings) {
  const ScopedFactory factory;
  DrawnCurve curve(MakeMesh(factory, GridMesh(700, 1)), {{0.3, 0.6, 0}, {699.2, 0.4, 0}},
                   {0, 0, 1});
  // The stroke crosses the 699 grid lines from x = 1 to x = 699 and about as many diagonals, so
  // the limit applies: 1000 crossings and the two ends.
  EXPECT_EQ(curve.Stroke(1, 2).size(), 1002U);
}

TEST_F(GridScene, EndsThatTouchNeedNoWalk) {
  VKMCldCurveOnMesh engine;
  EXPECT_TRUE(BandOf(engine, {1, 1, 0}, {5, 5, 0}).triangles.empty());
  engine.SetMesh(mesh);
  const VKMMathPoint face{5.5, 5.1, 1};
  const VKMMathPoint edge{5.5, 5, 1};
  const VKMMathPoint vertex{5, 5, 1};
  const struct {
    VKMMathPoint start, end;
    std::size_t count;
  } cases[] = {{face, {5.6, 5.2, 0}, 1}, {face, edge, 2},   {edge, {5.7, 5, 0}, 2},
               {vertex, face, 7},        {edge, vertex, 8}, {vertex, {6, 5, 0}, 12}};
  // An inner vertex has six triangles round it and an edge two. Two adjacent vertices give 6 + 6 =
  // 12, so the two triangles they share count twice.
  for (const auto& c : cases) {
    const Band band = BandOf(engine, c.start, c.end);
    EXPECT_EQ(band.triangles.size(), c.count);
    EXPECT_FALSE(band.hasPoints);
  }
  // The start lies off the grid, and 0 is no triangle's number. A band that is too short makes
  // at() throw.
  EXPECT_EQ(BandOf(engine, {3.5, -1, 0}, face).triangles.at(1), 0);
  EXPECT_TRUE(BandOf(engine, {NAN, 0, 0}, face).triangles.empty());
}

// At x = 2 and x = 4 the stroke is at y = 3.0002 and 4.0002, so crossings near those vertices lie
// far closer together than the cells are wide.
TEST_F(GridScene, TheBandHasNoGapWhereCrossingsNearlyCoincide) {
  VKMCldCurveOnMesh engine;
  engine.SetMesh(mesh);
  // The stroke passes just beside two vertices, and ends just beyond an edge.
  const std::vector<int> band = BandOf(engine, {1.5, 2.7502, 0}, {5.0001, 4.5002, 0}).triangles;
  ASSERT_GT(band.size(), 5U);
  for (std::size_t i = 1; i < band.size(); ++i) {
    const auto neighbours = mesh->GetNeighbours(band[i]);
    // Each step stays in its triangle or enters a neighbour across one side.
    EXPECT_TRUE(band[i] == band[i - 1] || std::ranges::count(neighbours, band[i - 1]) == 1) << i;
  }
}

TEST_F(GridScene, SamplesAlongAGridLineNeverTurnBack) {
  for (const double y : {4.0, 4.0005}) {
    const Points samples = DrawnCurve(mesh, {{2, y, 0}, {7, y, 0}}, down).RunAndSample();
    EXPECT_GE(samples.size(), 20U);
    // The comparison is strict, so a repeated sample fails as well as one that goes back.
    for (std::size_t i = 1; i < samples.size(); ++i) EXPECT_GT(samples[i].x, samples[i - 1].x);
  }
}

}  // namespace
}  // namespace vkm::test
