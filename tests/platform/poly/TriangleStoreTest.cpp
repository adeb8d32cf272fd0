#include "platform/poly/TriangleStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <numeric>

#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/poly/internal/Adjacency.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Numbers = std::vector<int>;
using Scope = TriangleStore::Scope;

/// The vertices of a mesh with one of them hidden.
struct WithHiddenVertex : VertexSource {
  explicit WithHiddenVertex(const IndexedMesh& arrays) { AppendIndexedMesh(store, arrays); }

  int MaxVertexNumber() const override { return static_cast<int>(points.size()); }
  int ValidVertexCount() const override { return MaxVertexNumber(); }
  bool IsVertexValid(int vertex) const override {
    return vertex > 0 && vertex <= MaxVertexNumber();
  }
  bool IsVertexActive(int vertex) const override { return vertex != hidden; }
  VKMMathPoint VertexPosition(int vertex) const override { return points.at(vertex - 1); }
  int AppendVertex(const VKMMathPoint& position) override {
    points.push_back(position);
    return MaxVertexNumber();
  }
  void MoveVertex(int, const VKMMathPoint&) override {}
  void EraseVertex(int) override {}

  std::vector<VKMMathPoint> points;
  int hidden = 0;
  TriangleStore store{*this};
};

/// Three triangles on the edge from vertex 1 to vertex 2.
IndexedMesh ThreePages() {
  return {{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
          {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}}};
}

/// The same vertices and triangles under the same numbers, in a mesh that has no caches yet.
VKMRef<VKMIPolyMesh> BuiltAfresh(const VKMIPolyMesh& mesh) {
  auto fresh = MakePolyMesh();
  for (int vertex = 1; vertex <= mesh.GetMaxVertexNumber(); ++vertex) {
    fresh->AddVertex(mesh.GetVertexPosition(vertex));
  }
  for (int triangle = 1; triangle <= mesh.GetMaxTriangleNumber(); ++triangle) {
    const bool isValid = mesh.IsTriangleValid(triangle);
    fresh->Store().AddTriangle(isValid ? mesh.GetTriangleVertices(triangle)
                                       : TriangleCorners{1, 1, 1});
    if (!isValid) fresh->RemoveTriangle(triangle);
  }
  return fresh;
}

void EditAtRandom(VKMIPolyMesh& mesh, Random& random) {
  TriangleStore& store = mesh.Store();
  const int triangle = random.Integer(1, store.MaxTriangleNumber());
  const int vertex = random.Integer(1, mesh.GetMaxVertexNumber());
  const auto [a, b, c] = store.Corners(triangle);
  const std::function<void()> edits[] = {
      [&] { store.RemoveTriangle(triangle); },
      [&] {
        store.AddTriangle({a, b, vertex});
      },
      [&] {
        store.AddTriangle({b, a, mesh.AddVertex(random.Point(3))});
      },
      [&] {
        store.SetTriangle(triangle, {a, vertex, c});
      },
      [&] { store.FlipEdge(a, b); },
      [&] { store.FlipEdge(c, b); },
      [&] { store.ReverseTriangle(triangle); },
      [&] {
        store.AddTriangle({a, a, b});
      },
      [&] { store.ReverseAll(); },
      [&] { mesh.SetVertexPosition(vertex, random.Point(3)); },
      [&] { store.RemoveVertex(vertex % 3 == 0 ? vertex : 0); },
      // The lowest triangle of a piece anchors its flags, and a triangle alone is a piece.
      [&] {
        const Numbers triangles = store.Triangles();
        if (!triangles.empty()) store.RemoveTriangle(triangles[triangles.size() % 2 == 0 ? 0 : 1]);
      },
      [&] {
        const auto add = [&] { return mesh.AddVertex(random.Point(3)); };
        store.AddTriangle({add(), add(), add()});
      },
      [&] {
        if (!store.IsValid(triangle)) return;
        const auto [first, second, third] = store.CornerPositions(triangle);
        const int centre = mesh.AddVertex(Centroid(first, second, third));
        store.SetTriangle(triangle, {a, b, centre});
        store.AddTriangle({b, c, centre});
        store.AddTriangle({c, a, centre});
      },
  };
  edits[random.Integer(0, std::size(edits) - 1)]();
}

// A torus of `TorusMesh` holds 2 triangles for each segment in turn about each circle of the
// tube: the triangles of a ring along one circle, or about the tube at one segment.
Numbers RingAlongCircle(int segments, int circle) {
  Numbers ring(2 * segments);
  std::iota(ring.begin(), ring.end(), 1 + 2 * segments * circle);
  return ring;
}

Numbers RingAboutTube(int segments, int circles, int segment) {
  Numbers ring;
  for (int circle = 0; circle < circles; ++circle) {
    for (const int half : {0, 1}) ring.push_back(1 + 2 * (segments * circle + segment) + half);
  }
  return ring;
}

// A torus of `segments` by `circles`, tilted and off the origin, with half of its triangles turned
// at random: a mixed winding that still reads as one.
VKMRef<VKMIPolyMesh> ShuffledTorus(int segments, int circles, Random& random) {
  auto mesh = MakePolyMesh(Moved(TorusMesh(2, 1, segments, circles), kSkewMotion));
  TriangleStore& store = mesh->Store();
  for (int triangle = 1; triangle <= store.MaxTriangleNumber(); ++triangle) {
    if (random.Integer(0, 1) == 1) store.ReverseTriangle(triangle);
  }
  return mesh;
}

// The triangles at each vertex and on each edge, listed from the corners alone.
void ExpectAdjacencyOfBruteForce(const TriangleStore& store) {
  std::map<int, Numbers> atVertex;
  std::map<MeshEdge, Numbers> onEdge;
  for (const int triangle : store.Triangles()) {
    const TriangleCorners corners = store.Corners(triangle);
    for (int corner = 0; corner < 3; ++corner) {
      const bool isRepeated =
          std::ranges::count(corners.begin(), corners.begin() + corner, corners[corner]) > 0;
      if (!isRepeated) atVertex[corners[corner]].push_back(triangle);
    }
    for (int side = 0; side < 3 && !RepeatsVertex(corners); ++side) {
      const auto [low, high] = std::minmax(corners[side], corners[NextCorner(side)]);
      onEdge[{low, high}].push_back(triangle);
    }
  }
  for (int vertex = 1; vertex <= store.Vertices().MaxVertexNumber(); ++vertex) {
    ASSERT_EQ(store.TrianglesAround(vertex), atVertex[vertex]);
  }
  for (const int triangle : store.Triangles()) {
    const TriangleCorners corners = store.Corners(triangle);
    for (int side = 0; side < 3; ++side) {
      const auto [low, high] = std::minmax(corners[side], corners[NextCorner(side)]);
      const Numbers& sharing = onEdge[{low, high}];
      const bool isPaired = sharing.size() == 2 && !RepeatsVertex(corners);
      ASSERT_EQ(store.Neighbours(triangle)[side],
                isPaired ? sharing[0] + sharing[1] - triangle : 0);
    }
  }
  std::vector<MeshEdge> edges;
  std::vector<MeshEdge> crowded;
  for (const auto& [edge, sharing] : onEdge) {
    if (sharing.empty()) continue;
    ASSERT_EQ(store.TrianglesOfEdge(edge[1], edge[0]), sharing);
    edges.push_back(edge);
    if (sharing.size() > 2) crowded.push_back(edge);
  }
  std::vector<MeshEdge> listed = store.Edges();
  std::vector<MeshEdge> listedCrowded = store.NonManifoldEdges();
  std::ranges::sort(listed);
  std::ranges::sort(listedCrowded);
  ASSERT_EQ(listed, edges);
  ASSERT_EQ(listedCrowded, crowded);
}

void ExpectSameTopology(const TriangleStore& store, const TriangleStore& fresh) {
  ASSERT_EQ(store.IsOriented(), fresh.IsOriented());
  for (const int triangle : fresh.Triangles()) {
    ASSERT_EQ(store.Neighbours(triangle), fresh.Neighbours(triangle));
    ASSERT_EQ(store.OrientationFlag(triangle), fresh.OrientationFlag(triangle));
  }
  const std::vector<MeshBorder> borders = store.FreeBorders();
  ASSERT_TRUE(std::ranges::equal(borders, fresh.FreeBorders(), {}, &MeshBorder::vertices,
                                 &MeshBorder::vertices));
  std::vector<MeshEdge> chained;
  for (const auto& [vertices, closed] : borders) {
    for (std::size_t index = closed ? 0 : 1; index < vertices.size(); ++index) {
      const auto [low, high] =
          std::minmax(vertices[index], vertices[(index + vertices.size() - 1) % vertices.size()]);
      chained.push_back({low, high});
    }
  }
  std::vector<MeshEdge> free = store.Edges();
  std::erase_if(free, [&](MeshEdge e) { return store.TrianglesOfEdge(e[0], e[1]).size() != 1; });
  std::ranges::sort(chained);
  std::ranges::sort(free);
  ASSERT_EQ(chained, free);
}

