#pragma once

#include "platform/topology/operators/VKMTopOperator.h"

class VKMCldCurveOnMesh;

/// Delivers a curve on a mesh as one journaled wire body.
///
/// **Call the curve's `Run` first**, or the wire fits the user's points alone and leaves the mesh.
/// The work is `BuildCurve`; the inherited `Run` builds nothing.
class VKM_EXPORT VKMCldTopCurve : public VKMTopOperator {
public:
  VKM_DECLARE_CLASS(VKMCldTopCurve, VKMTopOperator)

  /// Makes one edge of the whole curve, or one of each range between two points that are not
  /// smooth. A range whose points coincide is left out, so the body may be empty.
  ///
  /// The journal receives the creation of the start vertex with the information 1, of the end
  /// vertex with 2 and of edge k with k + 2. Answers 0 when done and 1 on failure, after which the
  /// operator always answers 1 and reports nothing. The topological data needs a configuration.
  virtual int BuildCurve(bool isOneCurve) = 0;

  /// Hands the body out, once. One that is never asked for goes with the operator.
  virtual VKMBody* GetResult() = 0;

  /// Gives and answers the status of `BuildCurve`. The second status is always 0.
  virtual int GetStatus(int& status, int& secondStatus) = 0;

protected:
  VKMCldTopCurve(VKMGeoFactory* factory, VKMTopData* data) : VKMTopOperator(factory, data) {}
};

/// Null when an argument is null. The caller deletes the operator, which owns none of the three.
VKM_EXPORT VKMCldTopCurve* VKMCldTopCreateCurve(VKMCldCurveOnMesh* curve, VKMGeoFactory* factory,
                                                VKMTopData* data);
