/*
 * Turns a fitted surface and its loop of guides into a topological face. First each side gets a
 * trace in the parameter plane: a straight line, a curve through the stored samples, or a curve
 * fitted to the feet of the guide. Then the surface, the vertices, an edge on each trace and the
 * face are built, and the imposed guides are measured against the finished curves. The samples
 * must already be corrected to the fitted surface, with shared corners.
 */
#include "platform/modeler/filling/internal/FillFace.h"

#include <algorithm>

#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/splines/core/SplineBasis.h"
#include "platform/modeler/splines/fitting/CurveFit.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"

namespace vkm {
namespace {

/// The share of the tolerance, or of the resolution, by which a trace may miss the feet.
constexpr double kTraceShare = 0.1;

/// Feet are found this much more closely than the trace follows them, so that they look smooth.
constexpr double kFootShare = 0.01;

/// The feet of a guide on the surface, found from those of its samples. It only gives points.
class Feet final : public ParametricCurve {
public:
  Feet(const FillFit& fit, const FillTrack& track, const GuideCurve& guide, double accuracy)
      : _fit(fit), _samples(track.samples), _guide(guide), _accuracy(accuracy) {}

  VKMMathPoint EvalPoint(double t) const override {
    // Finds the last sample at or before `t`, or the first sample if `t` precedes them all. This
    // needs samples in ascending `t`, and at least one. Its parameters start the search close to
    // the right foot.
    const auto after = std::ranges::upper_bound(_samples, t, {}, &FillSample::t);
    const FillSample& near = after == _samples.begin() ? *after : after[-1];
    FillSample foot{.point = _guide.Target(t), .at = near.at};
    SlideToFoot(_fit.surface, _fit.layout.domain, _accuracy, foot);
    return ToTracePoint(foot.at);
  }
  // The derivatives are left at zero, so nothing that needs tangents may use this curve.
  CurveJet Eval(double t) const override { return {EvalPoint(t), {}, {}}; }
  std::vector<double> GetBreaks(const VKMCrvLimits& within) const override {
    return _guide.curve.GetBreaks(within);
  }
  std::vector<double> GetCorners(const VKMCrvLimits& within) const override {
    return _guide.curve.GetCorners(within);
  }

private:
  const FillFit& _fit;
  const std::vector<FillSample>& _samples;
  const GuideCurve& _guide;
  double _accuracy;
};

/// A smooth trace along the parameters of the samples.
NurbsCurveData TraceAlong(const std::vector<FillSample>& samples) {
  constexpr int kDegree = 3, kSamplesPerArc = 4;
  std::vector<double> knots;
  std::vector<VKMMathPoint> poles;
  for (const FillSample& sample : samples) {
    knots.push_back(sample.t);
    poles.push_back(ToTracePoint(sample.at));
  }
  const NurbsCurveData polyline(ClampedKnots(1, std::move(knots), 0), std::move(poles));
  // A track has at least 25 samples, which gives 6 arcs, so the count cannot fall to zero.
  const int arcs = static_cast<int>(samples.size()) / kSamplesPerArc;
  return FitOnKnots(polyline, {kDegree, false, arcs, polyline.GetRange()});
}

}  // namespace

PlainCurve TraceOfSide(const FillFit& fit, int index, const GuideCurve& guide, double resolution) {
  const FillTrack& track = fit.layout.loop[index];
  const VKMMathPoint start = ToTracePoint(track.samples.front().at);
  const VKMMathPoint end = ToTracePoint(track.samples.back().at);
  if (fit.layout.isBorder || !guide.source)
    return LinearCurve::Through(start, end, guide.GetRange());
  // The feet of a detached track jump, so a curve fitted to them would be useless; the stored
  // parameters still run smoothly.
  if (track.isDetached) return TraceAlong(track.samples);

  // A length on the surface. Dividing it by the larger mean speed gives parameter units on the
  // strict side: with a resolution of 0.001, a guide tolerance of 0.02 and a speed of 50, it is
  // 0.001, and the trace is fitted within 0.00002.
  const double tolerance = std::min(resolution, kTraceShare * guide.tolerance);
  const double speed = std::ranges::max(MeanSpeeds(fit.surface, fit.layout.domain));
  const Feet feet(fit, track, guide, kFootShare * tolerance);
  const NurbsCurveData trace = FitCurve(feet, guide.GetRange(), {tolerance / speed}).curve;
  std::vector<VKMMathPoint> poles = trace.GetPoles();
  // The fit may miss its ends by the tolerance. Neighbouring sides share their corner parameters
  // exactly, so pinning the end poles there closes the loop.
  poles.front() = start;
  poles.back() = end;
  return NurbsCurveData(trace.GetKnotVector(), std::move(poles));
}

FilledFace BuildFilledFace(VKMGeoFactory& factory, const NurbsSurfaceData& shape,
                           const std::vector<GuideCurve>& loop,
                           const std::vector<PlainCurve>& traces) {
  ScopedGeometries made(&factory);
  VKMSurface* surface = made.Add(factory.CreateNurbsSurface(shape));
  FilledFace filled;
  if (loop.empty()) {
    filled.face = BuildPatchFace(*surface, surface->GetLimits());
    if (filled.face) made.KeepAll();
    return filled;
  }

  // Vertex i starts side i, and side i ends at the next one. With three sides, side 2 runs from
  // vertex 2 back to vertex 0; a single side starts and ends at the same vertex.
  std::vector<VKMVertex*> corners;
  for (size_t i = 0; i < loop.size(); ++i) corners.push_back(made.Add(BuildVertex(factory)));
  std::vector<LoopEdge> uses;
  for (size_t i = 0; i < loop.size(); ++i) {
    const VKMCrvLimits range = loop[i].GetRange();
    VKMPCurve* curve = made.Add(factory.CreatePCurve(surface, traces[i], range));
    filled.edges.push_back(
        made.Add(BuildEdge(*curve, range, corners[i], corners[(i + 1) % loop.size()])));
    uses.push_back({filled.edges.back(), kForward, curve});
    if (!loop[i].isImposed) continue;
    const GuideError error = MeasureAgainst(loop[i], *curve);
    // The two maxima are taken apart, and may come from different guides.
    filled.error = {std::max(filled.error.distance, error.distance),
                    std::max(filled.error.angle, error.angle)};
  }
  filled.face = made.Add(BuildFace(*surface, {uses}));
  FitSurfaceLimits(*filled.face);
  made.KeepAll();
  return filled;
}

}  // namespace vkm
