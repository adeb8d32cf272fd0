#include "VKMBvqTools_AdjustNode.h"
#include "VKMCldEdgeFaceServices.h"
#include "network/adjust/EndTarget.h"
#include "platform/math/VKMPolyFitPlaneToPointsOper.h"
#include "platform/topology/VKMFace.h"

namespace {

constexpr int kHighestReferenceCode = 3;

/// References of this code must meet already; the others are brought to their mean.
constexpr int kMeetingCode = 2;

constexpr double kDegenerateNormal = 1e-15;
constexpr double kSignificantProduct = 0.001;
constexpr int kSamplesPerTangent = 10;
constexpr std::size_t kLeastTangentsForFit = 3;
constexpr double kRightAngle = 90;

/// Zero for parallel vectors, whose product is only rounding noise.
VKMMathVector UnitCross(const VKMMathVector& a, const VKMMathVector& b) {
  const VKMMathVector product = Cross(a, b);
  const bool isDegenerate =
      product.Norm() < kDegenerateNormal || a.IsParallel(b, vkm::kNumericalEpsilon);
  return isDegenerate ? VKMMathVector() : product.Normalized();
}

/// The plane through the node that holds the tangents best, each taken as the line it spans: an
/// end tangent points whichever way its curve runs, and the plane must not follow the way a
/// stroke was drawn. Points on both sides of the node make the fit pass through it.
VKMMathVector FittedNormal(const std::vector<VKMMathVector>& tangents) {
  std::vector<VKMMathPoint> samples;
  for (const VKMMathVector& tangent : tangents) {
    for (int k = 0; k < kSamplesPerTangent; ++k) {
      samples.emplace_back(tangent.Normalized() * (2.0 * k / (kSamplesPerTangent - 1) - 1));
    }
  }
  const auto plane = VKMPolyFitPlaneToPointsOper::Fit(samples);
  return plane ? plane->GetNormal() : VKMMathVector();
}

}  // namespace

VKMMathPoint VKMBvqTools_AdjustNode::NodeEndOf(int edge) const {
  return GetPointExtremite(_edges[edge], _sides[edge]);
}

VKMMathVector VKMBvqTools_AdjustNode::NodeTangentOf(int edge) const {
  return GetTangenteExtremite(_edges[edge], _sides[edge]);
}

int VKMBvqTools_AdjustNode::SpecifyObjectives() {
  if (_sides.Size() != _edges.Size() && !ComputeOrientation(_edges, _sides)) return kNoSides;
  _nodePoint = {};
  _nodeNormal = {};

  // An end that cannot be evaluated would count as the origin and drag the node there.
  if (!_factory || !std::ranges::all_of(_edges, vkm::adjust::HasCurve)) {
    _errorEdges.Append(_edges);
    return kMissingGeometry;
  }

  const bool hasNoPlane = std::ranges::count(_planeExclusions, 1) == _edges.Size();
  const bool hasFace = std::ranges::count(_faces, nullptr) < _faces.Size();
  const int status = hasFace ? SpecifyObjectivesSurf() : SpecifyObjectivesDis();
  if (status == kDone && hasNoPlane) _nodeNormal = {};
  return status;
}

// The edges of the highest code, to which those of lower codes yield.
std::vector<int> VKMBvqTools_AdjustNode::SelectReferences() {
  int rulingCode = kHighestReferenceCode;
  while (rulingCode > 1 && !_constraints.Locate(rulingCode)) --rulingCode;
  std::vector<int> references;
  for (int k = 1; k <= _edges.Size(); ++k) {
    if (_constraints[k] == rulingCode) references.push_back(k);
    if (_constraints[k] < rulingCode) _deformable[k] = 1;
  }
  return references;
}

bool VKMBvqTools_AdjustNode::CheckEndAtNode(int edge, int ruler) {
  const VKMMathPoint end = NodeEndOf(edge);
  if (!(end.DistanceTo(_nodePoint) > _confusion)) return true;
  _errorEdges.Append(VKMListPtrVKMEdge{_edges[edge], _edges[ruler]});
  _errorPoints.Append(VKMListValVKMMathPoint{end, _nodePoint});
  return false;
}