void ExpectRandomEditsMatchAFreshMesh(VKMIPolyMesh& mesh, Random& random, int rounds = 300) {
  const TriangleStore& store = mesh.Store();
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    EditAtRandom(mesh, random);
    const auto fresh = BuiltAfresh(mesh);
    if (round % 30 == 0) ExpectAdjacencyOfBruteForce(store);
    ExpectSameTopology(store, fresh->Store());
    const VKMMathPoint probe = random.Point(4);
    const MeshLocation found = store.NearestLocation(probe).value();
    ASSERT_NEAR(found.distance, DistanceToMesh(ArraysOf(mesh), probe), 1e-12);
    ASSERT_EQ(found.triangle, fresh->Store().NearestLocation(probe)->triangle);
    ASSERT_FALSE(::testing::Test::HasFailure());
  }
}

// Edits keep the orientation flags only where they can prove them; awkward starts try to fool
// that proof with pieces, fans of pages, a band that cannot be oriented and one cut open.
TEST(TriangleStore, AfterRandomEditsEqualsAMeshBuiltAfresh) {
  IndexedMesh cutBand = Moved(MoebiusMesh(3, 1, 12), VKMMathVector(0, 0, 4));
  cutBand.triangles.erase(cutBand.triangles.begin() + 5);
  const IndexedMesh awkward = Joined(Joined(ThreePages(), cutBand), MoebiusMesh(3, 1, 12));
  const struct {
    const char* name;
    IndexedMesh start;
    bool isShuffled;
  } cases[] = {
      {"common winding", TorusMesh(2, 1, 8, 5), false},
      {"shuffled winding", TorusMesh(2, 1, 8, 5), true},
      {"pages and bands, shuffled", awkward, true},
  };
  for (const auto& [name, start, isShuffled] : cases) {
    SCOPED_TRACE(name);
    Random random;
    const auto mesh = MakePolyMesh(start);
    TriangleStore& store = mesh->Store();
    for (int triangle = 1; isShuffled && triangle <= store.MaxTriangleNumber(); ++triangle) {
      if (random.Integer(0, 1) == 1) store.ReverseTriangle(triangle);
    }
    ExpectRandomEditsMatchAFreshMesh(*mesh, random);
  }
}

// Removing a ring of a torus cuts it where the ring closes, after which the two sides meet only
// the long way round: each order of removal, with edits of every kind between two rings, leaves
// the flags of a store built afresh, whether a search goes over clusters of triangles that no
// edit has touched, over ones that edits have touched, or over both.
TEST(TriangleStore, AfterRingsOfATorusAreRemovedEqualsAMeshBuiltAfresh) {
  constexpr int kSegments = 48;
  constexpr int kCircles = 16;
  const auto alongCircle = [](int circle) { return RingAlongCircle(kSegments, circle); };
  const auto aboutTube = [](int segment) { return RingAboutTube(kSegments, kCircles, segment); };
  // Each circle takes a step of 3 segments, which meets the next step at a corner only.
  const auto staircase = [](int start) {
    Numbers ring;
    for (int circle = 0; circle < kCircles; ++circle) {
      for (int step = 0; step < 3; ++step) {
        const int segment = (start + 3 * circle + step) % kSegments;
        for (const int half : {0, 1}) ring.push_back(1 + 2 * (kSegments * circle + segment) + half);
      }
    }
    return ring;
  };
  enum class Order { Stored, NewestFirst, Random };
  const struct {
    const char* name;
    std::function<Numbers(int)> ring;
    Order order;
    bool isTurnedFirst;  // an edit on every triangle leaves no cluster clean
  } cases[] = {
      {"along a circle, in stored order", alongCircle, Order::Stored, false},
      {"along a circle, newest first", alongCircle, Order::NewestFirst, false},
      {"along a circle, at random", alongCircle, Order::Random, false},
      {"about the tube, in stored order", aboutTube, Order::Stored, false},
      {"about the tube, newest first", aboutTube, Order::NewestFirst, false},
      {"about the tube, at random", aboutTube, Order::Random, false},
      {"about the tube, every triangle turned first", aboutTube, Order::Stored, true},
      {"a staircase", staircase, Order::Stored, false},
      {"a staircase, at random", staircase, Order::Random, false},
  };
  static_assert(kSegments == 3 * kCircles, "the staircase winds once about the tube");
  for (const auto& [name, ring, order, isTurnedFirst] : cases) {
    SCOPED_TRACE(name);
    Random random;
    const auto mesh = ShuffledTorus(kSegments, kCircles, random);
    TriangleStore& store = mesh->Store();
    ASSERT_TRUE(store.IsOriented());
    for (int triangle = 1; isTurnedFirst && triangle <= store.MaxTriangleNumber(); ++triangle) {
      store.ReverseTriangle(triangle);
    }
    // Clusters that a ring cuts in two fall into parts that later rings cut again.
    const Numbers starts =
        order == Order::Random ? Numbers{0, 5, 11, 2, 8, 14, 3, 9} : Numbers{0, 5, 11};
    for (const int start : starts) {
      Numbers triangles = ring(start);
      if (order == Order::NewestFirst) std::ranges::reverse(triangles);
      for (std::size_t index = triangles.size(); order == Order::Random && index > 1; --index) {
        std::swap(triangles[index - 1], triangles[random.Integer(0, static_cast<int>(index) - 1)]);
      }
      for (const int triangle : triangles) {
        SCOPED_TRACE(triangle);
        if (!store.IsValid(triangle)) continue;
        store.RemoveTriangle(triangle);
        const auto fresh = BuiltAfresh(*mesh);
        ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
      }
      ASSERT_NO_FATAL_FAILURE(ExpectRandomEditsMatchAFreshMesh(*mesh, random, 100));
    }
  }
}

// On a torus large enough for its clusters to fall into several groups, a circle cut open leaves
// the two sides joined only the long way round, across groups that no edit has touched; two rings
// about the tube then cut it into two halves that each span groups, dirty and clean.
TEST(TriangleStore, CutsAcrossGroupsOfClustersEqualAMeshBuiltAfresh) {
  constexpr int kSegments = 96;
  constexpr int kCircles = 32;
  for (const bool isRandom : {false, true}) {
    SCOPED_TRACE(isRandom ? "at random" : "in stored order");
    Random random;
    const auto mesh = ShuffledTorus(kSegments, kCircles, random);
    TriangleStore& store = mesh->Store();
    ASSERT_GT(store.ValidTriangleCount(), 2 * 32 * 64);
    ASSERT_TRUE(store.IsOriented());
    for (Numbers triangles : {RingAlongCircle(kSegments, 10), RingAboutTube(kSegments, kCircles, 0),
                              RingAboutTube(kSegments, kCircles, kSegments / 2)}) {
      for (std::size_t index = triangles.size(); isRandom && index > 1; --index) {
        std::swap(triangles[index - 1], triangles[random.Integer(0, static_cast<int>(index) - 1)]);
      }
      for (const int triangle : triangles) {
        SCOPED_TRACE(triangle);
        store.RemoveTriangle(triangle);
        const auto fresh = BuiltAfresh(*mesh);
        ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
      }
    }
    ASSERT_EQ(store.ConnectedPieces().size(), 2U);
  }
}

// Between cuts across groups of clusters, a ring put back triangle by triangle in either winding,
// flips and turns along another ring, and edits of every kind leave groups dirty beside clean
// ones: after each edit the flags are those of a store built afresh.
TEST(TriangleStore, EditsBetweenCutsAcrossGroupsEqualAMeshBuiltAfresh) {
  constexpr int kSegments = 96;
  constexpr int kCircles = 32;
  const auto aboutTube = [](int segment) { return RingAboutTube(kSegments, kCircles, segment); };
  Random random;
  const auto mesh = ShuffledTorus(kSegments, kCircles, random);
  TriangleStore& store = mesh->Store();
  ASSERT_TRUE(store.IsOriented());
  const auto expectAsAfresh = [&] {
    const auto fresh = BuiltAfresh(*mesh);
    ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
  };
  std::vector<TriangleCorners> taken;
  const auto cut = [&](Numbers ring) {
    for (std::size_t index = ring.size(); index > 1; --index) {
      std::swap(ring[index - 1], ring[random.Integer(0, static_cast<int>(index) - 1)]);
    }
    taken.clear();
    for (const int triangle : ring) {
      SCOPED_TRACE(triangle);
      if (!store.IsValid(triangle)) continue;
      taken.push_back(store.Corners(triangle));
      store.RemoveTriangle(triangle);
      ASSERT_NO_FATAL_FAILURE(expectAsAfresh());
    }
  };
  ASSERT_NO_FATAL_FAILURE(cut(aboutTube(0)));
  for (TriangleCorners corners : taken) {
    if (random.Integer(0, 1) == 1) corners = Reversed(corners);
    store.AddTriangle(corners);
    ASSERT_NO_FATAL_FAILURE(expectAsAfresh());
  }
  for (const int triangle : aboutTube(kSegments / 3)) {
    const auto [a, b, c] = store.Corners(triangle);
    if (random.Integer(0, 1) == 1) store.FlipEdge(a, b);
    if (random.Integer(0, 1) == 1) store.ReverseTriangle(triangle);
    ASSERT_NO_FATAL_FAILURE(expectAsAfresh());
  }
  ASSERT_NO_FATAL_FAILURE(cut(RingAlongCircle(kSegments, 10)));
  ASSERT_NO_FATAL_FAILURE(cut(aboutTube(2 * kSegments / 3)));
  ASSERT_NO_FATAL_FAILURE(cut(aboutTube(5 * kSegments / 6)));
  ASSERT_EQ(store.ConnectedPieces().size(), 2U);
  ASSERT_NO_FATAL_FAILURE(ExpectRandomEditsMatchAFreshMesh(*mesh, random, 20));
}

