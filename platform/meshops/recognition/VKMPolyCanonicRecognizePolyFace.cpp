/*
 * Fits one elementary surface to points and answers a status code, with the form found kept for
 * the caller to read. A forced run fits the one kind asked for, while an unforced run settles a
 * tolerance and tries the allowed kinds in turn until one holds the points and suits the triangle
 * normals. Both routes end in Keep, which overwrites the stored form on failure too. Runs that
 * bring their own points leave those from construction untouched but still replace that form.
 */
#include "platform/meshops/recognition/VKMPolyCanonicRecognizePolyFace.h"

#include <algorithm>
#include <cmath>

#include "platform/math/PrincipalAxes.h"
#include "platform/math/VKMTolerance.h"
#include "platform/meshops/recognition/LocalEstimates.h"
#include "platform/meshops/recognition/internal/Facet.h"
#include "platform/poly/IndexedMesh.h"
#include "platform/poly/VKMIPolyMesh.h"

namespace {

using Form = VKMPolyGeometricForm;
using Recogniser = VKMPolyCanonicRecognizePolyFace;
using Points = std::vector<VKMMathPoint>;

/// Of the points' spread: a scatter beyond it is shape, not noise.
constexpr double kMostRelativeNoise = 0.02;
/// A facet may lean by this much from the surface, and this share of the area by more.
constexpr double kMostLean = 15 * VKMDegreeToRadian;
constexpr double kMostLeaningArea = 0.05;
/// However wide the tolerance, facets that stand across a surface do not lie on it.
constexpr double kMostSlack = 45 * VKMDegreeToRadian;
/// A later kind that the facets follow this much more closely replaces one that the points fit too.
constexpr double kClearlyCloser = 0.5;
/// Two fits whose residuals are within this ratio are equally good.
constexpr double kSameResidual = 0.999;

// Codes and kinds are numbered differently: code 1 is a plane, whose kind has the value 2, and
// code 3 is a cone, whose kind is 5. A code outside 1 to 6 gives None, which Run reads as nothing
// being forced.
Form::Kind KindOf(int code) {
  constexpr Form::Kind kKinds[] = {Form::Plane,  Form::Cylinder, Form::Cone,
                                   Form::Sphere, Form::Torus,    Form::Fillet};
  return code >= Recogniser::Plane && code <= Recogniser::Fillet ? kKinds[code - 1] : Form::None;
}

// A null pointer or a count that is not positive gives no points. The index is widened before it
// is multiplied by 3, because a count of 800 million would take the offset past the range of an
// int.
Points PointsOf(int count, const double* xyz) {
  Points points;
  if (!xyz || count <= 0) return points;
  points.reserve(count);
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) points.emplace_back(xyz + 3 * i);
  return points;
}

std::optional<VKMMathPoint> IfGiven(const VKMMathPoint* point) {
  return point ? std::optional(*point) : std::nullopt;
}

// The comparison with the least width is strict, so a triangle without area is dropped even when
// that width is 0. The facets that remain thus have a usable normal and a positive width to divide
// by.
std::vector<vkm::Facet> FacetsOf(const Points& points,
                                 std::span<const std::array<int, 3>> triangles,
                                 bool dropsCollinear) {
  const double leastWidth = dropsCollinear ? VKMGetDefaultTolerance().GetResolution() : 0;
  std::vector<vkm::Facet> facets;
  for (const auto& [a, b, c] : triangles) {
    const vkm::Facet facet(points[a], points[b], points[c]);
    if (facet.width > leastWidth) facets.push_back(facet);
  }
  return facets;
}

std::vector<vkm::NormalSample> NormalsOf(std::span<const vkm::Facet> facets) {
  std::vector<vkm::NormalSample> normals;
  for (const vkm::Facet& facet : facets) normals.push_back({facet.center, facet.normal});
  return normals;
}

// Compares areas, so that many slivers cannot outvote a few large facets. With a tolerance of 1, a
// facet of width 4 has a slack of 0.25 radians, about 14 degrees, and may lean by about 29. One no
// wider than the tolerance gets the capped slack and may lean by 60, still short of the 90 that
// AngleTo can reach. Without facets both sums are 0 and the form passes, so bare points are judged
// by distance alone.
bool AgreesWithNormals(const Form& form, std::span<const vkm::Facet> facets, double tolerance) {
  double area = 0;
  double leaning = 0;
  for (const vkm::Facet& facet : facets) {
    area += facet.area;
    if (facet.AngleTo(form) > kMostLean + std::min(facet.Slack(tolerance), kMostSlack))
      leaning += facet.area;
  }
  return leaning <= kMostLeaningArea * area;
}

/// The mean distance of the facets' centres, which lie off the surface only by the sag of a chord.
double MeanSag(const Form& form, std::span<const vkm::Facet> facets) {
  double sum = 0;
  // The distances are signed, so without the absolute value centres on opposite sides of the
  // surface would cancel out.
  for (const vkm::Facet& facet : facets) sum += std::abs(form.SignedDistance(facet.center));
  return facets.empty() ? 0 : sum / static_cast<double>(facets.size());
}

