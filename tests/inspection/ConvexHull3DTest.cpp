/*
 * Compares the convex hull operator, facet by facet and edge by edge, with a plain incremental
 * hull built here from the same points. The reference chooses four corners, orients them as a
 * tetrahedron and inserts the other points one at a time, numbering facets as they arise. It draws
 * from std::rand while orienting, so the test sets the same seed before each of the two hulls. The
 * point sets cover coplanar, repeated, interior and almost flat input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "VKMCldConvexHull3DOper.h"
#include "platform/math/Predicates.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Points = std::vector<VKMMathPoint>;

/// The insertion done the slow way: every facet that a point sees is found by testing every
/// facet, every removed facet is cleared from every edge record, and the horizon is the edges
/// that occur once among the visible facets. Its facet numbers, windings and edge records are
/// what the operator must reproduce.
class SlowHull {
public:
  explicit SlowHull(const Points& points) : _points(points) {
    std::array<int, 4> corners = WideCandidates();
    // Reads corners by reference, so it follows each replacement and swap below. Three collinear
    // corners would make it zero for every point, hence the third corner is settled before the
    // fourth.
    const auto side = [&](int i) {
      return Orientation(P(corners[0]), P(corners[1]), P(corners[2]), P(i));
    };
    Settle(corners[1], [&](int i) { return P(i) != P(corners[0]); });
    Settle(corners[2], [&](int i) { return !AreCollinear(P(corners[0]), P(corners[1]), P(i)); });
    Settle(corners[3], [&](int i) { return side(i) != 0; });
    // Swapping two different corners flips the sign, while r1 == r2 changes nothing and the loop
    // draws again. Each pass takes two draws, so the seed decides the final corner order and with
    // it the windings.
    while (side(corners[3]) < 0) {
      const int r1 = std::rand() % 4;
      const int r2 = std::rand() % 4;
      std::swap(corners[r1], corners[r2]);
    }
    const auto [s0, s1, s2, s3] = corners;
    for (const auto& winding : {std::array{s0, s2, s1}, {s1, s2, s3}, {s0, s3, s2}, {s0, s1, s3}}) {
      facets[_counter++] = winding;
    }
    const std::pair<std::array<int, 2>, std::pair<int, int>> records[] = {
        {{s0, s1}, {0, 3}}, {{s0, s2}, {0, 2}}, {{s0, s3}, {2, 3}},
        {{s1, s2}, {0, 1}}, {{s1, s3}, {1, 3}}, {{s2, s3}, {1, 2}}};
    for (const auto& [edge, slots] : records) edges.emplace(EdgeKey(edge[0], edge[1]), slots);

    const int n = static_cast<int>(points.size());
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Moves the corners to the tail, where resize drops them; the points they displace change the
    // insertion order. With n = 6 and corners 1, 4, 0, 3 the order becomes 2 5 3 0 4 1, so 2 and
    // then 5 are inserted.
    for (int k = 0; k < 4; ++k) std::swap(*std::ranges::find(order, corners[k]), order[n - 1 - k]);
    order.resize(n - 4);
    for (const int point : order) Insert(point);
  }

  std::map<int, std::array<int, 3>> facets;
  std::map<EdgeKey, std::pair<int, int>> edges;

private:
  const VKMMathPoint& P(int i) const { return _points[i]; }

  // Draws all four from the six axis extremes: the farthest pair, the point making the largest
  // triangle with it, and the one highest on the side of that triangle's normal. Ties go to the
  // earlier find. Degenerate input can yield the same index twice, which is why the caller settles
  // the corners.
  std::array<int, 4> WideCandidates() const {
    std::array<int, 6> extremes{};
    for (int i = 0; i < std::ssize(_points); ++i) {
      for (int axis = 0; axis < 3; ++axis) {
        if (P(i)[axis] > P(extremes[2 * axis])[axis]) extremes[2 * axis] = i;
        if (P(i)[axis] < P(extremes[2 * axis + 1])[axis]) extremes[2 * axis + 1] = i;
      }
    }
    int a = extremes[0], b = a;
    for (int i = 0; i < 6; ++i) {
      for (int j = i; j < 6; ++j) {
        if (P(extremes[i]).DistanceTo(P(extremes[j])) > P(a).DistanceTo(P(b))) {
          a = extremes[i];
          b = extremes[j];
        }
      }
    }
    const auto largest = [&](auto measure) {
      int best = extremes[0];
      double value = 0;
      for (const int k : extremes) {
        if (measure(P(k)) > value) value = measure(P(best = k));
      }
      return best;
    };
    const int c = largest([&](auto& p) { return TriangleArea(P(a), P(b), p); });
    const VKMMathVector normal = TriangleCross(P(a), P(b), P(c));
    return {a, b, c, largest([&](auto& p) { return Dot(normal, p - P(a)); })};
  }

  // Keeps a candidate that serves and otherwise tries the points from 0 upwards. The assertion
  // ends the search before an index past the last point is read.
  template <class Serves>
  void Settle(int& index, Serves serves) const {
    for (int i = 0; !serves(index); index = i++) ASSERT_LT(i, std::ssize(_points));
  }

  // Fills the first free slot, creating the record if there is none. A facet already present is
  // not entered twice, and a full record stays as it is.
  void Record(const EdgeKey& edge, int facet) {
    auto& [first, second] = edges.try_emplace(edge, -1, -1).first->second;
    if (first == -1 && second != facet) {
      first = facet;
    } else if (first != -1 && second == -1 && first != facet) {
      second = facet;
    }
  }

  // Replaces the facets that see the point by a fan joining their horizon to it. A point that no
  // facet sees, inside or exactly on the hull, changes nothing.
  void Insert(int point) {
    std::vector<int> visible;
    for (const auto& [number, w] : facets) {
      if (Orientation(P(w[0]), P(w[1]), P(w[2]), P(point)) > 0) visible.push_back(number);
    }
    std::map<EdgeKey, int> seen;  // counts, keyed by the first occurrence
    for (const int facet : visible) {
      const auto& w = facets[facet];
      for (int k = 0; k < 3; ++k) {
        // Neighbouring facets walk their common edge in opposite directions, so the count needs
        // EdgeKey to compare equal both ways round, while the stored key keeps the direction of
        // the first facet.
        const EdgeKey edge(w[k], w[(k + 1) % 3]);
        seen.try_emplace(edge, 0).first->second++;
      }
    }
    // Has to follow the counting, which reads the windings erased here. A horizon edge loses one
    // slot and keeps its record for the new facet; an edge between two visible facets loses both
    // and disappears.
    for (const int facet : visible) {
      facets.erase(facet);
      for (auto record = edges.begin(); record != edges.end();) {
        auto& [first, second] = record->second;
        if (first == facet) first = -1;
        if (second == facet) second = -1;
        record = first == -1 && second == -1 ? edges.erase(record) : std::next(record);
      }
    }
    for (const auto& [edge, count] : seen) {
      if (count != 1) continue;
      const int facet = _counter++;
      // Keeping the edge's direction from the removed facet makes the new one face outwards as
      // well. The key order of seen decides which number each new facet gets.
      facets[facet] = {edge.From(), edge.To(), point};
      Record(EdgeKey(edge.To(), point), facet);
      Record(EdgeKey(point, edge.From()), facet);
      Record(edge, facet);
    }
  }

  const Points& _points;
  int _counter = 0;
};

Points ScannedTorus(int segments, int minorSegments) {
  Points points = Moved(TorusMesh(4, 1.5, segments, minorSegments).points);
  Random random(7);
  for (VKMMathPoint& point : points) point += random.Vector(0.02);
  return points;
}

/// A grid on the faces of a block, unmoved so that many points fall exactly in the planes and on
/// the edges of facets built before them, and repeated.
Points ExactlyCoplanarGrid() {
  Points points = BoxMesh({-2, 1, 3}, {2, 4, 5}, 4).points;
  const Points twice = points;
  points.insert(points.end(), twice.rbegin(), twice.rend());
  return points;
}

Points CloudWithInnerPoints() {
  Random random(3);
  Points points;
  for (int i = 0; i < 600; ++i) {
    points.push_back(VKMMathPoint(random.Direction() * (i % 3 ? 5.0 : random.Uniform(0, 5))));
  }
  return Moved(points);
}

/// So thin that the centroid of any four corners rounds onto a face, which leaves the hull no
/// inner point to locate the others from. Unmoved, to keep the smallest height there is.
Points ThinnerThanRounding() {
  return {VKMMathPoint(0, 0, 0),      VKMMathPoint(1, 0, 0),        VKMMathPoint(0, 1, 0),
          VKMMathPoint(1, 1, 5e-324), VKMMathPoint(2, 2, 0),        VKMMathPoint(0.3, 0.2, 0),
          VKMMathPoint(-1, 0.5, 0),   VKMMathPoint(0.5, -1, 5e-324)};
}

TEST(ConvexHull3D, NumbersWindsAndRecordsAsTheInsertionThatTestsEveryFacet) {
  const struct {
    const char* name;
    Points points;
  } cases[] = {
      {"torus in scan order", ScannedTorus(60, 24)},
      {"exactly coplanar grid", ExactlyCoplanarGrid()},
      {"cloud with inner points", CloudWithInnerPoints()},
      {"tilted sphere", Moved(IcosphereMesh(3, 3).points)},
      {"thinner than rounding", ThinnerThanRounding()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::srand(11);
    VKMCldConvexHull3DOper hull(&c.points);
    ASSERT_TRUE(hull.ComputeConvexHull3D());
    std::srand(11);
    const SlowHull slow(c.points);

    ASSERT_EQ(hull.GetFacetsConvexHull().size(), slow.facets.size());
    for (const auto& [number, facet] : hull.GetFacetsConvexHull()) {
      ASSERT_TRUE(slow.facets.contains(number)) << number;
      EXPECT_EQ(facet.key.Winding(),
                TriangleKey(slow.facets.at(number)[0], slow.facets.at(number)[1],
                            slow.facets.at(number)[2])
                    .Winding());
    }
    ASSERT_EQ(hull.GetFacetGestion().size(), slow.edges.size());
    // Both maps are walked in step, so the order of the keys is tested too; the size check above
    // keeps ours from passing the end.
    for (auto ours = hull.GetFacetGestion().begin(); const auto& [edge, slots] : slow.edges) {
      EXPECT_EQ(ours->first.first, edge.first);
      EXPECT_EQ(ours->first.second, edge.second);
      EXPECT_EQ(ours->first.orientation, edge.orientation);
      EXPECT_EQ(ours->second, slots);
      ++ours;
    }
  }
}

}  // namespace
}  // namespace vkm::test
