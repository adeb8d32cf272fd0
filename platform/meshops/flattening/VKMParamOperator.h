#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/math/VKMMathPoint2D.h"
#include "platform/poly/IndexedMesh.h"

/// Flattens a mesh by a least-squares conformal map with a free boundary.
///
/// The triangles come out counter-clockwise, about the origin, and cover the area that they have in
/// space. They are read in the winding of the triangles that hold the larger part of the area (see
/// `TriangleStore::OrientationFlag`), so that those stored the other way round come out clockwise
/// and the map is that of the consistently wound mesh. Inner borders are neither cut nor filled,
/// and triangles without area take no part.
///
/// Where the conformal map turns a triangle over or lets a border cross itself or another, as on a
/// strongly curved or creased mesh, the map is Tutte's convex combination instead: the longest
/// border on a circle, spaced by its lengths, each other border closed by a cone, every inner
/// vertex at the mean of its neighbours. On a disc with holes it cannot overlap, and each border
/// but the longest is a star about its cone's vertex; it is not conformal. A mesh that is not a
/// disc with holes may still overlap.
///
/// Levy, Petitjean, Ray and Maillot, "Least squares conformal maps", 2002. Floater, "One-to-one
/// piecewise linear mappings over triangulations", 2003.
class VKM_EXPORT VKMParamOperator {
public:
  /// The answers of `Run`.
  enum Status {
    kDone = 0,
    kInvalidMesh = 1,   ///< An index out of range, a corner that is not finite, or no area.
    kNotConnected = 2,  ///< The triangles with an area do not hang together by their edges.
    kNotFlattened = 3,  ///< The mesh is closed or cannot be oriented, as a Moebius band cannot,
                        ///< or the solve gave no usable map.
  };

  explicit VKMParamOperator(vkm::IndexedMesh mesh) : _mesh(std::move(mesh)) {}

  /// No effect: inner borders are always accepted.
  void AcceptInternalBoundarie(bool /*accept*/) {}

  int Run();

  /// Vertices count from 0. False, writing nothing, without a successful run and for a vertex that
  /// no triangle joins to the flattened ones.
  bool GetUVforVertex(int vertex, double& u, double& v) const;

private:
  vkm::IndexedMesh _mesh;
  std::vector<std::optional<VKMMathPoint2D>> _parameters;
};
