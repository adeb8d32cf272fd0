#include <algorithm>
#include <memory>
#include <optional>

#include "VKMCldEdgeFaceServices.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/measure/CurveDistance.h"
#include "platform/modeler/splines/VKMMathNurbsMultiForm.h"
#include "platform/modeler/splines/fitting/CurveFit.h"
#include "toolbox/edgeface/EdgeFaceCommon.h"

namespace {

constexpr double kConfusionDistance = 0.001;

/// The knots that remain once those whose point is confused with that of the knot before are
/// dropped, over the same range, and for each span that remains the original span that holds its
/// shape: the one that ends at the kept knot, the dropped ones before it being empty.
struct CleanKnots {
  VKMKnotVector knots;
  std::vector<VKMCrvLimits> sources;
};

/// Nothing when no knot goes, or when fewer than two would remain.
std::optional<CleanKnots> WithoutEmptySpans(const vkm::NurbsCurveData& curve) {
  const VKMKnotVector& old = curve.GetKnotVector();
  std::vector<double> knots{old.GetKnotValue(1)};
  std::vector<int> multiplicities{old.GetKnotMultiplicity(1)};
  std::vector<VKMCrvLimits> sources;
  VKMMathPoint previous = curve.EvalPoint(knots.front());
  for (int rank = 2; rank <= old.GetNumberOfKnots(); ++rank) {
    const VKMMathPoint point = curve.EvalPoint(old.GetKnotValue(rank));
    if (point.DistanceTo(previous) > kConfusionDistance) {
      knots.push_back(old.GetKnotValue(rank));
      multiplicities.push_back(old.GetKnotMultiplicity(rank));
      sources.emplace_back(old.GetKnotValue(rank - 1), old.GetKnotValue(rank));
    } else {
      multiplicities.back() = std::max(multiplicities.back(), old.GetKnotMultiplicity(rank));
    }
    previous = point;
  }
  if (knots.size() < 2 || knots.size() == old.GetKnots().size()) return std::nullopt;
  knots.back() = old.GetKnots().back();
  return CleanKnots{
      VKMKnotVector(old.GetDegree(), old.IsPeriodic(), std::move(knots), std::move(multiplicities)),
      std::move(sources)};
}

/// The curve with its empty spans squeezed out: each span of the clean knots runs, linearly, over
/// the original span that holds its shape. Where the spans on both sides of an empty one meet
/// smoothly enough for the clean knots, a fit of this is the same shape.
class WithoutEmptyParts final : public vkm::ParametricCurve {
public:
  WithoutEmptyParts(const vkm::NurbsCurveData& curve, const CleanKnots& clean)
      : _curve(curve), _knots(clean.knots.GetKnots()), _sources(clean.sources) {}

  vkm::CurveJet Eval(double t) const override {
    const auto above = std::upper_bound(_knots.begin() + 1, _knots.end() - 1, t);
    const size_t span = static_cast<size_t>(above - _knots.begin()) - 1;
    const VKMCrvLimits& source = _sources[span];
    const double scale = source.GetSpan() / (_knots[span + 1] - _knots[span]);
    vkm::CurveJet jet = _curve.Eval(source.GetLow() + (t - _knots[span]) * scale);
    jet.first = jet.first * scale;
    jet.second = jet.second * (scale * scale);
    return jet;
  }
  std::vector<double> GetBreaks(const VKMCrvLimits&) const override {
    return {_knots.begin() + 1, _knots.end() - 1};
  }

private:
  const vkm::NurbsCurveData& _curve;
  std::vector<double> _knots;
  std::vector<VKMCrvLimits> _sources;
};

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
  const vkm::NurbsCurveData original = multiForm->GetShape();
  const std::optional<CleanKnots> clean = WithoutEmptySpans(original);
  if (!clean) return;

  // The fewer knots first keep the parameters; where that bends the shape, the empty spans are
  // squeezed out of the parametrisation instead. A span whose ends meet may also hold a loop or a
  // corner, which neither can carry: the multiform then stays as it is.
  VKMFrFNurbsMultiForm cleaned(*multiForm);
  cleaned.ChangeKnotVector(clean->knots);
  if (LiesOn(original, cleaned.GetShape()) && LiesOn(cleaned.GetShape(), original)) {
    *multiForm = cleaned;
    return;
  }
  if (original.IsRational()) return;
  const VKMFrFNurbsMultiForm squeezed(
      vkm::FitOnKnots(WithoutEmptyParts(original, *clean), clean->knots));
  if (LiesOn(original, squeezed.GetShape()) && LiesOn(squeezed.GetShape(), original)) {
    *multiForm = squeezed;
  }
}
