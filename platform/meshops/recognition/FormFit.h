#pragma once

#include <optional>
#include <span>

#include "platform/meshops/recognition/VKMPolyGeometricForm.h"

// Least-squares fits of the five elementary surfaces, on true distances.
//
// The points come in any order and may repeat. A fit gives nothing when one is not finite, or when
// fewer of them are distinct than the form has free parameters (plane 3, sphere 4, cylinder 5,
// cone 6, torus 7), or all lie on a line. It never refuses for its residual, but a form that
// degenerates comes back as the simpler one: a plane for a flat cylinder, a cylinder for a cone of
// equal radii, a sphere for a torus without major radius. The cost is linear in the points.
//
// A plane's point is the centroid, and a cylinder's is the foot of the centroid on its axis. A
// cone's two circles lie at the ends of the points' extent along the axis.
namespace vkm {

/// A place on or near the surface, with a unit normal of either sense.
struct NormalSample {
  VKMMathPoint point;
  VKMMathVector normal;
};

/// Values that a fit holds exactly. A kind ignores those that it does not have.
struct FixedFormValues {
  /// Of any length, or zero for a free one. A plane's normal.
  VKMMathVector axis;
  /// A point of a cylinder's axis, a cone's apex, the centre of a sphere or torus.
  std::optional<VKMMathPoint> center;
  /// Free when 0. A torus's major radius.
  double radius = 0;
  double minorRadius = 0;
  /// Of a cone, in radians; free when 0.
  double halfAngle = 0;
};

struct FormFitOptions {
  /// They only serve to find start values. Without them, normals are estimated from the points.
  std::span<const NormalSample> normals = {};
  /// One more start value, when it is of the kind to fit. It may be poor.
  VKMPolyGeometricForm start = {};
  FixedFormValues fixed = {};
  /// Tries fewer starts and stops short of the minimum, for a caller that tests many patches.
  bool isRough = false;
};

/// A form and the distances of the points from it.
struct FormFit {
  VKMPolyGeometricForm form;
  double largestDistance = 0;
  double meanDistance = 0;
  double rmsDistance = 0;
};

/// The fit of a plane, cylinder, cone, sphere or torus; nothing for any other kind.
///
/// Unless `fixed` sets a size, a round fit may come back of a simpler kind: a cone or torus no
/// closer than the cylinder or sphere, any no closer than the plane, and one whose radius the
/// points cannot support (`IsSupported`), which gives way to the cylinder if that is supported,
/// else to the plane.
VKM_EXPORT std::optional<FormFit> FitForm(VKMPolyGeometricForm::Kind kind,
                                          std::span<const VKMMathPoint> points,
                                          const FormFitOptions& options = {});

/// The fit that descends from `start`, or a fresh fit of the start's kind where that is closer.
///
/// The descent (`DescendForm`) also tries the plane and, for a cone, the cylinder on its axis, and
/// keeps the simplest that is as close by true distance. A start whose radius the points cannot
/// support, or that descends to one, gives way to the simpler forms. The fresh fit guards against a
/// start in the wrong valley, such as a radius three times too large or an axis a quarter turn off,
/// from which the descent stops at a local minimum; the answer is the one of lesser
/// root-mean-square distance, and may be of a simpler kind than the start.
VKM_EXPORT std::optional<FormFit> RefitForm(const VKMPolyGeometricForm& start,
                                            std::span<const VKMMathPoint> points);

/// The descent from `start` alone, with the simpler forms that `RefitForm` tries: for a caller
/// that refits a growing region at every step and answers with `RefitForm` at the end. A start of
/// no round kind gets a fresh fit.
VKM_EXPORT std::optional<FormFit> DescendForm(const VKMPolyGeometricForm& start,
                                              std::span<const VKMMathPoint> points);

/// A round form's radii may be at most this many times the points' extent: twice the largest
/// distance of a point from their centroid, which is the diagonal of a rectangular patch and does
/// not depend on how the points are turned.
///
/// Beyond it a plane stands in for the form, and that costs what the form sags across the points.
/// Over an extent D, an arc of radius R sags by D^2 / (8 R), and the plane of least squares departs
/// from it by up to D^2 / (12 R), with a root-mean-square distance of about D^2 / (27 R); a
/// spherical cap loses about as much. At the bound (R = 100 D) that is D / 1200: 0.008 over 10 mm,
/// 0.08 over 100 mm, which is several resolutions of a millimetre model and may exceed a fine
/// tolerance. A caller that needs the gentle form fits it with its radius fixed.
inline constexpr double kMostRadiusPerExtent = 100;

/// Whether the form's radii are within `kMostRadiusPerExtent` of the points' extent: a cylinder's
/// or sphere's radius, a torus's two radii, and for a cone the radius of curvature across its side
/// at the larger end (its radius there over the cosine of the side's slope), so that a cone that
/// opens nearly flat is no more supported than the sphere it stands in for. A plane always is; a
/// form that is no surface, or points without extent, never.
VKM_EXPORT bool IsSupported(const VKMPolyGeometricForm& form, std::span<const VKMMathPoint> points);

/// The distances from a surface that stays as it is; zeros without points.
VKM_EXPORT FormFit MeasureForm(const VKMPolyGeometricForm& form,
                               std::span<const VKMMathPoint> points);

/// The step of the coordinates as they are stored, at their largest magnitude: half a float's step
/// when every coordinate is a float that is not a short binary fraction (scans often come widened
/// from floats), else a double's. Coordinates moved or turned after storage are doubles.
VKM_EXPORT double CoordinateStep(std::span<const VKMMathPoint> points);

/// The free parameters of a kind of surface; 0 for any other kind.
VKM_EXPORT int ParameterCount(VKMPolyGeometricForm::Kind kind);

}  // namespace vkm
