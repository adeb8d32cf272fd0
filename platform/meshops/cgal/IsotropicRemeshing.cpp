#include "platform/meshops/cgal/IsotropicRemeshing.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/remesh.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/math/BoxTree.h"
#include "platform/meshops/internal/MeshExchange.h"
#include "platform/meshops/remeshing/RemeshingFaults.h"

namespace vkm {
namespace {

namespace pmp = CGAL::Polygon_mesh_processing;

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Vector = Kernel::Vector_3;
using Mesh = CGAL::Surface_mesh<Point>;
using Vertex = Mesh::Vertex_index;
using EdgeFlags = Mesh::Property_map<Mesh::Edge_index, bool>;
using VertexFlags = Mesh::Property_map<Vertex, bool>;

constexpr int kIterations = 5;
/// Two triangles fold where their normals part by more than this: cos 120 degrees.
constexpr double kFoldCosine = -0.5;
/// A relaxing move is halved while it spoils a triangle, and dropped below this share.
constexpr double kSmallestMoveShare = 0.03;

Vector FaceCross(const Mesh& mesh, Mesh::Halfedge_index side) {
  const Point& a = mesh.point(mesh.source(side));
  const Point& b = mesh.point(mesh.target(side));
  const Point& c = mesh.point(mesh.target(mesh.next(side)));
  return CGAL::cross_product(b - a, c - a);
}

/// The sum of the area vectors of the triangles around a vertex.
Vector FanCross(const Mesh& mesh, Vertex vertex) {
  Vector sum = CGAL::NULL_VECTOR;
  for (const auto side : CGAL::halfedges_around_target(vertex, mesh)) {
    if (!mesh.is_border(side)) sum = sum + FaceCross(mesh, side);
  }
  return sum;
}

/// The surface as it was given, for taking points back onto it. A point goes to the nearest point
/// of a triangle that faces the same way as the remeshed surface around it: on a part thinner than
/// an edge the nearest point of all may lie on the far side, and a triangle taken there would face
/// against the input.
class InputSurface {
public:
  InputSurface(std::span<const std::array<double, 3>> points,
               std::span<const std::array<int, 3>> triangles, const RemeshingFeatures& features)
      : _turning(IndexedMesh{ToPoints(points), {triangles.begin(), triangles.end()}}) {
    std::vector<VKMMathPoint> corners = ToPoints(points);
    std::vector<BoxTree::Element> elements;
    elements.reserve(triangles.size());
    // Each edge by its ends, lowest first, with the first triangle seen on it and its side there.
    std::map<std::pair<int, int>, int> firstOn;
    std::vector<BoxTree::Element> lines;
    for (const std::array<int, 3>& triangle : triangles) {
      const int number = static_cast<int>(elements.size());
      _normals.push_back(
          TriangleCross(corners[triangle[0]], corners[triangle[1]], corners[triangle[2]]));
      elements.push_back({number, triangle});
      for (int side = 0; side < 3; ++side) {
        const auto ends = std::minmax(triangle[side], triangle[(side + 1) % 3]);
        const auto [entry, isNew] = firstOn.try_emplace(ends, number);
        if (!isNew) entry->second = -1;  // seen twice: no border
      }
    }
    for (const auto& [ends, triangle] : firstOn) {
      if (triangle >= 0)
        lines.push_back({static_cast<int>(lines.size()), {ends.first, ends.second, 0}, 2});
    }
    for (const auto& [from, to] : features.edges) {
      lines.push_back({static_cast<int>(lines.size()), {from, to, 0}, 2});
    }
    _lines = BoxTree(corners, lines);
    _tree = BoxTree(std::move(corners), elements);
  }

  /// The nearest point of a border or feature line of the input, if one lies within `limit`.
  std::optional<Point> NearestOnLine(const Point& point, double limit) const {
    const auto hit = _lines.Nearest({point.x(), point.y(), point.z()}, limit);
    if (!hit) return std::nullopt;
    return Point(hit->point[0], hit->point[1], hit->point[2]);
  }

  /// Whether the input turns by more than 120 degrees within `radius` of the point, by an edge
  /// that bends so or through edges that each bend less (`SurfaceTurning`).
  bool TurnsPastFoldNear(const Point& point, double radius) const {
    return _turning.TurnsPastFoldNear({point.x(), point.y(), point.z()}, radius);
  }

  /// `facing` may be zero, which takes any triangle.
  Point Nearest(const Point& point, const Vector& facing) const {
    const VKMMathPoint query(point.x(), point.y(), point.z());
    const VKMMathVector way(facing.x(), facing.y(), facing.z());
    const auto isFacing = [&](int triangle) { return Dot(_normals[triangle], way) > 0; };
    std::optional<ElementHit> hit;
    if (!way.IsZero()) hit = _tree.Nearest(query, BoxTree::kNoLimit, isFacing);
    if (!hit) hit = _tree.Nearest(query);
    if (!hit) return point;
    return {hit->point[0], hit->point[1], hit->point[2]};
  }

  /// Whether a triangle of this normal at this point faces the input: a triangle of the input
  /// faces its way within twice the distance to the nearest one. Near the rim of a thin part the
  /// nearest may lie on the far side.
  bool IsFacing(const Point& point, const Vector& normal) const {
    const VKMMathPoint query(point.x(), point.y(), point.z());
    const VKMMathVector way(normal.x(), normal.y(), normal.z());
    const std::optional<ElementHit> nearest = _tree.Nearest(query);
    if (!nearest) return true;
    const auto isFacing = [&](int triangle) { return Dot(_normals[triangle], way) > 0; };
    return _tree.Nearest(query, FacingReach(query, std::sqrt(nearest->squareDistance)), isFacing)
        .has_value();
  }

private:
  SurfaceTurning _turning;
  std::vector<VKMMathVector> _normals;
  BoxTree _tree;
  BoxTree _lines;
};

/// Moves each vertex off borders and features towards the centroid of its neighbours, within
/// the plane of its triangles. A move that turns a triangle over or leaves it without area is
/// shortened, then dropped, so that no triangle around a moved vertex ends without a normal.
void RelaxTangentially(Mesh& mesh, const EdgeFlags& isFeature, const VertexFlags& isCorner) {
  std::vector<std::pair<Vertex, Point>> targets;
  for (const Vertex vertex : mesh.vertices()) {
    if (isCorner[vertex] || mesh.is_border(vertex, false) || mesh.is_isolated(vertex)) continue;
    Vector sum = CGAL::NULL_VECTOR;
    Vector normal = CGAL::NULL_VECTOR;
    int count = 0;
    bool isFree = true;
    for (const auto side : CGAL::halfedges_around_target(vertex, mesh)) {
      isFree = isFree && !isFeature[mesh.edge(side)];
      sum = sum + (mesh.point(mesh.source(side)) - CGAL::ORIGIN);
      ++count;
      if (!mesh.is_border(side)) normal = normal + FaceCross(mesh, side);
    }
    const double normalLength = std::sqrt(normal.squared_length());
    if (!isFree || count == 0 || !(normalLength > 0)) continue;
    const Vector unit = normal / normalLength;
    const Vector toCentroid = (CGAL::ORIGIN + sum / count) - mesh.point(vertex);
    targets.emplace_back(vertex, mesh.point(vertex) + (toCentroid - (toCentroid * unit) * unit));
  }

  std::vector<std::pair<Mesh::Halfedge_index, Vector>> before;
  for (const auto& [vertex, target] : targets) {
    before.clear();
    for (const auto side : CGAL::halfedges_around_target(vertex, mesh)) {
      if (!mesh.is_border(side)) before.emplace_back(side, FaceCross(mesh, side));
    }
    const Point start = mesh.point(vertex);
    const Vector move = target - start;
    const auto isSound = [&] {
      return std::ranges::all_of(before, [&](const auto& face) {
        const Vector after = FaceCross(mesh, face.first);
        return after != CGAL::NULL_VECTOR && after * face.second > 0;
      });
    };
    double share = 1.0;
    for (mesh.point(vertex) = target; !isSound() && share > kSmallestMoveShare; share /= 2) {
      mesh.point(vertex) = start + (share / 2) * move;
    }
    if (!isSound()) mesh.point(vertex) = start;
  }
}

RemeshedSurface ToArrays(const Mesh& mesh, const EdgeFlags& isFeature) {
  RemeshedSurface surface;
  std::vector<int> indexOf(mesh.num_vertices());
  for (const Vertex vertex : mesh.vertices()) {
    indexOf[vertex] = static_cast<int>(surface.points.size());
    const Point& point = mesh.point(vertex);
    surface.points.push_back({point.x(), point.y(), point.z()});
  }
  for (const auto face : mesh.faces()) {
    const auto side = mesh.halfedge(face);
    surface.triangles.push_back({indexOf[mesh.source(side)], indexOf[mesh.target(side)],
                                 indexOf[mesh.target(mesh.next(side))]});
  }
  surface.isOnFeature.resize(surface.points.size());
  for (const auto edge : mesh.edges()) {
    if (!isFeature[edge] && !mesh.is_border(edge)) continue;
    for (const int end : {0, 1}) surface.isOnFeature[indexOf[mesh.vertex(edge, end)]] = true;
  }
  return surface;
}

/// A corner below this is a sliver, which the cleanup after the remeshing turns or merges away.
constexpr double kSliverDegrees = 5.0;
constexpr int kCleanupRounds = 10;
/// A mend that undoes a fold or turns a triangle back leaves no corner under this: a needle of
/// rounding size may face either way.
constexpr double kLeastMendedDegrees = 0.1;
/// A move that undoes a fold or a triangle facing against the input may leave a new sliver, with no
/// corner under this.
constexpr double kLeastTradedDegrees = 1.0;
/// A point of a feature line or border where the line turns less than this from straight may
/// merge into its neighbour along the line.
constexpr double kStraightLineDegrees = 170.0;
/// The middle of the chord that such a merge leaves lies within this share of an edge length of the
/// input's lines: merges one after another along a line, each checking only the turn at its own
/// point, would otherwise grow chords that cut across the line's bends.
constexpr double kMergedChordDepth = 0.05;
/// Folds and triangles facing against the input that the input lacks are refined by splitting
/// their edges at points of the input, for this many rounds, down to edges of this share of the
/// edge length.
constexpr int kRefiningRounds = 8;
constexpr double kShortestRefinedShare = 1.0 / 32;
/// The faults left after refining are mended by moves of two steps or by remeshing their patch,
/// for this many rounds, this many faults in all, in patches of up to this many triangles.
constexpr int kMendingRounds = 3;
constexpr int kMendingTries = 48;
constexpr std::size_t kLargestMendedPatch = 120;
/// The moves tried for one fault are scored at most this many times: some thousands suffice on
/// scans, parts and thin blades.
constexpr int kMendingScores = 20000;
/// A triangle is flat where twice its area is under this share of its longest side squared.
constexpr double kFlatShare = 1e-9;
/// Faults still left are remeshed within a ball of an edge length at this share of it, with this
/// many iterations, for this many rounds.
constexpr double kLocalLengthShare = 0.25;
constexpr int kLocalIterations = 3;
constexpr int kLocalRounds = 3;

using Halfedge = Mesh::Halfedge_index;
using Face = Mesh::Face_index;

double CornerDegrees(const Point& apex, const Point& first, const Point& second) {
  const Vector u = first - apex;
  const Vector v = second - apex;
  return std::atan2(std::sqrt(CGAL::cross_product(u, v).squared_length()), u * v) * 180 / M_PI;
}

/// The smallest corner of the triangle (a, b, c), 0 when it has no area.
double SmallestCorner(const Point& a, const Point& b, const Point& c) {
  return std::min({CornerDegrees(a, b, c), CornerDegrees(b, c, a), CornerDegrees(c, a, b)});
}

double SmallestCorner(const Mesh& mesh, Face face) {
  const Halfedge side = mesh.halfedge(face);
  return SmallestCorner(mesh.point(mesh.source(side)), mesh.point(mesh.target(side)),
                        mesh.point(mesh.target(mesh.next(side))));
}

/// Turns slivers into sound triangles where the features allow it: an edge across a sliver is
/// flipped, or its shortest edge merged, when that raises the smallest corner around it and
/// turns no triangle over. Feature and border lines stay lines of edges, and their vertices stay,
/// but for a point where a line runs on nearly straight, which may merge into its neighbour on it.
class SliverCleanup {
public:
  SliverCleanup(Mesh& mesh, EdgeFlags& isFeature, VertexFlags& isCorner, const InputSurface& input,
                double edgeLength)
      : _mesh(mesh),
        _isFeature(isFeature),
        _isCorner(isCorner),
        _input(input),
        _edgeLength(edgeLength) {}

