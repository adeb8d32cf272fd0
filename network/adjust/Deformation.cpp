#include <memory>

#include "VKMBvqTools_AdjustNode.h"
#include "VKMCldEdgeFaceServices.h"
#include "network/adjust/EndTarget.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/measure/VKMFrFDistanceMaxCrvCrv.h"
#include "platform/modeler/splines/fitting/VKMCrvFittingToNurbsCrv.h"
#include "platform/modeler/wires/VKMCurvesImprovement.h"
#include "platform/topology/Builders.h"
#include "platform/topology/VKMBody.h"

using namespace vkm::adjust;

namespace {

constexpr double kLeastLocalMove = 0.01;
constexpr double kGuideInTangents = 100;
constexpr double kLargestGap = 10000;
constexpr double kLargestKink = 180;
constexpr double kSnappingTolerance = 100000;
constexpr int kDistanceSamples = 50;
constexpr double kNotMeasured = -1;

/// The edge's piece of curve as a new NURBS whose parameter starts at 0; null when there is no fit.
VKMCurve* Refitted(VKMGeoFactory& factory, const VKMEdge& edge) {
  VKMCrvFittingToNurbsCrv fitting(factory, *edge.GetFirstCurve(), edge.GetLimits(),
                                  factory.GetResolution());
  if (fitting.Run() != 0) return nullptr;
  const auto fit = fitting.GetMultiForm();
  const vkm::NurbsCurveData& shape = fit->GetShape();
  return factory.CreateNurbsCurve(shape.Reparametrized({0, shape.GetRange().GetSpan()}));
}

template <class T>
T* AddressOrNull(std::optional<T>& value) {
  return value ? &*value : nullptr;
}

/// Between the lines of two vectors, in radians.
double AcuteAngle(const VKMMathVector& a, const VKMMathVector& b) {
  const double angle = a.GetAngleTo(b);
  return std::min(angle, VKMPI - angle);
}

}  // namespace

EndTarget VKMBvqTools_AdjustNode::Imposed(const EndTarget& target) const {
  return _angleG1 < 0 ? EndTarget{target.point} : target;
}

void VKMBvqTools_AdjustNode::RecordTangents(const EndTarget& start, const EndTarget& end) {
  for (const EndTarget* target : {&start, &end}) {
    _tangentPoints.Append(target->point);
    _tangentVectors.Append(*target->tangent);
  }
}

// Without a tangent the end keeps its own.
VKMEdge* VKMBvqTools_AdjustNode::ModifyEdge(VKMEdge& edge, int side, const VKMMathPoint& point,
                                            const std::optional<VKMMathVector>& tangent,
                                            double& distortion) {
  distortion = 0;
  if (!_factory || !HasCurve(&edge)) return nullptr;
  if (VKMGetEnv("CLD_NO_TEST_SMALL_DEF")) return &edge;

  // The refit runs at the edge's speed, but of a conic it has only nearly the same end tangents.
  EndTarget start = KeptEnd(edge, kLowSide);
  EndTarget end = KeptEnd(edge, kHighSide);
  EndTarget& moved = side > 0 ? end : start;
  const double move = moved.point.DistanceTo(point);
  moved = {point, tangent ? tangent : moved.tangent};

  const vkm::ScopedGeometry refit(_factory, Refitted(*_factory, edge));
  VKMCurve& curve = refit ? *refit : *edge.GetFirstCurve();
  const VKMCrvLimits limits = refit ? refit->GetLimits() : edge.GetLimits();
  if (!_isGlobal && move >= kLeastLocalMove) {
    return LimitedModification(curve, side, limits, _toleranceG0, Imposed(moved), distortion);
  }
  RecordTangents(start, end);
  return GlobalModification(curve, limits, Imposed(start), Imposed(end), distortion);
}

VKMEdge* VKMBvqTools_AdjustNode::ModifyEdge(const VKMEdge& edge, const EndTarget& start,
                                            const EndTarget& end) {
  double distortion = 0;
  VKMEdge* result = nullptr;
  if (_isGlobal) {
    result = GlobalModification(*edge.GetFirstCurve(), edge.GetLimits(), start, end, distortion);
  } else {
    const VKMEdge* half = LimitedModification(*edge.GetFirstCurve(), kLowSide, edge.GetLimits(),
                                              _toleranceG0, Imposed(start), distortion);
    if (!half) return nullptr;
    result = LimitedModification(*half->GetFirstCurve(), kHighSide, half->GetLimits(), _toleranceG0,
                                 Imposed(end), distortion);
  }
  RecordTangents(start, end);
  return result;
}

// The targets are copies, because smoothing normalises their tangents.
VKMEdge* VKMBvqTools_AdjustNode::GlobalModification(VKMCurve& curve, const VKMCrvLimits& limits,
                                                    EndTarget start, EndTarget end,
                                                    double& distortion) const {
  // A body that held the edge would keep it alive when its owner removes it.
  const vkm::ScopedGeometry body(_factory, _factory->CreateBody());
  distortion = 0;
  return VKMCldEdgeFaceServices(_configuration)
      .GlobalModification(_factory, body.Get(), &curve, &limits, &start.point,
                          AddressOrNull(start.tangent), AddressOrNull(start.second), &end.point,
                          AddressOrNull(end.tangent), AddressOrNull(end.second), distortion,
                          _measuresDistortion, _globalMethod, _toleranceG0);
}

