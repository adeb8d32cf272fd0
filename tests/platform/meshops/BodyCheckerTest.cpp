/*
 * Builds bodies from a single mesh or a single polyline, runs the checker and compares the codes
 * it leaves in the body's geometric and topological diagnoses. Sound shapes must leave both lists
 * empty, while tables of small shapes pin down which contacts count as crossings and which defect
 * gets which code. Many cases come in pairs that differ by as little as 1e-12, so the decisions
 * leave no room for a coarse tolerance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/meshops/check/VKMPolyBodyToVKMBodyChecker.h"
#include "platform/poly/VKMPolyBody.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Geo = VKMPolyBodyGeoDiagnosis;
using Top = VKMPolyBodyDiagnosis;
using GeoCodes = std::vector<Geo::Error>;
using TopCodes = std::vector<Top::Error>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The return value is zero exactly when both lists are expected empty. The lists must match in
// order and number, so a defect found three times needs its code three times.
void ExpectFindings(VKMPolyBody& body, const GeoCodes& geometric, const TopCodes& topological) {
  EXPECT_EQ(VKMPolyBodyToVKMBodyChecker::Check(body) == 0,
            geometric.empty() && topological.empty());
  EXPECT_EQ(body.GetGeoDiagnosis().errors, geometric);
  EXPECT_EQ(body.GetDiagnosis().errors, topological);
}

void ExpectFindings(const IndexedMesh& mesh, const GeoCodes& geometric,
                    const TopCodes& topological = {}) {
  const auto body = MakeRef<VKMPolyBody>();
  body->MakeFace(MakePolyMesh(mesh));
  VKMPolyBodyToVKMBodyChecker::Check(*body);  // The next check replaces its findings.
  ExpectFindings(*body, geometric, topological);
}

TEST(BodyChecker, PassesSoundMeshesHoweverSmall) {
  for (const IndexedMesh& mesh : {GridMesh(6, 6, 1e-9), BoxMesh({}, {1, 2, 3}, 3), TorusMesh(5, 2),
                                  ConeMesh(1, 0, 1e-6), Unwelded(DiscMesh(2))}) {
    ExpectFindings(mesh, {});
    // The motion gives the coordinates rounded values, so a mesh must pass without the help of
    // axis-aligned numbers.
    ExpectFindings(Moved(mesh, kSkewMotion), {});
  }
}

TEST(BodyChecker, DecidesEveryKindOfContactBetweenTriangles) {
  // The fixed triangle lies in z = 0 with its right angle at a. The others meet it in space, in
  // its plane, at the corner a, or along the side from a to b.
  const VKMMathPoint a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
  const struct {
    const char* name;
    std::array<VKMMathPoint, 3> other;
    bool crosses;
  } cases[] = {{"piercing", {{{1, 1, -1}, {1, 1, 1}, {2, 5, 1}}}, true},
               {"touching the inside", {{{1, 1, 0}, {1, 2, 1}, {2, 1, 1}}}, true},
               {"passing over", {{{1, 1, 1}, {5, 5, -1}, {5, 6, -1}}}, false},
               {"coplanar within", {{{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}}, true},
               {"coplanar apart", {{{3, 3, 0}, {5, 0, 0}, {0, 5, 0}}}, false},
               {"corner, above", {{a, {2, 1, 1}, {1, 2, 1}}}, false},
               {"corner, upright", {{a, {1, 1, 1}, {1, 1, 2}}}, false},
               {"corner, cutting", {{a, {2, 1, 1}, {1, 2, -1}}}, true},
               {"corner, coplanar around", {{a, {9, -1, 0}, {-1, 9, 0}}}, true},
               {"corner, coplanar opposite", {{a, {-4, 0, 0}, {0, -4, 0}}}, false},
               {"corner, along a side", {{a, {2, 0, 0}, {1, -1, 0}}}, true},
               {"side, nearly folded", {{a, b, {1, 1, 1e-12}}}, false},
               {"side, folded", {{a, b, {1, 1, 0}}}, true},
               {"side, flat", {{a, b, {1, -1, 0}}}, false},
               {"same place", {{a, b, c}}, true}};
  for (const auto& [name, other, crosses] : cases) {
    SCOPED_TRACE(name);
    // The triangles share no index, even where corners coincide, so the checker has to recognise a
    // common corner or side by its position.
    IndexedMesh mesh{{a, b, c, other[0], other[1], other[2]}, {{0, 1, 2}, {3, 4, 5}}};
    // Each list starts sorted and wraps back to sorted, so the loops visit all 6 by 6 corner
    // orders. With the triangles also swapped, that makes 72 checks per case with one expected
    // answer.
    do {
      do {
        // The flag serves as the count: one code if the triangles cross, none otherwise.
        const GeoCodes expected(crosses, Geo::kFaceSelfIntersecting);
        ExpectFindings(mesh, expected);
        ExpectFindings({mesh.points, {mesh.triangles[1], mesh.triangles[0]}}, expected);
      } while (std::ranges::next_permutation(mesh.triangles[1]).found);
    } while (std::ranges::next_permutation(mesh.triangles[0]).found);
  }
}

TEST(BodyChecker, NamesEachDefectOfAMesh) {
  const std::vector<VKMMathPoint> points{{0, 0, 0}, {2, 0, 0}, {0, 2, 0},   {0, -2, 0},
                                         {0, 0, 2}, {1, 0, 0}, {kNaN, 0, 0}};
  // The second triangle has its corners on one line, the third repeats a point and the fourth has
  // a NaN, hence three codes. The first two both run along their common side from point 2 to point
  // 0, where consistent neighbours would run opposite ways.
  ExpectFindings({points, {{0, 1, 2}, {0, 3, 2}, {0, 5, 5}, {3, 4, 6}}},
                 GeoCodes(3, Geo::kFaceDegenerateTriangles), {Top::kFaceNonConsistentOrientation});
  // Three triangles meet at the side between points 0 and 1.
  ExpectFindings({points, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}}, {}, {Top::kFaceNonManifoldSurface});
  // The same three indices in reverse order are a duplicate and not a crossing, unlike two
  // coinciding triangles with indices of their own.
  ExpectFindings({points, {{0, 1, 2}, {2, 1, 0}}}, {}, {Top::kFaceDuplicateTriangles});
}

TEST(BodyChecker, NamesEachDefectOfAPolyline) {
  const GeoCodes crossing{Geo::kEdgeSelfIntersecting};
  const GeoCodes degenerate{Geo::kEdgeDegenerateBars};
  // The crossing lines meet at (1, 1, 1). Raising one end by 1e-12 lifts the second line there by
  // half as much, which is enough to pass over. An open loop may end where it began, and a closed
  // line also has the segment from its last point to its first, which is the one that crosses in
  // its case.
  const struct {
    const char* name;
    std::vector<VKMMathPoint> points;
    bool isClosed;
    GeoCodes expected;
  } cases[] = {{"straight", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, false, {}},
               {"loop", {{0, 0, 0}, {2, 0, 2}, {2, 2, 2}, {0, 0, 0}}, false, {}},
               {"passing over", {{0, 0, 0}, {2, 2, 2}, {2, 0, 2}, {0, 2, 1e-12}}, false, {}},
               {"crossing", {{0, 0, 0}, {2, 2, 2}, {2, 0, 2}, {0, 2, 0}}, false, crossing},
               {"closing across", {{2, 2, 2}, {2, 0, 2}, {0, 2, 0}, {0, 0, 0}}, true, crossing},
               {"turning back", {{0, 0, 0}, {2, 2, 2}, {1, 1, 1}}, false, crossing},
               {"standing still", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, degenerate},
               {"not finite", {{0, 0, 0}, {kNaN, 0, 0}}, false, degenerate},
               {"one point", {{1, 2, 3}}, false, degenerate}};
  for (const auto& [name, points, isClosed, expected] : cases) {
    SCOPED_TRACE(name);
    const auto line = VKMRef<VKMPolyLine>::Adopt(VKMPolyLine::New(Poly::Double, isClosed));
    for (const VKMMathPoint& point : points) line->AddVertex(point);
    const auto body = MakeRef<VKMPolyBody>();
    VKMPolyVertex* vertex =
        body->MakeVertex(VKMRef<VKMIPolyPoint>::Adopt(VKMPolyCurveVertex::New(line, 1)));
    // One vertex serves as both ends of the edge, for open lines too, and no topological code is
    // expected for it.
    body->MakeEdge(line, vertex, vertex);
    ExpectFindings(*body, expected, {});
  }
}

}  // namespace
}  // namespace vkm::test
