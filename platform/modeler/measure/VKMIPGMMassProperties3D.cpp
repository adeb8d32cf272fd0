/*
 * Computes volume, centre of mass and inertia of a solid body from its surface alone. Each surface
 * element spans a cone from a common apex, and the signed moments of these cones add up to those
 * of the solid. Smooth faces contribute through an integration rule, meshes through their
 * triangles. The sums are accepted only if the surface proves closed and outward, and are then
 * moved from the apex to the centre of mass.
 */
#include "platform/modeler/measure/VKMIPGMMassProperties3D.h"

#include "platform/geometry/VKMSurface.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/Topology.h"
#include "platform/topology/polyhedral/VKMMeshSurface.h"

namespace {

/// The moments of a solid about `apex`, summed over the cones from there to its surface elements.
struct Moments {
  void Add(const VKMMathPoint& point, const VKMMathVector& outwardArea) {
    const VKMMathVector ray = point - apex;
    // Signed: an element that faces the apex counts as negative, so the apex need not see the
    // whole surface or lie inside the solid.
    const double flux = Dot(ray, outwardArea);
    // Along a cone, volume, first and second moment integrate t^2, t^3 and t^4 from 0 to 1, hence
    // the 3, 4 and 5. A flux of 60 gives a volume of 20 and a first moment of 15 rays, which puts
    // the cone's centre at 3/4 of the ray.
    volume += flux / 3;
    first += flux / 4 * ray;
    second += flux / 5 * VKMMath3x3Matrix::OuterProduct(ray, ray);
    areaSum += outwardArea;
    area += outwardArea.Norm();
  }

  void AddFace(const VKMFace& face, short sense) {
    if (const auto* polyhedral = dynamic_cast<const VKMMeshSurface*>(face.GetGeometry())) {
      AddMesh(polyhedral->GetMesh(), sense);
      return;
    }
    const vkm::FaceRegion region(face);
    for (const auto& [param, weight] : region.GetIntegrationRule()) {
      const vkm::SurfaceJet jet = region.GetSurface().Eval(param);
      // The cross product times the weight is the element's area vector, and `sense` turns it out
      // of the domain.
      Add(jet.point, sense * weight * Cross(jet.du, jet.dv));
    }
  }

  /// The middles of a triangle's sides integrate quadratics exactly.
  void AddMesh(const vkm::IndexedMesh& mesh, short sense) {
    for (const auto& [i, j, k] : mesh.triangles) {
      const VKMMathPoint &a = mesh.points[i], &b = mesh.points[j], &c = mesh.points[k];
      for (const VKMMathPoint& middle : {Midpoint(a, b), Midpoint(b, c), Midpoint(c, a)})
        Add(middle, sense * TriangleCross(a, b, c) / 6);
    }
  }

  /// The area vectors of a closed surface cancel, up to the gaps that sewing leaves.
  bool IsSolid() const {
    constexpr double kOpenPart = 1e-3;
    // An inside-out surface fails on its negative volume. For an area of 600, area vectors that
    // sum to at most 0.6 still count as closed.
    return volume > 0 && second.IsFinite() && areaSum.Norm() <= kOpenPart * area;
  }

  VKMMathPoint apex;
  double volume = 0;
  VKMMathVector first;
  VKMMath3x3Matrix second{0.0};
  VKMMathVector areaSum;
  double area = 0;
};

}  // namespace

VKMIPGMMassProperties3D* VKMPGMDynCreateMassProperties3D(const VKMTopData*, const VKMBody* body) {
  if (!body || body->GetDimension() != 3) return nullptr;
  Moments moments;
  // Must be set before any face is added, since the rays start here. A central apex keeps them
  // short, which limits the rounding in the sums.
  moments.apex = body->GetBoundingBox().GetCenter();
  for (const VKMDomain* domain : body->GetDomains()) {
    if (domain->GetDimension() != 3) continue;
    for (const auto& [face, sense] : domain->GetOrientedFaces()) moments.AddFace(*face, sense);
  }
  // Also guards the division by the volume below.
  if (!moments.IsSolid()) return nullptr;

  const VKMMathVector offset = moments.first / moments.volume;
  // The parallel axis rule moves the second moment from the apex to the centre of mass.
  const VKMMath3x3Matrix spread =
      moments.second - moments.volume * VKMMath3x3Matrix::OuterProduct(offset, offset);
  // The trace on the diagonal minus the spread is the inertia matrix for unit density: a diagonal
  // spread of 1, 2, 3 has trace 6 and gives 5, 4, 3.
  return new VKMIPGMMassProperties3D(moments.volume, moments.apex + offset,
                                     VKMMath3x3Matrix(spread.Trace()) - spread);
}
