#include "platform/meshops/flattening/VKMParamOperator.h"

#include <Eigen/SparseCholesky>
#include <algorithm>
#include <complex>
#include <numbers>

#include "platform/poly/VKMPolyMeshImpl.h"

namespace {

using Complex = std::complex<double>;
using Triangle = std::array<int, 3>;
using Parameters = std::vector<std::optional<VKMMathPoint2D>>;
using vkm::MeshBorder;

/// A triangle whose height is below this share of its sides has only rounding noise for an area.
constexpr double kFlatness = 1e-10;
constexpr int kNoUnknown = -1;

bool IsValid(const vkm::IndexedMesh& mesh) {
  const auto isUsable = [&](int vertex) {
    return vertex >= 0 && vertex < std::ssize(mesh.points) && mesh.points[vertex].IsFinite();
  };
  return std::ranges::all_of(mesh.triangles, [&](const Triangle& corners) {
    return std::ranges::all_of(corners, isUsable);
  });
}

bool HasArea(const vkm::IndexedMesh& mesh, const Triangle& corners) {
  const VKMMathVector first = mesh.points[corners[1]] - mesh.points[corners[0]];
  const VKMMathVector second = mesh.points[corners[2]] - mesh.points[corners[0]];
  return Cross(first, second).Norm() > kFlatness * (first.SquareNorm() + second.SquareNorm());
}

/// Two squared distances within this share of the larger are level, so that no turn, move or scale
/// of the mesh can order them by its rounding.
constexpr double kLevelReach = 1e-9;

/// The vertex of the triangles farthest from a point; of level ones, the lowest numbered.
int FarthestVertex(const vkm::IndexedMesh& mesh, const VKMMathPoint& from) {
  double farthest = 0.0;
  for (const Triangle& corners : mesh.triangles) {
    for (const int vertex : corners) {
      farthest = std::max(farthest, mesh.points[vertex].SquareDistanceTo(from));
    }
  }
  int chosen = mesh.triangles[0][0];
  bool isChosen = false;
  for (const Triangle& corners : mesh.triangles) {
    for (const int vertex : corners) {
      if (mesh.points[vertex].SquareDistanceTo(from) < (1 - kLevelReach) * farthest) continue;
      if (!isChosen || vertex < chosen) chosen = vertex;
      isChosen = true;
    }
  }
  return chosen;
}

/// The mean of the triangles' corners: a place that neither the triangles' order nor their first
/// corners choose.
VKMMathPoint CornerCentre(const vkm::IndexedMesh& mesh) {
  VKMMathVector sum;
  for (const Triangle& corners : mesh.triangles) {
    for (const int vertex : corners) sum += mesh.points[vertex].AsVector();
  }
  return VKMMathPoint(sum / (3.0 * static_cast<double>(mesh.triangles.size())));
}

/// The factors whose sum with the corners' images, as complex numbers, is zero for a similarity.
/// They are the opposite sides in the triangle's own plane, weighted so that the squared sum is the
/// conformal energy.
std::array<Complex, 3> ConformalFactors(const vkm::IndexedMesh& mesh, const Triangle& corners) {
  const VKMMathVector base = mesh.points[corners[1]] - mesh.points[corners[0]];
  const VKMMathVector side = mesh.points[corners[2]] - mesh.points[corners[0]];
  const double doubleArea = Cross(base, side).Norm();
  const Complex second = base.Norm();
  const Complex third = Complex(Dot(base, side), doubleArea) / base.Norm();
  const double weight = 1 / std::sqrt(doubleArea);
  return {weight * (third - second), weight * -third, weight * second};
}

/// The map of least conformal energy that takes two far-apart vertices to (-1, 0) and (1, 0).
std::optional<Parameters> SolveConformalMap(const vkm::IndexedMesh& mesh) {
  const int firstPin = FarthestVertex(mesh, CornerCentre(mesh));
  const int secondPin = FarthestVertex(mesh, mesh.points[firstPin]);
  Parameters parameters(mesh.points.size());
  parameters[firstPin] = VKMMathPoint2D(-1, 0);
  parameters[secondPin] = VKMMathPoint2D(1, 0);

  std::vector<int> unknownOf(mesh.points.size(), kNoUnknown);
  int unknownCount = 0;
  for (const Triangle& corners : mesh.triangles) {
    for (const int vertex : corners) {
      if (!parameters[vertex] && unknownOf[vertex] == kNoUnknown)
        unknownOf[vertex] = unknownCount++;
    }
  }

  std::vector<Eigen::Triplet<Complex>> lowerEntries;
  Eigen::VectorXcd load = Eigen::VectorXcd::Zero(unknownCount);
  for (const Triangle& corners : mesh.triangles) {
    const std::array<Complex, 3> factors = ConformalFactors(mesh, corners);
    for (int i = 0; i < 3; ++i) {
      const int row = unknownOf[corners[i]];
      if (row == kNoUnknown) continue;
      for (int j = 0; j < 3; ++j) {
        const int column = unknownOf[corners[j]];
        const Complex entry = std::conj(factors[i]) * factors[j];
        if (column == kNoUnknown) {
          load[row] -= entry * parameters[corners[j]]->x;
        } else if (column <= row) {
          lowerEntries.emplace_back(row, column, entry);
        }
      }
    }
  }
  Eigen::SparseMatrix<Complex> energy(unknownCount, unknownCount);
  energy.setFromTriplets(lowerEntries.begin(), lowerEntries.end());
  const Eigen::SimplicialLDLT<Eigen::SparseMatrix<Complex>> solver(energy);
  if (solver.info() != Eigen::Success) return std::nullopt;
  const Eigen::VectorXcd images = solver.solve(load);

  for (std::size_t vertex = 0; vertex < parameters.size(); ++vertex) {
    if (unknownOf[vertex] == kNoUnknown) continue;
    const Complex image = images[unknownOf[vertex]];
    parameters[vertex] = VKMMathPoint2D(image.real(), image.imag());
  }
  return parameters;
}

/// False when the map covers no area, or is not finite.
bool ScaleToArea(const vkm::IndexedMesh& mesh, Parameters& parameters) {
  double area = 0.0;
  double flatArea = 0.0;
  for (const auto& [a, b, c] : mesh.triangles) {
    area += TriangleArea(mesh.points[a], mesh.points[b], mesh.points[c]);
    flatArea += Cross(*parameters[b] - *parameters[a], *parameters[c] - *parameters[a]) / 2;
  }
  const double scale = std::sqrt(area / flatArea);
  if (!std::isfinite(scale) || scale == 0) return false;
  for (auto& uv : parameters) {
    if (uv) uv = VKMMathPoint2D(scale * uv->AsVector());
  }
  return true;
}

/// A vertex that only triangles without area use keeps its place along the line of their corners.
void PlaceSkippedVertices(const vkm::IndexedMesh& mesh, Parameters& parameters) {
  const auto place = [&](int vertex, int from, int to) {
    if (parameters[vertex] || !parameters[from]) return false;
    const VKMMathVector offset = mesh.points[vertex] - mesh.points[from];
    const VKMMathVector line = mesh.points[to] - mesh.points[from];
    if (offset.IsZero()) {
      parameters[vertex] = parameters[from];
    } else if (parameters[to] && line.SquareNorm() > 0) {
      const double ratio = Dot(offset, line) / line.SquareNorm();
      parameters[vertex] = Lerp(*parameters[from], *parameters[to], ratio);
    }
    return parameters[vertex].has_value();
  };
  std::vector<Triangle> pending = mesh.triangles;
  const auto isPlaced = [&](int vertex) { return parameters[vertex].has_value(); };
  for (bool placedOne = true; placedOne;) {
    std::erase_if(pending,
                  [&](const Triangle& each) { return std::ranges::all_of(each, isPlaced); });
    placedOne = false;
    for (Triangle corners : pending) {
      std::ranges::sort(corners);
      do placedOne |= place(corners[0], corners[1], corners[2]);
      while (std::ranges::next_permutation(corners).found);
    }
  }
}

double Turn(const VKMMathPoint2D& a, const VKMMathPoint2D& b, const VKMMathPoint2D& c) {
  return Cross(b - a, c - a);
}

/// Whether two segments that share no end cross or touch.
bool Meet(const VKMMathPoint2D& a, const VKMMathPoint2D& b, const VKMMathPoint2D& c,
          const VKMMathPoint2D& d) {
  const double first = Turn(a, b, c), second = Turn(a, b, d);
  const double third = Turn(c, d, a), fourth = Turn(c, d, b);
  return first * second <= 0 && third * fourth <= 0 &&
         std::max(std::min(a.x, b.x), std::min(c.x, d.x)) <=
             std::min(std::max(a.x, b.x), std::max(c.x, d.x)) &&
         std::max(std::min(a.y, b.y), std::min(c.y, d.y)) <=
             std::min(std::max(a.y, b.y), std::max(c.y, d.y));
}

/// A map overlaps when a triangle turns over or a border crosses itself or another.
bool Overlaps(const vkm::IndexedMesh& mesh, const std::vector<MeshBorder>& borders,
              const Parameters& parameters) {
  for (const auto& [a, b, c] : mesh.triangles) {
    if (!(Turn(*parameters[a], *parameters[b], *parameters[c]) > 0)) return true;
  }
  std::vector<std::array<int, 2>> sides;
  for (const MeshBorder& border : borders) {
    const std::size_t count = border.vertices.size();
    for (std::size_t rank = 0; rank + (border.closed ? 0 : 1) < count; ++rank) {
      sides.push_back({border.vertices[rank], border.vertices[(rank + 1) % count]});
    }
  }
  for (std::size_t first = 0; first < sides.size(); ++first) {
    for (std::size_t second = first + 1; second < sides.size(); ++second) {
      const auto [a, b] = sides[first];
      const auto [c, d] = sides[second];
      if (a == c || a == d || b == c || b == d) continue;
      if (Meet(*parameters[a], *parameters[b], *parameters[c], *parameters[d])) return true;
    }
  }
  return false;
}

/// Tutte's map, which cannot overlap on a disc: the longest border is laid on a circle by its
/// lengths, every other border is closed by a cone on a vertex of its own, and each inner vertex
/// lies at the mean of its neighbours. A border so closed is a star about its cone's vertex.
/// Floater, "One-to-one piecewise linear mappings over triangulations", 2003.
std::optional<Parameters> SolveConvexMap(const vkm::IndexedMesh& mesh,
                                         const std::vector<MeshBorder>& borders) {
  const auto lengthOf = [&](const MeshBorder& border) {
    double length = 0;
    for (std::size_t rank = 0; rank < border.vertices.size(); ++rank) {
      length += mesh.points[border.vertices[rank]].DistanceTo(
          mesh.points[border.vertices[(rank + 1) % border.vertices.size()]]);
    }
    return length;
  };
  // Of borders of level lengths, as the two rims of a band, the one with the lowest vertex.
  double longest = 0;
  for (const MeshBorder& border : borders) longest = std::max(longest, lengthOf(border));
  auto outer = borders.end();
  for (auto border = borders.begin(); border != borders.end(); ++border) {
    if (lengthOf(*border) < (1 - kLevelReach) * longest || border->vertices.empty()) continue;
    if (outer == borders.end() ||
        std::ranges::min(border->vertices) < std::ranges::min(outer->vertices)) {
      outer = border;
    }
  }
  if (outer == borders.end() || !outer->closed || outer->vertices.size() < 3) return std::nullopt;

  const int vertexCount = static_cast<int>(mesh.points.size());
  std::vector<std::vector<int>> neighbours(vertexCount);
  const auto join = [&](int from, int to) {
    if (std::ranges::count(neighbours[from], to) == 0) neighbours[from].push_back(to);
    if (std::ranges::count(neighbours[to], from) == 0) neighbours[to].push_back(from);
  };
  for (const auto& [a, b, c] : mesh.triangles) {
    join(a, b);
    join(b, c);
    join(c, a);
  }
  for (const MeshBorder& border : borders) {
    if (&border == &*outer) continue;
    const int cone = static_cast<int>(neighbours.size());
    neighbours.emplace_back();
    for (const int vertex : border.vertices) join(cone, vertex);
  }

  Parameters parameters(neighbours.size());
  const double perimeter = lengthOf(*outer);
  if (!(perimeter > 0)) return std::nullopt;
  double walked = 0;
  for (std::size_t rank = 0; rank < outer->vertices.size(); ++rank) {
    const double angle = 2 * std::numbers::pi * walked / perimeter;
    parameters[outer->vertices[rank]] = VKMMathPoint2D(std::cos(angle), std::sin(angle));
    walked += mesh.points[outer->vertices[rank]].DistanceTo(
        mesh.points[outer->vertices[(rank + 1) % outer->vertices.size()]]);
  }

  std::vector<int> unknownOf(neighbours.size(), kNoUnknown);
  int unknownCount = 0;
  for (std::size_t vertex = 0; vertex < neighbours.size(); ++vertex) {
    if (!parameters[vertex] && !neighbours[vertex].empty()) unknownOf[vertex] = unknownCount++;
  }
  std::vector<Eigen::Triplet<double>> entries;
  Eigen::MatrixX2d load = Eigen::MatrixX2d::Zero(unknownCount, 2);
  for (std::size_t vertex = 0; vertex < neighbours.size(); ++vertex) {
    const int row = unknownOf[vertex];
    if (row == kNoUnknown) continue;
    entries.emplace_back(row, row, static_cast<double>(neighbours[vertex].size()));
    for (const int other : neighbours[vertex]) {
      if (unknownOf[other] != kNoUnknown) {
        entries.emplace_back(row, unknownOf[other], -1.0);
      } else {
        load(row, 0) += parameters[other]->x;
        load(row, 1) += parameters[other]->y;
      }
    }
  }
  Eigen::SparseMatrix<double> laplacian(unknownCount, unknownCount);
  laplacian.setFromTriplets(entries.begin(), entries.end());
  const Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> solver(laplacian);
  if (solver.info() != Eigen::Success) return std::nullopt;
  const Eigen::MatrixX2d images = solver.solve(load);
  if (solver.info() != Eigen::Success || !images.allFinite()) return std::nullopt;
  for (std::size_t vertex = 0; vertex < neighbours.size(); ++vertex) {
    if (unknownOf[vertex] == kNoUnknown) continue;
    parameters[vertex] = VKMMathPoint2D(images(unknownOf[vertex], 0), images(unknownOf[vertex], 1));
  }
  parameters.resize(vertexCount);
  return parameters;
}

}  // namespace