// Two rings about the tube of a torus cut it into halves that each span groups of clusters, and a
// fan over each rim closes them again: each half then bounds its volume and reads outwards, though
// most of its triangles are stored inwards, so the sums that a half takes with it when it is cut
// off must leave the other half's sums, open sides included, as a store built afresh has them.
TEST(TriangleStore, HalvesCutOffAcrossGroupsAndClosedAgainReadOutwards) {
  constexpr int kSegments = 96;
  constexpr int kCircles = 32;
  constexpr double kMajor = 2;
  const IndexedMesh torus = TorusMesh(kMajor, 1, kSegments, kCircles);
  const auto mesh = MakePolyMesh(Moved(torus, kSkewMotion));
  TriangleStore& store = mesh->Store();
  Random random;
  for (int triangle = 1; triangle <= store.MaxTriangleNumber(); ++triangle) {
    if (random.Integer(0, 9) < 7) store.ReverseTriangle(triangle);
  }
  ASSERT_GT(store.ValidTriangleCount(), 2 * 32 * 64);  // groups of up to 32 clusters of 64
  // A query after each edit keeps the flags following the edits.
  ASSERT_TRUE(store.IsOriented());
  for (const int segment : {5, 5 + kSegments / 2}) {
    for (const int triangle : RingAboutTube(kSegments, kCircles, segment)) {
      store.RemoveTriangle(triangle);
      ASSERT_TRUE(store.IsOriented());
    }
  }
  ASSERT_EQ(store.ConnectedPieces().size(), 2U);
  for (const MeshBorder& rim : store.FreeBorders()) {
    ASSERT_TRUE(rim.closed);
    VKMMathVector sum;
    for (const int vertex : rim.vertices) sum += mesh->GetVertexPosition(vertex).AsVector();
    const int centre =
        mesh->AddVertex(VKMMathPoint(sum / static_cast<double>(rim.vertices.size())));
    for (std::size_t index = 0; index < rim.vertices.size(); ++index) {
      store.AddTriangle(
          {rim.vertices[index], rim.vertices[(index + 1) % rim.vertices.size()], centre});
      ASSERT_TRUE(store.IsOriented());
    }
  }
  ASSERT_TRUE(store.IsClosed());
  const auto fresh = BuiltAfresh(*mesh);
  ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
  // Away from its core circle on the torus, as the tube's own normal points.
  for (int triangle = 1; triangle <= static_cast<int>(torus.triangles.size()); ++triangle) {
    if (!store.IsValid(triangle)) continue;
    const VKMMathPoint corner = torus.points[torus.triangles[triangle - 1][0]];
    const VKMMathVector radial = VKMMathVector(corner.x, corner.y, 0).Normalized();
    const VKMMathVector out = kSkewMotion * (corner.AsVector() - kMajor * radial);
    ASSERT_GT(Dot(store.TriangleNormal(triangle), out.Normalized()), 0.5) << triangle;
  }
}

