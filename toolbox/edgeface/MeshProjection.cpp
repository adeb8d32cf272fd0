// The operations of VKMCldEdgeFaceServices that bring points and curves onto a mesh.

#include <algorithm>
#include <cmath>
#include <memory>

#include "VKMCldEdgeFaceServices.h"
#include "VKMCldPolygonServices.h"
#include "VKMCldPowerSmooth.h"
#include "VKMCldProjectionOper.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/measure/CurveDistance.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/topology/VKMEdge.h"
#include "toolbox/curves/SurfaceBound.h"
#include "toolbox/edgeface/EdgeFaceCommon.h"

namespace {

using namespace vkm::edgeface;

// Stands for a squared deviation that could not be measured; being huge, it wins any later
// maximum.
constexpr double kUnknownDeviation = 1e30;
constexpr double kSamplingShare = 0.1;
constexpr int kMinSamples = 5;

/// The new curve is measured against the mesh at steps of this share of the tolerance along it.
constexpr double kMeshCheckShare = 0.05;

// Blends the two vertex normals by where `at` lies: a quarter of the way from `from`, the weights
// are 0.75 and 0.25. The sum is rescaled because a blend of differing unit directions is shorter
// than one.
VKMMathVector NormalOnEdge(const VKMCldPolygon& mesh, int from, int to, const VKMMathPoint& at) {
  double weights[2];
  VKMCldPolygonServices::GetBarycentricCoordinates(at.ToArray().data(),
                                                   mesh.GetPointAt(from).ToArray().data(),
                                                   mesh.GetPointAt(to).ToArray().data(), weights);
  return (weights[0] * mesh.GetVertexNormal(from) + weights[1] * mesh.GetVertexNormal(to))
      .Normalized();
}

// Works as on an edge, but with three weights: at the centroid each is a third.
VKMMathVector NormalInTriangle(const VKMCldPolygon& mesh, int triangle, const VKMMathPoint& at) {
  const auto [a, b, c] = mesh.GetCornerPoints(triangle);
  double weights[3];
  VKMCldPolygonServices::GetBarycentricCoordinates(at.ToArray().data(), a.ToArray().data(),
                                                   b.ToArray().data(), c.ToArray().data(), weights);
  const auto corners = mesh.GetCorners(triangle);
  VKMMathVector sum;
  for (int i = 0; i < 3; ++i) sum += weights[i] * mesh.GetVertexNormal(corners[i]);
  return sum.Normalized();
}

/// A bound on the curve's distance from the mesh, squared.
double SquaredBoundFromMesh(const VKMCldPolygon& mesh, const VKMCurve& curve, double tolerance) {
  // At a tolerance of 0.2 the steps are 0.01 long. A point with no location on the mesh gives no
  // distance, and if no bound comes of it the answer is `kUnknownDeviation`.
  const auto bound = vkm::BoundFromSurface(curve, kMeshCheckShare * tolerance,
                                           [&](const VKMMathPoint& point) -> std::optional<double> {
                                             const auto location = mesh.GetNearestLocation(point);
                                             if (!location) return std::nullopt;
                                             return point.DistanceTo(location->point);
                                           });
  return bound ? vkm::Square(*bound) : kUnknownDeviation;
}

}  // namespace

// `point` and `projected` may be the same object, as in `ProjectCurveOnPolygon`, because the
// location is found before `projected` is written. On failure `projected` is reset to a default
// point.
int VKMCldEdgeFaceServices::ProjPointOnPolygone(VKMCldPolygon* mesh, const VKMMathPoint& point,
                                                VKMMathPoint& projected) const {
  const auto location = mesh ? mesh->GetNearestLocation(point) : std::nullopt;
  projected = location ? location->point : VKMMathPoint();
  if (!mesh) return kMissingInput;
  return location ? kDone : kNoLocation;
}

int VKMCldEdgeFaceServices::NormalePointOnPolygone(VKMCldPolygon* mesh, const VKMMathPoint& point,
                                                   VKMMathPoint& projected,
                                                   VKMMathVector& normal) const {
  const auto location = mesh ? mesh->GetNearestLocation(point) : std::nullopt;
  projected = location ? location->point : VKMMathPoint();
  normal = {};
  if (!location) return mesh ? kNoLocation : kMissingInput;

  const auto [first, second] = location->vertices;
  // The kind of element the foot lies on decides how many vertex normals are blended: one, two or
  // three. Weights are taken at the foot, since `point` itself may lie off the mesh.
  switch (location->kind) {
    case vkm::MeshLocation::Kind::Vertex:
      normal = mesh->GetVertexNormal(first);
      break;
    case vkm::MeshLocation::Kind::Edge:
      normal = NormalOnEdge(*mesh, first, second, projected);
      break;
    case vkm::MeshLocation::Kind::Triangle:
      normal = NormalInTriangle(*mesh, location->triangle, projected);
      break;
  }
  return kDone;
}