// The curve is chained to a straight guide that leaves the target, and the junction is pinned.
VKMEdge* VKMBvqTools_AdjustNode::LimitedModification(VKMCurve& curve, int side,
                                                     const VKMCrvLimits& limits, double tolerance,
                                                     const EndTarget& target,
                                                     double& distortion) const {
  distortion = 0;
  const int orientation = side > 0 ? 1 : -1;
  const VKMMathVector outwards = orientation * target.tangent.value_or(VKMMathVector());
  const VKMMathPoint guideEnd = target.point + kGuideInTangents * outwards;
  const vkm::ScopedGeometry guide(
      _factory, VKMCldEdgeFaceServices(_configuration)
                    .Curve_By_Two_Points(_factory, &target.point, &outwards, nullptr, &guideEnd,
                                         &outwards, nullptr));
  if (!guide) return nullptr;
  const vkm::ScopedGeometry junction(_factory, _factory->CreateCartesianPoint(target.point));

  const std::unique_ptr<VKMCurvesImprovement> improvement(
      VKMPGMCreateCurvesImprovement(_configuration, _factory, {&curve, guide.Get()},
                                    {limits, guide->GetLimits()}, {orientation, 1}));
  improvement->SetJunctionCurves({nullptr, guide.Get(), nullptr});
  improvement->SetModes(0, 1);
  improvement->SetTolerance(tolerance);
  improvement->SetTargetDistance(kLargestGap);
  improvement->SetContinuity(1, kLargestKink);
  improvement->SetJunctionTargets({nullptr, junction.Get(), nullptr},
                                  {nullptr, &outwards, nullptr});
  if (improvement->Run() != 0) return nullptr;

  if (_measuresDistortion) distortion = improvement->GetDeformation();
  VKMCurve& improved = *improvement->GetResult().curves.front();
  return vkm::BuildEdge(improved, improved.GetLimits());
}

double VKMBvqTools_AdjustNode::GetMaxDistance(const VKMEdge* first, const VKMEdge* second) const {
  if (!_factory || !HasCurve(first) || !HasCurve(second)) return kNotMeasured;
  const std::unique_ptr<VKMFrFDistanceMaxCrvCrv> distance(VKMPGMCreateFrFDistanceMaxCrvCrv(
      _factory, first->GetCurve(), second->GetCurve(), first->GetLimits(), second->GetLimits()));
  distance->SetSampleCount(kDistanceSamples);
  distance->Run();
  return distance->GetDistance();
}

double VKMBvqTools_AdjustNode::GetMaxDistortion(const VKMListPtrVKMEdge& inputs,
                                                const VKMListPtrVKMEdge& results,
                                                int& index) const {
  if (!_measuresDistortion) {
    index = 1;
    return 0;
  }
  if (inputs.Size() != results.Size() || inputs.Size() < 2) return kNotMeasured;
  double largest = 0;
  index = 0;
  for (int k = 1; k <= inputs.Size(); ++k) {
    const double distance = GetMaxDistance(inputs[k], results[k]);
    if (distance > largest) {
      largest = distance;
      index = k;
    }
  }
  return largest;
}

VKMEdge* VKMBvqTools_AdjustNode::TargetFixedEdge(VKMEdge* fixedEdge, VKMEdge* freeEdge,
                                                 double collinearDegrees, unsigned char otherEnds) {
  if (!_factory || !HasCurve(fixedEdge) || !HasCurve(freeEdge)) return nullptr;
  const auto* onSurface = dynamic_cast<const VKMPCurve*>(fixedEdge->GetFirstCurve());
  VKMCurve& curve = *freeEdge->GetFirstCurve();
  VKMRawCollint sides;
  if (!onSurface || curve.IsATypeOf(VKMPCurve::kType) ||
      !ComputeOrientation({fixedEdge, freeEdge}, sides)) {
    return nullptr;
  }

  const double gap =
      GetPointExtremite(fixedEdge, sides[1]).DistanceTo(GetPointExtremite(freeEdge, sides[2]));
  const int flip = otherEnds == 1 && gap <= _confusion ? -1 : 1;
  const int fixedSide = flip * sides[1];
  const int freeSide = flip * sides[2];
  const VKMMathVector line = GetTangenteExtremite(fixedEdge, fixedSide);
  const VKMMathVector normal = onSurface->GetSurface()->EvalNormal(
      onSurface->EvalSurParam(fixedEdge->GetLimits().At(fixedSide > 0)));

  const auto withSecond = [&](int side) {
    const vkm::CurveJet jet = EndOf(*freeEdge, side);
    return EndTarget{jet.point, jet.first, jet.second};
  };
  EndTarget start = withSecond(kLowSide);
  EndTarget end = withSecond(kHighSide);
  EndTarget& moved = freeSide > 0 ? end : start;
  moved.point = GetPointExtremite(fixedEdge, fixedSide);
  VKMMathVector& tangent = *moved.tangent;
  if (!line.IsZero() && AcuteAngle(line, tangent) <= collinearDegrees * VKMDegreeToRadian) {
    tangent = tangent.Along(line);
  } else if (AcuteAngle(normal, tangent) > VKMPIBY2 - _angleCurveFace) {
    tangent = tangent.Norm() * tangent.Across(normal).Normalized();
  }

  double distortion = 0;
  const VKMCrvLimits limits = freeEdge->GetLimits();
  return _isGlobal
             ? GlobalModification(curve, limits, start, end, distortion)
             : LimitedModification(curve, freeSide, limits, kSnappingTolerance, moved, distortion);
}