// Two rings about the tube cut a torus into halves, wound mostly one way in one half and mostly
// the other way in the other, so that they read opposite ways once apart. Before the cut, a vertex
// in the middle of each half is sent far off, so that the few triangles about it, stored against
// their half's majority, hold most of its area: each half then reads their way. The half that the
// cut takes off changes piece, and its sums move with it: group by group on a torus of several
// groups of clusters that no edit has touched, cluster by cluster on a small one whose clusters
// fall into a single group, which an edit away from both halves' middles touches before the move.
// Later removals inside either half must find each of its triangles in its new piece, and so must
// the clusters made again once searches over touched ones have gone over as many triangles as the
// mesh holds, which the rings cut across each half bring about on the small torus.
TEST(TriangleStore, HalvesCutOffWholeGroupsOrClustersAtATimeKeepTheirPiecesAndSums) {
  const struct {
    const char* name;
    int segments;
    int circles;
    bool isGroupTouched;
  } cases[] = {{"several untouched groups", 192, 32, false},
               {"clean clusters of a touched group", 32, 16, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IndexedMesh torus = TorusMesh(2, 1, c.segments, c.circles);
    const auto mesh = MakePolyMesh(Moved(torus, kSkewMotion));
    TriangleStore& store = mesh->Store();
    const auto cell = [&](int segment, int circle) {
      return 1 + 2 * (c.segments * circle + segment);
    };
    Random random;
    for (int triangle = 1; triangle <= store.MaxTriangleNumber(); ++triangle) {
      const bool isFirstHalf = (triangle - 1) / 2 % c.segments < c.segments / 2;
      if (random.Integer(0, 9) < (isFirstHalf ? 3 : 7)) store.ReverseTriangle(triangle);
    }
    const int farInFirst = store.Corners(cell(c.segments / 4, c.circles / 2))[0];
    const int farInSecond = store.Corners(cell(3 * c.segments / 4, c.circles / 2))[0];
    for (const int vertex : {farInFirst, farInSecond}) {
      for (const int triangle : store.TrianglesAround(vertex)) {
        const TriangleCorners stored = torus.triangles[triangle - 1];
        const TriangleCorners written{stored[0] + 1, stored[1] + 1, stored[2] + 1};
        store.SetTriangle(triangle, vertex == farInFirst ? Reversed(written) : written);
      }
    }
    ASSERT_TRUE(store.IsOriented());
    if (c.isGroupTouched) {
      store.ReverseTriangle(cell(c.segments / 4, 0));
    } else {
      ASSERT_GT(store.ValidTriangleCount(), 4 * 32 * 64);  // groups of up to 32 clusters of 64
    }
    for (const int vertex : {farInFirst, farInSecond}) {
      mesh->SetVertexPosition(vertex,
                              mesh->GetVertexPosition(vertex) + VKMMathVector(400, 300, 200));
    }
    for (const int segment : {0, c.segments / 2}) {
      for (const int triangle : RingAboutTube(c.segments, c.circles, segment)) {
        store.RemoveTriangle(triangle);
        ASSERT_TRUE(store.IsOriented());
      }
    }
    ASSERT_EQ(store.ConnectedPieces().size(), 2U);
    const auto expectAsAfresh = [&] {
      const auto fresh = BuiltAfresh(*mesh);
      ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
    };
    ASSERT_NO_FATAL_FAILURE(expectAsAfresh());
    // Each half reads as the triangles about its far vertex are stored.
    for (const int vertex : {farInFirst, farInSecond}) {
      for (const int triangle : store.TrianglesAround(vertex)) {
        EXPECT_TRUE(store.OrientationFlag(triangle)) << triangle;
      }
    }
    for (const int segment :
         {c.segments / 8, 5 * c.segments / 8, 3 * c.segments / 8, 7 * c.segments / 8}) {
      SCOPED_TRACE(segment);
      store.RemoveTriangle(cell(segment, random.Integer(0, c.circles - 1)));
      ASSERT_NO_FATAL_FAILURE(expectAsAfresh());
    }
    // Rings beside the cuts, away from the far vertices' columns, cut each half again.
    for (const int segment : {3, 3 + c.segments / 2, 13, 13 + c.segments / 2}) {
      SCOPED_TRACE(segment);
      for (const int triangle : RingAboutTube(c.segments, c.circles, segment)) {
        if (!store.IsValid(triangle)) continue;
        store.RemoveTriangle(triangle);
        ASSERT_NO_FATAL_FAILURE(expectAsAfresh());
      }
    }
  }
}

// Two halves of a grid hold together by the two triangles of one quad, whose diagonal an edit then
// frees: the clusters of the triangles on that edge, grouped before the edit, must not be taken
// whole by the search, or the halves would seem joined.
TEST(TriangleStore, AnEditThatFreesTheOnlyEdgeBetweenTwoHalvesCutsThem) {
  constexpr int kColumns = 16;
  constexpr int kRows = 8;
  // Quad (row, column) holds triangles {a, b, c} then {a, c, d}, from its lower left corner a
  // round; its diagonal joins a and c.
  const auto firstOf = [](int row, int column) { return 1 + 2 * (row * kColumns + column); };
  const auto vertexAt = [](int row, int column) { return 1 + row * (kColumns + 1) + column; };
  const int bridge = firstOf(0, kColumns / 2);
  const int low = vertexAt(0, kColumns / 2);
  const int high = vertexAt(1, kColumns / 2 + 1);
  const struct {
    const char* name;
    std::function<void(VKMIPolyMesh&)> edit;
    std::size_t pieces;
  } cases[] = {
      {"a page added on the diagonal",
       [&](VKMIPolyMesh& mesh) {
         mesh.Store().AddTriangle({low, high, mesh.AddVertex({9, 9, 9})});
       },
       3},
      {"a triangle rewritten off the diagonal",
       [&](VKMIPolyMesh& mesh) {
         mesh.Store().SetTriangle(bridge + 1,
                                  {vertexAt(1, kColumns / 2), low, mesh.AddVertex({9, 9, 9})});
       },
       2},
  };
  for (const auto& [name, edit, pieces] : cases) {
    for (int seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(testing::Message() << name << ", seed " << seed);
      Random random(seed);
      const auto mesh = MakePolyMesh(Moved(GridMesh(kColumns, kRows), kSkewMotion));
      TriangleStore& store = mesh->Store();
      for (int row = 1; row < kRows; ++row) {
        store.RemoveTriangle(firstOf(row, kColumns / 2));
        store.RemoveTriangle(firstOf(row, kColumns / 2) + 1);
      }
      for (int triangle = 1; triangle <= store.MaxTriangleNumber(); ++triangle) {
        if (random.Integer(0, 1) == 1) store.ReverseTriangle(triangle);
      }
      ASSERT_EQ(store.ConnectedPieces().size(), 1U);
      ASSERT_TRUE(store.IsOriented());
      edit(*mesh);
      ASSERT_EQ(store.ConnectedPieces().size(), pieces);
      const auto fresh = BuiltAfresh(*mesh);
      ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
    }
  }
}

TEST(TriangleStore, IgnoresRemovedAndUnknownNumbers) {
  const auto mesh = MakePolyMesh(GridMesh(1, 1));
  TriangleStore& store = mesh->Store();
  ASSERT_TRUE(store.RemoveVertex(2));
  for (const int triangle : {-1, 0, 1, 3, std::numeric_limits<int>::max()}) {
    EXPECT_EQ(store.Corners(triangle), TriangleCorners{});
    EXPECT_EQ(store.Neighbours(triangle), TriangleCorners{});
    EXPECT_TRUE(store.TriangleNormal(triangle).IsZero());
    EXPECT_FALSE(store.OrientationFlag(triangle) || store.RemoveTriangle(triangle) ||
                 store.ReverseTriangle(triangle) || store.SetTriangle(triangle, {1, 3, 4}));
  }
  for (const int vertex : {-1, 0, 2, 5, std::numeric_limits<int>::max()}) {
    EXPECT_EQ(store.AddTriangle({1, 3, vertex}), 0);
    EXPECT_TRUE(store.TrianglesAround(vertex).empty() && store.TrianglesOfEdge(1, vertex).empty());
    EXPECT_FALSE(store.RemoveVertex(vertex) || store.FlipEdge(vertex, 1));
  }
  EXPECT_EQ(store.Triangles(), Numbers{2});
  EXPECT_EQ(store.AddTriangle({1, 1, 3}), 3);
}

TEST(TriangleStore, FlipKeepsNumbersAndWindingAndRefusesWhatWouldBreakTheMesh) {
  const auto square = MakePolyMesh(GridMesh(1, 1));
  TriangleStore& store = square->Store();
  EXPECT_FALSE(store.FlipEdge(1, 2));
  store.ReverseTriangle(2);
  ASSERT_TRUE(store.FlipEdge(4, 1));
  EXPECT_EQ(store.TrianglesOfEdge(2, 3), (Numbers{1, 2}));
  for (const int triangle : {1, 2}) {
    const auto [a, b, c] = store.CornerPositions(triangle);
    EXPECT_EQ(TriangleCross(a, b, c).z, triangle == 1 ? 1 : -1);
  }
  EXPECT_FALSE(MakePolyMesh(ThreePages())->Store().FlipEdge(1, 2));
  EXPECT_FALSE(MakePolyMesh(TetrahedronMesh())->Store().FlipEdge(1, 2));
}

/// The volume that the oriented triangles bound, positive when their normals point out of it.
double OrientedVolume(const TriangleStore& store, const VKMMathPoint& inside) {
  double volume = 0.0;
  for (const int triangle : store.Triangles()) {
    const auto [a, b, c] = store.CornerPositions(triangle);
    const VKMMathPoint far = store.OrientationFlag(triangle) ? c : b;
    const VKMMathPoint near = store.OrientationFlag(triangle) ? b : c;
    volume += Dot(a - inside, TriangleCross(a, near, far)) / 6;
  }
  return volume;
}

// A closed piece of mixed winding bounds its volume with outward normals, whichever of its
// triangles comes first, wherever it lies and whatever its scale; one of a common winding is read
// as stored, inwards too.
TEST(TriangleStore, AMixedClosedPieceReadsOutwardsInEveryCopy) {
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint(3, -2, 5);
  const IndexedMesh sphere = Moved(IcosphereMesh(2, 2), centre.AsVector());
  const double volume = OrientedVolume(MakePolyMesh(sphere)->Store(), centre);
  ASSERT_GT(volume, 30);
  for (const bool isInward : {false, true}) {
    for (const MeshVariant& variant :
         InvarianceTableAndFar(isInward ? TurnedOver(sphere) : sphere)) {
      SCOPED_TRACE(testing::Message() << "inward " << isInward << ", " << variant.name);
      const auto mesh = MakePolyMesh(variant.mesh);
      const TriangleStore& store = mesh->Store();
      const VKMMathPoint middle = OnVariant(variant, centre);
      // Stored inwards with one winding, the sphere reads inwards; mixed, outwards.
      const double sense = isInward && !variant.isRewound ? -1 : 1;
      for (const int triangle : store.Triangles()) {
        const VKMMathVector out = store.CornerPositions(triangle)[0] - middle;
        ASSERT_GT(sense * Dot(store.TriangleNormal(triangle), out) / out.Norm(), 0.9) << triangle;
      }
      const double scale = std::pow(variant.scale, 3);
      EXPECT_NEAR(OrientedVolume(store, middle), sense * volume * scale, 1e-9 * volume * scale);
    }
  }
}

// On an open piece of mixed winding the larger total area keeps its stored order, however few
// its triangles and wherever the first one lies; equal areas fall back to the first triangle.
TEST(TriangleStore, AMixedOpenPieceReadsAsTheLargerArea) {
  // A strip of five unit quads and a wide one: the wide quad's two triangles hold 20 of 30.
  IndexedMesh strip = GridMesh(6, 1);
  for (VKMMathPoint& point : strip.points) point.x = point.x > 5.5 ? 15 : point.x;
  // Grids are stored facing +z; `up` is the side that the sheet must face.
  const struct {
    const char* name;
    IndexedMesh sheet;
    Numbers reversed;  // from 1
    double up;
  } cases[] = {
      {"a few faces, the first among them", GridMesh(5, 4), {1, 8, 17, 30}, 1},
      {"two wide faces against ten", strip, {11, 12}, -1},
      {"ten narrow faces against two wide", strip, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1},
      // A tie: the first triangle keeps its stored order.
      {"half of equal faces",
       GridMesh(4, 4),
       {1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29, 32},
       -1},
  };
  for (const auto& [name, sheet, reversed, up] : cases) {
    for (const VKMMathVector& offset : {VKMMathVector(), VKMMathVector(1e6, -7e5, 4e5)}) {
      SCOPED_TRACE(testing::Message() << name << ", moved by " << offset.x);
      const auto mesh = MakePolyMesh(Moved(Moved(sheet, kSkewMotion), offset));
      TriangleStore& store = mesh->Store();
      for (const int triangle : reversed) store.ReverseTriangle(triangle);
      const VKMMathVector expected = up * (kSkewMotion * VKMMathVector(0, 0, 1));
      for (const int triangle : store.Triangles()) {
        ASSERT_TRUE(Near(store.TriangleNormal(triangle), expected, 1e-6)) << triangle;
      }
    }
  }
}

// Taking a triangle off a closed piece opens it, and its larger area decides; putting the triangle
// back closes it again, and it reads outwards. A move of one point that turns the piece inside out
// turns its reading, and a store built afresh reads every state alike.
TEST(TriangleStore, AClosedPieceOpenedAndClosedAgainFollowsItsShape) {
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint(1, 2, 3);
  const auto mesh = MakePolyMesh(Moved(IcosphereMesh(1, 1), centre.AsVector()));
  TriangleStore& store = mesh->Store();
  for (int triangle = 1; triangle <= store.MaxTriangleNumber(); triangle += 2) {
    store.ReverseTriangle(triangle);
  }
  const auto expectOutwards = [&](double sense) {
    for (const int triangle : store.Triangles()) {
      const VKMMathVector out = store.CornerPositions(triangle)[0] - centre;
      ASSERT_GT(sense * Dot(store.TriangleNormal(triangle), out), 0.5) << triangle;
    }
  };
  const auto expectAsAfresh = [&] {
    const auto fresh = BuiltAfresh(*mesh);
    ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
  };
  ASSERT_NO_FATAL_FAILURE(expectOutwards(1));
  for (const int removed : {1, 2, 7}) {
    SCOPED_TRACE(removed);
    const TriangleCorners corners = store.Corners(removed);
    store.RemoveTriangle(removed);
    ASSERT_FALSE(store.IsClosed());
    ASSERT_NO_FATAL_FAILURE(expectAsAfresh());
    store.AddTriangle(corners);
    ASSERT_TRUE(store.IsClosed());
    ASSERT_NO_FATAL_FAILURE(expectOutwards(1));
    ASSERT_NO_FATAL_FAILURE(expectAsAfresh());
  }
  // Every point mirrored through the centre, one at a time: the sphere is turned inside out.
  for (int vertex = 1; vertex <= mesh->GetMaxVertexNumber(); ++vertex) {
    mesh->SetVertexPosition(vertex, centre - (mesh->GetVertexPosition(vertex) - centre));
  }
  ASSERT_NO_FATAL_FAILURE(expectOutwards(1));
  ASSERT_NO_FATAL_FAILURE(expectAsAfresh());
}

// A point put at NaN, at infinity or very far away, and then back, leaves the reading that a store
// built afresh gives: a closed sphere whose first triangles, most of its area, are stored inwards
// reads outwards again.
TEST(TriangleStore, APointSentAstrayAndBackLeavesTheReadingAsAfresh) {
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint(1, 2, 3);
  const double far = 1e15;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  for (const VKMMathPoint& astray :
       {VKMMathPoint(nan, 0, 0), VKMMathPoint(0, infinity, 0), VKMMathPoint(far, -far, far)}) {
    SCOPED_TRACE(testing::Message() << astray.x << " " << astray.y);
    const auto mesh = MakePolyMesh(Moved(IcosphereMesh(1, 1), centre.AsVector()));
    TriangleStore& store = mesh->Store();
    for (int triangle = 1; 10 * triangle <= 7 * store.MaxTriangleNumber(); ++triangle) {
      store.ReverseTriangle(triangle);
    }
    const auto expectAsAfresh = [&] {
      const auto fresh = BuiltAfresh(*mesh);
      ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
    };
    const int vertex = store.Corners(store.MaxTriangleNumber())[0];
    const VKMMathPoint home = mesh->GetVertexPosition(vertex);
    ASSERT_GT(OrientedVolume(store, centre), 0);
    mesh->SetVertexPosition(vertex, astray);
    ASSERT_NO_FATAL_FAILURE(expectAsAfresh());
    mesh->SetVertexPosition(vertex, home);
    EXPECT_GT(OrientedVolume(store, centre), 0);
    ASSERT_NO_FATAL_FAILURE(expectAsAfresh());
  }
}

// Each piece's flags follow its lowest triangle, whichever edits brought the triangles in: a
// triangle alone, then two grids whose triangles all leave and rejoin, lose their lowest ones.
TEST(TriangleStore, KeepsFlagsAnchoredAsTheLowestTrianglesGo) {
  const IndexedMesh grid = Moved(GridMesh(4, 3), kSkewMotion);
  const auto mesh =
      MakePolyMesh(Joined(Joined(Moved(TetrahedronMesh(), VKMMathVector(0, 0, -9)), grid),
                          Moved(grid, VKMMathVector(0, 0, 9))));
  TriangleStore& store = mesh->Store();
  store.RemoveTriangle(2);
  store.RemoveTriangle(3);
  store.RemoveTriangle(4);
  for (int triangle = 5; triangle <= store.MaxTriangleNumber(); triangle += 3) {
    store.ReverseTriangle(triangle);
  }
  ASSERT_TRUE(store.IsOriented());
  for (const int triangle : store.Triangles()) store.ReverseTriangle(triangle);
  while (store.ValidTriangleCount() > 0) {
    store.RemoveTriangle(store.Triangles().front());
    const auto fresh = BuiltAfresh(*mesh);
    ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
  }
}

// A small piece numbered before a large one loses its lowest triangle again and again: the next
// one, looked for only where a tie needs it, in a walk over the piece or a look along the
// numbers, must be the one that a store built afresh finds.
TEST(TriangleStore, FindsTheNextLowestTriangleOfASmallPieceBeforeALargeOne) {
  const IndexedMesh grid = Moved(GridMesh(4, 3), kSkewMotion);
  const auto mesh = MakePolyMesh(Joined(grid, Moved(TorusMesh(2, 1, 32, 16), kSkewMotion)));
  TriangleStore& store = mesh->Store();
  for (int triangle = 2; triangle <= store.MaxTriangleNumber(); triangle += 3) {
    store.ReverseTriangle(triangle);
  }
  for (const int triangle : {1, 2, 3, 5, 4, 6, 7, 9, 8}) {
    SCOPED_TRACE(triangle);
    store.RemoveTriangle(triangle);
    const auto fresh = BuiltAfresh(*mesh);
    ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
  }
}

// A strip of one row is a chain of triangles, which each removal inside cuts in two: each part is
// then a piece with flags of its own, whether or not it held the lowest triangle.
TEST(TriangleStore, MakesEachPartOfACutPieceAPieceOfItsOwn) {
  const IndexedMesh strip = Moved(GridMesh(12, 1), kSkewMotion);
  const auto mesh = MakePolyMesh(Joined(strip, Moved(strip, VKMMathVector(0, 0, 5))));
  TriangleStore& store = mesh->Store();
  for (int triangle = 2; triangle <= store.MaxTriangleNumber(); triangle += 3) {
    store.ReverseTriangle(triangle);
  }
  for (const int triangle : {2, 9, 30, 5, 17, 25, 40, 12, 7, 33}) {
    SCOPED_TRACE(triangle);
    store.RemoveTriangle(triangle);
    const auto fresh = BuiltAfresh(*mesh);
    ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
    store.ReverseTriangle(store.Triangles().back());
  }
}

// A triangle whose every side leads to an arm of its own, the arms meeting only at its corners:
// taking it away cuts its piece three ways at once, and each arm is then a piece read by its own
// winding, whichever arms are turned over (each with one triangle turned back, so that every
// piece is of mixed winding).
TEST(TriangleStore, ARemovalThatCutsThreeWaysLeavesThreePieces) {
  IndexedMesh arms{.points = {{0, 0, 0}, {1, 0, 0}, {0.5, 0.8, 0}}, .triangles = {{0, 1, 2}}};
  std::vector<Numbers> armTriangles;
  const VKMMathPoint centre(0.5, 0.3, 0);
  for (const auto [first, second, length] : {std::array{0, 1, 2}, {1, 2, 5}, {2, 0, 9}}) {
    const VKMMathPoint a = arms.points[first];
    const VKMMathPoint b = arms.points[second];
    const VKMMathVector out = ((a - centre) + (b - centre)).Normalized() * 0.5;
    int left = first;
    int right = second;
    armTriangles.emplace_back();
    for (int step = 1; step <= length; ++step) {
      const int nextLeft = static_cast<int>(arms.points.size());
      arms.points.push_back(a + out * step);
      arms.points.push_back(b + out * step);
      arms.triangles.push_back({right, left, nextLeft});
      arms.triangles.push_back({right, nextLeft, nextLeft + 1});
      for (int added = 1; added >= 0; --added) {
        armTriangles.back().push_back(static_cast<int>(arms.triangles.size()) - added);
      }
      left = nextLeft;
      right = nextLeft + 1;
    }
  }
  for (int turnedArms = 0; turnedArms < 8; ++turnedArms) {
    SCOPED_TRACE(turnedArms);
    const auto mesh = MakePolyMesh(Moved(arms, kSkewMotion));
    TriangleStore& store = mesh->Store();
    for (int arm = 0; arm < 3; ++arm) {
      for (const int triangle : armTriangles[arm]) {
        if ((turnedArms >> arm & 1) != (triangle == armTriangles[arm].back())) {
          store.ReverseTriangle(triangle);
        }
      }
    }
    ASSERT_TRUE(store.IsOriented());
    store.RemoveTriangle(1);
    ASSERT_EQ(store.ConnectedPieces().size(), 3U);
    ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, BuiltAfresh(*mesh)->Store()));
  }
}

