/*
 * Measures how far edges lie from other edges or from a mesh. The single-edge forms sample the
 * curve, find the nearest place for each sample and pass the pair to a `SampleRecorder`, which
 * also tracks the maximum. The list forms turn the edges into wire bodies and leave the measuring
 * to a distance analysis, whose result cells are then copied into the output lists. Vectors in the
 * single-edge forms run from the measured edge to its reference. Results are appended as they
 * arrive, so a failure midway can leave part of them in the lists.
 */
#include <algorithm>
#include <optional>

#include "VKMCldEdgeFaceServices.h"
#include "VKMCldTopDistAnalysisOper.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldVectors.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "toolbox/edgeface/EdgeFaceCommon.h"
#include "toolbox/edgeface/EdgeSampling.h"

using namespace vkm::edgeface;

namespace {

/// The list forms answer this whether or not they measure anything.
constexpr int kAnalysisEnded = 1;

struct AnalysisOutputs {
  VKMRawColldouble& points;
  VKMRawColldouble& vectors;
  double& maximum;
  VKMListValVKMMathPoint& maxPoints;
  VKMRawColldouble& maxValues;
};

// The length is reported even when the caller fails afterwards, and is 0 for an edge without a
// curve.
double ReportLength(const VKMEdge& edge, double* output) {
  const double length = edge.GetCurve() ? edge.CalcLength() : 0.0;
  if (output) *output = length;
  return length;
}

VKMListPtrVKMGeometry WireBodiesOf(VKMGeoFactory* factory, const VKMListPtrVKMEdge& edges) {
  VKMListPtrVKMGeometry bodies;
  for (VKMEdge* edge : edges) {
    // An edge that gives no body is left out, so the list may be shorter than the input.
    if (VKMBody* body = VKMCldEdgeFaceServices::BodyEdge(factory, edge)) bodies.Append(body);
  }
  return bodies;
}

// Each cell that has points contributes one entry to the maxima, the first of its longest vectors.
// An empty cell contributes none, so these entries cannot be matched to cells by position.
void AppendCell(const VKMCldVectors& cell, const AnalysisOutputs& outputs) {
  if (cell.GetPointCount() == 0) return;
  int longest = 1;
  const auto lengthAt = [&](int position) { return cell.GetVectorAt(position).ToDouble().Norm(); };
  for (int position = 1; position <= cell.GetPointCount(); ++position) {
    AppendCoordinates(outputs.points, cell.GetPointAt(position));
    AppendCoordinates(outputs.vectors, cell.GetVectorAt(position));
    if (lengthAt(position) > lengthAt(longest)) longest = position;
  }
  outputs.maxPoints.Append(cell.GetPointAt(longest));
  outputs.maxValues.Append(lengthAt(longest));
}

// A failed computation, a missing result and a success all return the same status, which also has
// the value of `kMissingInput`. An exception alone gives a different one. `maximum` stays as the
// caller set it unless a result exists.
int Analyse(const VKMListPtrVKMGeometry& sources, const VKMListPtrVKMGeometry& targets,
            VKMCldProjectionOper::VKMCldPrjResultType type, double step,
            const AnalysisOutputs& outputs) {
  try {
    VKMCldTopDistAnalysisOper analysis;
    analysis.SetStep(step);
    analysis.SetType(type);
    analysis.SetListTargets(targets);
    analysis.SetOnlyOrtho(1);
    analysis.SetListSources(sources);
    if (analysis.Compute() < 0) return kAnalysisEnded;

    VKMCldDistAnalysisRes statistics;
    const VKMCldBody* result = analysis.GetResult(statistics);
    if (!result) return kAnalysisEnded;
    // Distances carry a sign, so the largest deviation may be the minimum: with -0.8 and 0.5 the
    // answer is 0.8.
    outputs.maximum = std::max(statistics.MaxDistance, std::abs(statistics.MinDistance));
    for (const VKMCldVectors* cell : result->GetCellsOf<VKMCldVectors>())
      AppendCell(*cell, outputs);
    return kAnalysisEnded;
  } catch (const VKMError&) {
    return kPlatformFailure;
  }
}

}  // namespace