// Zero when the tangents give no plane. Those that cannot serve are excluded from then on.
VKMMathVector VKMBvqTools_AdjustNode::ComputeNormalMedianPlane() {
  const double resolution = _factory->GetResolution();
  const bool isPair = std::ranges::count(_planeExclusions, 0) == 2;
  std::vector<VKMMathVector> tangents;
  for (int k = 1; k <= _edges.Size(); ++k) {
    if (_planeExclusions[k] != 0) continue;
    const VKMMathVector tangent = NodeTangentOf(k);
    if (tangent.Norm() > resolution) {
      tangents.push_back(tangent);
    } else {
      _planeExclusions[k] = 1;
    }
  }
  if (tangents.size() >= kLeastTangentsForFit) return FittedNormal(tangents);
  if (isPair && tangents.size() == 2 && Cross(tangents[0], tangents[1]).Norm() > resolution) {
    return UnitCross(tangents[0], tangents[1]);
  }
  std::ranges::replace(_planeExclusions, 0, 1);
  return {};
}

// The normal of a plane that holds the reference's tangent and suits the deformable edges.
VKMMathVector VKMBvqTools_AdjustNode::NormalAround(int reference,
                                                   const std::vector<int>& deformables) {
  const VKMMathVector tangent = NodeTangentOf(reference);
  if (deformables.size() == 1) return UnitCross(tangent, NodeTangentOf(deformables.front()));
  return UnitCross(tangent, Cross(ComputeNormalMedianPlane(), tangent));
}

// Several references all become deformable, and the turns between their tangents give the normal.
int VKMBvqTools_AdjustNode::FollowReferences(const std::vector<int>& references) {
  const int first = references.front();
  const bool mustMeet = _constraints[first] == kMeetingCode;
  _deformable[first] = 1;
  if (mustMeet) {
    _nodePoint = NodeEndOf(first);
  } else {
    const auto count = static_cast<double>(references.size());
    for (const int reference : references) _nodePoint += NodeEndOf(reference).AsVector() / count;
  }

  int status = kDone;
  for (std::size_t j = 1; j < references.size(); ++j) {
    if (mustMeet && !CheckEndAtNode(references[j], first)) {
      status = kEndsApart;
      continue;
    }
    _deformable[references[j]] = 1;
    const VKMMathVector turn =
        Cross(NodeTangentOf(references[j - 1]), NodeTangentOf(references[j]));
    if (turn.Norm() <= kSignificantProduct) continue;
    if (_nodeNormal.IsZero() || Dot(turn, _nodeNormal) > kSignificantProduct) {
      _nodeNormal = (_nodeNormal + turn.Normalized()).Normalized();
    }
  }
  return status;
}

int VKMBvqTools_AdjustNode::SpecifyObjectivesDis() {
  const std::vector<int> references = SelectReferences();
  std::vector<int> deformables;
  for (int k = 1; k <= _edges.Size(); ++k) {
    if (_deformable[k]) deformables.push_back(k);
  }

  if (references.empty()) {
    VKMMathVector sum;
    for (int k = 1; k <= _edges.Size(); ++k) sum += NodeEndOf(k).AsVector();
    _nodePoint = VKMMathPoint(sum / _edges.Size());
    if (deformables.size() >= 2) {
      _nodeNormal = ComputeNormalMedianPlane();
    } else {
      std::ranges::fill(_planeExclusions, 1);
    }
  } else if (references.size() == 1) {
    _nodePoint = NodeEndOf(references.front());
    _nodeNormal = NormalAround(references.front(), deformables);
  } else {
    if (const int status = FollowReferences(references)) return status;
    if (_nodeNormal.IsZero() && !deformables.empty()) {
      _nodeNormal = NormalAround(references.front(), deformables);
    }
  }
  return kDone;
}

int VKMBvqTools_AdjustNode::SpecifyObjectivesSurf() {
  const VKMCldEdgeFaceServices services(_configuration);
  const auto readNormal = [&](int k, VKMMathVector& normal) {
    return services.GetNormalOnEdgeFace(_edges[k], _edges[k]->GetLimits().At(_sides[k] > 0),
                                        dynamic_cast<const VKMFace*>(_faces[k]), normal) == 0;
  };

  int first = 1;
  while (!_faces[first]) ++first;
  _nodePoint = NodeEndOf(first);
  readNormal(first, _nodeNormal);

  int status = kDone;
  for (int k = first + 1; k <= _edges.Size(); ++k) {
    if (!_faces[k]) continue;
    VKMMathVector normal;
    if (!CheckEndAtNode(k, first)) {
      status = kEndsApart;
    } else if (readNormal(k, normal)) {
      const bool agrees = _nodeNormal.AngleTo(normal) < kRightAngle;
      _nodeNormal = (agrees ? normal + _nodeNormal : normal - _nodeNormal).Normalized();
    } else {
      _errorEdges.Append(_edges);
      return kMissingGeometry;
    }
  }
  if (status != kDone) return status;

  const std::vector<int> references = SelectReferences();
  for (const int reference : references) {
    if (!CheckEndAtNode(reference, references.front())) return kEndsApart;
  }
  return kDone;
}