// A band of one row of quads is a chain of triangles whose borders meet at a vertex wherever one
// is taken away: the neighbours of the next removal meet only the long way round, further than a
// walk along the hole goes, and the second removal cuts the band. Pages and rewrites between the
// removals, and two discs that touch at a point of their rims, try the walks where the fans are
// broken or pinched.
TEST(TriangleStore, RemovalsBesideLongHolesAndPinchedVerticesEqualAMeshBuiltAfresh) {
  constexpr int kSegments = 4000;  // the walks give up before they go once round the band
  const IndexedMesh disc = DiscMesh(1, 12, 2);
  const struct {
    const char* name;
    IndexedMesh start;
    Numbers removals;
  } cases[] = {
      {"a long band",
       AnnulusMesh(20, 21, kSegments, 1),
       {2, kSegments, 3, kSegments / 2, 1, 2 * kSegments - 1, kSegments + 1}},
      {"two discs touching at their rims", Welded(Joined(disc, Moved(disc, {2, 0, 0}))), {}},
      // Each cut but the first leaves a part whose rim a walk goes round alone.
      {"a closed fan cut here and there", DiscMesh(1, 24, 1), {5, 17, 11, 2, 23, 8, 14, 20}},
  };
  for (const auto& [name, start, listed] : cases) {
    SCOPED_TRACE(name);
    Random random;
    const auto mesh = MakePolyMesh(Moved(start, kSkewMotion));
    TriangleStore& store = mesh->Store();
    for (int triangle = 1; triangle <= store.MaxTriangleNumber(); ++triangle) {
      if (random.Integer(0, 1) == 1) store.ReverseTriangle(triangle);
    }
    ASSERT_TRUE(store.IsOriented());
    Numbers removals = listed;
    if (removals.empty()) {
      const IndexedMesh arrays = ArraysOf(*mesh);
      const auto touching = std::ranges::find_if(arrays.points, [&](const VKMMathPoint& point) {
        return point.DistanceTo(kSkewMotion * VKMMathPoint(1, 0, 0)) < 1e-9;
      });
      removals = store.TrianglesAround(1 + static_cast<int>(touching - arrays.points.begin()));
      ASSERT_GT(removals.size(), 2U);
    }
    for (std::size_t index = 0; index < removals.size(); ++index) {
      SCOPED_TRACE(removals[index]);
      const TriangleCorners corners = store.Corners(removals[index]);
      store.RemoveTriangle(removals[index]);
      auto fresh = BuiltAfresh(*mesh);
      ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
      // A page on an edge that the removal freed, and a rewrite that keeps the triangle's place.
      if (index % 2 == 0) {
        store.AddTriangle({corners[1], corners[0], mesh->AddVertex(random.Point(3))});
      } else {
        const int other = store.Triangles()[index];
        store.SetTriangle(other, Reversed(store.Corners(other)));
      }
      fresh = BuiltAfresh(*mesh);
      ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectRandomEditsMatchAFreshMesh(*mesh, random, 30));
  }
}