// Fits a cylinder and a torus, keeps one and reduces it to a radius. The distances in the result
// stay those of the surface that was fitted. Without a cylinder fit there is no result, even if a
// torus was found.
std::optional<vkm::FormFit> FitFillet(const Points& points, const vkm::FormFitOptions& options) {
  std::optional<vkm::FormFit> fit = vkm::FitForm(Form::Cylinder, points, options);
  const std::optional<vkm::FormFit> torus = vkm::FitForm(Form::Torus, points, options);
  if (!fit) return fit;
  // A tie goes to the cylinder: at a residual of 0.01 the torus must come below 0.00999. A
  // cylinder fit that came back as a plane is kept, since a torus could follow flat points with an
  // arbitrary tube.
  if (torus && torus->rmsDistance < kSameResidual * fit->rmsDistance && !fit->form.IsPlane()) {
    fit = torus;
  }
  VKMMathPoint center;
  VKMMathVector axis;
  double majorRadius = 0;
  double radius = 0;
  // A fit may have come back as a simpler kind, so the radius is read by the kind actually found.
  // For a torus it is the tube's radius. A plane leaves it at 0 and is returned as a plane.
  if (fit->form.IsCylinder()) fit->form.GetCylinderParameters(center, axis, radius);
  if (fit->form.IsTorus()) fit->form.GetTorusParameters(center, axis, majorRadius, radius);
  if (fit->form.IsSphere()) fit->form.GetSphereParameters(center, radius);
  if (radius > 0) fit->form.SetFillet(radius);
  return fit;
}

std::optional<vkm::FormFit> FitForced(Form::Kind kind, const Points& points,
                                      const vkm::FormFitOptions& options) {
  return kind == Form::Fillet ? FitFillet(points, options) : vkm::FitForm(kind, points, options);
}

}  // namespace

VKMPolyCanonicRecognizePolyFace::VKMPolyCanonicRecognizePolyFace(const VKMIPolyMesh* mesh) {
  if (!mesh) return;
  vkm::IndexedMesh all = vkm::ToIndexedMesh(mesh->Store());
  // The fits take in all the points they are given, so a vertex that belongs to no triangle would
  // pull the surface towards itself.
  vkm::IndexedMesh used = vkm::OnUsedPoints(all.points, std::move(all.triangles));
  _points = std::move(used.points);
  _triangles = std::move(used.triangles);
}

VKMPolyCanonicRecognizePolyFace::VKMPolyCanonicRecognizePolyFace(int count, const double* xyz,
                                                                 const double*, int)
    : _points(PointsOf(count, xyz)) {}

VKMPolyCanonicRecognizePolyFace::~VKMPolyCanonicRecognizePolyFace() = default;

void VKMPolyCanonicRecognizePolyFace::SetDetectOption(const unsigned char* flags) {
  for (size_t i = 0; i < _isAllowed.size(); ++i) _isAllowed[i] = !flags || flags[i] != 0;
}

// A failed run resets the form to None, so a caller that ignores the status does not read the
// result of an earlier run.
int VKMPolyCanonicRecognizePolyFace::Keep(const std::optional<vkm::FormFit>& fit) {
  _form = fit ? fit->form : Form();
  return fit ? S_OK : E_FAIL;
}

int VKMPolyCanonicRecognizePolyFace::Run() {
  if (KindOf(_forcedCode) == Form::None) return RunUnforced();
  const auto normals = NormalsOf(FacetsOf(_points, _triangles, _dropsCollinear));
  return Keep(FitForced(KindOf(_forcedCode), _points, {.normals = normals}));
}

// Returns at the first kind that passes, so the order of the attempts decides between surfaces
// that hold the points equally well.
int VKMPolyCanonicRecognizePolyFace::RunUnforced() {
  // A plane fit does not refuse for its residual, so a missing one means that the points
  // themselves cannot be used. That is a failure, unlike finding no matching kind, which succeeds
  // with None.
  if (!vkm::FitForm(Form::Plane, _points)) return Keep(std::nullopt);
  double tolerance = _tolerance;
  // Written as a negation so that a tolerance that is not a number is replaced as well.
  if (!(tolerance > 0)) {
    // Caps the estimate so that real shape is not absorbed as noise: a first spread of 50 allows a
    // noise of at most 1.
    const double mostNoise = kMostRelativeNoise * vkm::FindPrincipalAxes(_points).spreads[0];
    tolerance =
        vkm::ToleranceForNoise(std::min(vkm::EstimateNoise(_points, _triangles), mostNoise));
  }
  const std::vector<vkm::Facet> facets = FacetsOf(_points, _triangles, _dropsCollinear);
  const std::vector<vkm::NormalSample> normals = NormalsOf(facets);
  const auto fitting = [&](int code) -> std::optional<vkm::FormFit> {
    if (!_isAllowed[code - 1]) return std::nullopt;
    const auto fit = vkm::FitForm(KindOf(code), _points, {.normals = normals});
    // The kind must be the one asked for. A cylinder fit can come back as a plane, which has had
    // its own turn or is not allowed.
    const bool fits = fit && fit->form.GetType() == KindOf(code) &&
                      fit->largestDistance <= tolerance &&
                      AgreesWithNormals(fit->form, facets, tolerance);
    return fits ? fit : std::nullopt;
  };

  // The sphere comes before the cone although its code is higher, which is why the cone gets a
  // second look below.
  for (const int code : {Plane, Cylinder, Sphere, Cone, Torus}) {
    const std::optional<vkm::FormFit> fit = fitting(code);
    if (!fit) continue;
    // Two rings of a cone lie on a sphere, and so do the normals half-way between them.
    const double sag = code == Sphere ? MeanSag(fit->form, facets) : 0;
    // With a tolerance of 0.01 and a mean sag of 0.2 on the sphere, the cone wins if its own is
    // below 0.1. Without facets the sag is 0 and the sphere stands, as it does when cones are not
    // allowed.
    const auto cone = sag > tolerance ? fitting(Cone) : std::nullopt;
    return Keep(cone && MeanSag(cone->form, facets) < kClearlyCloser * sag ? cone : fit);
  }
  return Keep(vkm::FormFit());
}