  void Run() {
    for (int round = 0; round < kCleanupRounds; ++round) {
      bool changed = false;
      const std::vector<Face> faces(_mesh.faces().begin(), _mesh.faces().end());
      for (const Face face : faces) {
        if (_mesh.is_removed(face) || SmallestCorner(_mesh, face) >= kSliverDegrees) continue;
        changed = Mend(face) || changed;
      }
      const std::vector<Mesh::Edge_index> edges(_mesh.edges().begin(), _mesh.edges().end());
      for (const Mesh::Edge_index edge : edges) {
        if (_mesh.is_removed(edge) || _mesh.is_border(edge)) continue;
        const Halfedge side = _mesh.halfedge(edge);
        if (!IsFold(FaceCross(_mesh, side), FaceCross(_mesh, _mesh.opposite(side)))) continue;
        changed = Unfold(side) || changed;
      }
      const std::vector<Face> turned(_mesh.faces().begin(), _mesh.faces().end());
      for (const Face face : turned) {
        if (_mesh.is_removed(face) || FacesInput(face)) continue;
        changed = TurnBack(face) || changed;
      }
      if (!changed) break;
    }
    // Splits come last: a mend for corners after them could undo what they mend.
    for (int round = 0; round < kCleanupRounds; ++round) {
      bool changed = false;
      for (const Face face : FoldedAndTurned()) {
        if (!_mesh.is_removed(face)) changed = Split(face) || changed;
      }
      if (!changed) break;
    }
    PlaceOnLines();
    DropFlatTriangles();
    Refine();
    MendFaultsLeft();
    _mesh.collect_garbage();
  }

  /// The last resort for faults that moves at the edge length cannot mend, as between close sharp
  /// lines at a junction or on a fin thinner than an edge: the triangles within a ball about each
  /// are remeshed at a fraction of the edge length, from points of the input, and cleaned up again.
  void RefineAroundFaultsLeft() {
    for (int round = 0; round < kLocalRounds; ++round) {
      std::vector<Face> near = FacesNearFaults();
      if (near.empty()) return;
      // Where that was not enough, the feature lines through the faults' own triangles give way:
      // a triangle with every corner on lines that run close may find no way to face the input.
      if (round > 0) {
        for (const std::vector<Face>& fault : FaultsOfMesh()) {
          for (const Face face : fault) {
            for (const Halfedge side : CGAL::halfedges_around_face(_mesh.halfedge(face), _mesh)) {
              if (_mesh.is_border(_mesh.edge(side)) || IsOnBorder(_mesh.target(side))) continue;
              _isFeature[_mesh.edge(side)] = false;
              _isCorner[_mesh.target(side)] = false;
            }
          }
        }
      }
      const auto onInput = [&](Vertex vertex) {
        return _input.Nearest(_mesh.point(vertex), FanCross(_mesh, vertex));
      };
      pmp::isotropic_remeshing(near, _edgeLength * kLocalLengthShare, _mesh,
                               CGAL::parameters::number_of_iterations(kLocalIterations)
                                   .number_of_relaxation_steps(0)
                                   .projection_functor(onInput)
                                   .edge_is_constrained_map(_isFeature)
                                   .vertex_is_constrained_map(_isCorner));
      Run();
    }
  }

private:
  /// A mend raises the smallest corner around, undoes folds with triangles that face the input or
  /// with any, or turns triangles back to face the input.
  enum class Goal { RaiseCorners, Unfold, UnfoldAnyway, FaceInput };

  /// Whether a mend that undoes folds or turns triangles back does so: a folded triangle is already
  /// turned, so what replaces it is held to face the input, but for the last resort.
  static bool MeetsRepairGoal(Goal goal, int foldsBefore, int foldsAfter, double smallest,
                              const std::function<bool()>& facesInput) {
    const bool isFewer =
        goal == Goal::FaceInput ? foldsAfter <= foldsBefore : foldsAfter < foldsBefore;
    return isFewer && smallest > kLeastMendedDegrees &&
           (goal == Goal::UnfoldAnyway || facesInput());
  }

  /// What a mend would leave: the folds around, the smallest corner of the triangles it makes, and
  /// for a merge, where the merged point goes.
  struct Outcome {
    int folds = 0;
    double smallest = 0;
    Point merged;
  };

  bool IsOnBorder(Vertex vertex) const {
    for (const Halfedge side : CGAL::halfedges_around_target(vertex, _mesh)) {
      if (_mesh.is_border(_mesh.edge(side))) return true;
    }
    return false;
  }

  bool IsFixed(Mesh::Edge_index edge) const { return _isFeature[edge] || _mesh.is_border(edge); }
  bool IsFixed(Vertex vertex) const {
    if (_isCorner[vertex]) return true;
    for (const Halfedge side : CGAL::halfedges_around_target(vertex, _mesh)) {
      if (IsFixed(_mesh.edge(side))) return true;
    }
    return false;
  }

  using Corners = std::array<Vertex, 3>;
  using Placing = std::function<Point(Vertex)>;

  static bool IsFold(const Vector& first, const Vector& second) {
    const double lengths = std::sqrt(first.squared_length() * second.squared_length());
    return lengths > 0 && first * second < kFoldCosine * lengths;
  }

  Corners CornersOf(Face face) const {
    const Halfedge side = _mesh.halfedge(face);
    return {_mesh.source(side), _mesh.target(side), _mesh.target(_mesh.next(side))};
  }

  /// The folds of the triangles, with their points placed by `at`: between two of them, and
  /// between one and the face of the mesh across an edge that no other of them has, but for a face
  /// of `replaced`.
  /// `sharpest`, if given, is lowered to the cosine of the sharpest bend among them.
  int Folds(std::span<const Corners> triangles, std::span<const Face> replaced, const Placing& at,
            double* sharpest = nullptr) const {
    const auto cross = [&](const Corners& corners) {
      const Point a = at(corners[0]);
      return CGAL::cross_product(at(corners[1]) - a, at(corners[2]) - a);
    };
    const auto isFold = [&](const Vector& first, const Vector& second) {
      const double lengths = std::sqrt(first.squared_length() * second.squared_length());
      if (sharpest && lengths > 0) *sharpest = std::min(*sharpest, first * second / lengths);
      return IsFold(first, second);
    };
    int folds = 0;
    for (std::size_t index = 0; index < triangles.size(); ++index) {
      const Corners& triangle = triangles[index];
      for (int side = 0; side < 3; ++side) {
        const Vertex from = triangle[side];
        const Vertex to = triangle[(side + 1) % 3];
        const auto twin = std::ranges::find_if(triangles, [&](const Corners& other) {
          for (int corner = 0; corner < 3; ++corner) {
            if (other[corner] == to && other[(corner + 1) % 3] == from) return true;
          }
          return false;
        });
        if (twin != triangles.end()) {
          // Each pair once.
          folds += twin - triangles.begin() > std::ptrdiff_t(index) &&
                   isFold(cross(triangle), cross(*twin));
          continue;
        }
        // A side with a new point and no twin lies on a border.
        if (from == Mesh::null_vertex() || to == Mesh::null_vertex()) continue;
        const Halfedge across = _mesh.halfedge(to, from);
        if (across == Mesh::null_halfedge() || _mesh.is_border(across)) continue;
        const Face face = _mesh.face(across);
        if (std::ranges::find(replaced, face) != replaced.end()) continue;
        folds += isFold(cross(triangle), cross(CornersOf(face)));
      }
    }
    return folds;
  }

