#include "platform/meshops/remeshing/RemeshingFaults.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "platform/math/BoxTree.h"
#include "platform/math/DisjointSets.h"

namespace vkm {
namespace {

/// Two triangles fold where their normals part by more than this: cos 120 degrees.
constexpr double kFoldCosine = -0.5;
/// A triangle is flat where twice its area is under this share of its longest side squared.
constexpr double kFlatShare = 1e-9;

/// The cross product of each triangle's sides, zero for a flat one.
std::vector<VKMMathVector> Normals(const IndexedMesh& mesh) {
  std::vector<VKMMathVector> normals;
  normals.reserve(mesh.triangles.size());
  for (const auto& [a, b, c] : mesh.triangles) {
    const VKMMathPoint& pa = mesh.points[a];
    const VKMMathPoint& pb = mesh.points[b];
    const VKMMathPoint& pc = mesh.points[c];
    const VKMMathVector cross = TriangleCross(pa, pb, pc);
    const double longest = std::max({(pb - pa).Norm(), (pc - pb).Norm(), (pa - pc).Norm()});
    normals.push_back(cross.Norm() > kFlatShare * longest * longest ? cross : VKMMathVector());
  }
  return normals;
}

bool IsFold(const VKMMathVector& first, const VKMMathVector& second) {
  const double lengths = first.Norm() * second.Norm();
  return lengths > 0 && Dot(first, second) < kFoldCosine * lengths;
}

/// Calls `folded(from, to)` for each edge of two triangles with area that bend by more than 120
/// degrees.
template <typename Folded>
void ForEachFold(const IndexedMesh& mesh, const std::vector<VKMMathVector>& normals,
                 Folded folded) {
  std::map<std::pair<int, int>, std::vector<int>> trianglesOn;
  for (int triangle = 0; triangle < std::ssize(mesh.triangles); ++triangle) {
    const auto& corners = mesh.triangles[triangle];
    for (int side = 0; side < 3; ++side) {
      trianglesOn[std::minmax(corners[side], corners[(side + 1) % 3])].push_back(triangle);
    }
  }
  for (const auto& [ends, triangles] : trianglesOn) {
    if (triangles.size() == 2 && IsFold(normals[triangles[0]], normals[triangles[1]])) {
      folded(ends.first, ends.second);
    }
  }
}

/// What a surface's pieces are: how many, their Euler characteristic in all, their border loops in
/// all, and whether it has no border.
struct Shape {
  int pieces = 0;
  int euler = 0;
  int borderLoops = 0;

