#pragma once

#include "platform/geometry/plain/NurbsCurveData.h"
#include "platform/math/VKMTolerance.h"

class VKMGeoFactory;
class VKMNurbsCurve;
class VKMSoftwareConfiguration;

/// An editable NURBS curve outside any factory, never periodic. Its owner deletes it.
///
/// Limits without extent, and other values that describe no curve, raise a `VKMError` and change
/// nothing.
class VKM_EXPORT VKMMathNurbsMultiForm {
public:
  /// The curve itself, with its parameters, within `limits` or else within its own. Being exact,
  /// the copy uses neither the configuration nor the tolerance.
  VKMMathNurbsMultiForm(const VKMSoftwareConfiguration* configuration, const VKMNurbsCurve& curve,
                        const VKMCrvLimits* limits = nullptr,
                        const VKMTolerance& tolerance = VKMGetDefaultTolerance());
  explicit VKMMathNurbsMultiForm(const vkm::NurbsCurveData& shape);

  VKMMathNurbsMultiForm(const VKMMathNurbsMultiForm&) = default;
  VKMMathNurbsMultiForm& operator=(const VKMMathNurbsMultiForm&) = default;
  virtual ~VKMMathNurbsMultiForm();

  /// Both are valid until the next edit. The knot vector is never null.
  const vkm::NurbsCurveData& GetShape() const { return _shape; }
  const VKMKnotVector* GetKnotVector() const { return &_shape.GetKnotVector(); }

  /// The point at an arc and a local parameter, as `VKMKnotVector::Locate` gives them.
  VKMMathPoint Eval(const VKMKnotVector::ArcParameter& at) const;

  /// Keeps the part between two parameter values, in either order. They keep their points.
  void ReLimit(double first, double second);

  /// A new curve in the factory; null without one.
  VKMNurbsCurve* ConvertToNurbsCurve(VKMGeoFactory* factory) const;

protected:
  vkm::NurbsCurveData _shape;
};

/// A multiform that can also be given other knots.
class VKM_EXPORT VKMFrFNurbsMultiForm : public VKMMathNurbsMultiForm {
public:
  using VKMMathNurbsMultiForm::VKMMathNurbsMultiForm;

  /// Becomes the least-squares fit of itself on `knots`, with the same ends and parameters. It is
  /// exact when the knots can hold the curve.
  void ChangeKnotVector(const VKMKnotVector& knots);
};
