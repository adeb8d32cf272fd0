#pragma once

#include <array>
#include <memory>
#include <span>

namespace vkm::peers {

/// A manifold triangle mesh in CGAL's own structure.
class CgalMesh {
public:
  CgalMesh(std::span<const std::array<double, 3>> points,
           std::span<const std::array<int, 3>> triangles);
  ~CgalMesh();

  /// Sets up a slicer, cuts across y at each height, and answers the number of polylines.
  int Slice(std::span<const double> heights) const;
  /// Splits both meshes along their intersection.
  void Corefine(CgalMesh& other);

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace vkm::peers
