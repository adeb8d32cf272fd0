#include "VKMBvqTools_AdjustNode.h"

#include <utility>

#include "VKMCldEdgeFaceServices.h"
#include "VKMCldTolerance.h"
#include "network/adjust/EndTarget.h"
#include "platform/geometry/measure/LocalShape.h"

using namespace vkm::adjust;

namespace {

constexpr double kConfusionWithoutFactory = 0.0005;
constexpr int kOnSurfaceCode = 3;
constexpr double kNoRatio = 1e30;

}  // namespace

VKMBvqTools_AdjustNode::VKMBvqTools_AdjustNode(VKMGeoFactory* factory)
    : _factory(factory),
      _configuration(vkm::MakeRef<VKMSoftwareConfiguration>()),
      _confusion(factory ? VKMCldTolerance::ResolutionG0(factory) : kConfusionWithoutFactory) {}

VKMBvqTools_AdjustNode::~VKMBvqTools_AdjustNode() = default;

unsigned char VKMBvqTools_AdjustNode::SetLists(const VKMListPtrVKMEdge& edges,
                                               const VKMListPtrVKMCell& faces,
                                               VKMRawCollint constraints,
                                               VKMRawCollint planeExclusions, VKMRawCollint sides) {
  _hasLists = false;
  const int count = edges.Size();
  if (count < 2 || faces.Size() != count || constraints.Size() != count || edges.Locate(nullptr)) {
    return 0;
  }
  _edges = edges;
  _faces = faces;
  _constraints = std::move(constraints);
  _planeExclusions = std::move(planeExclusions);
  _sides = std::move(sides);
  if (_planeExclusions.Size() != count) return 0;

  _deformable.RemoveAll();
  for (int k = 1; k <= count; ++k) {
    VKMPCurve* pcurve = nullptr;
    VKMSurface* surface = nullptr;
    if (VKMCldEdgeFaceServices::GetPCurveAndSurfaceOnEdge(_edges[k], pcurve, surface) ==
        VKMCldEdgeFaceServices::kGeneralPCurve) {
      _constraints[k] = kOnSurfaceCode;
    }
    _deformable.Append(_constraints[k] < 1);
  }
  _hasLists = true;
  return 1;
}

int VKMBvqTools_AdjustNode::RunAdjustNode() {
  if (!_hasLists) return kTooFewEdges;
  _errorPoints.RemoveAll();
  _errorEdges.RemoveAll();
  if (const int status = SpecifyObjectives()) return status;
  if (const int status = TotalModification()) return status;

  if (_angleG1 > 0) {
    VKMListPtrVKMEdge turned = _results;
    if (const int status = SetTangence(_results, _deformable, _angleG1, turned)) return status;
    for (int k = 1; k <= _edges.Size(); ++k) {
      if (_results[k] != _edges[k] && _results[k] != turned[k]) {
        _factory->Remove(_results[k], VKMRemoval::WithDependencies);
      }
    }
    _results = turned;
    _distortion = GetMaxDistortion(_edges, _results, _distortionIndex);
    if (_distortion < 0) return kNoDistortion;
  }
  _hasResult = true;
  return kDone;
}

int VKMBvqTools_AdjustNode::RunAdjustNode(VKMListPtrVKMEdge& results, VKMMathPoint& point,
                                          VKMMathVector& normal, double& distortion,
                                          int& distortionIndex) {
  if (_edges.Size() < 2) return kTooFewEdges;
  results.RemoveAll();
  point = {};
  normal = {};
  distortion = 0;
  distortionIndex = 0;
  const int status = RunAdjustNode();
  GetAdjustResult(results);
  GetAdjustResult(point, normal);
  GetAdjustResult(distortion, distortionIndex);
  return status;
}

int VKMBvqTools_AdjustNode::TotalModification() {
  _results.RemoveAll();
  _distortion = 0;
  for (int k = 1; k <= _edges.Size(); ++k) {
    _results.Append(_edges[k]);
    if (!_deformable[k]) continue;
    double distortion = 0;
    VKMEdge* moved = ModifyEdge(*_edges[k], _sides[k], _nodePoint, std::nullopt, distortion);
    if (!moved) return kDeformationFailed;
    _results[k] = moved;
    if (distortion > _distortion) {
      _distortion = distortion;
      _distortionIndex = k * _sides[k];
    }
  }
  return kDone;
}

int VKMBvqTools_AdjustNode::ComputeMedianPlaneAuNoeud(VKMMathPoint& point, VKMMathVector& normal) {
  point = {};
  normal = {};
  if (!_hasLists) return kNoLists;
  if (const int status = SpecifyObjectives()) return status;
  point = _nodePoint;
  normal = _nodeNormal;
  return kDone;
}

