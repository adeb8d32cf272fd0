/*
 * Measures how two edges meet at their nearest ends, and evaluates the normal of a face at places
 * on an edge. `JunctionOf` evaluates both ends of both edges and chooses the pair that meets; the
 * two measuring operations read their distances and angles from it. `GetDiscontinuiteExtremite`
 * can compare face normals in place of tangents, which it takes from
 * `GetNormalOnEdgeFaceExtremity`. Angles are in degrees.
 */
#include <cmath>

#include "VKMCldEdgeFaceServices.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"
#include "platform/topology/VKMPGMTopologicalBasic.h"
#include "toolbox/edgeface/EdgeFaceCommon.h"

using namespace vkm::edgeface;

namespace {

constexpr double kRightAngle = 90;

struct EdgeEnd {
  short side;
  VKMCrvParam parameter;
  VKMMathPoint point;
  // The curve's first derivative, neither normalised nor turned to face out of the edge.
  VKMMathVector derivative;
};

EdgeEnd EndOf(const VKMEdge& edge, short side) {
  if (!edge.GetCurve()) VKMFatalError("AssertionFailed:Curve != NULL");
  const VKMCrvParam parameter = edge.GetParam(side);
  const vkm::CurveJet jet = edge.GetCurve()->Eval(parameter);
  return {side, parameter, jet.point, jet.first};
}

/// An end of each of two edges, and the number by which callers know the pair.
struct EndPair {
  int number;
  EdgeEnd first;
  EdgeEnd second;

  double Gap() const { return first.point.DistanceTo(second.point); }
  double Angle() const { return first.derivative.AngleTo(second.derivative); }
};

struct Junction {
  EndPair meeting;
  EndPair other;
};

Junction JunctionOf(const VKMEdge& edge1, const VKMEdge& edge2) {
  const EdgeEnd start1 = EndOf(edge1, VKMEdge::kStart);
  const EdgeEnd end1 = EndOf(edge1, VKMEdge::kEnd);
  const EdgeEnd start2 = EndOf(edge2, VKMEdge::kStart);
  const EdgeEnd end2 = EndOf(edge2, VKMEdge::kEnd);
  const std::array<EndPair, 4> pairs{
      {{1, start1, start2}, {2, start1, end2}, {3, end1, start2}, {4, end1, end2}}};
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < pairs.size(); ++i) {
    // Ties go to the later pair: two edges that form a closed loop, with no gap in pairs 2 and 3,
    // are taken as end to start, pair 3.
    if (pairs[i].Gap() <= pairs[nearest].Gap()) nearest = i;
  }
  // The pairs are ordered so that opposite indices share no end: if index 2, end to start, is
  // nearest, index 1 holds the remaining start and end.
  return {pairs[nearest], pairs[pairs.size() - 1 - nearest]};
}

}  // namespace

int VKMCldEdgeFaceServices::GetDistanceAngleBout2Edges(const VKMEdge* edge1, const VKMEdge* edge2,
                                                       double& distance, double& otherDistance,
                                                       double& angle1, double& angle2, int& side1,
                                                       int& side2, VKMMathPoint& point1,
                                                       VKMMathPoint& point2) const {
  if (!edge1) VKMFatalError("AssertionFailed:Edge1 != NULL");
  if (!edge2) VKMFatalError("AssertionFailed:Edge2 != NULL");
  const auto [meeting, other] = JunctionOf(*edge1, *edge2);
  distance = meeting.Gap();
  otherDistance = other.Gap();
  angle1 = meeting.Angle();
  angle2 = other.Angle();
  // The signs are set so that end meeting start gives 1 and 1; start meeting start gives -1 and 1.
  side1 = meeting.first.side == VKMEdge::kEnd ? 1 : -1;
  side2 = meeting.second.side == VKMEdge::kStart ? 1 : -1;
  point1 = meeting.first.point;
  point2 = meeting.second.point;
  return meeting.number;
}

