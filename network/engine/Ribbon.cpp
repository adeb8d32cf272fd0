/*
 * Samples the unit normals of a face or mesh along an edge and smooths them into one curve over
 * the edge's parameters. A status tells which stage failed; on success the angles tell how far the
 * curve strays from the samples.
 */
#include "network/engine/Ribbon.h"

#include <algorithm>
#include <optional>

#include "VKMCldEdgeFaceServices.h"
#include "VKMCldPowerSmooth.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/topology/VKMEdge.h"

namespace vkm::network {
namespace {

constexpr int kStepCount = 20;

std::optional<VKMMathVector> NormalAt(const VKMCldEdgeFaceServices& services, VKMCldPolygon* mesh,
                                      const VKMEdge& edge, const VKMFace* face, double parameter) {
  VKMMathVector normal;
  if (face) {
    if (services.GetNormalOnEdgeFace(&edge, parameter, face, normal) != 0) return std::nullopt;
    return normal.Normalized();
  }
  VKMMathPoint foot;
  if (services.NormalePointOnPolygone(mesh, edge.EvalPoint(parameter), foot, normal) != 0) {
    return std::nullopt;
  }
  // Only the mesh's normal is stripped of its part along the edge; that of a face is used as it
  // comes.
  return normal.Across(edge.EvalFirstDeriv(parameter)).Normalized();
}

}  // namespace

Ribbon ComputeRubanOnEdge(VKMGeoFactory* factory, VKMCldPolygon* mesh, const VKMEdge* edge,
                          const VKMFace* face, double tolerance, int maxDegree, int maxArcs) {
  if (!mesh || !edge || !edge->GetFirstCurve()) return {Ribbon::kMissingInput};

  const VKMCldEdgeFaceServices services;
  VKMMathSetOfPointsND normals;
  std::vector<double> parameters;
  for (int step = 0; step <= kStepCount; ++step) {
    const double parameter = edge->GetLimits().At(static_cast<double>(step) / kStepCount);
    // A parameter without a normal is left out of both lists, so that one index means the same
    // sample in each.
    if (const auto normal = NormalAt(services, mesh, *edge, face, parameter)) {
      normals.AddPoint(VKMMathPoint(*normal));
      parameters.push_back(parameter);
    }
  }

  VKMCldPowerSmooth smoother(factory, &normals, tolerance, maxDegree, maxArcs);
  // Ties the curve to the edge's parameters. The angles below rely on it, as they compare curve
  // and sample at the same parameter.
  smoother.SetImposedParametrization(parameters.data());
  if (smoother.Run() != 0) return {Ribbon::kSmoothingFailed};
  Ribbon ribbon{.curve = smoother.GetResult(), .maxAngle = 0, .meanAngle = 0};
  if (!ribbon.curve) return {Ribbon::kNoCurve};

  const int count = normals.GetNumberOfPoints();
  for (int sample = 0; sample < count; ++sample) {
    const VKMMathVector smoothed = ribbon.curve->EvalPoint(parameters[sample]).AsVector();
    const double angle = smoothed.AngleTo(normals.GetPoint(sample).AsVector());
    ribbon.maxAngle = std::max(ribbon.maxAngle, angle);
    // Each sample adds its share of the mean: angles of 1, 2 and 3 degrees add 1/3, 2/3 and 1,
    // which gives 2, with a maximum of 3.
    ribbon.meanAngle += angle / count;
  }
  return ribbon;
}

}  // namespace vkm::network
