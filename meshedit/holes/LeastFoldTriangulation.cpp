#include "meshedit/holes/LeastFoldTriangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/math/VKMMathConstants.h"

namespace vkm::holes {
namespace {

using Triangle = std::array<int, 3>;

constexpr double kUnreachable = std::numeric_limits<double>::infinity();
/// The penalty of a triangle without area: worse than any fold.
constexpr double kFlatTriangle = 2.0;
/// A normal shorter than this share of the product of its sides' lengths is no normal.
constexpr double kSmallestSine = 1e-12;

/// The penalties below are minus the cosine between normals, so that the largest penalty is the
/// largest fold; unit normals make them cheap.
double Penalty(const VKMMathVector& triangle, const VKMMathVector& beyond) {
  if (triangle.IsZero()) return kFlatTriangle;
  if (beyond.IsZero()) return -1.0;
  return -Dot(triangle, beyond);
}

/// Penalties closer than this are equal, and the smaller area decides between them, so that the
/// many triangulations that share a worst fold, as on a symmetric loop, do not leave the choice
/// to rounding.
constexpr double kSamePenalty = 1e-12;

/// Areas closer than this share of the larger are equal too, and the first choice stays.
constexpr double kSameArea = 1e-9;

bool IsBetter(double penalty, double area, double bestPenalty, double bestArea) {
  if (penalty < bestPenalty - kSamePenalty) return true;
  return penalty <= bestPenalty + kSamePenalty && area < bestArea - kSameArea * bestArea;
}

double DegreesOf(double penalty) {
  if (penalty > 1.0) return 180.0;
  return std::acos(std::clamp(-penalty, -1.0, 1.0)) * VKMRadianToDegree;
}

class Search {
public:
  Search(std::span<const VKMMathPoint> loop, std::span<const VKMMathVector> rimNormals,
         const std::function<bool(int, int)>& isBarred)
      : _loop(loop), _n(static_cast<int>(loop.size())), _isBarred(isBarred) {
    for (int edge = 0; edge < _n; ++edge) {
      const VKMMathVector normal =
          edge < std::ssize(rimNormals) ? rimNormals[edge] : VKMMathVector();
      _rim.push_back(normal.IsZero() ? normal : normal.Normalized());
    }
  }

  /// The unit normal of the triangle (i, m, j), zero when it has no area.
  VKMMathVector Normal(int i, int m, int j) const {
    const VKMMathVector first = _loop[m] - _loop[i];
    const VKMMathVector second = _loop[j] - _loop[i];
    const VKMMathVector normal = Cross(first, second);
    const double norm = normal.Norm();
    if (!(norm > kSmallestSine * first.Norm() * second.Norm())) return {};
    return normal / norm;
  }

  double Area(int i, int m, int j) const {
    return Cross(_loop[m] - _loop[i], _loop[j] - _loop[i]).Norm() / 2;
  }

  bool IsBarred(int a, int b) const {
    const bool isLoopEdge = b == a + 1 || (a == 0 && b == _n - 1);
    return !isLoopEdge && _isBarred && _isBarred(a, b);
  }

protected:
  std::span<const VKMMathPoint> _loop;
  int _n;
  const std::function<bool(int, int)>& _isBarred;
  std::vector<VKMMathVector> _rim;
};

/// Each side (i, j) of a triangle is solved for every apex k beyond it, since the fold across the
/// side depends on that apex: about n^4 / 24 steps, and exact.
class ExactSearch : public Search {
public:
  using Search::Search;

