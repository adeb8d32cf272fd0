#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/meshops/recognition/FormFit.h"

class VKMIPolyMesh;

/// Finds the plane, cylinder, sphere, cone or torus on which a mesh or a set of points lies.
///
/// Every run answers 0 when done. It fails on points that are not finite, or fewer than the form
/// has parameters, and the form is then of kind 0.
///
/// A forced run never refuses for its residual, and reports a simpler kind only when the form
/// degenerates or has a radius that the points' extent cannot support (see `FitForm` and
/// `kMostRadiusPerExtent` in FormFit.h). An unforced run takes the first of the five, in the order
/// above, that holds every point within the tolerance and, on a mesh, agrees with the triangle
/// normals. When none does it succeeds with kind 0.
class VKM_EXPORT VKMPolyCanonicRecognizePolyFace {
public:
  /// The codes of `ForceDetection`. They are not the kinds of the form.
  enum Code : int { Plane = 1, Cylinder = 2, Cone = 3, Sphere = 4, Torus = 5, Fillet = 6 };

  /// Copies the valid triangles and the vertices that they use. Null is an empty mesh.
  explicit VKMPolyCanonicRecognizePolyFace(const VKMIPolyMesh* mesh);
  /// Copies the points, three coordinates for each. The last two arguments have no effect.
  VKMPolyCanonicRecognizePolyFace(int count, const double* xyz, const double* normals = nullptr,
                                  int flag = 1);
  virtual ~VKMPolyCanonicRecognizePolyFace();

  /// Any other value than a `Code` forces nothing. Only a forced run gives a fillet, whose radius
  /// is that of the cylinder or of the torus's tube, whichever fits better.
  void ForceDetection(int code) { _forcedCode = code; }
  /// Without a positive value, the tolerance follows the noise of the points.
  void SetTolOnVertices(double tolerance) { _tolerance = tolerance; }
  /// Six flags in the order of the codes: the kinds that an unforced run tries. Null allows all.
  void SetDetectOption(const unsigned char* flags);
  /// When on, triangles whose corners are collinear within the G0 resolution give no normal.
  void SetFiltreAlignPts(int isOn) { _dropsCollinear = isOn != 0; }

  /// On the mesh or the points given at construction.
  int Run();

  /// A forced run on other points; `codeFromZero` is a `Code` minus 1.
  ///
  /// It starts both afresh and from the given values, which may be poor or zero, and keeps the
  /// better fit. `center` is a cone's apex, and `halfAngle` is in radians. The tolerance has no
  /// effect, here and below.
  int Run(int codeFromZero, int count, const double* xyz, double radius, double minorRadius,
          const VKMMathPoint& center, double halfAngle, const VKMMathVector& axis, double tolerance,
          double& largestDistance, double& meanDistance);

  /// Forced runs on other points that hold the given values exactly. A zero axis, a zero value and
  /// a null centre are free. A cylinder's centre is a point of its axis, and a cone's is its apex.
  /// A cone has no one radius, so its `radius` has no effect.
  int Run_FixedConstraintsForPlane(int count, const double* xyz, const VKMMathVector& axis);
  int Run_FixedConstraintsForCylinder(int count, const double* xyz, double tolerance,
                                      const VKMMathVector& axis, double radius,
                                      const VKMMathPoint* center);
  int Run_FixedConstraintsForCone(int count, const double* xyz, double tolerance,
                                  const VKMMathVector& axis, double radius, double halfAngle,
                                  const VKMMathPoint* center);
  int Run_FixedConstraintsForSphere(int count, const double* xyz, double tolerance, double radius,
                                    const VKMMathPoint* center);
  int Run_FixedConstraintsForTorus(int count, const double* xyz, double tolerance,
                                   const VKMMathVector& axis, double majorRadius,
                                   double minorRadius, const VKMMathPoint* center);

  /// The form of the last run.
  void GetType(VKMPolyGeometricForm& form) const { form = _form; }

private:
  int Keep(const std::optional<vkm::FormFit>& fit);
  int RunUnforced();

  std::vector<VKMMathPoint> _points;
  std::vector<std::array<int, 3>> _triangles;
  std::array<bool, Fillet> _isAllowed{true, true, true, true, true, true};
  int _forcedCode = 0;
  double _tolerance = 0;
  bool _dropsCollinear = false;
  VKMPolyGeometricForm _form;
};