  /// Whether each of the triangles, with its points placed by `at`, faces the input at its middle.
  bool FacesInput(std::span<const Corners> triangles, const Placing& at) const {
    return std::ranges::all_of(triangles, [&](const Corners& corners) {
      const Point a = at(corners[0]);
      const Point b = at(corners[1]);
      const Point c = at(corners[2]);
      return _input.IsFacing(CGAL::centroid(a, b, c), CGAL::cross_product(b - a, c - a));
    });
  }

  bool FacesInput(Face face) const {
    const std::array<Corners, 1> triangle{CornersOf(face)};
    return FacesInput(triangle, [&](Vertex vertex) { return _mesh.point(vertex); });
  }

  /// The folds of faces of the mesh, with the points as they stand.
  int Folds(std::span<const Face> faces) const {
    std::vector<Corners> triangles;
    for (const Face face : faces) triangles.push_back(CornersOf(face));
    return Folds(triangles, faces, [&](Vertex vertex) { return _mesh.point(vertex); });
  }

  /// The sides of the face, longest first.
  std::array<Halfedge, 3> SidesByLength(Face face) const {
    std::array<Halfedge, 3> sides{_mesh.halfedge(face), _mesh.next(_mesh.halfedge(face)),
                                  _mesh.prev(_mesh.halfedge(face))};
    const auto length = [&](Halfedge side) {
      return CGAL::squared_distance(_mesh.point(_mesh.source(side)),
                                    _mesh.point(_mesh.target(side)));
    };
    std::ranges::sort(sides, std::greater{}, length);
    return sides;
  }

  /// Flips a folded edge, or merges it or an edge of one of its triangles, where that leaves fewer
  /// folds around. Of the ways that do, the one that leaves fewest, then the one whose smallest
  /// corner is largest, is taken: the first that would do may leave a sliver.
  /// What replaces the fold faces the input where some way allows; otherwise the fold goes all the
  /// same, since a fold is the worse of the two.
  bool Unfold(Halfedge side) {
    const Halfedge other = _mesh.opposite(side);
    return ReplaceBest(
               {side, _mesh.next(side), _mesh.prev(side), _mesh.next(other), _mesh.prev(other)},
               Goal::Unfold) ||
           ReplaceBest(
               {side, _mesh.next(side), _mesh.prev(side), _mesh.next(other), _mesh.prev(other)},
               Goal::UnfoldAnyway);
  }

  /// Flips or merges an edge of a triangle that faces against the input, where what replaces it
  /// faces the input and makes no fold.
  bool TurnBack(Face face) {
    const Halfedge side = _mesh.halfedge(face);
    return ReplaceBest({side, _mesh.next(side), _mesh.prev(side)}, Goal::FaceInput);
  }

  /// The triangles that fold or face against the input, once each, in number order.
  std::vector<Face> FoldedAndTurned() const {
    std::vector<Face> faces;
    for (const Mesh::Edge_index edge : _mesh.edges()) {
      if (_mesh.is_border(edge)) continue;
      const Halfedge side = _mesh.halfedge(edge);
      const Halfedge other = _mesh.opposite(side);
      if (!IsFold(FaceCross(_mesh, side), FaceCross(_mesh, other))) continue;
      faces.push_back(_mesh.face(side));
      faces.push_back(_mesh.face(other));
    }
    for (const Face face : _mesh.faces()) {
      if (!FacesInput(face)) faces.push_back(face);
    }
    std::ranges::sort(faces);
    faces.erase(std::ranges::unique(faces).begin(), faces.end());
    return faces;
  }

  /// Splits a free edge of a triangle that folds or faces against the input, where flips and
  /// merges leave it so: the new point goes to the middle of the edge or to the input under it,
  /// where the four triangles then make no fold, all face the input, and have no corner under the
  /// least a mend leaves. Of the ways that do, the one whose smallest corner is largest is taken.
  bool Split(Face face) {
    struct Choice {
      Halfedge side;
      Point place;
      double smallest = 0;
    };
    std::optional<Choice> best;
    for (const Halfedge side : CGAL::halfedges_around_face(_mesh.halfedge(face), _mesh)) {
      const Halfedge other = _mesh.opposite(side);
      if (IsFixed(_mesh.edge(side)) || _mesh.is_border(other)) continue;
      const Vertex a = _mesh.source(side);
      const Vertex b = _mesh.target(side);
      const Vertex c = _mesh.target(_mesh.next(side));
      const Vertex d = _mesh.target(_mesh.next(other));
      const std::array replaced{_mesh.face(side), _mesh.face(other)};
      const auto here = [&](Vertex vertex) { return _mesh.point(vertex); };
      const int foldsBefore = Folds(replaced);
      int turnedBefore = 0;
      for (const Face old : replaced) turnedBefore += !FacesInput(old);
      if (foldsBefore + turnedBefore == 0) continue;
      // The new point has no vertex yet: the null vertex stands for it.
      const Vertex middle = Mesh::null_vertex();
      const std::array<Corners, 4> split{Corners{a, middle, c}, Corners{middle, b, c},
                                         Corners{b, middle, d}, Corners{middle, a, d}};
      const Point centre = CGAL::midpoint(here(a), here(b));
      for (const Point& place :
           {centre, _input.Nearest(centre, FanCross(_mesh, a) + FanCross(_mesh, b))}) {
        const auto at = [&](Vertex vertex) { return vertex == middle ? place : here(vertex); };
        const int folds = Folds(split, replaced, at);
        int turned = 0;
        double smallest = 180;
        for (const Corners& triangle : split) {
          const std::array<Corners, 1> one{triangle};
          turned += !FacesInput(one, at);
          smallest =
              std::min(smallest, SmallestCorner(at(triangle[0]), at(triangle[1]), at(triangle[2])));
        }
        if (folds + turned > 0 || !(smallest > kLeastMendedDegrees)) continue;
        if (!best || smallest > best->smallest) best = Choice{side, place, smallest};
      }
    }
    if (!best) return false;
    const Halfedge other = _mesh.opposite(best->side);
    const Halfedge toMiddle = CGAL::Euler::split_edge(best->side, _mesh);
    _mesh.point(_mesh.target(toMiddle)) = best->place;
    CGAL::Euler::split_face(toMiddle, _mesh.next(best->side), _mesh);
    CGAL::Euler::split_face(other, _mesh.next(_mesh.opposite(toMiddle)), _mesh);
    return true;
  }

  /// Of the flips and merges of the edges that meet the goal, takes the one that leaves fewest
  /// folds around, then the one whose smallest corner is largest: the first that would do may
  /// leave a needle.
  bool ReplaceBest(std::initializer_list<Halfedge> edges, Goal goal) {
    std::optional<Outcome> best;
    Halfedge bestEdge = *edges.begin();
    bool isBestFlip = false;
    const auto consider = [&](const std::optional<Outcome>& outcome, Halfedge edge, bool isFlip) {
      const auto rank = [](const Outcome& way) { return std::pair(-way.folds, way.smallest); };
      if (!outcome || (best && rank(*outcome) <= rank(*best))) return;
      best = outcome;
      bestEdge = edge;
      isBestFlip = isFlip;
    };
    for (const Halfedge edge : edges) {
      consider(FlipOutcome(edge, goal), edge, true);
      consider(CollapseOutcome(edge, goal), edge, false);
    }
    if (!best) return false;
    if (isBestFlip) {
      CGAL::Euler::flip_edge(bestEdge, _mesh);
    } else {
      Collapse(bestEdge, best->merged);
    }
    return true;
  }

  bool Mend(Face face) {
    const std::array<Halfedge, 3> sides = SidesByLength(face);
    return TryFlip(sides[0]) || TryCollapse(sides[2]) || TryFlip(sides[1]) ||
           TrySnapApex(sides[0]) || TryCollapse(sides[1]) || TryCollapse(sides[0]);
  }

  /// A flat triangle on a feature or border edge loses its free apex to that edge: the apex moves
  /// to its foot on the edge, which splits there, and the line of the edge stays as it was.
  bool TrySnapApex(Halfedge side) {
    const Mesh::Edge_index edge = _mesh.edge(side);
    if (!IsFixed(edge)) return false;
    const Halfedge other = _mesh.opposite(side);
    const Vertex a = _mesh.source(side);
    const Vertex b = _mesh.target(side);
    const Vertex apex = _mesh.target(_mesh.next(side));
    if (IsFixed(apex)) return false;
    const bool hasOther = !_mesh.is_border(other);
    const Vertex facing = hasOther ? _mesh.target(_mesh.next(other)) : Mesh::null_vertex();
    if (hasOther && (facing == apex || _mesh.halfedge(apex, facing) != Mesh::null_halfedge())) {
      return false;
    }
    const Point& pa = _mesh.point(a);
    const Point& pb = _mesh.point(b);
    const double along = ((_mesh.point(apex) - pa) * (pb - pa)) / (pb - pa).squared_length();
    if (!(along > 0 && along < 1)) return false;
    const Point foot = pa + along * (pb - pa);

    double before = SmallestCorner(_mesh, _mesh.face(side));
    double after = 180;
    if (hasOther) {
      const Point& pd = _mesh.point(facing);
      before = std::min(before, SmallestCorner(pb, pa, pd));
      after = std::min(SmallestCorner(foot, pa, pd), SmallestCorner(pb, foot, pd));
    }
    for (const Halfedge around : CGAL::halfedges_around_target(apex, _mesh)) {
      if (_mesh.is_border(around) || _mesh.face(around) == _mesh.face(side)) continue;
      const Point& here = _mesh.point(apex);
      const Point& p = _mesh.point(_mesh.target(_mesh.next(around)));
      const Point& q = _mesh.point(_mesh.source(around));
      before = std::min(before, SmallestCorner(here, p, q));
      if (!(CGAL::cross_product(p - foot, q - foot) * CGAL::cross_product(p - here, q - here) >
            0)) {
        return false;
      }
      after = std::min(after, SmallestCorner(foot, p, q));
    }
    if (!(after > before)) return false;

    const bool wasFeature = _isFeature[edge];
    const Halfedge toMiddle = CGAL::Euler::split_edge(side, _mesh);
    _isFeature[_mesh.edge(toMiddle)] = wasFeature;  // both halves, even if the merge cannot follow
    const Vertex middle = _mesh.target(toMiddle);
    _mesh.point(middle) = foot;
    CGAL::Euler::split_face(toMiddle, _mesh.next(side), _mesh);
    if (hasOther) CGAL::Euler::split_face(other, _mesh.next(_mesh.opposite(toMiddle)), _mesh);
    const Mesh::Edge_index spoke = _mesh.edge(_mesh.halfedge(middle, apex));
    if (!CGAL::Euler::does_satisfy_link_condition(spoke, _mesh)) return true;
    const Vertex kept = CGAL::Euler::collapse_edge(spoke, _mesh);
    _mesh.point(kept) = foot;
    for (const Vertex end : {a, b}) _isFeature[_mesh.edge(_mesh.halfedge(end, kept))] = wasFeature;
    return true;
  }