  bool operator==(const Shape&) const = default;
};

Shape ShapeOf(const IndexedMesh& mesh) {
  DisjointSets joined(static_cast<int>(mesh.points.size()));
  std::map<std::pair<int, int>, int> usesOf;
  std::vector<bool> isUsed(mesh.points.size(), false);
  for (const auto& corners : mesh.triangles) {
    for (int side = 0; side < 3; ++side) {
      ++usesOf[std::minmax(corners[side], corners[(side + 1) % 3])];
      isUsed[corners[side]] = true;
      joined.Join(corners[side], corners[(side + 1) % 3]);
    }
  }
  Shape shape;
  const int used = static_cast<int>(std::ranges::count(isUsed, true));
  shape.euler = used - static_cast<int>(usesOf.size()) + static_cast<int>(mesh.triangles.size());
  for (int point = 0; point < std::ssize(isUsed); ++point) {
    shape.pieces += isUsed[point] && joined.Lowest(point) == point;
  }
  // Border edges joined at their ends; a point where a border passes twice joins two loops.
  DisjointSets loops(static_cast<int>(mesh.points.size()));
  std::vector<bool> isOnBorder(mesh.points.size(), false);
  for (const auto& [ends, uses] : usesOf) {
    if (uses != 1) continue;
    isOnBorder[ends.first] = isOnBorder[ends.second] = true;
    loops.Join(ends.first, ends.second);
  }
  for (int point = 0; point < std::ssize(isOnBorder); ++point) {
    shape.borderLoops += isOnBorder[point] && loops.Lowest(point) == point;
  }
  return shape;
}

/// The enclosed volume, about the first point for less rounding, the area, and the longest side.
struct Measures {
  double volume = 0;
  double area = 0;
  double longestSide = 0;
};

Measures MeasuresOf(const IndexedMesh& mesh) {
  Measures measures;
  if (mesh.points.empty()) return measures;
  const VKMMathPoint& origin = mesh.points.front();
  for (const auto& [a, b, c] : mesh.triangles) {
    const VKMMathVector pa = mesh.points[a] - origin;
    const VKMMathVector pb = mesh.points[b] - origin;
    const VKMMathVector pc = mesh.points[c] - origin;
    measures.volume += Dot(pa, Cross(pb, pc)) / 6;
    measures.area += Cross(pb - pa, pc - pa).Norm() / 2;
    measures.longestSide =
        std::max({measures.longestSide, (pb - pa).Norm(), (pc - pb).Norm(), (pa - pc).Norm()});
  }
  return measures;
}

}  // namespace

RemeshingFaults& RemeshingFaults::operator+=(const RemeshingFaults& other) {
  newFolds += other.newFolds;
  facingAgainst += other.facingAgainst;
  flat += other.flat;
  changedShape += other.changedShape;
  wrongVolume += other.wrongVolume;
  lostArea += other.lostArea;
  return *this;
}

SurfaceTurning::SurfaceTurning(const IndexedMesh& surface) : _normals(Normals(surface)) {
  std::vector<BoxTree::Element> elements;
  elements.reserve(surface.triangles.size());
  std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> sidesOn;
  for (int triangle = 0; triangle < std::ssize(surface.triangles); ++triangle) {
    const auto& corners = surface.triangles[triangle];
    elements.push_back({triangle, corners});
    _corners.push_back(
        {surface.points[corners[0]], surface.points[corners[1]], surface.points[corners[2]]});
    for (int side = 0; side < 3; ++side) {
      sidesOn[std::minmax(corners[side], corners[(side + 1) % 3])].emplace_back(triangle, side);
    }
  }
  _neighbours.assign(surface.triangles.size(), {-1, -1, -1});
  for (const auto& [ends, sides] : sidesOn) {
    if (sides.size() != 2) continue;
    _neighbours[sides[0].first][sides[0].second] = sides[1].first;
    _neighbours[sides[1].first][sides[1].second] = sides[0].first;
  }
  _tree = BoxTree(surface.points, elements);
}

bool SurfaceTurning::TurnsPastFoldNear(const VKMMathPoint& point, double radius) const {
  std::vector<int> near = _tree.NearSimplex(Simplex(point), radius);
  std::erase_if(near, [&](int triangle) {
    const auto& [a, b, c] = _corners[triangle];
    return !(SquareDistance(Simplex(a, b, c), point) <= radius * radius);
  });
  // The pieces that the triangles within the radius make, each walked from its lowest triangle.
  std::map<int, bool> isVisited;
  for (const int triangle : near) isVisited[triangle] = false;
  for (const int first : near) {
    if (isVisited[first]) continue;
    std::vector<int> piece{first};
    isVisited[first] = true;
    for (std::size_t index = 0; index < piece.size(); ++index) {
      const auto& corners = _corners[piece[index]];
      for (int side = 0; side < 3; ++side) {
        // Two triangles join within the radius only through a side that reaches into it: the two
        // sheets of a wedge meet at its knife, however far their triangles stretch.
        const auto entry = isVisited.find(_neighbours[piece[index]][side]);
        if (entry == isVisited.end() || entry->second) continue;
        if (!(SquareDistance(Simplex(corners[side], corners[(side + 1) % 3]), point) <=
              radius * radius)) {
          continue;
        }
        entry->second = true;
        piece.push_back(entry->first);
      }
    }
    for (std::size_t one = 0; one < piece.size(); ++one) {
      for (std::size_t other = one + 1; other < piece.size(); ++other) {
        if (IsFold(_normals[piece[one]], _normals[piece[other]])) return true;
      }
    }
  }
  return false;
}

RemeshingFaults FindRemeshingFaults(const IndexedMesh& result, const IndexedMesh& input,
                                    double reach) {
  const std::vector<VKMMathVector> inputNormals = Normals(input);
  std::vector<BoxTree::Element> elements;
  elements.reserve(input.triangles.size());
  for (const std::array<int, 3>& triangle : input.triangles) {
    elements.push_back({static_cast<int>(elements.size()), triangle});
  }
  const BoxTree inputTriangles(input.points, elements);
  const SurfaceTurning turning(input);

  RemeshingFaults faults;
  const std::vector<VKMMathVector> normals = Normals(result);
  ForEachFold(result, normals, [&](int from, int to) {
    const VKMMathPoint middle = result.points[from] + (result.points[to] - result.points[from]) / 2;
    faults.newFolds += !turning.TurnsPastFoldNear(middle, reach / 2);
  });
  for (int triangle = 0; triangle < std::ssize(result.triangles); ++triangle) {
    const VKMMathVector& normal = normals[triangle];
    if (normal.IsZero()) {
      ++faults.flat;
      continue;
    }
    const auto& [a, b, c] = result.triangles[triangle];
    const VKMMathPoint& pa = result.points[a];
    const VKMMathPoint centroid = pa + ((result.points[b] - pa) + (result.points[c] - pa)) / 3;
    const std::optional<ElementHit> nearest = inputTriangles.Nearest(centroid);
    if (!nearest) continue;
    const auto isFacing = [&](int other) { return Dot(inputNormals[other], normal) > 0; };
    faults.facingAgainst += !inputTriangles.Nearest(
        centroid, FacingReach(centroid, std::sqrt(nearest->squareDistance)), isFacing);
  }
  const Shape shape = ShapeOf(result);
  const Shape inputShape = ShapeOf(input);
  // Triangles without area may go, and a strip of them that joins two borders, as in a hole of a
  // CAD part cut into patches, parts what it joined.
  IndexedMesh withArea{input.points, {}};
  for (int triangle = 0; triangle < std::ssize(input.triangles); ++triangle) {
    if (!inputNormals[triangle].IsZero()) withArea.triangles.push_back(input.triangles[triangle]);
  }
  faults.changedShape = shape == inputShape || shape == ShapeOf(withArea) ? 0 : 1;
  const Measures measures = MeasuresOf(result);
  const Measures inputMeasures = MeasuresOf(input);
  if (shape.borderLoops == 0 && inputShape.borderLoops == 0 && !result.triangles.empty()) {
    const double bound =
        std::max(measures.area, inputMeasures.area) * measures.longestSide / std::sqrt(3.0);
    faults.wrongVolume = std::abs(measures.volume - inputMeasures.volume) > bound ? 1 : 0;
  }
  faults.lostArea = 2 * measures.area < inputMeasures.area ? 1 : 0;
  return faults;
}

}  // namespace vkm