  std::optional<LoopTriangulation> Run() {
    const std::size_t cells = static_cast<std::size_t>(_n) * _n * _n;
    _cost.assign(cells, kUnreachable);
    _area.assign(cells, kUnreachable);
    _choice.assign(cells, -1);
    std::vector<VKMMathVector> normals(_n);
    std::vector<double> inner(_n);
    std::vector<double> innerArea(_n);
    for (int length = 2; length < _n - 1; ++length) {
      for (int i = 0; i + length < _n; ++i) {
        const int j = i + length;
        if (IsBarred(i, j)) continue;
        for (int m = i + 1; m < j; ++m) {
          normals[m] = Normal(i, m, j);
          inner[m] = std::max(Side(i, m, j, normals[m]), Side(m, j, i, normals[m]));
          innerArea[m] = Area(i, m, j) + SideArea(i, m, j) + SideArea(m, j, i);
        }
        for (int k = 0; k < _n; ++k) {
          if (k >= i && k <= j) continue;
          const VKMMathVector outer = k < i ? Normal(k, i, j) : Normal(i, j, k);
          const std::size_t cell = Cell(i, j, k);
          for (int m = i + 1; m < j; ++m) {
            const double cost = std::max(inner[m], Penalty(normals[m], outer));
            if (cost < kUnreachable && IsBetter(cost, innerArea[m], _cost[cell], _area[cell])) {
              _cost[cell] = cost;
              _area[cell] = innerArea[m];
              _choice[cell] = m;
            }
          }
        }
      }
    }

    const int last = _n - 1;
    double best = kUnreachable;
    double bestArea = kUnreachable;
    int top = -1;
    for (int m = 1; m < last; ++m) {
      const VKMMathVector normal = Normal(0, m, last);
      const double cost = std::max(
          {Penalty(normal, _rim[last]), Side(0, m, last, normal), Side(m, last, 0, normal)});
      const double area = Area(0, m, last) + SideArea(0, m, last) + SideArea(m, last, 0);
      if (cost < kUnreachable && IsBetter(cost, area, best, bestArea)) {
        best = cost;
        bestArea = area;
        top = m;
      }
    }
    if (top < 0 || best == kUnreachable) return std::nullopt;
    LoopTriangulation result{{}, DegreesOf(best)};
    Collect(0, top, last, result.triangles);
    return result;
  }

private:
  std::size_t Cell(int i, int j, int k) const {
    return (static_cast<std::size_t>(i) * _n + j) * _n + k;
  }

  /// The worst penalty of the side (a, b) of a triangle with the given normal and third corner.
  double Side(int a, int b, int apex, const VKMMathVector& normal) const {
    if (b == a + 1) return Penalty(normal, _rim[a]);
    return _cost[Cell(a, b, apex)];
  }
  double SideArea(int a, int b, int apex) const {
    return b == a + 1 ? 0.0 : _area[Cell(a, b, apex)];
  }

  void Collect(int i, int m, int j, std::vector<Triangle>& triangles) const {
    triangles.push_back({i, m, j});
    if (m > i + 1) Collect(i, _choice[Cell(i, m, j)], m, triangles);
    if (j > m + 1) Collect(m, _choice[Cell(m, j, i)], j, triangles);
  }

  std::vector<double> _cost;
  std::vector<double> _area;
  std::vector<int> _choice;
};

/// Each side (i, j) is solved once, and a triangle's folds across its sides are measured against
/// the triangles chosen there: about n^3 / 6 steps.
class BoundedSearch : public Search {
public:
  using Search::Search;

  std::optional<LoopTriangulation> Run() {
    const std::size_t cells = static_cast<std::size_t>(_n) * _n;
    _cost.assign(cells, kUnreachable);
    _area.assign(cells, 0.0);
    _choice.assign(cells, -1);
    _chosenNormal.assign(cells, VKMMathVector());
    for (int length = 2; length < _n; ++length) {
      for (int i = 0; i + length < _n; ++i) {
        const int j = i + length;
        if (IsBarred(i, j)) continue;
        const bool isTop = i == 0 && j == _n - 1;
        double& best = _cost[Cell(i, j)];
        for (int m = i + 1; m < j; ++m) {
          if (Cost(i, m) == kUnreachable || Cost(m, j) == kUnreachable) continue;
          const VKMMathVector normal = Normal(i, m, j);
          double cost = std::max({Cost(i, m), Cost(m, j), Penalty(normal, Beyond(i, m)),
                                  Penalty(normal, Beyond(m, j))});
          if (isTop) cost = std::max(cost, Penalty(normal, _rim[_n - 1]));
          const double area = Area(i, m, j) + _area[Cell(i, m)] + _area[Cell(m, j)];
          if (IsBetter(cost, area, best, _area[Cell(i, j)])) {
            best = cost;
            _area[Cell(i, j)] = area;
            _choice[Cell(i, j)] = m;
            _chosenNormal[Cell(i, j)] = normal;
          }
        }
      }
    }
    const double best = _cost[Cell(0, _n - 1)];
    if (best == kUnreachable) return std::nullopt;
    LoopTriangulation result;
    Collect(0, _n - 1, result.triangles);
    // The folds were measured against chosen triangles, but the answer gives the true worst.
    result.worstDegrees = WorstFold(_loop, _rim, result.triangles);
    return result;
  }

