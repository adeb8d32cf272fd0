#pragma once

#include <optional>
#include <vector>

#include "platform/meshops/regions/internal/RegionMesh.h"

namespace vkm {

/// A patch and the form that it lies on.
struct Region {
  Patch patch;
  VKMPolyGeometricForm form;
  double rms = 0;
};

/// The kinds from the simplest on. The cone precedes the sphere, which any two of its rings lie on.
inline constexpr VKMPolyGeometricForm::Kind kKindsBySimplicity[] = {
    VKMPolyGeometricForm::Plane, VKMPolyGeometricForm::Cylinder, VKMPolyGeometricForm::Cone,
    VKMPolyGeometricForm::Sphere, VKMPolyGeometricForm::Torus};

/// How much wider than the mesh's tolerance the band is in which a region may still be right.
inline constexpr double kLooseFactor = 4;

/// A merged or simpler form may fit this much worse.
inline constexpr double kNearlyAsClose = 1.15;

/// Grows regions over the triangles that have no owner yet.
class RegionGrower {
public:
  /// `owners` has an entry for each triangle, `RegionMesh::kNone` while it is free.
  RegionGrower(RegionMesh& mesh, const std::vector<int>& owners, double tolerance)
      : _mesh(mesh), _owners(owners), _tolerance(tolerance) {}

  /// The free triangles about a seed to which the first forms are fitted.
  Patch SeedPatch(int seed);
  /// The same without crossing a blunt edge, for a face that is only one row of facets wide.
  Patch SeedPatchWithinCreases(int seed);

  /// The region of one kind, from a fit to `support`.
  std::optional<Region> Grow(VKMPolyGeometricForm::Kind kind, const Patch& support);

  /// The largest region about a seed patch; the simpler form wins unless it is clearly worse.
  std::optional<Region> GrowBest(const Patch& seedPatch);

  /// Tells a face from a piece of free form, which any surface fits up to some size. A face ends
  /// where it does whatever the tolerance, and the piece grows with it.
  bool IsFace(const Region& region);

  /// Gives the region the simplest form that is nearly as close as its own.
  void Simplify(Region& region) const;

  /// Under the loose tolerance.
  bool MostlyFits(const Patch& patch, const VKMPolyGeometricForm& form) const;

  /// The vertices are enough to put a form of that kind to the test.
  static bool HasEvidence(const Region& region);

  /// Only rounding separates the vertices from the form.
  bool IsExact(const Region& region) const;
  /// Only the noise does.
  bool IsClean(const Region& region) const;

private:
  bool IsFree(int triangle) const { return _owners[triangle] == RegionMesh::kNone; }
  /// The fit of exactly that kind to a bounded sample of the patch.
  std::optional<FormFit> Fit(VKMPolyGeometricForm::Kind kind, const Patch& patch) const;
  std::optional<Region> GrowFrom(VKMPolyGeometricForm form, const Patch& support, double tolerance);
  VKMPolyGeometricForm FollowSurface(VKMPolyGeometricForm form, int seed, size_t fittedCount,
                                     double tolerance);
  bool IsClearlyCloser(double rms, const Region& region) const;
  std::vector<int> FreeRim(const Patch& patch);

  RegionMesh& _mesh;
  const std::vector<int>& _owners;
  double _tolerance;
};

}  // namespace vkm