int VKMCldEdgeFaceServices::GetDiscontinuiteExtremite(const VKMEdge* edge1, const VKMFace* face1,
                                                      const VKMEdge* normalEdge1,
                                                      const VKMEdge* edge2, const VKMFace* face2,
                                                      const VKMEdge* normalEdge2, double& distance,
                                                      double& angle, int& kind) const {
  if (!edge1 || !edge2) return kMissingInput;
  const auto vectorAt = [this](const EdgeEnd& end, const VKMEdge* edge, const VKMFace* face,
                               const VKMEdge* normalEdge) {
    // A face takes precedence over a normal edge, and the tangent serves when neither is given.
    // Edge and face are non-null here, so the ignored status can only be `kDone`.
    if (face) {
      VKMMathVector normal;
      GetNormalOnEdgeFaceExtremity(edge, face, end.point, normal);
      return normal;
    }
    if (!normalEdge) return end.derivative;
    if (!normalEdge->GetCurve()) VKMFatalError("AssertionFailed:CurveN != NULL");
    // The point of `normalEdge` is itself the vector, so that edge must share the parameters of
    // the one it describes.
    return normalEdge->EvalPoint(end.parameter).AsVector();
  };

  const EndPair meeting = JunctionOf(*edge1, *edge2).meeting;
  distance = meeting.Gap();
  const VKMMathVector vector1 = vectorAt(meeting.first, edge1, face1, normalEdge1);
  const VKMMathVector vector2 = vectorAt(meeting.second, edge2, face2, normalEdge2);
  const bool isTangent1 = !face1 && !normalEdge1;
  const bool isTangent2 = !face2 && !normalEdge2;
  // 3 means two tangents, 2 or 1 a tangent on the first or second edge alone, and 0 none.
  kind = (isTangent1 ? 2 : 0) + (isTangent2 ? 1 : 0);
  // A tangent against a normal gets a right angle added: in a smooth junction they are at 90,
  // which becomes 180 and then folds to 0. A raw 100 becomes 190 and folds to 10, hence the
  // absolute value.
  angle = vector1.AngleTo(vector2) + (isTangent1 == isTangent2 ? 0 : kRightAngle);
  if (angle > kRightAngle) angle = std::abs(2 * kRightAngle - angle);
  return kDone;
}

int VKMCldEdgeFaceServices::GetNormalOnEdgeFace(const VKMEdge* edge, const VKMCrvParam& parameter,
                                                const VKMFace* face, VKMMathVector& normal) const {
  if (!edge || !face) return kMissingInput;
  VKMPCurve* onFace = edge->GetGeometryOnFace(face);
  VKMSurface* surface = nullptr;
  if (!onFace) GetPCurveAndSurfaceOnEdge(edge, onFace, surface);
  if (!onFace || !std::isfinite(parameter.GetParam())) return kPlatformFailure;
  normal = face->EvalNormal(onFace->EvalSurParam(parameter));
  return kDone;
}

int VKMCldEdgeFaceServices::GetNormalOnEdgeFaceExtremity(const VKMEdge* edge, const VKMFace* face,
                                                         const VKMMathPoint& point,
                                                         VKMMathVector& normal) const {
  if (!edge || !face) return kMissingInput;
  struct EndOnFace {
    double distance;
    VKMSurParam position;
  };
  const auto endOnFace = [&](short side) -> EndOnFace {
    VKMCrvParam parameter;
    const VKMPCurve* onFace = VKMPGMTopologicalBasic::GetGeometryOn(
        _configuration, edge->GetVertex(side), edge, face, parameter);
    if (!onFace) VKMFatalError("AssertionFailed:Pcv1 != NULL");
    return {point.DistanceTo(onFace->EvalPoint(parameter)), onFace->EvalSurParam(parameter)};
  };
  const EndOnFace start = endOnFace(VKMEdge::kStart);
  const EndOnFace end = endOnFace(VKMEdge::kEnd);
  // Only the two ends are candidates, however far `point` lies from them, and equal distances
  // choose the end.
  normal = face->EvalNormal((end.distance > start.distance ? start : end).position);
  return kDone;
}