// Taking a page off an edge of three pairs the other two, which may join two pieces while the
// piece of the page is cut: every winding of a small fan and its strip, after the lowest triangle
// of the fan is kept, turned or taken away, must end as a store built afresh.
TEST(TriangleStore, APageTakenOffMayCutOnePieceAndJoinTwo) {
  // Triangle 3 is the middle page of the edge between vertices 0 and 1, with 1 alone and 5 on the
  // others. It joins 4, which 5 joins, to 2 and its strip of 6 and 7.
  const IndexedMesh fan{
      {{0, 0, 0},
       {1, 0, 0},
       {0.5, 1, 0},
       {1.5, 1, 0},
       {0, -1, 0.5},
       {2, 0, 0},
       {2.5, 1, 0},
       {0.5, 0, 1}},
      {{0, 1, 7}, {2, 1, 3}, {0, 1, 2}, {0, 2, 4}, {1, 0, 4}, {3, 1, 5}, {5, 3, 6}}};
  const int count = static_cast<int>(fan.triangles.size());
  const struct {
    const char* name;
    std::function<void(TriangleStore&)> edit;
  } firstEdits[] = {
      {"lowest kept", [](TriangleStore&) {}},
      {"lowest turned", [](TriangleStore& store) { store.ReverseTriangle(2); }},
      {"lowest taken", [](TriangleStore& store) { store.RemoveTriangle(2); }},
  };
  for (const auto& [name, firstEdit] : firstEdits) {
    for (int mask = 0; mask < (1 << count); ++mask) {
      SCOPED_TRACE(testing::Message() << name << ", reversed " << mask);
      const auto mesh = MakePolyMesh(fan);
      TriangleStore& store = mesh->Store();
      for (int triangle = 1; triangle <= count; ++triangle) {
        if ((mask >> (triangle - 1) & 1) != 0) store.ReverseTriangle(triangle);
      }
      ASSERT_TRUE(store.IsOriented());
      firstEdit(store);
      store.RemoveTriangle(3);
      const auto fresh = BuiltAfresh(*mesh);
      ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
    }
  }
}

// A strip laid triangle by triangle after its pieces are known has every border opened by a new
// triangle: each removal inside that cuts it has two corners on that border, whichever corners
// the borders first ran through, and must leave two pieces, each read by its own winding.
TEST(TriangleStore, AStripLaidTriangleByTriangleIsCutByEachRemovalInside) {
  const IndexedMesh strip = Moved(GridMesh(12, 1), kSkewMotion);
  for (const int turnedEvery : {2, 3}) {
    SCOPED_TRACE(turnedEvery);
    IndexedMesh start = strip;
    start.triangles.resize(2);
    const auto mesh = MakePolyMesh(start);
    TriangleStore& store = mesh->Store();
    store.ReverseTriangle(2);
    ASSERT_TRUE(store.IsOriented());
    for (std::size_t index = 2; index < strip.triangles.size(); ++index) {
      const auto [a, b, c] = strip.triangles[index];
      const bool isTurned = index % turnedEvery == 0;
      store.AddTriangle(isTurned ? TriangleCorners{a + 1, c + 1, b + 1}
                                 : TriangleCorners{a + 1, b + 1, c + 1});
    }
    for (const int triangle : {9, 4, 17, 13, 21}) {
      SCOPED_TRACE(triangle);
      store.RemoveTriangle(triangle);
      const auto fresh = BuiltAfresh(*mesh);
      ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
    }
  }
}

// A closed piece on an edge across a ring of one row cuts the ring there, and makes its two
// borders one through that edge alone: a removal with a corner on each of them then cuts the ring
// in two, and each half, turned mostly one way on one side and the other way on the other, must
// be read by its own winding. Every edge of the ring so crowded, then every removal.
TEST(TriangleStore, ARingCrowdedOnAnEdgeIsCutByEachRemovalAcrossIt) {
  const IndexedMesh ring = AnnulusMesh(1, 2, 8, 1);
  const int count = static_cast<int>(ring.triangles.size());
  const auto isTurned = [&](int index) {
    const auto [a, b, c] = ring.triangles[index];
    const bool isUpper = ring.points[a].y + ring.points[b].y + ring.points[c].y > 0;
    return isUpper == (index % 3 != 0);
  };
  const auto probe = MakePolyMesh(ring);
  std::vector<MeshEdge> inner = probe->Store().Edges();
  std::erase_if(inner,
                [&](MeshEdge e) { return probe->Store().TrianglesOfEdge(e[0], e[1]).size() != 2; });
  ASSERT_EQ(std::ssize(inner), count);
  for (const MeshEdge& edge : inner) {
    // A tetrahedron on the edge, whose other corners stand off the ring's plane.
    IndexedMesh crowded = ring;
    const int a = edge[0] - 1;
    const int b = edge[1] - 1;
    const int p = static_cast<int>(crowded.points.size());
    const int q = p + 1;
    const VKMMathPoint& pointA = ring.points[a];
    crowded.points.push_back(VKMMathPoint(pointA.x, pointA.y, 1));
    crowded.points.push_back(VKMMathPoint(pointA.x, pointA.y, 2));
    crowded.triangles.insert(crowded.triangles.end(), {{a, b, p}, {a, q, b}, {a, p, q}, {b, q, p}});
    crowded = Moved(crowded, kSkewMotion);
    for (int removed = 1; removed <= count; ++removed) {
      SCOPED_TRACE(testing::Message() << edge[0] << "-" << edge[1] << " then " << removed);
      const auto mesh = MakePolyMesh(crowded);
      TriangleStore& store = mesh->Store();
      for (int index = 0; index < count; ++index) {
        if (isTurned(index)) store.ReverseTriangle(index + 1);
      }
      ASSERT_TRUE(store.IsOriented());
      store.RemoveTriangle(removed);
      const auto fresh = BuiltAfresh(*mesh);
      ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
    }
  }
}