  bool TryFlip(Halfedge side) {
    if (!FlipOutcome(side, Goal::RaiseCorners)) return false;
    CGAL::Euler::flip_edge(side, _mesh);
    return true;
  }

  bool TryCollapse(Halfedge side) {
    const std::optional<Outcome> outcome = CollapseOutcome(side, Goal::RaiseCorners);
    if (!outcome) return false;
    Collapse(side, outcome->merged);
    return true;
  }

  std::optional<Outcome> FlipOutcome(Halfedge side, Goal goal) const {
    const Halfedge other = _mesh.opposite(side);
    if (IsFixed(_mesh.edge(side)) || _mesh.is_border(other)) return std::nullopt;
    const Vertex a = _mesh.source(side);
    const Vertex b = _mesh.target(side);
    const Vertex c = _mesh.target(_mesh.next(side));
    const Vertex d = _mesh.target(_mesh.next(other));
    if (c == d || _mesh.halfedge(c, d) != Mesh::null_halfedge()) return std::nullopt;
    const Point &pa = _mesh.point(a), &pb = _mesh.point(b), &pc = _mesh.point(c),
                &pd = _mesh.point(d);
    const double before = std::min(SmallestCorner(pa, pb, pc), SmallestCorner(pb, pa, pd));
    const double after = std::min(SmallestCorner(pa, pd, pc), SmallestCorner(pd, pb, pc));
    const Vector normal =
        CGAL::cross_product(pb - pa, pc - pa) + CGAL::cross_product(pa - pb, pd - pb);
    const std::array faces{_mesh.face(side), _mesh.face(other)};
    const int foldsBefore = Folds(faces);
    const std::array<Corners, 2> flipped{Corners{a, d, c}, Corners{d, b, c}};
    const auto here = [&](Vertex vertex) { return _mesh.point(vertex); };
    const int foldsAfter = Folds(flipped, faces, here);
    if (goal != Goal::RaiseCorners) {
      if (!MeetsRepairGoal(goal, foldsBefore, foldsAfter, after,
                           [&] { return FacesInput(flipped, here); })) {
        return std::nullopt;
      }
    } else if (!(after > before) || foldsAfter > foldsBefore ||
               !(CGAL::cross_product(pd - pa, pc - pa) * normal > 0) ||
               !(CGAL::cross_product(pb - pd, pc - pd) * normal > 0)) {
      return std::nullopt;
    }
    return Outcome{foldsAfter, after, {}};
  }

  /// The other fixed edge at a vertex that has exactly two and whose line goes on nearly
  /// straight there, or none.
  std::optional<Halfedge> StraightLineOn(Vertex vertex, Halfedge along) const {
    if (_isCorner[vertex]) return std::nullopt;
    std::optional<Halfedge> other;
    for (const Halfedge side : CGAL::halfedges_around_target(vertex, _mesh)) {
      if (!IsFixed(_mesh.edge(side)) || _mesh.edge(side) == _mesh.edge(along)) continue;
      if (other) return std::nullopt;
      other = side;
    }
    if (!other) return std::nullopt;
    const Point& here = _mesh.point(vertex);
    const double turn =
        CornerDegrees(here, _mesh.point(_mesh.source(*other)), _mesh.point(_mesh.source(along)));
    return turn >= kStraightLineDegrees ? other : std::nullopt;
  }

  std::optional<Outcome> CollapseOutcome(Halfedge side, Goal goal) const {
    const Mesh::Edge_index edge = _mesh.edge(side);
    if (!CGAL::Euler::does_satisfy_link_condition(edge, _mesh)) return std::nullopt;
    const Vertex from = _mesh.source(side);
    const Vertex to = _mesh.target(side);
    const bool isFromFixed = IsFixed(from);
    const bool isToFixed = IsFixed(to);
    // The middle of a free edge is taken back onto the surface, where every vertex lies.
    Point merged = _input.Nearest(CGAL::midpoint(_mesh.point(from), _mesh.point(to)),
                                  FanCross(_mesh, from) + FanCross(_mesh, to));
    if (IsFixed(edge)) {
      // Along a feature or a border, a point of a straight run merges into its neighbour there.
      if (const auto far = StraightLineOn(from, _mesh.opposite(side));
          far && IsCloseChord(_mesh.source(*far), to)) {
        merged = _mesh.point(to);
      } else if (const auto farther = StraightLineOn(to, side);
                 farther && IsCloseChord(_mesh.source(*farther), from)) {
        merged = _mesh.point(from);
      } else {
        return std::nullopt;
      }
    } else if (isFromFixed && isToFixed) {
      return std::nullopt;
    } else if (isFromFixed || isToFixed) {
      merged = _mesh.point(isFromFixed ? from : to);
    }

    // The triangles that keep their place move one corner to the merged point.
    double before = 180;
    double after = 180;
    std::vector<Face> fans;
    std::vector<Corners> merging;
    for (const Vertex end : {from, to}) {
      for (const Halfedge spoke : CGAL::halfedges_around_target(end, _mesh)) {
        if (_mesh.is_border(spoke)) continue;
        const Vertex next = _mesh.target(_mesh.next(spoke));
        const Vertex last = _mesh.source(spoke);
        const Point& p = _mesh.point(next);
        const Point& q = _mesh.point(last);
        const Point& here = _mesh.point(end);
        before = std::min(before, SmallestCorner(here, p, q));
        if (end == from || (next != from && last != from)) fans.push_back(_mesh.face(spoke));
        if (next == from || next == to || last == from || last == to) continue;
        merging.push_back({last, from, next});
        const Vector old = CGAL::cross_product(p - here, q - here);
        const Vector moved = CGAL::cross_product(p - merged, q - merged);
        if (goal == Goal::RaiseCorners && !(moved * old > 0)) return std::nullopt;
        after = std::min(after, SmallestCorner(merged, p, q));
      }
    }
    const int foldsBefore = Folds(fans);
    const auto at = [&](Vertex vertex) {
      return vertex == from || vertex == to ? merged : _mesh.point(vertex);
    };
    const int foldsAfter = Folds(merging, fans, at);
    if (goal != Goal::RaiseCorners) {
      if (!MeetsRepairGoal(goal, foldsBefore, foldsAfter, after,
                           [&] { return FacesInput(merging, at); })) {
        return std::nullopt;
      }
    } else if (!(after > before) || foldsAfter > foldsBefore) {
      return std::nullopt;
    }
    return Outcome{foldsAfter, after, merged};
  }

  /// Merges the edge's ends at `merged`.
  void Collapse(Halfedge side, const Point& merged) {
    const Mesh::Edge_index edge = _mesh.edge(side);
    const Vertex from = _mesh.source(side);
    const Vertex to = _mesh.target(side);
    // A collapse drops one of the two sides of each triangle it removes: the feature flags of
    // the sides at its ends are restored on whatever edge now joins the same two vertices.
    std::vector<Vertex> featureEnds;
    for (const Vertex end : {from, to}) {
      for (const Halfedge around : CGAL::halfedges_around_target(end, _mesh)) {
        if (_isFeature[_mesh.edge(around)]) featureEnds.push_back(_mesh.source(around));
      }
    }
    const Vertex kept = CGAL::Euler::collapse_edge(edge, _mesh);
    _mesh.point(kept) = merged;
    for (const Vertex end : featureEnds) {
      const Halfedge joining = _mesh.halfedge(end, kept);
      if (end != kept && joining != Mesh::null_halfedge()) _isFeature[_mesh.edge(joining)] = true;
    }
  }

  /// Takes each vertex of a border or feature line, which may lie on a chord of a curved line,
  /// onto the input's lines, before the last stages mend what that spoils: they then see the
  /// surface as it is handed back.
  void PlaceOnLines() {
    for (const Vertex vertex : _mesh.vertices()) {
      if (_isCorner[vertex] || !IsFixed(vertex)) continue;
      if (const auto place = _input.NearestOnLine(_mesh.point(vertex), BoxTree::kNoLimit)) {
        _mesh.point(vertex) = *place;
      }
    }
  }

  /// Whether the triangle is flat as the check of the mesh handed back counts it: twice its area is
  /// under `kFlatShare` of its longest side squared.
  static bool IsFlat(const Point& a, const Point& b, const Point& c) {
    const double longest = std::max(
        {CGAL::squared_distance(a, b), CGAL::squared_distance(b, c), CGAL::squared_distance(c, a)});
    return !(std::sqrt(CGAL::cross_product(b - a, c - a).squared_length()) > kFlatShare * longest);
  }

  /// Whether the triangle has no area: its corners lie on one line.
  bool IsFlat(Face face) const {
    return FaceCross(_mesh, _mesh.halfedge(face)) == CGAL::NULL_VECTOR;
  }

