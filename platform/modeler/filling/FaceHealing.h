#pragma once

// Faces whose boundary crosses itself in the parameter plane.

#include "platform/modeler/building/BodyOperator.h"

/// Tells whether a loop of some face of a body crosses itself. The caller calls `Release`.
class VKM_EXPORT VKMIPGMFaceBoundaryIntersectionChecker final : public VKMTopOperator {
public:
  VKMIPGMFaceBoundaryIntersectionChecker(VKMGeoFactory& factory, VKMTopData* data,
                                         const VKMBody& body)
      : VKMTopOperator(&factory, data), _body(&body) {}

  /// Settings of a host's checker, which are only stored.
  void SetCheckMode(int mode) { _checkMode = mode; }
  void SetReportMode(int mode) { _reportMode = mode; }

  /// Answers 0.
  int Run() override;

  /// False before a run.
  bool HasIntersection() const { return _hasIntersection; }

private:
  const VKMBody* _body;
  int _checkMode = 0;
  int _reportMode = 0;
  bool _hasIntersection = false;
};

/// Splits the outer loop of each face of a body at its crossings into simple loops.
///
/// The result has one shell of one face for each simple loop, on the same surface; a hole goes to
/// the face that holds it. A face whose outer loop is simple is taken over as it is.
class VKM_EXPORT VKMIPGMFaceHealerOperator final : public vkm::BodyOperator {
public:
  VKMIPGMFaceHealerOperator(VKMGeoFactory& factory, VKMTopData* data, const VKMBody& body)
      : BodyOperator(&factory, data), _body(&body) {}

private:
  VKMBody* Build() override;

  const VKMBody* _body;
};

/// Null for a null factory or body.
VKM_EXPORT VKMIPGMFaceBoundaryIntersectionChecker* VKMPGMCreateFaceBoundaryIntersectionChecker(
    VKMGeoFactory* factory, VKMTopData* data, const VKMBody* body);
VKM_EXPORT VKMIPGMFaceHealerOperator* VKMPGMCreateFaceHealerOperator(VKMGeoFactory* factory,
                                                                     VKMTopData* data,
                                                                     const VKMBody* body);
