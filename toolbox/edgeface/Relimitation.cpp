#include <algorithm>
#include <memory>
#include <optional>

#include "VKMCldEdgeFaceServices.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/measure/CurveDistance.h"
#include "platform/modeler/splines/VKMMathNurbsMultiForm.h"
#include "toolbox/edgeface/EdgeFaceCommon.h"

namespace {

constexpr double kConfusionDistance = 0.001;

/// The knots without those whose point is confused with that of the knot before, over the same
/// range. Nothing when none goes, or when fewer than two would remain.
std::optional<VKMKnotVector> WithoutEmptySpans(const vkm::NurbsCurveData& curve) {
  const VKMKnotVector& old = curve.GetKnotVector();
  std::vector<double> knots{old.GetKnotValue(1)};
  std::vector<int> multiplicities{old.GetKnotMultiplicity(1)};
  VKMMathPoint previous = curve.EvalPoint(knots.front());
  for (int rank = 2; rank <= old.GetNumberOfKnots(); ++rank) {
    const VKMMathPoint point = curve.EvalPoint(old.GetKnotValue(rank));
    if (point.DistanceTo(previous) > kConfusionDistance) {
      knots.push_back(old.GetKnotValue(rank));
      multiplicities.push_back(old.GetKnotMultiplicity(rank));
    } else {
      multiplicities.back() = std::max(multiplicities.back(), old.GetKnotMultiplicity(rank));
    }
    previous = point;
  }
  if (knots.size() < 2 || knots.size() == old.GetKnots().size()) return std::nullopt;
  knots.back() = old.GetKnots().back();
  return VKMKnotVector(old.GetDegree(), old.IsPeriodic(), std::move(knots),
                       std::move(multiplicities));
}

/// Whether samples of every arc of `curve` are confused with points of `other`.
bool LiesOn(const vkm::NurbsCurveData& curve, const vkm::NurbsCurveData& other) {
  const vkm::CurveDistance distance(other, other.GetRange());
  const int samples = 2 * (curve.GetKnotVector().GetDegree() + 1);
  for (const VKMCrvLimits& arc :
       vkm::SplitAt(curve.GetRange(), curve.GetBreaks(curve.GetRange()))) {
    for (int i = 0; i < samples; ++i) {
      const double parameter = arc.At(static_cast<double>(i) / samples);
      if (distance.To(curve.EvalPoint(parameter), parameter).distance > kConfusionDistance) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

VKMNurbsCurve* VKMCldEdgeFaceServices::Curve_ReLimitation(VKMGeoFactory* factory,
                                                          const VKMCurve* curve,
                                                          const VKMCrvLimits* limits) const {
  if (!factory || !curve || !limits || vkm::edgeface::IsGeneralPCurve(*curve)) return nullptr;
  try {
    const std::unique_ptr<VKMFrFNurbsMultiForm> part(
        MultiForm_ReLimitation(factory, curve, limits));
    if (!part) return nullptr;
    CleanOfMF(part.get());
    return part->ConvertToNurbsCurve(factory);
  } catch (const VKMError&) {
    return nullptr;
  }
}

VKMEdge* VKMCldEdgeFaceServices::Edge_ReLimitation(VKMGeoFactory* factory, VKMBody* body,
                                                   const VKMCurve* curve,
                                                   const VKMCrvLimits* limits) const {
  if (!body) return nullptr;
  return BuildEdge(factory, body, Curve_ReLimitation(factory, curve, limits), limits);
}

void VKMCldEdgeFaceServices::CleanOfMF(VKMFrFNurbsMultiForm* multiForm) const {
  const vkm::NurbsCurveData& original = multiForm->GetShape();
  const std::optional<VKMKnotVector> knots = WithoutEmptySpans(original);
  if (!knots) return;

  // A span whose ends meet may still hold a loop or a corner, which the fewer knots cannot carry.
  VKMFrFNurbsMultiForm cleaned(*multiForm);
  cleaned.ChangeKnotVector(*knots);
  if (LiesOn(original, cleaned.GetShape()) && LiesOn(cleaned.GetShape(), original)) {
    *multiForm = cleaned;
  }
}