  /// Mends the triangles without area. A side of no length merges its ends, which moves no point.
  /// Where its ends lie on two borders, as where a narrow patch's two borders run along one line,
  /// the flat triangles there form a strip that joins the borders without covering anything: the
  /// strip goes, if every vertex around keeps one fan of triangles. What is left of them is for
  /// the refining that follows, which flips the long side of a flat triangle.
  void DropFlatTriangles() {
    const std::vector<Face> faces(_mesh.faces().begin(), _mesh.faces().end());
    for (const Face face : faces) {
      if (_mesh.is_removed(face) || !IsFlat(face)) continue;
      for (const Halfedge side : CGAL::halfedges_around_face(_mesh.halfedge(face), _mesh)) {
        const Point& from = _mesh.point(_mesh.source(side));
        if (from != _mesh.point(_mesh.target(side)) ||
            !CGAL::Euler::does_satisfy_link_condition(_mesh.edge(side), _mesh)) {
          continue;
        }
        Collapse(side, from);
        break;
      }
    }
    std::vector<bool> isSeen(_mesh.number_of_faces() + _mesh.number_of_removed_faces());
    for (const Face face : faces) {
      if (_mesh.is_removed(face) || isSeen[face] || !IsFlat(face)) continue;
      std::vector<Face> strip{face};
      isSeen[face] = true;
      bool isOnBorder = false;
      for (std::size_t next = 0; next < strip.size(); ++next) {
        for (const Halfedge side :
             CGAL::halfedges_around_face(_mesh.halfedge(strip[next]), _mesh)) {
          const Halfedge other = _mesh.opposite(side);
          if (_mesh.is_border(other)) {
            isOnBorder = true;
            continue;
          }
          const Face across = _mesh.face(other);
          if (isSeen[across] || !IsFlat(across)) continue;
          isSeen[across] = true;
          strip.push_back(across);
        }
      }
      if (isOnBorder && KeepsOneFan(strip)) {
        for (const Face flat : strip) CGAL::Euler::remove_face(_mesh.halfedge(flat), _mesh);
      }
    }
  }

  /// Whether every vertex of the triangles keeps its triangles in one fan once they go.
  bool KeepsOneFan(std::span<const Face> going) const {
    const auto isGoing = [&](Halfedge side) {
      return _mesh.is_border(side) || std::ranges::find(going, _mesh.face(side)) != going.end();
    };
    for (const Face face : going) {
      for (const Vertex corner : CornersOf(face)) {
        // The gaps around the vertex: runs of sides that are or become open, in turn.
        std::vector<bool> isOpen;
        for (const Halfedge side : CGAL::halfedges_around_target(corner, _mesh)) {
          isOpen.push_back(isGoing(side));
        }
        int gaps = 0;
        for (std::size_t index = 0; index < isOpen.size(); ++index) {
          gaps += isOpen[index] && !isOpen[(index + isOpen.size() - 1) % isOpen.size()];
        }
        if (gaps > 1) return false;
      }
    }
    return true;
  }

  /// Whether the edge bends by more than 120 degrees where no edge of the input within an edge
  /// length does.
  bool IsNewFold(Mesh::Edge_index edge) const {
    if (_mesh.is_border(edge)) return false;
    const Halfedge side = _mesh.halfedge(edge);
    if (!IsFold(FaceCross(_mesh, side), FaceCross(_mesh, _mesh.opposite(side)))) return false;
    const Point middle =
        CGAL::midpoint(_mesh.point(_mesh.source(side)), _mesh.point(_mesh.target(side)));
    return !_input.TurnsPastFoldNear(middle, _edgeLength / 2);
  }

  Halfedge LongestSide(Face face) const { return SidesByLength(face)[0]; }

  /// The edges to split where a fold is new or a triangle faces against the input: the folded
  /// edge and the longest sides of its triangles, the longest side of a triangle facing against.
  std::vector<Mesh::Edge_index> EdgesAtFaults() const {
    std::vector<Mesh::Edge_index> edges;
    for (const Mesh::Edge_index edge : _mesh.edges()) {
      if (!IsNewFold(edge)) continue;
      const Halfedge side = _mesh.halfedge(edge);
      for (const Halfedge half : {side, _mesh.opposite(side)}) {
        for (const Halfedge around : CGAL::halfedges_around_face(half, _mesh)) {
          edges.push_back(_mesh.edge(around));
        }
      }
    }
    for (const Face face : _mesh.faces()) {
      if (FacesInput(face)) continue;
      edges.push_back(_mesh.edge(LongestSide(face)));
    }
    std::ranges::sort(edges);
    edges.erase(std::ranges::unique(edges).begin(), edges.end());
    return edges;
  }

  /// Refines around folds that the input lacks and triangles facing against it, splitting edges
  /// at points of the input, a border or feature edge at a point of the input's lines, until no
  /// such fault is left or the rounds are spent.
  void Refine() {
    for (int round = 0; round < kRefiningRounds; ++round) {
      const std::vector<Mesh::Edge_index> edges = EdgesAtFaults();
      if (edges.empty()) return;
      bool changed = false;
      for (const Mesh::Edge_index edge : edges) {
        if (_mesh.is_removed(edge)) continue;
        changed = FlipToFewerFaults(edge) || SplitAtInput(edge) || changed;
      }
      if (!changed) return;
    }
  }

  /// Folds and triangles facing against the input among the triangles, and the cosine of their
  /// sharpest bend, with their points placed by `at`, as `Folds` counts them.
  std::pair<int, double> Faults(std::span<const Corners> triangles, std::span<const Face> replaced,
                                const Placing& at) const {
    double sharpest = 1;
    int faults = Folds(triangles, replaced, at, &sharpest);
    for (const Corners& triangle : triangles) {
      const std::array<Corners, 1> one{triangle};
      faults += !FacesInput(one, at);
    }
    return {faults, sharpest};
  }

  /// Whether the triangles that replace `old` have no corner under the least a mend leaves, and
  /// none that is a sliver unless `old` had a smaller one: refining adds no sliver.
  static bool KeepsCorners(std::span<const Corners> triangles, std::span<const Corners> old,
                           const Placing& at) {
    const auto smallest = [&](std::span<const Corners> some) {
      double least = 180;
      for (const Corners& triangle : some) {
        least = std::min(least, SmallestCorner(at(triangle[0]), at(triangle[1]), at(triangle[2])));
      }
      return least;
    };
    const double after = smallest(triangles);
    return after > kLeastMendedDegrees && after >= std::min(kSliverDegrees, smallest(old));
  }

  static bool IsBetter(std::pair<int, double> after, std::pair<int, double> before) {
    return after.first < before.first ||
           (after.first == before.first && after.second > before.second);
  }

  /// Flips a free edge where that leaves fewer faults around, or as many with a gentler bend: a
  /// triangle without area whose apex lies on this side of it, say.
  bool FlipToFewerFaults(Mesh::Edge_index edge) {
    const Halfedge side = _mesh.halfedge(edge);
    const Halfedge other = _mesh.opposite(side);
    if (IsFixed(edge) || _mesh.is_border(other)) return false;
    const Vertex a = _mesh.source(side);
    const Vertex b = _mesh.target(side);
    const Vertex c = _mesh.target(_mesh.next(side));
    const Vertex d = _mesh.target(_mesh.next(other));
    if (c == d || _mesh.halfedge(c, d) != Mesh::null_halfedge()) return false;
    const std::array replaced{_mesh.face(side), _mesh.face(other)};
    const std::array<Corners, 2> old{CornersOf(replaced[0]), CornersOf(replaced[1])};
    const std::array<Corners, 2> flipped{Corners{a, d, c}, Corners{d, b, c}};
    const auto here = [&](Vertex vertex) { return _mesh.point(vertex); };
    if (!KeepsCorners(flipped, old, here)) return false;
    if (!IsBetter(Faults(flipped, replaced, here), Faults(old, replaced, here))) return false;
    CGAL::Euler::flip_edge(side, _mesh);
    return true;
  }

  /// Splits the edge at the point of the input under its middle, or for a border or feature edge
  /// at the point of the input's lines nearest its middle, which stays on the line; its triangles
  /// split through the new point. Not for an edge shorter than the refining allows.
  bool SplitAtInput(Mesh::Edge_index edge) {
    Halfedge side = _mesh.halfedge(edge);
    if (_mesh.is_border(side)) side = _mesh.opposite(side);
    const Vertex a = _mesh.source(side);
    const Vertex b = _mesh.target(side);
    const double length = std::sqrt(CGAL::squared_distance(_mesh.point(a), _mesh.point(b)));
    if (!(length > kShortestRefinedShare * _edgeLength)) return false;
    const Point middle = CGAL::midpoint(_mesh.point(a), _mesh.point(b));
    // A border or feature edge splits only at a point of the input's lines, where its vertices
    // stay.
    const std::optional<Point> onLine =
        IsFixed(edge) ? _input.NearestOnLine(middle, length / 2) : std::nullopt;
    if (IsFixed(edge) && !onLine) return false;
    const Point place =
        onLine ? *onLine : _input.Nearest(middle, FanCross(_mesh, a) + FanCross(_mesh, b));
    const Halfedge other = _mesh.opposite(side);
    const bool hasOther = !_mesh.is_border(other);
    const Vertex c = _mesh.target(_mesh.next(side));
    const Vertex d = hasOther ? _mesh.target(_mesh.next(other)) : Mesh::null_vertex();
    std::vector<Face> replaced{_mesh.face(side)};
    // The new point has no vertex yet: the null vertex stands for it.
    const Vertex split = Mesh::null_vertex();
    std::vector<Corners> triangles{{a, split, c}, {split, b, c}};
    if (hasOther) {
      replaced.push_back(_mesh.face(other));
      triangles.push_back({b, split, d});
      triangles.push_back({split, a, d});
    }
    const auto here = [&](Vertex vertex) { return _mesh.point(vertex); };
    const auto at = [&](Vertex vertex) { return vertex == split ? place : here(vertex); };
    std::vector<Corners> old;
    for (const Face face : replaced) old.push_back(CornersOf(face));
    if (!KeepsCorners(triangles, old, at)) return false;
    if (!IsBetter(Faults(triangles, replaced, at), Faults(old, replaced, here))) return false;

    const bool wasFeature = _isFeature[edge];
    const Halfedge toMiddle = CGAL::Euler::split_edge(side, _mesh);
    _isFeature[_mesh.edge(toMiddle)] = wasFeature;
    _mesh.point(_mesh.target(toMiddle)) = place;
    CGAL::Euler::split_face(toMiddle, _mesh.next(side), _mesh);
    if (!_mesh.is_border(other)) {
      CGAL::Euler::split_face(other, _mesh.next(_mesh.opposite(toMiddle)), _mesh);
    }
    return true;
  }

