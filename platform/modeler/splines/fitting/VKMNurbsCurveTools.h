#pragma once

#include <optional>

#include "platform/base/VKMRefCounted.h"
#include "platform/modeler/splines/VKMMathNurbsMultiForm.h"

/// `VKMFrFNurbsMultiForm::ChangeKnotVector` from one factory curve into a new one. The creator
/// releases the operator.
class VKM_EXPORT VKMNurbsCurveTools final : public vkm::RefCounted {
public:
  VKMNurbsCurveTools(VKMGeoFactory& factory, const VKMNurbsCurve& curve);

  /// The curve's own at first. A periodic vector gives a closed curve that is not periodic.
  void SetKnotVector(const VKMKnotVector& knots) { _knots = knots; }

  /// Answers 0.
  int Run();

  /// Each call makes a new curve in the factory, with the limits of the old one as far as the knots
  /// reach. Null before a run.
  VKMNurbsCurve* GetResult() const;

private:
  VKMGeoFactory& _factory;
  vkm::NurbsCurveData _source;
  VKMCrvLimits _limits;
  VKMKnotVector _knots;
  std::optional<vkm::NurbsCurveData> _result;
};

/// Null without a factory or a curve. The configuration has no effect.
VKM_EXPORT VKMNurbsCurveTools* VKMPGMCreateNurbsCurveTools(
    VKMGeoFactory* factory, const VKMSoftwareConfiguration* configuration,
    const VKMNurbsCurve* curve);
