#pragma once

#include "platform/base/VKMBaseUnknown.h"
#include "platform/math/VKMMath3x3Matrix.h"
#include "platform/math/VKMMathAxis.h"
#include "platform/math/VKMMathConstants.h"
#include "platform/model/VKMGeometry.h"

/// The box of points, cloud bodies, exact bodies or polyhedral bodies in their principal frame.
///
/// Exact bodies give their axes of inertia about their centre of gravity; the others give the
/// principal axes of their points. The first direction is that of the largest spread.
///
/// **The box of exact bodies is symmetric, and holds only their vertices and the middles of their
/// edges: a curved face can bulge out of it.** Its half-extents are at least the resolution.
class VKM_EXPORT VKMCldOrientedBoundingBoxOper : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMCldOrientedBoundingBoxOper, VKMBaseUnknown, "VKMVarnholtResources")

  /// The first geometry of one of the four kinds fixes the kind, and others are left out. A null
  /// entry ends the list. The geometries stay the caller's.
  explicit VKMCldOrientedBoundingBoxOper(VKMListPtrVKMGeometry& geometries);

  /// False without input, for fewer than two points or one that is not finite, and for exact
  /// bodies of which none is a solid. The results then stay as they are.
  bool Run();

  /// Along the frame's directions, from the barycentre. Before a run the box is inside out.
  void GetMin(double min[3]) const { _minimum.CopyTo(min); }
  void GetMax(double max[3]) const { _maximum.CopyTo(max); }
  const VKMMathPoint& GetBarycenter() const { return _frame.GetOrigin(); }
  const VKMMathAxis& GetAxisInertia() const { return _frame; }

private:
  enum class Kind { None, Points, Clouds, ExactBodies, PolyhedralBodies };

  static Kind KindOf(const VKMGeometry& geometry);
  bool _RunPoint();
  bool _RunCloud();
  bool _RunBodyExact();
  bool _RunBodyPolyhedral();
  bool _CenteredInertialFrame3D(int count, const double* xyz);
  static bool _ComposedInertiaComputation(int count, const double* masses,
                                          const VKMMathPoint* centers,
                                          const VKMMath3x3Matrix* inertias,
                                          VKMMathPoint& barycenter, VKMMath3x3Matrix& inertia);

  VKMListPtrVKMGeometry _inputs;
  Kind _kind = Kind::None;
  VKMMathAxis _frame;
  VKMMathPoint _minimum{VKMdoubleMax, VKMdoubleMax, VKMdoubleMax};
  VKMMathPoint _maximum{-VKMdoubleMax, -VKMdoubleMax, -VKMdoubleMax};
};
