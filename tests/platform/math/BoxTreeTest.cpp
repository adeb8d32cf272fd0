/*
 * Compares the searches of BoxTree with brute force over the same elements, kept in a map from
 * number to Simplex. The tree is built in one go, then edited in step with the map, and its
 * nearest, line, box and plane searches must agree with a plain scan. Numbers and points are
 * compared exactly, so ties must be settled alike too: the lowest number wins. Separate tests
 * cover extreme coordinates, bad input, a slanting query triangle and lines aimed at shared edges
 * and corners.
 */
#include "platform/math/BoxTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/support/Near.h"
#include "tests/support/Random.h"

namespace vkm::test {
namespace {

using Elements = std::map<int, Simplex>;

/// Triangles, segments and points, with collinear, repeated and coincident corners among them.
Simplex RandomSimplex(Random& random, const VKMMathPoint& centre) {
  const VKMMathPoint a = centre + random.Vector(10);
  const VKMMathPoint b = a + random.Vector(2);
  const VKMMathPoint c = a + random.Vector(2);
  // Proper triangles fill three of the ten places to be drawn more often. The last choice is the
  // bare centre, which recurs among the elements and so gives exact ties in distance.
  const Simplex choices[] = {{a, b, c}, {a, b, c},      {a, b, c},  {a, b, Lerp(a, b, 0.3)},
                             {a, b, a}, {a, a, a},      Simplex(a), {a, b},
                             {a, a},    Simplex(centre)};
  return choices[random.Integer(0, std::size(choices) - 1)];
}

// Stores three corners for each simplex, even a point or a segment, so the element at position 2
// uses corners 6, 7 and 8; cornerCount tells the tree how many of them matter.
BoxTree BuiltAtOnce(const Elements& elements) {
  std::vector<VKMMathPoint> points;
  std::vector<BoxTree::Element> list;
  for (const auto& [number, simplex] : elements) {
    const int first = static_cast<int>(points.size());
    points.insert(points.end(), simplex.corners.begin(), simplex.corners.end());
    list.push_back({number, {first, first + 1, first + 2}, simplex.cornerCount});
  }
  return {points, list};
}

template <class Predicate>
std::vector<int> NumbersWhere(const Elements& elements, const Predicate& predicate) {
  std::vector<int> numbers;
  for (const auto& [number, simplex] : elements) {
    if (predicate(simplex)) numbers.push_back(number);
  }
  return numbers;
}

/// `reach` answers the point that a search finds on one element, if any.
template <class Reach>
void ExpectNearestOfAll(const std::optional<ElementHit>& hit, const Elements& elements,
                        const Reach& reach) {
  std::optional<ElementHit> best;
  for (const auto& [number, simplex] : elements) {
    const std::optional<SimplexPoint> point = reach(number, simplex);
    // The map runs in ascending order and the comparison is strict, so of equally near elements
    // the lowest number stays.
    if (point && (!best || point->squareDistance < best->squareDistance)) best = {*point, number};
  }
  ASSERT_EQ(hit.has_value(), best.has_value());
  if (!best) return;
  EXPECT_EQ(hit->number, best->number);
  EXPECT_EQ(hit->point, best->point);
}

// Takes in all three corners whatever the cornerCount, so unused corners must not lie outside the
// box of the used ones.
std::array<VKMMathPoint, 2> BoxOf(const Simplex& simplex) {
  const auto& [a, b, c] = simplex.corners;
  return {ComponentMin(ComponentMin(a, b), c), ComponentMax(ComponentMax(a, b), c)};
}

void ExpectLineSearchesEqualBruteForce(const BoxTree& tree, const Elements& elements,
                                       const LineProbe& line, double radius) {
  ExpectNearestOfAll(tree.NearestOnLine(line, radius), elements, [&](int, const Simplex& simplex) {
    // The radius widens only points and segments; a triangle has to be hit by the line itself.
    return line.Hit(simplex, simplex.cornerCount == 3 ? 0.0 : radius);
  });
}

void ExpectRegionSearchesEqualBruteForce(const BoxTree& tree, const Elements& elements,
                                         const VKMMathPoint& point, const VKMMathVector& normal) {
  const VKMMathPoint far = point + VKMMathVector(3, 5, 4);
  EXPECT_EQ(tree.InBox(point, far), NumbersWhere(elements, [&](const Simplex& simplex) {
              const auto [low, high] = BoxOf(simplex);
              // The first test says low <= far and the second high >= point, on all three axes.
              // Boxes that merely touch therefore count as overlapping.
              return ComponentMin(low, far) == low && ComponentMax(high, point) == high;
            }));
  // The tree gets a normal seven times as long as the one used for the heights below, so the
  // result must not depend on its length: 0.1 stays a true distance.
  EXPECT_EQ(tree.NearPlane(point, 7 * normal, 0.1),
            NumbersWhere(elements, [&](const Simplex& simplex) {
              const auto box = BoxOf(simplex);
              std::vector<double> heights;
              for (int at = 0; at < 8; ++at) {
                // The three bits of `at` pick the low or high side on x, y and z: 5 is binary 101
                // and gives high x, low y, high z.
                const VKMMathPoint corner(box[at & 1].x, box[at >> 1 & 1].y, box[at >> 2].z);
                heights.push_back(Dot(corner - point, normal));
              }
              return std::ranges::min(heights) <= 0.1 && std::ranges::max(heights) >= -0.1;
            }));
}

void ExpectEqualsBruteForce(const BoxTree& tree, const Elements& elements, Random& random,
                            const VKMMathPoint& centre) {
  ASSERT_EQ(tree.Size(), std::ssize(elements));
  for (int query = 0; query < 40; ++query) {
    // The first query sits exactly on the centre, where elements may coincide. Later multiples of
    // five range up to 500 out, far beyond the elements; the rest stay among them.
    const VKMMathPoint point = query == 0 ? centre : centre + random.Vector(query % 5 ? 11 : 500);
    ExpectNearestOfAll(tree.Nearest(point), elements,
                       [&](int, const Simplex& simplex) { return NearestPoint(simplex, point); });
    const auto isOdd = [](int number) { return number % 2 == 1; };
    ExpectNearestOfAll(tree.Nearest(point, 1.5, isOdd), elements,
                       [&](int number, const Simplex& simplex) {
                         const SimplexPoint nearest = NearestPoint(simplex, point);
                         // The search takes a distance, 1.5, but hits carry its square, hence
                         // 2.25. The limit itself still counts.
                         const bool counts = isOdd(number) && nearest.squareDistance <= 2.25;
                         return counts ? std::optional(nearest) : std::nullopt;
                       });
    // Every fourth query runs along a coordinate axis, where two components of the direction are
    // zero: queries 0, 4 and 8 take axes 0, 1 and 2.
    const VKMMathVector direction = query % 4 ? random.Direction() : VKMMathVector::Axis(query % 3);
    ExpectLineSearchesEqualBruteForce(tree, elements, {point, direction}, query % 2 ? 0.4 : 0.0);
    ExpectRegionSearchesEqualBruteForce(tree, elements, point, direction);
  }
}

TEST(BoxTree, EqualsBruteForceWhenBuiltAndAfterEdits) {
  // The second centre is so far out that neighbouring floats near 5e6 lie 0.5 apart, coarse beside
  // elements only a few units wide.
  for (const VKMMathPoint centre : {VKMMathPoint(1, -2, 3), VKMMathPoint(6e5, 5e6, 300)}) {
    Random random;
    Elements elements;
    for (int number = 0; number < 1400; number += 2) {
      // One number out of each pair is used, which gives 700 elements with gaps, odd and even
      // mixed.
      elements.emplace(number + random.Integer(0, 1), RandomSimplex(random, centre));
    }
    BoxTree tree = BuiltAtOnce(elements);
    ExpectEqualsBruteForce(tree, elements, random, centre);

    for (int edit = 0; edit < 4000; ++edit) {
      const int number = random.Integer(0, 1600);
      if (random.Integer(0, 1) == 0) {
        // Remove must report whether the number was held, just as erase does; about half of the
        // drawn numbers are absent at first.
        ASSERT_EQ(tree.Remove(number), elements.erase(number) == 1);
      } else {
        elements.insert_or_assign(number, RandomSimplex(random, centre));
        // Add also replaces an element already held under that number, and reports success either
        // way.
        ASSERT_TRUE(tree.Add(number, elements.at(number)));
      }
    }
    // Opens a gap of 33 numbers at 500: element 499 keeps its number, while 500 becomes 533.
    tree.InsertNumbers(500, 33);
    Elements raised;
    for (const auto& [number, simplex] : elements) {
      raised.emplace(number < 500 ? number : number + 33, simplex);
    }
    ExpectEqualsBruteForce(tree, raised, random, centre);

    // Emptying the tree and refilling it with the unshifted elements shows that nothing of the old
    // numbering or boxes lingers.
    for (const auto& [number, simplex] : raised) ASSERT_TRUE(tree.Remove(number));
    ExpectEqualsBruteForce(tree, {}, random, centre);
    for (const auto& [number, simplex] : elements) tree.Add(number, simplex);
    ExpectEqualsBruteForce(tree, elements, random, centre);
  }
}

TEST(BoxTree, CopesWithCoordinatesBeyondSinglePrecision) {
  Random random;
  Elements elements;
  for (int number = 0; number < 200; ++number) {
    // The scales run from 1e-100 to 1e99, while a float overflows beyond about 3.4e38 and drops to
    // zero below about 1e-45. Each point must still be found as its own nearest.
    elements.emplace(number, Simplex(random.Point(std::pow(10.0, number - 100))));
  }
  BoxTree grown;
  for (const auto& [number, simplex] : elements) grown.Add(number, simplex);
  const BoxTree built = BuiltAtOnce(elements);
  for (const auto& [number, simplex] : elements) {
    EXPECT_EQ(built.Nearest(simplex.corners[0]).value().number, number);
    EXPECT_EQ(grown.Nearest(simplex.corners[0]).value().number, number);
  }
}

TEST(BoxTree, LeavesOutBadElementsAndFindsNothingForBadQueries) {
  const VKMMathPoint bad(NAN, 0, 0);
  // Only the first element numbered 3 is accepted. The others, in order, use the NaN point, an
  // index past the four points, a negative index, a negative number, and a number already taken.
  const BoxTree::Element elements[] = {{0, {0, 1, 3}},  {1, {0, 1, 4}}, {2, {0, -1, 2}},
                                       {-1, {0, 1, 2}}, {3, {0, 1, 2}}, {3, {0}, 1}};
  BoxTree tree({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, bad}, elements);
  EXPECT_EQ(tree.Size(), 1);
  // Inside proves that the triangle was kept, not the later point that shares its number.
  EXPECT_EQ(tree.Nearest({0.2, 0.2, 1}).value().part, SimplexPart::Inside);
  EXPECT_FALSE(tree.Nearest(bad));
  // The square of 1e300 overflows a double, so no finite distance can be compared.
  EXPECT_FALSE(tree.Nearest({1e300, 0, 0}));
  EXPECT_FALSE(tree.NearestOnLine({{0, 0, 0}, {0, 0, 0}}));
  EXPECT_FALSE(tree.NearestOnLine({{0, 0, 0}, {0, 0, INFINITY}}));
  EXPECT_TRUE(tree.InBox(bad, {1, 1, 1}).empty());
  EXPECT_FALSE(tree.Add(-1, Simplex({0, 0, 0})));
  EXPECT_FALSE(tree.Add(3, Simplex(bad)));
  // A refused Add still drops the element that the number held before.
  EXPECT_FALSE(tree.Contains(3));
}

TEST(BoxTree, TestsALongObliqueTriangleAndNotItsBox) {
  Random random;
  Elements elements;
  for (int number = 0; number < 5000; ++number) elements.emplace(number, Simplex(random.Point(10)));
  // The box of this thin triangle spans -10 to 10 on all axes, so a search by box alone would
  // return far too many points.
  const Simplex ribbon({-10, -10, -10}, {10, 10, 10}, {10, 8, 10});
  const auto within = [&](double distance) {
    return NumbersWhere(elements, [&](const Simplex& point) {
      return NearestPoint(ribbon, point.corners[0]).squareDistance <= distance * distance;
    });
  };
  const std::vector<int> found = BuiltAtOnce(elements).NearSimplex(ribbon, 0.5);
  ASSERT_GT(within(0.5).size(), 10u);
  // NearSimplex may return too much but not too little: all points within 0.5 must be there, and
  // none beyond 1.0. Both lists must be ascending for includes to work.
  EXPECT_TRUE(std::ranges::includes(found, within(0.5)));
  EXPECT_TRUE(std::ranges::includes(within(1.0), found));
}

TEST(BoxTree, LinesAimedAtEdgesAndVerticesHitTheLowestTriangleThere) {
  constexpr int kSide = 9;
  Random random;
  std::vector<VKMMathPoint> points;
  std::vector<BoxTree::Element> triangles;
  for (int at = 0; at < kSide * kSide; ++at) {
    const VKMMathVector local(at % kSide * 0.37, at / kSide * 0.41, random.Uniform(0, 0.05));
    points.push_back(VKMMathPoint(130, -70, 20) + local.Rotated({1, 2, 3}, 0.7));
    // Points of the first row and column only serve as corners. Each later point closes a cell of
    // two triangles that share the diagonal from at - 1 to at - kSide; point 10 gives {10, 9, 1}
    // and {9, 0, 1}.
    if (at % kSide == 0 || at < kSide) continue;
    const int number = static_cast<int>(triangles.size());
    triangles.push_back({number, {at, at - 1, at - kSide}});
    triangles.push_back({number + 1, {at - 1, at - kSide - 1, at - kSide}});
  }
  const BoxTree tree(points, triangles);
  const VKMMathVector up = VKMMathVector::Axis(2).Rotated({1, 2, 3}, 0.7);

  for (const BoxTree::Element& triangle : triangles) {
    for (int side = 0; side < 3; ++side) {
      for (const double ratio : {0.0, random.Uniform(0.1, 0.9)}) {
        const VKMMathPoint aim =
            Lerp(points[triangle.corners[side]], points[triangle.corners[(side + 1) % 3]], ratio);
        // Side 0 is approached from 3 below the surface, the others from about 900 above, so the
        // rounding of a distant origin is tested too.
        const VKMMathPoint origin = aim + (side == 0 ? -3.0 : 900.0) * (up + random.Vector(0.4));
        const LineProbe line(origin, aim - origin);
        const auto hit = tree.NearestOnLine(line);
        ASSERT_TRUE(hit);
        EXPECT_TRUE(Near(hit->point, aim, 1e-10));
        EXPECT_EQ(hit->part, ratio == 0.0 ? SimplexPart::Corner : SimplexPart::Edge);
        // A neighbour with a lower number may share the edge or corner aimed at, and then it must
        // be the one reported.
        EXPECT_LE(hit->number, triangle.number);
      }
    }
  }
}

}  // namespace
}  // namespace vkm::test