  /// Whether merging a point of a straight run leaves a chord from `from` to `to` whose middle
  /// stays near the input's lines.
  bool IsCloseChord(Vertex from, Vertex to) const {
    return _input
        .NearestOnLine(CGAL::midpoint(_mesh.point(from), _mesh.point(to)),
                       kMergedChordDepth * _edgeLength)
        .has_value();
  }

  /// One step of a compound move, named by its vertices; a vertex that the steps add is named by a
  /// number past those of the mesh, and is given its mesh vertex when the step is made.
  struct Step {
    enum class Kind { Flip, Split, Merge } kind;
    Vertex from;
    Vertex to;
    Vertex added;
    Point place;
  };

  /// A piece of the mesh as some steps would leave it: the triangles that replace `replaced`, the
  /// points of the vertices they add, and which of their edges are border or feature edges.
  struct Patch {
    std::vector<Corners> triangles;
    std::vector<Face> replaced;
    std::map<Vertex, Point> added;
    std::set<std::pair<Vertex, Vertex>> fixed;
    std::vector<Step> steps;
  };

  /// What a patch leaves: new folds, triangles facing against the input and triangles without
  /// area; slivers, and the smallest corner.
  struct Score {
    int faults = 0;
    int slivers = 0;
    double smallest = 180;
  };

  static std::pair<Vertex, Vertex> Ends(Vertex a, Vertex b) { return std::minmax(a, b); }

  Point PointOf(const Patch& patch, Vertex vertex) const {
    const auto added = patch.added.find(vertex);
    return added != patch.added.end() ? added->second : _mesh.point(vertex);
  }

  /// The triangles of the mesh touching the vertices of the faces and their neighbours: the
  /// patch that moves on the faces' edges may change.
  Patch PatchAround(std::span<const Face> faces) const {
    std::set<Vertex> near;
    for (const Face face : faces) {
      for (const Vertex corner : CornersOf(face)) {
        near.insert(corner);
        for (const Vertex next : CGAL::vertices_around_target(_mesh.halfedge(corner), _mesh)) {
          near.insert(next);
        }
      }
    }
    std::set<Face> touching;
    for (const Vertex vertex : near) {
      for (const Face face : CGAL::faces_around_target(_mesh.halfedge(vertex), _mesh)) {
        if (face != Mesh::null_face()) touching.insert(face);
      }
    }
    Patch patch;
    for (const Face face : touching) {
      patch.replaced.push_back(face);
      patch.triangles.push_back(CornersOf(face));
      for (const Halfedge side : CGAL::halfedges_around_face(_mesh.halfedge(face), _mesh)) {
        if (IsFixed(_mesh.edge(side))) {
          patch.fixed.insert(Ends(_mesh.source(side), _mesh.target(side)));
        }
      }
    }
    return patch;
  }

  /// The triangle of the patch with the side from `from` to `to`, or -1.
  static int TriangleWith(const Patch& patch, Vertex from, Vertex to) {
    for (std::size_t index = 0; index < patch.triangles.size(); ++index) {
      const Corners& corners = patch.triangles[index];
      for (int corner = 0; corner < 3; ++corner) {
        if (corners[corner] == from && corners[(corner + 1) % 3] == to) return int(index);
      }
    }
    return -1;
  }

  static Vertex ApexOf(const Corners& corners, Vertex from, Vertex to) {
    for (const Vertex corner : corners) {
      if (corner != from && corner != to) return corner;
    }
    return Mesh::null_vertex();
  }

  bool IsEdge(const Patch& patch, Vertex a, Vertex b) const {
    if (TriangleWith(patch, a, b) >= 0 || TriangleWith(patch, b, a) >= 0) return true;
    return !patch.added.contains(a) && !patch.added.contains(b) &&
           _mesh.halfedge(a, b) != Mesh::null_halfedge();
  }

  /// Flips the free edge between two triangles of the patch.
  bool Flip(Patch& patch, Vertex from, Vertex to) const {
    const int first = TriangleWith(patch, from, to);
    const int second = TriangleWith(patch, to, from);
    if (first < 0 || second < 0 || patch.fixed.contains(Ends(from, to))) return false;
    const Vertex c = ApexOf(patch.triangles[first], from, to);
    const Vertex d = ApexOf(patch.triangles[second], from, to);
    if (c == d || IsEdge(patch, c, d)) return false;
    patch.triangles[first] = {from, d, c};
    patch.triangles[second] = {d, to, c};
    patch.steps.push_back({Step::Kind::Flip, from, to, Mesh::null_vertex(), {}});
    return true;
  }

  /// Splits the edge at the point of the input under its middle, a border or feature edge at the
  /// point of the input's lines nearest its middle; not an edge shorter than the refining allows.
  bool Split(Patch& patch, Vertex from, Vertex to, Vertex added) const {
    const int first = TriangleWith(patch, from, to);
    const int second = TriangleWith(patch, to, from);
    const bool isFixed = patch.fixed.contains(Ends(from, to));
    if (first < 0 && second < 0) return false;
    // An edge with one triangle in the patch lies on the mesh's border, or its other triangle is
    // outside the patch.
    if (first < 0 || second < 0) {
      const Vertex a = first >= 0 ? from : to;
      const Vertex b = first >= 0 ? to : from;
      if (patch.added.contains(a) || patch.added.contains(b)) return false;
      const Halfedge across = _mesh.halfedge(b, a);
      if (across == Mesh::null_halfedge() || !_mesh.is_border(across)) return false;
    }
    const Point pa = PointOf(patch, from);
    const Point pb = PointOf(patch, to);
    const double length = std::sqrt(CGAL::squared_distance(pa, pb));
    if (!(length > kShortestRefinedShare * _edgeLength)) return false;
    const Point middle = CGAL::midpoint(pa, pb);
    Point place = middle;
    if (isFixed) {
      const std::optional<Point> onLine = _input.NearestOnLine(middle, length / 2);
      if (!onLine) return false;
      place = *onLine;
    } else {
      Vector facing = CGAL::NULL_VECTOR;
      for (const int index : {first, second}) {
        if (index < 0) continue;
        const Corners& corners = patch.triangles[index];
        const Point a = PointOf(patch, corners[0]);
        facing = facing + CGAL::cross_product(PointOf(patch, corners[1]) - a,
                                              PointOf(patch, corners[2]) - a);
      }
      place = _input.Nearest(middle, facing);
    }
    patch.added[added] = place;
    if (first >= 0) {
      const Vertex c = ApexOf(patch.triangles[first], from, to);
      patch.triangles[first] = {from, added, c};
      patch.triangles.push_back({added, to, c});
    }
    if (second >= 0) {
      const Vertex d = ApexOf(patch.triangles[second], from, to);
      patch.triangles[second] = {to, added, d};
      patch.triangles.push_back({added, from, d});
    }
    if (isFixed) {
      patch.fixed.erase(Ends(from, to));
      patch.fixed.insert(Ends(from, added));
      patch.fixed.insert(Ends(added, to));
    }
    patch.steps.push_back({Step::Kind::Split, from, to, added, place});
    return true;
  }

  /// The vertices that share an edge of the patch with the vertex.
  static std::set<Vertex> NeighboursIn(const Patch& patch, Vertex vertex) {
    std::set<Vertex> neighbours;
    for (const Corners& corners : patch.triangles) {
      if (std::ranges::find(corners, vertex) == corners.end()) continue;
      for (const Vertex corner : corners) {
        if (corner != vertex) neighbours.insert(corner);
      }
    }
    return neighbours;
  }

  /// Whether the side from `a` to `b`, both with all their triangles in the patch, lies on a
  /// border of the mesh.
  static bool IsBorderSide(const Patch& patch, Vertex a, Vertex b) {
    return TriangleWith(patch, a, b) < 0 || TriangleWith(patch, b, a) < 0;
  }

  /// The border and feature neighbours of the vertex in the patch.
  static std::vector<Vertex> LineNeighbours(const Patch& patch, Vertex vertex) {
    std::vector<Vertex> ends;
    for (const auto& [a, b] : patch.fixed) {
      if (a == vertex) ends.push_back(b);
      if (b == vertex) ends.push_back(a);
    }
    return ends;
  }