// A triangle moved onto an edge of two unpairs them, which may cut their piece though the moved
// triangle's own piece stays whole: moved from a piece of its own or from a strip, onto the only
// edge that holds a strip together, in every winding, it must end as a store built afresh.
TEST(TriangleStore, ATriangleMovedOntoAnEdgeOfTwoMayCutTheirPiece) {
  // Triangles 1 and 2 are joined by the edge from vertex 1 to vertex 2 alone, 3 and 4 are a strip
  // of their own; triangle 3 moves onto that edge, towards vertex 9.
  const IndexedMesh strips{{{0, 0, 0},
                            {1, 0, 0},
                            {0.5, 1, 0},
                            {0.5, -1, 0},
                            {3, 0, 0},
                            {4, 0, 0},
                            {3.5, 1, 0},
                            {4.5, 1, 0},
                            {0.5, 0, 1}},
                           {{0, 1, 2}, {1, 0, 3}, {4, 5, 6}, {6, 5, 7}}};
  for (const bool isStripKept : {false, true}) {
    for (int mask = 0; mask < 16; ++mask) {
      SCOPED_TRACE(testing::Message() << "strip kept " << isStripKept << ", reversed " << mask);
      const auto mesh = MakePolyMesh(Moved(strips, kSkewMotion));
      TriangleStore& store = mesh->Store();
      if (!isStripKept) store.RemoveTriangle(4);
      for (int triangle = 1; triangle <= 4; ++triangle) {
        if ((mask >> (triangle - 1) & 1) != 0) store.ReverseTriangle(triangle);
      }
      ASSERT_TRUE(store.IsOriented());
      ASSERT_TRUE(store.SetTriangle(3, {1, 2, 9}));
      ASSERT_TRUE(store.Neighbours(1) == (std::array<int, 3>{0, 0, 0}));
      const auto fresh = BuiltAfresh(*mesh);
      ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
      ASSERT_EQ(store.ConnectedPieces(), fresh->Store().ConnectedPieces());
    }
  }
}

// A rewrite may crowd an edge of the fan that its triangle left, so the fan is no ring after it:
// here triangle 1 leaves the closed fan of three about vertex 1 for the edge between its other two
// triangles, which then part, each a piece of its own, in every winding.
TEST(TriangleStore, ARewriteOntoAnEdgeOfItsOwnFanPartsTheTrianglesBesideIt) {
  const IndexedMesh fan{{{0, 0, 1}, {1, 0, 0}, {-0.5, 0.87, 0}, {-0.5, -0.87, 0}, {0, -1, 2}},
                        {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}}};
  for (const TriangleCorners rewrite : {TriangleCorners{1, 4, 5}, TriangleCorners{4, 1, 5}}) {
    for (int mask = 0; mask < 8; ++mask) {
      SCOPED_TRACE(testing::Message() << "rewrite " << rewrite[0] << ", reversed " << mask);
      const auto mesh = MakePolyMesh(Moved(fan, kSkewMotion));
      TriangleStore& store = mesh->Store();
      for (int triangle = 1; triangle <= 3; ++triangle) {
        if ((mask >> (triangle - 1) & 1) != 0) store.ReverseTriangle(triangle);
      }
      ASSERT_TRUE(store.IsOriented());
      ASSERT_TRUE(store.SetTriangle(1, rewrite));
      const auto fresh = BuiltAfresh(*mesh);
      ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
      ASSERT_EQ(store.ConnectedPieces(), fresh->Store().ConnectedPieces());
      ASSERT_EQ(store.ConnectedPieces().size(), 3U);
    }
  }
}

// Two cones touch at their tips, each a closed fan there, so every edge at the tip has two
// triangles though its fan is two rings; a bridge of two triangles joins the rims, from the rim
// edge of triangle 1 to that of triangle 4. Taking away either of those cuts the piece, and
// any other triangle at the tip leaves it whole: in every winding, the store must end as one built
// afresh.
TEST(TriangleStore, RemovalsAtATipWhereTwoClosedFansTouchEqualAMeshBuiltAfresh) {
  IndexedMesh cones{{{0, 0, 0}}, {}};
  for (const double height : {1.0, -1.0}) {
    for (int corner = 0; corner < 3; ++corner) {
      const double angle = (2 * corner + (height < 0 ? 1 : 0)) * std::numbers::pi / 3;
      cones.points.push_back({std::cos(angle), std::sin(angle), height});
    }
  }
  for (int corner = 0; corner < 3; ++corner)
    cones.triangles.push_back({0, 1 + corner, 1 + (corner + 1) % 3});
  for (int corner = 0; corner < 3; ++corner)
    cones.triangles.push_back({0, 4 + (corner + 1) % 3, 4 + corner});
  cones.triangles.push_back({2, 1, 4});
  cones.triangles.push_back({1, 4, 5});
  const int count = static_cast<int>(cones.triangles.size());
  for (int mask = 0; mask < (1 << count); ++mask) {
    for (int removal = 1; removal <= 6; ++removal) {
      SCOPED_TRACE(testing::Message() << "reversed " << mask << ", removed " << removal);
      const auto mesh = MakePolyMesh(Moved(cones, kSkewMotion));
      TriangleStore& store = mesh->Store();
      for (int triangle = 1; triangle <= count; ++triangle) {
        if ((mask >> (triangle - 1) & 1) != 0) store.ReverseTriangle(triangle);
      }
      ASSERT_TRUE(store.IsOriented());
      ASSERT_EQ(store.ConnectedPieces().size(), 1U);
      store.RemoveTriangle(removal);
      const auto fresh = BuiltAfresh(*mesh);
      ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
      ASSERT_EQ(store.ConnectedPieces(), fresh->Store().ConnectedPieces());
      ASSERT_EQ(store.ConnectedPieces().size(), removal == 1 || removal == 4 ? 2U : 1U);
    }
  }
}

// Pages on one edge, each with a flap on its outer edge, taken off in every order and put back in
// the same order: each count of pages on the edge, from five down to none and up again, must
// leave the neighbours, edges and borders of a brute-force count, and every flag of a store built
// afresh, whether the winding is common or clashes between pages and flaps.
TEST(TriangleStore, PagesOfANonManifoldEdgeComeAndGoInEveryOrder) {
  for (const int pageCount : {3, 4, 5}) {
    for (const bool isMixed : {false, true}) {
      // Page i is triangle 2i + 1, on the edge from vertex 1 to vertex 2; its flap follows it.
      IndexedMesh book{.points = {{0, 0, 0}, {0, 0, 1}}, .triangles = {}};
      for (int page = 0; page < pageCount; ++page) {
        const double angle = 2 * M_PI * page / pageCount;
        const VKMMathVector out(std::cos(angle), std::sin(angle), 0);
        const int inner = static_cast<int>(book.points.size());
        book.points.push_back(VKMMathPoint(0, 0, 0.5) + out);
        book.points.push_back(VKMMathPoint(0, 0, 1.5) + 2 * out);
        const bool isTurned = isMixed && page % 2 == 1;
        book.triangles.push_back(isTurned ? TriangleCorners{1, 0, inner}
                                          : TriangleCorners{0, 1, inner});
        book.triangles.push_back({inner, 1, inner + 1});
      }
      Numbers order(pageCount);
      std::iota(order.begin(), order.end(), 0);
      do {
        SCOPED_TRACE(testing::Message() << pageCount << " pages, mixed " << isMixed << ", order "
                                        << testing::PrintToString(order));
        const auto mesh = MakePolyMesh(Moved(book, kSkewMotion));
        TriangleStore& store = mesh->Store();
        // A turned page reads back, as its flap is the larger.
        ASSERT_EQ(store.OrientationFlag(3), !isMixed);
        ASSERT_TRUE(store.OrientationFlag(4));
        const auto expectAsCounted = [&] {
          ASSERT_NO_FATAL_FAILURE(ExpectAdjacencyOfBruteForce(store));
          const auto fresh = BuiltAfresh(*mesh);
          ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
          ASSERT_EQ(store.NonManifoldEdges(), fresh->Store().NonManifoldEdges());
          ASSERT_EQ(store.Edges(), fresh->Store().Edges());
        };
        for (const int page : order) {
          store.RemoveTriangle(2 * page + 1);
          ASSERT_NO_FATAL_FAILURE(expectAsCounted());
        }
        for (const int page : order) {
          store.AddTriangle(book.triangles[2 * page]);
          ASSERT_NO_FATAL_FAILURE(expectAsCounted());
        }
      } while (std::ranges::next_permutation(order).found);
    }
  }
}

