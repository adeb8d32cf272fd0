#include "platform/modeler/reconstruction/VKMPolyBuildCanonicFace.h"

#include <algorithm>

#include "platform/geometry/VKMSurface.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/meshops/recognition/VKMPolyGeometricForm.h"
#include "platform/meshops/regions/VKMPolyIntegerSetPartition.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/reconstruction/VKMBuildPolyBodyFromSegm.h"
#include "platform/modeler/reconstruction/internal/PatchNetwork.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"

namespace {

using Points = std::vector<VKMMathPoint>;
using vkm::AnalyticSurface;

constexpr VKMCrvLimits kFullTurn(0, VKM2PI);

VKMCrvLimits RangeOf(const std::vector<double>& values) {
  const auto [low, high] = std::ranges::minmax(values);
  return {low, high};
}

/// The turn without its widest gap, unless that gap is one among others like it.
VKMCrvLimits CoveredTurn(std::vector<double> angles) {
  // Just below 2, so that one missing sector of a regular mesh shows.
  constexpr double kSpacingScatter = 1.9;
  constexpr double kWidestSpacing = 100 * VKMDegreeToRadian;
  if (angles.empty()) return {};
  std::ranges::sort(angles);
  angles.push_back(angles.front() + VKM2PI);
  double widest = 0;
  double spacing = 0;
  double start = 0;
  for (std::size_t i = 1; i < angles.size(); ++i) {
    const double gap = angles[i] - angles[i - 1];
    spacing = std::max(spacing, std::min(gap, widest));
    if (gap <= widest) continue;
    widest = gap;
    start = angles[i];
  }
  if (widest <= std::min(kSpacingScatter * spacing, kWidestSpacing)) return kFullTurn;
  return {start, start + VKM2PI - widest};
}

/// Latitudes reach a pole that is no farther from the points than these are from each other.
VKMCrvLimits WithNearPoles(const VKMCrvLimits& latitudes, std::size_t count) {
  constexpr double kSpacings = 1.5;
  const double area = VKM2PI * (std::sin(latitudes.GetHigh()) - std::sin(latitudes.GetLow()));
  const double near = VKMPIBY2 - kSpacings * std::sqrt(area / count);
  return {latitudes.GetLow() < -near ? -VKMPIBY2 : latitudes.GetLow(),
          latitudes.GetHigh() > near ? VKMPIBY2 : latitudes.GetHigh()};
}

VKMSurLimits LimitsOver(const AnalyticSurface& shape, const Points& points, bool boundsAngle,
                        double resolution) {
  using Kind = AnalyticSurface::Kind;
  const Kind kind = shape.GetKind();
  std::vector<double> us;
  std::vector<double> vs;
  for (const VKMMathPoint& point : points) {
    const VKMSurParam param = shape.Project(point, {});
    vs.push_back(param.GetV());
    // A point on the axis has no angle.
    const double offAxis = shape.GetFrame().Project(point).AsVector().Norm();
    if (kind == Kind::Plane || offAxis > resolution) us.push_back(param.GetU());
  }
  if (kind == Kind::Plane) return {RangeOf(us), RangeOf(vs)};
  VKMSurLimits limits(boundsAngle ? CoveredTurn(us) : kFullTurn,
                      kind == Kind::Torus ? CoveredTurn(vs) : RangeOf(vs));
  if (kind == Kind::Sphere) limits[1] = WithNearPoles(limits[1], points.size());
  return limits;
}

/// The form's surface in the frame that bounds the points closely.
std::optional<AnalyticSurface> SurfaceOver(const VKMPolyGeometricForm& form, const Points& points) {
  // Points whose centroid is nearer to the centre than this lie all round it.
  constexpr double kAllRound = 0.1;
  const vkm::PrincipalAxes principal = vkm::FindPrincipalAxes(points);
  if (!principal.isValid) return std::nullopt;
  VKMMathPoint center;
  if (form.IsPlane()) {
    VKMMathVector normal;
    form.GetPlaneParameters(center, normal);
    const VKMMathVector first = principal.axes[0].Across(normal);
    if (principal.axes[0].IsParallel(normal)) return std::nullopt;
    return AnalyticSurface::Plane({center, first, Cross(normal, first)});
  }
  double radius = 0;
  form.GetSphereParameters(center, radius);
  const VKMMathVector middle = principal.center - center;
  return vkm::SurfaceOfForm(form, middle.Norm() > kAllRound * radius ? middle : principal.axes[2]);
}

}  // namespace

VKMBody* VKMPolyBuildCanonicFace::MakeFace(VKMGeoFactory* factory, const VKMPolyGeometricForm& form,
                                           int count, const double* xyz,
                                           unsigned char boundsAngle) {
  if (!factory || !xyz) return nullptr;
  Points points;
  for (int i = 0; i < count; ++i) points.emplace_back(xyz + 3 * static_cast<std::size_t>(i));
  const std::optional<AnalyticSurface> shape = SurfaceOver(form, points);
  if (!shape) return nullptr;

  const VKMSurLimits limits = LimitsOver(*shape, points, boundsAngle, factory->GetResolution());
  if (!limits.IsFinite()) return nullptr;
  vkm::ScopedGeometry surface(factory, vkm::Support(*shape).Create(*factory));
  surface->SetLimits(limits);
  VKMFace* face = nullptr;
  try {
    face = vkm::BuildPatchFace(*surface, limits);
  } catch (const VKMError&) {
    // Sides within the resolution of each other on a surface not much larger than it, as on a
    // torus whose axis circle is that small, cannot be told apart: no face is as good as any.
    return nullptr;
  }
  if (!face) return nullptr;
  surface.Keep();
  return vkm::BuildShellBody(*factory, {{face, vkm::kForward}});
}

VKMBody* VKMPolyBuildCanonicFace::MakeFreeSurf(VKMGeoFactory* factory, VKMTopData* data,
                                               VKMIPolyMesh* mesh) {
  if (!factory || !mesh) return nullptr;
  VKMPolyIntegerSetPartition whole;
  whole.MakeSubSet(mesh->GetTriangles());
  VKMBuildPolyBodyFromSegm builder(factory, data, mesh);
  builder.SetPartition(&whole, nullptr);
  if (builder.Run() != 0) return nullptr;
  VKMPolyBody* body = nullptr;
  VKMMapOfPtrToPtr* forms = nullptr;
  builder.GetResult(body, forms);
  const auto ownedBody = VKMRef<VKMPolyBody>::Adopt(body);
  const std::unique_ptr<VKMMapOfPtrToPtr> ownedForms(forms);
  return vkm::PatchNetwork(*factory, *body, *forms, {nullptr}, VKMMathInfinite).BuildPatch(0);
}
