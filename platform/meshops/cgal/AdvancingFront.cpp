#include "platform/meshops/cgal/AdvancingFront.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/utility.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "platform/base/StandardErrorToMessages.h"

namespace {

template <class Cell>
using Facet = std::pair<CGAL::Triple<Cell, int, int>, int>;

/// A candidate's priority, and its place in a pool that only grows during a run.
template <class Cell>
using Candidate = std::pair<double, std::pair<Facet<Cell>, Facet<Cell>>*>;

thread_local std::unordered_map<const void*, std::size_t> tieRanks;

std::size_t TieRankOf(const void* place) {
  return tieRanks.try_emplace(place, tieRanks.size()).first->second;
}

}  // namespace

/// The front keeps its candidates in a `std::set`, which would order those of equal priority by
/// address, and so give another surface in each run. They rank as they first meet in a tie instead.
template <class Cell>
struct std::less<Candidate<Cell>> {
  bool operator()(const Candidate<Cell>& a, const Candidate<Cell>& b) const {
    if (a.first != b.first) return a.first < b.first;
    const std::size_t rank = TieRankOf(a.second);
    return rank < TieRankOf(b.second);
  }
};

// This header instantiates that set, so it must come after the order.
#include <CGAL/Advancing_front_surface_reconstruction.h>

namespace vkm {
namespace {

/// Makes the handles of vertices or cells compare by age instead of address.
template <class Base>
struct Stamped : Base {
  using Base::Base;
  using Has_timestamp = CGAL::Tag_true;

  template <class Structure>
  struct Rebind_TDS {
    using Other = Stamped<typename Base::template Rebind_TDS<Structure>::Other>;
  };

  std::size_t time_stamp() const { return _stamp; }
  void set_time_stamp(std::size_t stamp) { _stamp = stamp; }

private:
  std::size_t _stamp = static_cast<std::size_t>(-1);
};

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vertex = Stamped<CGAL::Advancing_front_surface_reconstruction_vertex_base_3<Kernel>>;
using Cell = Stamped<CGAL::Advancing_front_surface_reconstruction_cell_base_3<Kernel>>;
using Tetrahedra =
    CGAL::Delaunay_triangulation_3<Kernel, CGAL::Triangulation_data_structure_3<Vertex, Cell>>;
using Reconstruction = CGAL::Advancing_front_surface_reconstruction<Tetrahedra>;

std::vector<std::array<int, 3>> GrowSurface(Tetrahedra& tetrahedra) {
  tieRanks.clear();
  Reconstruction reconstruction(tetrahedra);
  {
    // The front reports an inconsistency of its own on `std::cerr`, with no hook to stop it.
    const StandardErrorToMessages toMessages("Advancing front");
    reconstruction.run();
  }

  std::vector<std::array<int, 3>> triangles;
  const auto& surface = reconstruction.triangulation_data_structure_2();
  for (auto face = surface.faces_begin(); face != surface.faces_end(); ++face) {
    if (!face->is_on_surface()) continue;
    std::array<int, 3>& triangle = triangles.emplace_back();
    for (int corner = 0; corner < 3; ++corner) {
      triangle[corner] = face->vertex(corner)->vertex_3()->id();
    }
    std::ranges::rotate(triangle, std::ranges::min_element(triangle));
  }
  std::ranges::sort(triangles);
  return triangles;
}

}  // namespace

std::optional<std::vector<std::array<int, 3>>> ReconstructByAdvancingFront(
    std::span<const std::array<double, 3>> points) {
  std::vector<std::pair<Tetrahedra::Point, int>> indexed;
  for (const auto& [x, y, z] : points) {
    indexed.emplace_back(Tetrahedra::Point(x, y, z), static_cast<int>(indexed.size()));
  }
  try {
    Tetrahedra tetrahedra(indexed.begin(), indexed.end());
    if (tetrahedra.dimension() < 3) return std::nullopt;
    return GrowSurface(tetrahedra);
  } catch (const std::logic_error&) {
    return std::nullopt;
  }
}

}  // namespace vkm