  /// Merges an edge of the patch whose ends have all their triangles in it: a border or feature
  /// edge where one end lies on a line of two edges whose chord without it stays near the input's
  /// lines, into the other end; a free edge into its fixed end, or at the input under its middle.
  bool Merge(Patch& patch, Vertex from, Vertex to, Vertex added) const {
    const int first = TriangleWith(patch, from, to);
    const int second = TriangleWith(patch, to, from);
    if (first < 0 && second < 0) return false;
    for (const Vertex end : {from, to}) {
      if (patch.added.contains(end)) continue;
      if (_isCorner[end]) return false;
      for (const Face face : CGAL::faces_around_target(_mesh.halfedge(end), _mesh)) {
        if (face != Mesh::null_face() &&
            std::ranges::find(patch.replaced, face) == patch.replaced.end()) {
          return false;
        }
      }
    }
    // The link condition: the ends share no neighbour but the apexes of the edge's triangles.
    std::set<Vertex> apexes;
    for (const int index : {first, second}) {
      if (index >= 0) apexes.insert(ApexOf(patch.triangles[index], from, to));
    }
    const std::set<Vertex> fromNeighbours = NeighboursIn(patch, from);
    for (const Vertex next : NeighboursIn(patch, to)) {
      if (next != from && fromNeighbours.contains(next) && !apexes.contains(next)) return false;
    }
    // Nor does the mesh merge an inner edge whose ends both lie on a border, nor an edge of a
    // triangle whose two other sides both lie on one.
    const auto isOnBorder = [&](Vertex vertex) {
      return std::ranges::any_of(NeighboursIn(patch, vertex),
                                 [&](Vertex next) { return IsBorderSide(patch, vertex, next); });
    };
    if (first >= 0 && second >= 0 && isOnBorder(from) && isOnBorder(to)) return false;
    for (const Vertex apex : apexes) {
      if (IsBorderSide(patch, from, apex) && IsBorderSide(patch, apex, to)) return false;
    }
    const Point pFrom = PointOf(patch, from);
    const Point pTo = PointOf(patch, to);
    const std::vector<Vertex> fromLine = LineNeighbours(patch, from);
    const std::vector<Vertex> toLine = LineNeighbours(patch, to);
    const auto isCloseChord = [&](Vertex a, Vertex b) {
      return _input
          .NearestOnLine(CGAL::midpoint(PointOf(patch, a), PointOf(patch, b)),
                         kMergedChordDepth * _edgeLength)
          .has_value();
    };
    Vector facing = CGAL::NULL_VECTOR;
    for (const int index : {first, second}) {
      if (index < 0) continue;
      const Corners& corners = patch.triangles[index];
      const Point a = PointOf(patch, corners[0]);
      facing = facing +
               CGAL::cross_product(PointOf(patch, corners[1]) - a, PointOf(patch, corners[2]) - a);
    }
    Point merged = _input.Nearest(CGAL::midpoint(pFrom, pTo), facing);
    if (patch.fixed.contains(Ends(from, to))) {
      const auto farEnd = [](const std::vector<Vertex>& line, Vertex near) {
        return line.size() == 2 ? std::optional(line[0] == near ? line[1] : line[0]) : std::nullopt;
      };
      if (const auto far = farEnd(fromLine, to); far && isCloseChord(*far, to)) {
        merged = pTo;
      } else if (const auto farther = farEnd(toLine, from);
                 farther && isCloseChord(*farther, from)) {
        merged = pFrom;
      } else {
        return false;
      }
    } else if (!fromLine.empty() && !toLine.empty()) {
      return false;
    } else if (!fromLine.empty() || !toLine.empty()) {
      merged = fromLine.empty() ? pTo : pFrom;
    }
    std::vector<Corners> kept;
    for (Corners corners : patch.triangles) {
      const bool hasFrom = std::ranges::find(corners, from) != corners.end();
      const bool hasTo = std::ranges::find(corners, to) != corners.end();
      if (hasFrom && hasTo) continue;
      for (Vertex& corner : corners) {
        if (corner == from || corner == to) corner = added;
      }
      kept.push_back(corners);
    }
    patch.triangles = std::move(kept);
    std::set<std::pair<Vertex, Vertex>> fixed;
    for (auto [a, b] : patch.fixed) {
      if (Ends(a, b) == Ends(from, to)) continue;
      if (a == from || a == to) a = added;
      if (b == from || b == to) b = added;
      fixed.insert(Ends(a, b));
    }
    patch.fixed = std::move(fixed);
    patch.added[added] = merged;
    patch.steps.push_back({Step::Kind::Merge, from, to, added, merged});
    return true;
  }

  /// Scores the patch as the check of the mesh handed back would count it, with the faces of the
  /// mesh across its outline. `facing` keeps what the input answered for triangles seen before.
  Score Evaluate(const Patch& patch, std::map<Corners, bool>& facing) const {
    --_scoresLeft;
    const auto at = [&](Vertex vertex) { return PointOf(patch, vertex); };
    const auto cross = [&](const Corners& corners) {
      const Point a = at(corners[0]);
      return CGAL::cross_product(at(corners[1]) - a, at(corners[2]) - a);
    };
    const auto isFlat = [&](const Corners& corners) {
      return IsFlat(at(corners[0]), at(corners[1]), at(corners[2]));
    };
    const auto isNewFold = [&](const Corners& first, const Corners& second, Vertex from,
                               Vertex to) {
      if (isFlat(first) || isFlat(second) || !IsFold(cross(first), cross(second))) return false;
      return !_input.TurnsPastFoldNear(CGAL::midpoint(at(from), at(to)), _edgeLength / 2);
    };
    Score score;
    for (std::size_t index = 0; index < patch.triangles.size(); ++index) {
      const Corners& triangle = patch.triangles[index];
      score.smallest = std::min(score.smallest,
                                SmallestCorner(at(triangle[0]), at(triangle[1]), at(triangle[2])));
      score.slivers +=
          SmallestCorner(at(triangle[0]), at(triangle[1]), at(triangle[2])) < kSliverDegrees;
      if (isFlat(triangle)) {
        ++score.faults;
      } else {
        Corners key = triangle;
        std::ranges::rotate(key, std::ranges::min_element(key));
        const auto [entry, isNew] = facing.try_emplace(key, false);
        if (isNew)
          entry->second = _input.IsFacing(
              CGAL::centroid(at(triangle[0]), at(triangle[1]), at(triangle[2])), cross(triangle));
        score.faults += !entry->second;
      }
      for (int side = 0; side < 3; ++side) {
        const Vertex from = triangle[side];
        const Vertex to = triangle[(side + 1) % 3];
        const int twin = TriangleWith(patch, to, from);
        if (twin >= 0) {
          score.faults += twin > int(index) && isNewFold(triangle, patch.triangles[twin], from, to);
          continue;
        }
        if (patch.added.contains(from) || patch.added.contains(to)) continue;
        const Halfedge across = _mesh.halfedge(to, from);
        if (across == Mesh::null_halfedge() || _mesh.is_border(across)) continue;
        const Face face = _mesh.face(across);
        if (std::ranges::find(patch.replaced, face) != patch.replaced.end()) continue;
        score.faults += isNewFold(triangle, CornersOf(face), from, to);
      }
    }
    return score;
  }

  /// Whether `after` is a patch worth taking over `before`: fewer faults, and no smaller corner,
  /// past a sliver's, than before. A fold or a triangle facing against the input is worse than a
  /// sliver, so each fault undone may leave one more sliver, whose corners are no smaller than
  /// `kLeastTradedDegrees`.
  static bool IsWorthTaking(const Score& after, const Score& before) {
    const int undone = before.faults - after.faults;
    if (undone <= 0 || after.slivers - before.slivers > undone) return false;
    if (after.slivers > before.slivers) return after.smallest >= kLeastTradedDegrees;
    return after.smallest > kLeastMendedDegrees &&
           after.smallest >= std::min(kSliverDegrees, before.smallest);
  }

  static bool Ranks(const Score& first, const Score& second) {
    return std::tuple(first.faults, first.slivers, -first.smallest) <
           std::tuple(second.faults, second.slivers, -second.smallest);
  }

  /// The edges of the patch's triangles at the vertex.
  static std::vector<std::pair<Vertex, Vertex>> EdgesAt(const Patch& patch, Vertex vertex) {
    std::set<std::pair<Vertex, Vertex>> edges;
    for (const Corners& corners : patch.triangles) {
      if (std::ranges::find(corners, vertex) == corners.end()) continue;
      for (int side = 0; side < 3; ++side) {
        edges.insert(Ends(corners[side], corners[(side + 1) % 3]));
      }
    }
    return {edges.begin(), edges.end()};
  }

  /// Makes the steps on the mesh; false where one is refused, and the rest with it.
  bool MakeSteps(std::span<const Step> steps) {
    std::map<Vertex, Vertex> made;
    const auto real = [&](Vertex vertex) {
      const auto found = made.find(vertex);
      return found != made.end() ? found->second : vertex;
    };
    for (const Step& step : steps) {
      const Vertex from = real(step.from);
      const Vertex to = real(step.to);
      Halfedge side = _mesh.halfedge(from, to);
      // The patch's checks are the mesh's own, so no step should be refused; if one is, the steps
      // before it stand, and the mesh stays a manifold, but the move is made only in part.
      if (side == Mesh::null_halfedge()) return false;
      if (step.kind == Step::Kind::Merge &&
          !CGAL::Euler::does_satisfy_link_condition(_mesh.edge(side), _mesh)) {
        return false;
      }
      if (step.kind == Step::Kind::Flip) {
        const Vertex c = _mesh.target(_mesh.next(side));
        const Vertex d = _mesh.target(_mesh.next(_mesh.opposite(side)));
        if (_mesh.is_border(_mesh.edge(side)) || c == d ||
            _mesh.halfedge(c, d) != Mesh::null_halfedge()) {
          return false;
        }
      }
      switch (step.kind) {
        case Step::Kind::Flip:
          CGAL::Euler::flip_edge(side, _mesh);
          break;
        case Step::Kind::Split: {
          if (_mesh.is_border(side)) side = _mesh.opposite(side);
          const Mesh::Edge_index edge = _mesh.edge(side);
          const bool wasFeature = _isFeature[edge];
          const Halfedge other = _mesh.opposite(side);
          const Halfedge toMiddle = CGAL::Euler::split_edge(side, _mesh);
          _isFeature[_mesh.edge(toMiddle)] = wasFeature;
          _mesh.point(_mesh.target(toMiddle)) = step.place;
          made[step.added] = _mesh.target(toMiddle);
          CGAL::Euler::split_face(toMiddle, _mesh.next(side), _mesh);
          if (!_mesh.is_border(other)) {
            CGAL::Euler::split_face(other, _mesh.next(_mesh.opposite(toMiddle)), _mesh);
          }
          break;
        }
        case Step::Kind::Merge: {
          Collapse(side, step.place);
          // The kept vertex is whichever end is left.
          made[step.added] = _mesh.is_removed(from) ? to : from;
          break;
        }
      }
    }
    return true;
  }

  /// The faults of the mesh: each new fold by its two triangles, each triangle facing against the
  /// input or without area by itself.
  /// The faces whose centroids lie within an edge length of a fault's, walked across edges from
  /// the fault, in face order; none where no fault is left.
  std::vector<Face> FacesNearFaults() const {
    const auto centroid = [&](Face face) {
      const Corners corners = CornersOf(face);
      return CGAL::centroid(_mesh.point(corners[0]), _mesh.point(corners[1]),
                            _mesh.point(corners[2]));
    };
    std::set<Face> near;
    for (const std::vector<Face>& fault : FaultsOfMesh()) {
      for (const Face seed : fault) {
        const Point middle = centroid(seed);
        std::vector<Face> todo{seed};
        near.insert(seed);
        while (!todo.empty()) {
          const Face face = todo.back();
          todo.pop_back();
          for (const Face around : CGAL::faces_around_face(_mesh.halfedge(face), _mesh)) {
            if (around == Mesh::null_face() || near.contains(around)) continue;
            if (CGAL::squared_distance(centroid(around), middle) > _edgeLength * _edgeLength) {
              continue;
            }
            near.insert(around);
            todo.push_back(around);
          }
        }
      }
    }
    return {near.begin(), near.end()};
  }

