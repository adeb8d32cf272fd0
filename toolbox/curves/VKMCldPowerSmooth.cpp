#include "VKMCldPowerSmooth.h"

#include <algorithm>

#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/splines/smoothing/VKMIPGMBtoSmoothingOper.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMCloneManager.h"
#include "platform/topology/VKMEdge.h"

namespace {

using Smoothing = VKMIPGMBtoSmoothingOperAdv;

constexpr int kInnerContinuity = 2;
constexpr double kNoFigure = -1.0;

}  // namespace

VKMCldPowerSmooth::VKMCldPowerSmooth(VKMGeoFactory* factory, VKMMathSetOfPointsND* points,
                                     double tolerance, int maxDegree, int maxArcs)
    : _tolerance(tolerance) {
  if (!points) return;
  _configuration = vkm::MakeRef<VKMSoftwareConfiguration>();
  const VKMTopData data(_configuration);
  _operator = VKMRef<Smoothing>::Adopt(VKMPGMBtoCreateSmoothingOperAdv(factory, &data, points));
  if (!_operator) return;

  _points = points;
  _operator->SetTolerance(tolerance);
  _operator->SetHoldsToPolyline(true);
  _operator->SetMaxDegree(maxDegree);
  _operator->SetMaxArcs(maxArcs, kInnerContinuity);
  _operator->SetConstraint(1, Smoothing::kPosition);
  _operator->SetConstraint(points->GetNumberOfPoints(), Smoothing::kPosition);
}

VKMCldPowerSmooth::~VKMCldPowerSmooth() = default;

void VKMCldPowerSmooth::SetImposedParametrization(double* parameters) {
  if (_operator && parameters)
    _operator->SetImposedParameters({parameters, parameters + _points->GetNumberOfPoints()});
}

void VKMCldPowerSmooth::SetFreeExtremities(unsigned char firstIsFree, unsigned char lastIsFree) {
  _firstIsFree = firstIsFree != 0;
  _lastIsFree = lastIsFree != 0;
  if (const auto* set = dynamic_cast<const VKMMathSetOfPointsNDTwoTangents*>(_points)) {
    ConstrainEnd(1, _firstIsFree, set->GetFirstTangent());
    ConstrainEnd(set->GetNumberOfPoints(), _lastIsFree, set->GetLastTangent());
  }
}

void VKMCldPowerSmooth::SetFirstTangent(VKMMathVector& tangent) {
  if (_operator) ConstrainEnd(1, _firstIsFree, tangent);
}

void VKMCldPowerSmooth::SetLastTangent(VKMMathVector& tangent) {
  if (_operator) ConstrainEnd(_points->GetNumberOfPoints(), _lastIsFree, tangent);
}

void VKMCldPowerSmooth::ConstrainEnd(int point, bool isFree, const VKMMathVector& tangent) {
  const int heldOrder = tangent.IsZero() ? Smoothing::kPosition : Smoothing::kTangent;
  _operator->SetConstraint(point, isFree ? Smoothing::kFree : heldOrder, &tangent);
}

int VKMCldPowerSmooth::Run() { return _operator ? _operator->Run() : 1; }

VKMNurbsCurve* VKMCldPowerSmooth::GetResult() {
  VKMBody* body = _operator ? _operator->GetResult() : nullptr;
  VKMGeoFactory* factory = body ? body->GetFactory() : nullptr;
  if (!factory) return nullptr;
  const vkm::ScopedGeometry scratch(factory, body);

  const std::vector<VKMEdge*> edges = body->GetAllEdges();
  auto* curve = edges.empty() ? nullptr : dynamic_cast<VKMNurbsCurve*>(edges[0]->GetFirstCurve());
  if (!curve) return nullptr;
  VKMCloneManager cloner(factory);
  cloner.Add(curve);
  cloner.Run();
  return cloner.ReadImage(curve);
}

double VKMCldPowerSmooth::GetMaxDeviation() {
  double deviation = kNoFigure;
  if (_operator) _operator->GetMaxDeviation(deviation);
  return deviation;
}

double VKMCldPowerSmooth::GetMeanDeviation() {
  return _operator ? _operator->GetMeanDeviation() : kNoFigure;
}

double VKMCldPowerSmooth::GetPercentage() {
  if (!_operator || _points->GetNumberOfPoints() == 0) return kNoFigure;
  const double within = std::ranges::count_if(
      _operator->GetDeviations(), [&](double deviation) { return deviation <= _tolerance; });
  return within / _points->GetNumberOfPoints() * 100.0;
}

void VKMCldPowerSmooth::GetPtsMaxDeviation(double* const first, double* const second) {
  VKMMathPoint worst;
  double deviation = 0;
  const int number = _operator ? _operator->GetMaxDeviation(deviation) : 0;
  if (number >= 1 && number <= _points->GetNumberOfPoints()) worst = _points->GetPoint(number - 1);
  for (double* const xyz : {first, second})
    if (xyz) worst.CopyTo(xyz);
}