bool VKMCldEdgeFaceServices::NormalPointOnMesh(VKMCldPolygon* mesh, const VKMMathPoint& point,
                                               VKMMathPoint& projected,
                                               VKMMathVector& normal) const {
  using Projection = VKMCldProjectionOper;
  normal = {};
  const auto giveBack = [mesh](Projection*) { Projection::ReleaseOperator(mesh); };
  // The operator is shared for the mesh, so it is released rather than deleted, on every return
  // path. The deleter is not called for a null pointer, so a failed `GetOperator` is not released.
  const std::unique_ptr<Projection, decltype(giveBack)> projection(Projection::GetOperator(mesh),
                                                                   giveBack);
  if (!projection) return false;
  projection->SetProjectionMode(Projection::kNearest);
  // The calls depend on one another from left to right, and only an orthogonal projection counts.
  // The normal read here serves as a test: it is replaced below by blended vertex normals, and
  // should be ignored if the answer is false.
  if (!projection->Run(point) ||
      projection->GetResult(projected, Projection::kExact) != Projection::kOrthogonal ||
      !projection->GetNormal(normal))
    return false;

  int corner = 0;
  int triangle = 0;
  VKMCldUniCell* cell = nullptr;
  Projection::VKMCldPrjProjectionType type = Projection::kNoElement;
  projection->GetInfos(&corner, &triangle, &cell, &type);
  // A shared operator may have been loaded with further targets, whose numbers are not this mesh's.
  if (cell != mesh) return false;

  const auto corners = mesh->GetCorners(triangle);
  switch (type) {
    case Projection::kVertex:
      normal = mesh->GetVertexNormal(corners[corner]);
      return true;
    case Projection::kEdge:
      // An edge is numbered by its first corner and wraps round: corner 2 is followed by corner 0.
      normal = NormalOnEdge(*mesh, corners[corner], corners[(corner + 1) % 3], projected);
      return true;
    case Projection::kTriangle:
      normal = NormalInTriangle(*mesh, triangle, projected);
      return true;
    case Projection::kNoElement:
      break;
  }
  return false;
}

int VKMCldEdgeFaceServices::ProjectCurveOnPolygon(VKMGeoFactory* factory, VKMCldPolygon* mesh,
                                                  const VKMEdge* edge, const VKMFace* face,
                                                  double tolerance, int maxDegree, int maxArcs,
                                                  VKMCurve*& curve, double& maxDeviation,
                                                  double& meanDeviation) const {
  curve = nullptr;
  maxDeviation = meanDeviation = kUnknownDeviation;
  // A non-null `face` is refused like a missing input, with the outputs already set to null and
  // unknown.
  if (!mesh || !edge || face || !edge->GetFirstCurve()) return kMissingInput;

  const VKMCrvLimits limits = edge->GetLimits();
  int count = 0;
  VKMMathPoint* samples = nullptr;
  VKMCrvParam* parameters = nullptr;
  VKMMathBox box;
  double length = 0;
  DiscretiseCurveChordalError(edge->GetFirstCurve(), &limits, kSamplingShare * tolerance, count,
                              samples, parameters, box, length, kMinSamples);
  // The sampler's arrays are owned at once, so that the early returns below free them.
  const std::unique_ptr<VKMMathPoint[]> ownedSamples(samples);
  const std::unique_ptr<VKMCrvParam[]> ownedParameters(parameters);
  if (count < 2) return kTooFewSamples;
  if (!samples || !parameters) return kNoSamples;

  const std::span feet(samples, count);
  // Each sample is replaced by its foot on the mesh, and a single miss abandons the curve.
  for (VKMMathPoint& foot : feet) {
    if (ProjPointOnPolygone(mesh, foot, foot) != kDone) return kMissingInput;
  }
  VKMMathSetOfPointsND pointSet(feet);
  // The smoother is given the address of `pointSet`, which therefore has to stay alive as long as
  // `smoothing`.
  VKMCldPowerSmooth smoothing(factory, &pointSet, tolerance, maxDegree, maxArcs);
  if (smoothing.Run() != 0) return kSmoothingFailed;
  curve = smoothing.GetResult();
  if (!curve) return kNoSmoothCurve;

  const vkm::CurveDistance distance(*curve, curve->GetLimits());
  double sum = 0;
  maxDeviation = 0;
  for (const VKMMathPoint& foot : feet) {
    // Deviations are reported squared: distances of 0.1 and 0.3 give a maximum of 0.09 and a mean
    // of 0.05.
    const double squared = vkm::Square(distance.To(foot).distance);
    maxDeviation = std::max(maxDeviation, squared);
    sum += squared;
  }
  meanDeviation = sum / count;

  // Between the feet the curve may leave the mesh, where they jump across a gap or a fold.
  const double offMesh = SquaredBoundFromMesh(*mesh, *curve, tolerance);
  // The maximum is the worst of three measures, while the mean covers the feet alone. Without a
  // bound from the mesh it becomes 1e30, still with `kDone`.
  maxDeviation = std::max({maxDeviation, vkm::Square(smoothing.GetMaxDeviation()), offMesh});
  return kDone;
}

int VKMCldEdgeFaceServices::ProjectCurveOnPolygon(VKMGeoFactory* factory, VKMCldPolygon* mesh,
                                                  const VKMEdge* edge, const VKMFace* face,
                                                  double tolerance, int maxDegree, int maxArcs,
                                                  VKMEdge*& newEdge, double& maxDeviation,
                                                  double& meanDeviation) const {
  newEdge = nullptr;
  VKMCurve* curve = nullptr;
  const int status = ProjectCurveOnPolygon(factory, mesh, edge, face, tolerance, maxDegree, maxArcs,
                                           curve, maxDeviation, meanDeviation);
  if (status != kDone) return status;
  // The body is created only once there is a curve, so a failed projection leaves no empty body
  // behind.
  newEdge = BuildEdge(factory, factory->CreateBody(), curve);
  return newEdge ? kDone : kNoBody;
}