  std::vector<std::vector<Face>> FaultsOfMesh() const {
    std::vector<std::vector<Face>> faults;
    for (const Mesh::Edge_index edge : _mesh.edges()) {
      if (!IsNewFold(edge)) continue;
      const Halfedge side = _mesh.halfedge(edge);
      faults.push_back({_mesh.face(side), _mesh.face(_mesh.opposite(side))});
    }
    for (const Face face : _mesh.faces()) {
      const Corners corners = CornersOf(face);
      if (IsFlat(_mesh.point(corners[0]), _mesh.point(corners[1]), _mesh.point(corners[2])) ||
          !FacesInput(face)) {
        faults.push_back({face});
      }
    }
    return faults;
  }

  /// Flips or merges edges of the patch while each leaves fewer faults, or as many and fewer
  /// slivers, or as many of both and a larger smallest corner.
  void Settle(Patch& patch, std::map<Corners, bool>& facing, std::uint32_t& nextNew) const {
    Score score = Evaluate(patch, facing);
    for (int round = 0; round < kCleanupRounds; ++round) {
      bool changed = false;
      std::set<std::pair<Vertex, Vertex>> edges;
      for (const Corners& corners : patch.triangles) {
        const auto at = [&](int corner) { return PointOf(patch, corners[corner]); };
        if (score.faults == 0 && SmallestCorner(at(0), at(1), at(2)) >= kSliverDegrees) continue;
        for (int side = 0; side < 3; ++side) {
          edges.insert(Ends(corners[side], corners[(side + 1) % 3]));
        }
      }
      for (const auto& [c, d] : edges) {
        if (_scoresLeft <= 0) return;
        for (const bool isFlip : {true, false}) {
          Patch moved = patch;
          if (isFlip ? !Flip(moved, c, d) : !Merge(moved, c, d, Vertex(nextNew++))) continue;
          const Score after = Evaluate(moved, facing);
          if (!Ranks(after, score)) continue;
          patch = std::move(moved);
          score = after;
          changed = true;
          break;
        }
      }
      if (!changed) break;
    }
  }

  /// Mends a fault left after the refining by a move of one or two steps around it, judged as one:
  /// a split of an edge at the input, or at the input's lines for a border or feature edge, or a
  /// merge, then a flip, a split or a merge of an edge at the point it touches. Of the moves worth
  /// taking (`IsWorthTaking`), by themselves or once settled, the best ranked is taken; failing
  /// that, the patch around is remeshed: every edge of the fault's triangles and their neighbours
  /// split at the input, then settled.
  bool MendByMoves(std::span<const Face> fault) {
    std::set<std::pair<Vertex, Vertex>> near;
    for (const Face face : fault) {
      for (const Face around : CGAL::faces_around_face(_mesh.halfedge(face), _mesh)) {
        if (around == Mesh::null_face()) continue;
        for (const Halfedge side : CGAL::halfedges_around_face(_mesh.halfedge(around), _mesh)) {
          near.insert(Ends(_mesh.source(side), _mesh.target(side)));
        }
      }
    }
    std::vector<Face> seeds(fault.begin(), fault.end());
    for (const Face face : fault) {
      for (const Face around : CGAL::faces_around_face(_mesh.halfedge(face), _mesh)) {
        if (around != Mesh::null_face()) seeds.push_back(around);
      }
    }
    const Patch start = PatchAround(seeds);
    if (start.triangles.size() > kLargestMendedPatch) return false;
    std::map<Corners, bool> facing;
    _scoresLeft = kMendingScores;
    const Score before = Evaluate(start, facing);
    if (before.faults == 0) return false;
    std::uint32_t nextNew =
        std::uint32_t(_mesh.number_of_vertices() + _mesh.number_of_removed_vertices());
    std::optional<std::pair<Score, std::vector<Step>>> best;
    const auto consider = [&](const Patch& patch) {
      Score score = Evaluate(patch, facing);
      if (score.faults >= before.faults) return;
      if (!IsWorthTaking(score, before)) {
        // Flips and merges may take away the sliver the move left.
        Patch settled = patch;
        Settle(settled, facing, nextNew);
        score = Evaluate(settled, facing);
        if (IsWorthTaking(score, before) && (!best || Ranks(score, best->first))) {
          best.emplace(score, settled.steps);
        }
        return;
      }
      if (!best || Ranks(score, best->first)) best.emplace(score, patch.steps);
    };
    for (const auto& [a, b] : near) {
      if (_scoresLeft <= 0) break;
      for (const bool isSplit : {true, false}) {
        Patch first = start;
        const Vertex added(nextNew++);
        if (isSplit ? !Split(first, a, b, added) : !Merge(first, a, b, added)) continue;
        consider(first);
        for (const auto& [c, d] : EdgesAt(first, added)) {
          Patch flipped = first;
          if (Flip(flipped, c, d)) consider(flipped);
          Patch split = first;
          if (Split(split, c, d, Vertex(nextNew++))) consider(split);
          Patch merged = first;
          if (Merge(merged, c, d, Vertex(nextNew++))) consider(merged);
        }
      }
    }
    if (!best) {
      // The last resort: every edge near the fault split at the input, then settled.
      Patch patch = start;
      for (const auto& [a, b] : near) Split(patch, a, b, Vertex(nextNew++));
      Settle(patch, facing, nextNew);
      consider(patch);
    }
    if (!best) return false;
    return MakeSteps(best->second);
  }

  /// Mends the faults the refining leaves by moves of two steps, or remeshing their patch.
  /// A few faults at most, and each in a patch of few triangles: where more are left, the
  /// remeshing itself went wrong there, as across a tube whose round is a few edges.
  void MendFaultsLeft() {
    int tries = 0;
    for (int round = 0; round < kMendingRounds; ++round) {
      bool changed = false;
      for (const std::vector<Face>& fault : FaultsOfMesh()) {
        if (std::ranges::any_of(fault, [&](Face face) { return _mesh.is_removed(face); })) continue;
        if (++tries > kMendingTries) return;
        // A move made for another fault may have mended this one, or moved its triangles.
        changed = MendByMoves(fault) || changed;
      }
      if (!changed) return;
    }
  }

  Mesh& _mesh;
  EdgeFlags& _isFeature;
  VertexFlags& _isCorner;
  const InputSurface& _input;
  double _edgeLength;
  /// How many more times the moves tried for the fault at hand may be scored.
  mutable int _scoresLeft = 0;
};

/// Fills the empty mesh with the triangles and marks the features on it. False when the triangles
/// make no manifold.
bool Build(std::span<const std::array<double, 3>> points,
           std::span<const std::array<int, 3>> triangles, const RemeshingFeatures& features,
           Mesh& mesh, EdgeFlags& isFeature, VertexFlags& isCorner) {
  const std::vector<std::array<int, 3>> soup(triangles.begin(), triangles.end());
  if (!pmp::is_polygon_soup_a_polygon_mesh(soup)) return false;
  for (const auto& [x, y, z] : points) mesh.add_vertex({x, y, z});
  for (const auto& [a, b, c] : triangles) {
    if (mesh.add_face(Vertex(a), Vertex(b), Vertex(c)) == Mesh::null_face()) return false;
  }
  for (const auto& [from, to] : features.edges) {
    isFeature[mesh.edge(mesh.halfedge(Vertex(from), Vertex(to)))] = true;
  }
  for (const int corner : features.corners) isCorner[Vertex(corner)] = true;
  return true;
}

}  // namespace

std::optional<RemeshedSurface> RemeshIsotropically(std::span<const std::array<double, 3>> points,
                                                   std::span<const std::array<int, 3>> triangles,
                                                   const RemeshingFeatures& features,
                                                   double edgeLength) try {
  Mesh mesh;
  EdgeFlags isFeature = mesh.add_property_map<Mesh::Edge_index, bool>("e:feature", false).first;
  VertexFlags isCorner = mesh.add_property_map<Vertex, bool>("v:corner", false).first;
  if (!Build(points, triangles, features, mesh, isFeature, isCorner)) return std::nullopt;

  // The remeshing's own relaxation fails on a vertex whose triangles all lose their area, which
  // its collapses can leave on a scan: relax here instead, between its rounds, and project on the
  // surface as it was given.
  const InputSurface input(points, triangles, features);
  const auto onInput = [&](Vertex vertex) {
    return input.Nearest(mesh.point(vertex), FanCross(mesh, vertex));
  };
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    if (iteration > 0) RelaxTangentially(mesh, isFeature, isCorner);
    pmp::isotropic_remeshing(faces(mesh), edgeLength, mesh,
                             CGAL::parameters::number_of_iterations(1)
                                 .number_of_relaxation_steps(0)
                                 .projection_functor(onInput)
                                 .edge_is_constrained_map(isFeature)
                                 .vertex_is_constrained_map(isCorner));
  }
  SliverCleanup cleanup(mesh, isFeature, isCorner, input, edgeLength);
  cleanup.Run();
  cleanup.RefineAroundFaultsLeft();
  return ToArrays(mesh, isFeature);
} catch (const std::logic_error&) {
  return std::nullopt;
}

std::optional<RemeshedSurface> MendSlivers(std::span<const std::array<double, 3>> points,
                                           std::span<const std::array<int, 3>> triangles,
                                           const RemeshingFeatures& features) try {
  Mesh mesh;
  EdgeFlags isFeature = mesh.add_property_map<Mesh::Edge_index, bool>("e:feature", false).first;
  VertexFlags isCorner = mesh.add_property_map<Vertex, bool>("v:corner", false).first;
  if (!Build(points, triangles, features, mesh, isFeature, isCorner)) return std::nullopt;
  const InputSurface input(points, triangles, features);
  double lengths = 0;
  for (const Mesh::Edge_index edge : mesh.edges()) {
    lengths += std::sqrt(
        CGAL::squared_distance(mesh.point(mesh.vertex(edge, 0)), mesh.point(mesh.vertex(edge, 1))));
  }
  SliverCleanup(mesh, isFeature, isCorner, input,
                lengths / std::max<double>(1, mesh.number_of_edges()))
      .Run();
  return ToArrays(mesh, isFeature);
} catch (const std::logic_error&) {
  return std::nullopt;
}

}  // namespace vkm