// Turning triangles of a common winding one way and back, and editing it meanwhile: the pieces
// found when the winding first broke serve on, and every flag is that of a store built afresh.
TEST(TriangleStore, TurningTrianglesOneWayAndBackKeepsTheFlagsRight) {
  const auto mesh = MakePolyMesh(Moved(TorusMesh(2, 1, 8, 5), kSkewMotion));
  TriangleStore& store = mesh->Store();
  const std::function<void()> edits[] = {
      [&] { store.ReverseTriangle(7); }, [&] { store.ReverseTriangle(7); },
      [&] { store.ReverseTriangle(1); }, [&] { store.RemoveTriangle(20); },
      [&] { store.ReverseTriangle(1); }, [&] { store.ReverseTriangle(2); },
      [&] { store.RemoveTriangle(1); },  [&] { store.ReverseTriangle(2); },
      [&] { store.ReverseAll(); },       [&] { store.ReverseTriangle(30); },
  };
  for (std::size_t step = 0; step < std::size(edits); ++step) {
    SCOPED_TRACE(step);
    edits[step]();
    const auto fresh = BuiltAfresh(*mesh);
    ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(store, fresh->Store()));
  }
}

TEST(TriangleStore, AMoebiusBandIsNotOrientedUntilItIsCut) {
  const auto band = MakePolyMesh(MoebiusMesh(3, 1, 12));
  EXPECT_FALSE(band->Store().IsOriented());
  const std::vector<MeshBorder> borders = band->Store().FreeBorders();
  ASSERT_EQ(borders.size(), 1U);
  EXPECT_TRUE(borders[0].closed);
  EXPECT_EQ(borders[0].vertices.size(), 24U);
  band->RemoveTriangle(7);
  EXPECT_TRUE(band->Store().IsOriented());
}

TEST(TriangleStore, BordersFollowFansAndEndAtNonManifoldEdges) {
  const auto bowTie = MakePolyMesh(
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}}, {{0, 1, 2}, {0, 3, 4}}});
  std::vector<MeshBorder> borders = bowTie->Store().FreeBorders();
  ASSERT_EQ(borders.size(), 2U);
  EXPECT_EQ(borders[0].vertices, (Numbers{1, 2, 3}));
  EXPECT_EQ(borders[1].vertices, (Numbers{1, 4, 5}));
  EXPECT_EQ(bowTie->Store().ConnectedPieces(), (std::vector<Numbers>{{1}, {2}}));

  const auto book = MakePolyMesh(ThreePages());
  book->ReverseTriangle(3);
  borders = book->Store().FreeBorders();
  ASSERT_EQ(borders.size(), 3U);
  EXPECT_FALSE(borders[0].closed);
  EXPECT_EQ(borders[0].vertices, (Numbers{2, 3, 1}));
  EXPECT_EQ(borders[2].vertices, (Numbers{1, 5, 2}));
}

TEST(TriangleStore, NormalsAreAngleWeightedAndSkipTrianglesWithoutArea) {
  // The corners of this box have three to six triangles, which only angle weights even out.
  const auto box = MakePolyMesh(Moved(BoxMesh({-1, -1, -1}, {1, 1, 1}), kSkewMotion));
  TriangleStore& store = box->Store();
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint();
  store.AddTriangle({1, 2, box->AddVertex(box->GetVertexPosition(1))});
  for (int vertex = 1; vertex <= 8; ++vertex) {
    EXPECT_TRUE(
        Near(store.VertexNormal(vertex), (box->GetVertexPosition(vertex) - centre).Normalized()));
  }
  EXPECT_TRUE(store.VertexNormal(9).IsZero());
  for (const auto& [a, b] : store.Edges()) {
    if (b == 9) continue;
    const VKMMathPoint middle = Midpoint(box->GetVertexPosition(a), box->GetVertexPosition(b));
    EXPECT_TRUE(Near(store.EdgeNormal(b, a), (middle - centre).Normalized()));
  }
  box->SetVertexPosition(1, {std::numeric_limits<double>::quiet_NaN(), 0, 0});
  EXPECT_TRUE(store.VertexNormal(1).IsZero());
  EXPECT_NEAR(store.VertexNormal(2).Norm(), 1, 1e-12);
}

// A removal takes the count of open sides at each corner as its proof that a fan closes, so the
// counts must follow every pairing: edges of one, two and more triangles, triangles that repeat a
// vertex, and rewrites in place.
TEST(TriangleStore, OpenSidesAtEachVertexFollowEveryEdit) {
  constexpr int kVertices = 7;
  Random random;
  std::vector<TriangleCorners> corners(1);
  const auto randomCorners = [&] {
    TriangleCorners triangle;
    for (int& vertex : triangle) vertex = random.Integer(1, kVertices);
    return triangle;
  };
  for (int triangle = 0; triangle < 12; ++triangle) corners.push_back(randomCorners());
  Adjacency adjacency(corners);
  for (int round = 0; round < 2000; ++round) {
    SCOPED_TRACE(round);
    const int triangle = random.Integer(1, static_cast<int>(corners.size()));
    if (triangle == std::ssize(corners)) {
      corners.push_back(randomCorners());
      adjacency.Insert(triangle);
    } else {
      if (corners[triangle][0] != 0) adjacency.Remove(triangle);
      corners[triangle] = random.Integer(0, 2) == 0 ? TriangleCorners{} : randomCorners();
      if (corners[triangle][0] != 0) adjacency.Insert(triangle);
    }
    std::map<MeshEdge, int> sharing;
    for (const TriangleCorners& each : corners) {
      if (each[0] == 0 || RepeatsVertex(each)) continue;
      for (int side = 0; side < 3; ++side) {
        const auto [low, high] = std::minmax(each[side], each[NextCorner(side)]);
        ++sharing[{low, high}];
      }
    }
    std::array<int, kVertices + 1> open{};
    for (const auto& [edge, count] : sharing) {
      if (count == 2) continue;
      open[edge[0]] += count;
      open[edge[1]] += count;
    }
    for (int vertex = 1; vertex <= kVertices; ++vertex) {
      ASSERT_EQ(adjacency.OpenSidesAt(vertex), open[vertex]) << vertex;
    }
  }
}

TEST(TriangleStore, ActivityFiltersSearchesButNotAdjacency) {
  WithHiddenVertex book(ThreePages());
  const TriangleStore& store = book.store;
  const VKMMathPoint probe(2, -0.5, 0);
  MeshLocation found = store.NearestLocation(probe).value();
  EXPECT_EQ(found.kind, MeshLocation::Kind::Vertex);
  EXPECT_EQ(found.vertices, (MeshEdge{3, 0}));
  EXPECT_FALSE(store.NearestLocation(probe, 1.0));
  EXPECT_EQ(store.NearestLocation({0.2, -1, 0.2})->kind, MeshLocation::Kind::Triangle);

  book.hidden = 3;
  found = store.NearestLocation({2, -0.5, 0.25}).value();
  EXPECT_EQ(found.kind, MeshLocation::Kind::Edge);
  EXPECT_EQ(found.triangle, 2);
  EXPECT_EQ(found.vertices, (MeshEdge{1, 2}));
  EXPECT_TRUE(Near(found.point, {0, 0, 0.25}));
  EXPECT_EQ(store.ActiveTriangleCount(), 2);
  EXPECT_EQ(store.NonManifoldEdges(), (std::vector<MeshEdge>{{1, 2}}));
  EXPECT_TRUE(store.NonManifoldEdges(Scope::Active).empty());
  EXPECT_EQ(store.ConnectedPieces(Scope::Active), (std::vector<Numbers>{{2}, {3}}));

  book.hidden = 1;
  EXPECT_FALSE(store.NearestLocation(probe));
}

TEST(TriangleStore, SearchFollowsAMoveOfEveryVertex) {
  const auto mesh = MakePolyMesh(GridMesh(10, 10));
  EXPECT_EQ(mesh->Store().NearestLocation({5, 5, 9})->distance, 9);
  for (const int vertex : mesh->GetVertices()) {
    mesh->SetVertexPosition(vertex, mesh->GetVertexPosition(vertex) + VKMMathVector(0, 0, 4));
  }
  EXPECT_EQ(mesh->Store().NearestLocation({9, 9, 9})->distance, 5);
}

TEST(TriangleStore, CompactionKeepsOrderAndRenumbersCorners) {
  WithHiddenVertex strip(GridMesh(2, 1));
  TriangleStore& store = strip.store;
  ASSERT_TRUE(store.NearestLocation({}));
  store.RemoveTrianglesAround(1);
  strip.points.erase(strip.points.begin());
  EXPECT_EQ(store.Compact(Numbers{0, 0, 1, 2, 3, 4, 5}), (Numbers{0, 0, 0, 1, 2}));
  EXPECT_EQ(store.Corners(1), (TriangleCorners{1, 2, 5}));
  EXPECT_EQ(store.NeighbourAcross(1, 5, 1), 2);
  EXPECT_EQ(store.NearestLocation({1.1, 0.9, 1})->triangle, 2);
}

}  // namespace
}  // namespace vkm::test