int VKMCldEdgeFaceServices::DeviationEdgeEdge(VKMGeoFactory* factory, const VKMEdge* edge,
                                              const VKMEdge* reference, double step,
                                              VKMRawColldouble& points, VKMRawColldouble& vectors,
                                              double* length, double* maximum,
                                              int* maximumIndex) const {
  if (!factory || !edge || !reference) return kMissingInput;
  const double edgeLength = ReportLength(*edge, length);
  const VKMCurve* curve = ExtractCurve(edge);
  VKMCurve* referenceCurve = ExtractCurve(reference);
  if (!curve || !referenceCurve) return kMissingInput;

  try {
    // One search object serves all samples; the point given here is a placeholder that `SetPoint`
    // replaces before each run.
    const auto search = VKMRef<VKMIPGMDistanceMinPtCrv>::Adopt(
        VKMPGMCreateDistanceMin(factory, _configuration, VKMMathPoint(), referenceCurve));
    // Without these limits the nearest place could lie on a part of the curve outside the
    // reference edge.
    search->SetLimits(reference->GetLimits());
    // Creating the recorder resets the maximum and its index to 0. If setting up the search
    // throws, they keep the caller's values.
    SampleRecorder recorder(points, vectors, maximum, maximumIndex);
    std::optional<VKMCrvParam> foot;
    for (const double parameter : SampleParameters(*edge, edgeLength, step)) {
      const VKMMathPoint point = curve->EvalPoint(parameter);
      // The foot of the previous sample is handed over as a hint for the next search. It is empty
      // for the first sample.
      search->SetPoint(point, foot);
      search->Run();
      foot = search->GetParam();
      recorder.Add(point, referenceCurve->EvalPoint(*foot) - point, search->GetDistance());
    }
    return kDone;
  } catch (const VKMError&) {
    return kPlatformFailure;
  }
}

int VKMCldEdgeFaceServices::DeviationEdgePolygone(const VKMEdge* edge, VKMCldPolygon* mesh,
                                                  double step, VKMRawColldouble& points,
                                                  VKMRawColldouble& vectors, VKMRawCollint& sides,
                                                  double* length, double* maximum,
                                                  int* maximumIndex) const {
  if (!edge || !mesh) return kMissingInput;
  const double edgeLength = ReportLength(*edge, length);
  const VKMCurve* curve = ExtractCurve(edge);
  if (!curve) return kMissingInput;

  SampleRecorder recorder(points, vectors, maximum, maximumIndex);
  for (const double parameter : SampleParameters(*edge, edgeLength, step)) {
    const VKMMathPoint point = curve->EvalPoint(parameter);
    VKMMathPoint projected;
    VKMMathVector normal;
    // The first sample that cannot be projected ends the measurement; the samples before it stay
    // in the lists.
    if (NormalePointOnPolygone(mesh, point, projected, normal) != kDone) return kPlatformFailure;
    const VKMMathVector deviation = projected - point;
    recorder.Add(point, deviation, deviation.Norm());
    // The sign tells on which side of the mesh the sample lies. With normal (0, 0, 1) and a sample
    // 2 below the surface, the deviation is (0, 0, 2) and the side is 1. A sample above the
    // surface, or exactly on it, gets -1.
    sides.Append(Dot(deviation, normal) > 0 ? 1 : -1);
  }
  return kDone;
}

int VKMCldEdgeFaceServices::DeviationEdgesEdges(VKMGeoFactory* factory,
                                                const VKMListPtrVKMEdge& targets,
                                                const VKMListPtrVKMEdge& sources, double step,
                                                VKMRawColldouble& points, VKMRawColldouble& vectors,
                                                double& maximum, VKMListValVKMMathPoint& maxPoints,
                                                VKMRawColldouble& maxValues) const {
  if (!factory || targets.IsEmpty() || sources.IsEmpty()) return kMissingInput;
  // The bodies are built outside the `try` block of `Analyse`, so an exception thrown while
  // building them reaches the caller.
  const VKMListPtrVKMGeometry targetBodies = WireBodiesOf(factory, targets);
  return Analyse(WireBodiesOf(factory, sources), targetBodies, VKMCldProjectionOper::kExact, step,
                 {points, vectors, maximum, maxPoints, maxValues});
}

int VKMCldEdgeFaceServices::DeviationEdgesPolygone(
    VKMGeoFactory* factory, const VKMListPtrVKMEdge& sources, VKMCldBody* target, double step,
    VKMRawColldouble& points, VKMRawColldouble& vectors, double& maximum,
    VKMListValVKMMathPoint& maxPoints, VKMRawColldouble& maxValues) const {
  if (!factory || !target || sources.IsEmpty()) return kMissingInput;
  // The mesh is the only target, and the projection type changes from exact to on-mesh
  // accordingly.
  return Analyse(WireBodiesOf(factory, sources), {target}, VKMCldProjectionOper::kOnMesh, step,
                 {points, vectors, maximum, maxPoints, maxValues});
}
