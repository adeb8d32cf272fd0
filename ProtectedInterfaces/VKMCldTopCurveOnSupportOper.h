#pragma once

#include "platform/topology/operators/VKMTopOperator.h"

class VKMCldGeoCurveOnSupportOper;

/// Delivers the result of a curve on a support, which has been run, as a journaled wire body.
///
/// The body is the geometric operator's own, and either operator may remove it. To keep it, call
/// `GetResult` here and `InitResult` there.
class VKM_EXPORT VKMCldTopCurveOnSupportOper : public VKMTopOperator {
public:
  VKM_DECLARE_CLASS(VKMCldTopCurveOnSupportOper, VKMTopOperator)

  /// Null when an argument is null. The caller deletes the operator, which owns none of the three.
  static VKMCldTopCurveOnSupportOper* CreateOperator(VKMCldGeoCurveOnSupportOper* curve,
                                                     VKMGeoFactory* factory, VKMTopData* data);

  /// **Answers 1 when done** and 0 on failure. The journal receives the creation of the start
  /// vertex with the information 1, of the end vertex with 2 and of edge k with k + 2.
  int Run() override = 0;

  /// Hands the body out, once, even after a failure. One that is never asked for goes with the
  /// operator.
  virtual VKMBody* GetResult() = 0;

  /// A `VKMCldResErrorEnums::ErrorCode`: `NoCurve`, `MissingCell`, or `JournalFailed` when both
  /// ends are one vertex, as on a closed curve, or the topological data has no configuration. A
  /// failure stays through later runs, except those on an empty body.
  virtual int GetStatus() = 0;

protected:
  VKMCldTopCurveOnSupportOper(VKMGeoFactory* factory, VKMTopData* data)
      : VKMTopOperator(factory, data) {}
};
