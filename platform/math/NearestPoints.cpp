#include "platform/math/NearestPoints.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vkm {
namespace {

int DiscardPrint(std::FILE*, const char*, ...) { return 0; }

}  // namespace
}  // namespace vkm

// The k-d tree's pool writes a line to standard error before it throws std::bad_alloc, and the
// library prints nothing: within the header its prints go nowhere, and the exception goes on, as
// any other allocation's does. Every standard header that it reads is read above, so the renaming
// reaches its own text alone; and no other file includes it (cmake/check_includes.py), so its
// inline functions have this one form in the library.
#define fprintf ::vkm::DiscardPrint
#include <nanoflann.hpp>
#undef fprintf

namespace vkm {
namespace {

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

template <class Real>
std::vector<VKMMathPoint> ToPoints(std::span<const Real> xyz) {
  std::vector<VKMMathPoint> points;
  points.reserve(xyz.size() / 3);
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) points.emplace_back(&xyz[i]);
  return points;
}

/// The distinct finite points, as nanoflann reads them. Coincident points share one site, or every
/// query near a pile of them would visit the whole pile.
class Sites {
public:
  explicit Sites(std::span<const VKMMathPoint> points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (points[i].IsFinite()) _indices.push_back(static_cast<int>(i));
    }
    std::ranges::stable_sort(_indices, [&](int a, int b) { return points[a] < points[b]; });
    for (std::size_t k = 0; k < _indices.size(); ++k) {
      if (k > 0 && points[_indices[k]] == points[_indices[k - 1]]) continue;
      _coordinates.push_back(points[_indices[k]].ToArray());
      _firstIndex.push_back(k);
    }
    _firstIndex.push_back(_indices.size());
  }

  /// The indices of the points at a site, rising.
  std::span<const int> IndicesAt(std::size_t site) const {
    return {_indices.data() + _firstIndex[site], _indices.data() + _firstIndex[site + 1]};
  }

  std::size_t kdtree_get_point_count() const { return _coordinates.size(); }
  double kdtree_get_pt(std::size_t site, std::size_t axis) const {
    return _coordinates[site][axis];
  }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }

private:
  std::vector<std::array<double, 3>> _coordinates;
  std::vector<std::size_t> _firstIndex;
  std::vector<int> _indices;
};

/// A nanoflann result set that keeps the best candidates in a heap and breaks ties by index.
class Candidates {
public:
  Candidates(const Sites& sites, std::size_t capacity, double radius)
      : _sites(sites), _capacity(capacity), _radius(radius) {
    Reach(radius * radius);
  }

  double worstDist() const { return _squareReach; }
  bool full() const { return _heap.size() == _capacity; }

  bool addPoint(double squareDistance, std::size_t site) {
    if (_radius != kNoLimit && std::sqrt(squareDistance) > _radius) return true;
    for (const int index : _sites.IndicesAt(site)) {
      const Candidate candidate(squareDistance, index);
      if (full()) {
        if (!(candidate < _heap.front())) break;
        std::ranges::pop_heap(_heap);
        _heap.pop_back();
      }
      _heap.push_back(candidate);
      std::ranges::push_heap(_heap);
    }
    if (full()) Reach(_heap.front().first);
    return true;
  }

  std::vector<NearestPoints::Neighbour> Sorted() {
    std::ranges::sort_heap(_heap);
    std::vector<NearestPoints::Neighbour> neighbours;
    neighbours.reserve(_heap.size());
    for (const auto& [squareDistance, index] : _heap) {
      neighbours.push_back({index, std::sqrt(squareDistance)});
    }
    return neighbours;
  }

private:
  using Candidate = std::pair<double, int>;

  /// The tree offers only what is strictly nearer than the reach, so ties need some slack.
  void Reach(double squareDistance) {
    constexpr double kSlack = 1 + 1e-12;
    _squareReach = squareDistance * kSlack + std::numeric_limits<double>::min();
  }

  const Sites& _sites;
  std::size_t _capacity;
  double _radius;
  double _squareReach = kNoLimit;
  std::vector<Candidate> _heap;
};

}  // namespace

class NearestPoints::Tree {
public:
  explicit Tree(std::span<const VKMMathPoint> points) : _sites(points), _index(3, _sites) {}

  std::vector<Neighbour> Search(const VKMMathPoint& point, std::size_t count, double radius) const {
    if (!point.IsFinite() || _sites.kdtree_get_point_count() == 0) return {};
    Candidates candidates(_sites, count, radius);
    _index.findNeighbors(candidates, point.ToArray().data(), {});
    return candidates.Sorted();
  }

private:
  Sites _sites;
  nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Sites>, Sites, 3> _index;
};

NearestPoints::NearestPoints(std::span<const VKMMathPoint> points)
    : _tree(std::make_unique<Tree>(points)) {}
NearestPoints::NearestPoints(std::span<const double> xyz) : NearestPoints(ToPoints(xyz)) {}
NearestPoints::NearestPoints(std::span<const float> xyz) : NearestPoints(ToPoints(xyz)) {}
NearestPoints::NearestPoints(NearestPoints&&) noexcept = default;
NearestPoints& NearestPoints::operator=(NearestPoints&&) noexcept = default;
NearestPoints::~NearestPoints() = default;

std::vector<NearestPoints::Neighbour> NearestPoints::Nearest(const VKMMathPoint& point,
                                                             int count) const {
  if (count < 1) return {};
  return _tree->Search(point, static_cast<std::size_t>(count), kNoLimit);
}

std::vector<NearestPoints::Neighbour> NearestPoints::Within(const VKMMathPoint& point,
                                                            double radius) const {
  if (!(radius >= 0)) return {};
  return _tree->Search(point, std::numeric_limits<std::size_t>::max(), radius);
}

}  // namespace vkm