int VKMPolyCanonicRecognizePolyFace::Run(int codeFromZero, int count, const double* xyz,
                                         double radius, double minorRadius,
                                         const VKMMathPoint& center, double halfAngle,
                                         const VKMMathVector& axis, double, double& largestDistance,
                                         double& meanDistance) {
  // The upper bound is tested before 1 is added, so the largest int cannot overflow.
  const Form::Kind kind = codeFromZero < Fillet ? KindOf(codeFromZero + 1) : Form::None;
  // Stays None for a plane or a fillet, and when the setters reject the given values, such as a
  // zero radius.
  Form start;
  if (kind == Form::Cylinder) start.SetCylinder(center, axis, radius);
  if (kind == Form::Sphere) start.SetSphere(center, radius);
  if (kind == Form::Torus) start.SetTorus(center, axis, radius, minorRadius);
  if (kind == Form::Cone) {
    // The cone is given by its apex and the circle one unit along the axis, whose radius is the
    // tangent of the half-angle: about 0.546 for 0.5 radians.
    start.SetCone(center + axis.Normalized(), center, axis, std::tan(halfAngle), 0);
  }
  const std::optional<vkm::FormFit> fit = FitForced(kind, PointsOf(count, xyz), {.start = start});
  // Zero distances also stand for a failed fit, so the status must be read first.
  largestDistance = fit ? fit->largestDistance : 0;
  meanDistance = fit ? fit->meanDistance : 0;
  return Keep(fit);
}

int VKMPolyCanonicRecognizePolyFace::Run_FixedConstraintsForPlane(int count, const double* xyz,
                                                                  const VKMMathVector& axis) {
  // The centre is left free, so the plane can still slide along the given normal.
  return Keep(vkm::FitForm(Form::Plane, PointsOf(count, xyz), {.fixed = {axis, std::nullopt}}));
}

int VKMPolyCanonicRecognizePolyFace::Run_FixedConstraintsForCylinder(int count, const double* xyz,
                                                                     double,
                                                                     const VKMMathVector& axis,
                                                                     double radius,
                                                                     const VKMMathPoint* center) {
  // The values are positional: axis, centre, then radius. Swapping or inserting members in that
  // struct would change their meaning here.
  const vkm::FixedFormValues fixed{axis, IfGiven(center), radius};
  return Keep(vkm::FitForm(Form::Cylinder, PointsOf(count, xyz), {.fixed = fixed}));
}

int VKMPolyCanonicRecognizePolyFace::Run_FixedConstraintsForCone(int count, const double* xyz,
                                                                 double, const VKMMathVector& axis,
                                                                 double, double halfAngle,
                                                                 const VKMMathPoint* center) {
  const vkm::FixedFormValues fixed{.axis = axis, .center = IfGiven(center), .halfAngle = halfAngle};
  return Keep(vkm::FitForm(Form::Cone, PointsOf(count, xyz), {.fixed = fixed}));
}

int VKMPolyCanonicRecognizePolyFace::Run_FixedConstraintsForSphere(int count, const double* xyz,
                                                                   double, double radius,
                                                                   const VKMMathPoint* center) {
  // The empty first value is a zero axis, which fixes nothing.
  const vkm::FixedFormValues fixed{{}, IfGiven(center), radius};
  return Keep(vkm::FitForm(Form::Sphere, PointsOf(count, xyz), {.fixed = fixed}));
}

int VKMPolyCanonicRecognizePolyFace::Run_FixedConstraintsForTorus(int count, const double* xyz,
                                                                  double, const VKMMathVector& axis,
                                                                  double majorRadius,
                                                                  double minorRadius,
                                                                  const VKMMathPoint* center) {
  // The radius of the ring goes third and that of the tube fourth.
  const vkm::FixedFormValues fixed{axis, IfGiven(center), majorRadius, minorRadius};
  return Keep(vkm::FitForm(Form::Torus, PointsOf(count, xyz), {.fixed = fixed}));
}