int VKMParamOperator::Run() {
  _parameters.clear();
  if (!IsValid(_mesh)) return kInvalidMesh;
  vkm::IndexedMesh surface = _mesh;
  std::erase_if(surface.triangles, [&](const Triangle& each) { return !HasArea(_mesh, each); });
  if (surface.triangles.empty()) return kInvalidMesh;

  const VKMRef<VKMIPolyMesh> topology = vkm::MakePolyMesh(surface);
  if (topology->Store().ConnectedPieces().size() != 1) return kNotConnected;
  if (topology->Store().IsClosed() || !topology->Store().IsOriented()) return kNotFlattened;
  // The map is solved in the winding that the store reads from the geometry, so that triangles
  // stored the other way round turn as their neighbours do.
  for (std::size_t index = 0; index < surface.triangles.size(); ++index) {
    const Triangle oriented = topology->Store().OrientedCorners(static_cast<int>(index) + 1);
    std::ranges::transform(oriented, surface.triangles[index].begin(),
                           [](int vertex) { return vertex - 1; });
  }

  // The store numbers vertices from 1, the arrays from 0.
  std::vector<MeshBorder> borders = topology->Store().FreeBorders();
  for (MeshBorder& border : borders) {
    for (int& vertex : border.vertices) --vertex;
  }
  std::optional<Parameters> parameters = SolveConformalMap(surface);
  if (!parameters || Overlaps(surface, borders, *parameters)) {
    if (auto convex = SolveConvexMap(surface, borders)) parameters = std::move(convex);
  }
  if (!parameters || !ScaleToArea(surface, *parameters)) return kNotFlattened;
  PlaceSkippedVertices(_mesh, *parameters);
  _parameters = std::move(*parameters);
  return kDone;
}

bool VKMParamOperator::GetUVforVertex(int vertex, double& u, double& v) const {
  if (vertex < 0 || vertex >= std::ssize(_parameters) || !_parameters[vertex]) return false;
  u = _parameters[vertex]->x;
  v = _parameters[vertex]->y;
  return true;
}