void VKMBvqTools_AdjustNode::GetAdjustResult(VKMListPtrVKMEdge& results) const {
  if (_hasResult) results = _results;
}

void VKMBvqTools_AdjustNode::GetAdjustResult(VKMMathPoint& point, VKMMathVector& normal) const {
  if (!_hasResult) return;
  point = _nodePoint;
  normal = _nodeNormal;
}

void VKMBvqTools_AdjustNode::GetAdjustResult(double& distortion, int& distortionIndex) const {
  if (!_hasResult) return;
  distortion = _distortion;
  distortionIndex = _distortionIndex;
}

void VKMBvqTools_AdjustNode::GetTangentes(VKMListValVKMMathPoint& points,
                                          VKMListValVKMMathVector& vectors) const {
  points = _tangentPoints;
  vectors = _tangentVectors;
}

void VKMBvqTools_AdjustNode::GetErrInfos(VKMListValVKMMathPoint& points, VKMListPtrVKMEdge& edges) {
  points = std::exchange(_errorPoints, {});
  edges = std::exchange(_errorEdges, {});
}

unsigned char VKMBvqTools_AdjustNode::GetEdgesAllowToDeformed(VKMRawCollint& flags) const {
  flags = _deformable;
  return 1;
}

VKMMathPoint VKMBvqTools_AdjustNode::GetPointExtremite(const VKMEdge* edge, int side) const {
  return _factory && HasCurve(edge) ? edge->EvalPoint(edge->GetLimits().At(side > 0))
                                    : VKMMathPoint();
}

VKMMathVector VKMBvqTools_AdjustNode::GetTangenteExtremite(const VKMEdge* edge, int side) const {
  if (!_factory || !HasCurve(edge)) return {};
  const vkm::CurveJet end = EndOf(*edge, side);
  const double smallest = VKMCldTolerance::GetTolerance(_factory).GetSmallestLength();
  return end.first.Norm() > smallest ? end.first : end.second;
}

unsigned char VKMBvqTools_AdjustNode::GetMathsExtremite(VKMEdge* edge, int side,
                                                        VKMMathPoint& point, VKMMathVector& tangent,
                                                        VKMMathVector& curvature) const {
  point = GetPointExtremite(edge, side);
  if (!_factory || !HasCurve(edge)) return 1;
  tangent = GetTangenteExtremite(edge, side);
  const vkm::CurveBending bending = vkm::BendingOf(EndOf(*edge, side));
  curvature = bending.curvature * bending.normal;
  return 1;
}

int VKMBvqTools_AdjustNode::DiscretiseEdge(VKMEdge* edge, int side, float, int count,
                                           double* points) const {
  if (!edge) return kMissingGeometry;
  if (!points || count < 1) return kBadSampling;
  if (!_factory || !HasCurve(edge)) return kMissingGeometry;
  const double end = edge->GetLimits().At(side > 0);
  const double step = (side > 0 ? -1 : 1) * _factory->GetResolution() / count;
  for (std::ptrdiff_t i = 0; i <= count; ++i) {
    edge->EvalPoint(end + static_cast<double>(i) * step).CopyTo(points + 3 * i);
  }
  return kDone;
}

VKMMathPoint VKMBvqTools_AdjustNode::ComputeNodeTempo(const VKMListPtrVKMEdge& edges) const {
  const VKMCldEdgeFaceServices services(_configuration);
  VKMMathPoint node;
  double bestRatio = kNoRatio;
  for (int i = 1; i < edges.Size(); ++i) {
    for (int j = i + 1; j <= edges.Size(); ++j) {
      if (!HasCurve(edges[i]) || !HasCurve(edges[j])) continue;
      double gap = 0, farGap = 0, angle = 0;
      int side = 0;
      VKMMathPoint onFirst, onSecond;
      services.GetDistanceAngleBout2Edges(edges[i], edges[j], gap, farGap, angle, angle, side, side,
                                          onFirst, onSecond);
      if (farGap > 0 && gap / farGap < bestRatio) {
        bestRatio = gap / farGap;
        node = onFirst;
      }
    }
  }
  return node;
}

bool VKMBvqTools_AdjustNode::ComputeOrientation(const VKMListPtrVKMEdge& edges,
                                                VKMRawCollint& sides) const {
  if (edges.Size() < 2 || edges.Locate(nullptr)) return false;
  sides.RemoveAll();
  VKMMathPoint node = ComputeNodeTempo(edges);
  for (const VKMEdge* edge : edges) {
    const VKMMathPoint low = GetPointExtremite(edge, kLowSide);
    const VKMMathPoint high = GetPointExtremite(edge, kHighSide);
    const bool isHigh = low.DistanceTo(node) > high.DistanceTo(node);
    sides.Append(isHigh ? kHighSide : kLowSide);
    node = Midpoint(node, isHigh ? high : low);
  }
  return true;
}