  static double WorstFold(std::span<const VKMMathPoint> loop, std::span<const VKMMathVector> rim,
                          const std::vector<Triangle>& triangles);

private:
  std::size_t Cell(int i, int j) const { return static_cast<std::size_t>(i) * _n + j; }
  double Cost(int i, int j) const { return j == i + 1 ? -1.0 : _cost[Cell(i, j)]; }
  VKMMathVector Beyond(int i, int j) const {
    return j == i + 1 ? _rim[i] : _chosenNormal[Cell(i, j)];
  }

  void Collect(int i, int j, std::vector<Triangle>& triangles) const {
    if (j <= i + 1) return;
    const int m = _choice[Cell(i, j)];
    triangles.push_back({i, m, j});
    Collect(i, m, triangles);
    Collect(m, j, triangles);
  }

  std::vector<double> _cost;
  std::vector<double> _area;  // zero for a loop edge
  std::vector<int> _choice;
  std::vector<VKMMathVector> _chosenNormal;
};

double BoundedSearch::WorstFold(std::span<const VKMMathPoint> loop,
                                std::span<const VKMMathVector> rim,
                                const std::vector<Triangle>& triangles) {
  const int n = static_cast<int>(loop.size());
  // Each diagonal is a side of two triangles: the first one met waits there for the second.
  std::vector<std::optional<VKMMathVector>> waiting(static_cast<std::size_t>(n) * n);
  double worst = -1.0;
  for (const auto& [i, m, j] : triangles) {
    const VKMMathVector normal = Cross(loop[m] - loop[i], loop[j] - loop[i]).Normalized();
    if (normal.IsZero()) worst = kFlatTriangle;
    for (const auto& [a, b] : {std::pair(i, m), std::pair(m, j), std::pair(i, j)}) {
      if (b == a + 1 || (a == 0 && b == n - 1)) {
        worst = std::max(worst, Penalty(normal, rim[b == a + 1 ? a : n - 1]));
        continue;
      }
      std::optional<VKMMathVector>& other = waiting[static_cast<std::size_t>(a) * n + b];
      if (other) {
        worst = std::max(worst, Penalty(normal, *other));
      } else {
        other = normal;
      }
    }
  }
  return DegreesOf(worst);
}

}  // namespace

double FoldDegrees(const VKMMathVector& first, const VKMMathVector& second) {
  if (first.IsZero() || second.IsZero()) return 180.0;
  return DegreesOf(-Dot(first.Normalized(), second.Normalized()));
}

std::optional<LoopTriangulation> LeastFoldTriangulation(
    std::span<const VKMMathPoint> loop, std::span<const VKMMathVector> rimNormals,
    const std::function<bool(int, int)>& isBarred) {
  const int n = static_cast<int>(loop.size());
  if (n < 3 || n > kLongestFoldLoop) return std::nullopt;
  if (std::ranges::any_of(loop, [](const VKMMathPoint& point) { return !point.IsFinite(); })) {
    return std::nullopt;
  }
  if (n <= kLongestExactFoldLoop) return ExactSearch(loop, rimNormals, isBarred).Run();
  return BoundedSearch(loop, rimNormals, isBarred).Run();
}

}  // namespace vkm::holes
