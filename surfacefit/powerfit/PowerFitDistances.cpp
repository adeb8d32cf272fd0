// The distances of the points from the face made, and the healing of a face whose boundary
// crosses itself.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "VKMBvqPowerFit.h"
#include "platform/base/VKMError.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/math/PointGrid.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/filling/FaceHealing.h"
#include "platform/modeler/filling/VKMIPGMFilling.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMDomain.h"
#include "platform/topology/VKMFace.h"

namespace {

/// The next projection starts from the foot of a point nearer than this many fill deviations.
constexpr double kFarDeviations = 5;
constexpr double kLeastDeviation = 1e-4;
constexpr double kNoParameter = 1e30;

/// The surface samples from which a projection may start, in each direction.
constexpr int kStartNodes = 24;

constexpr double kHealedAreaShare = 0.01;

/// The samples of a face in each direction of its parameters, inside its loop, that are measured
/// against the scan.
constexpr int kFaceSamples = 40;
/// How far, in bounds, a sample looks for the nearest scan point when there is no mesh.
constexpr double kFaceToScanReach = 2;
/// The loop's chords, against which a sample with no scan under it is held, are about this share
/// of the bound long, and at most this many, so that they keep near its curves.
constexpr double kLoopChordShare = 0.5;
constexpr int kMostLoopChords = 1 << 14;

/// Samples of a surface, to start each projection near its foot.
class StartGrid {
public:
  explicit StartGrid(const VKMSurface& surface) {
    const VKMSurLimits& limits = surface.GetLimits();
    std::vector<VKMMathPoint> points;
    for (int i = 0; i <= kStartNodes; ++i)
      for (int j = 0; j <= kStartNodes; ++j) {
        _params.push_back(limits.At(double(i) / kStartNodes, double(j) / kStartNodes));
        points.push_back(surface.EvalPoint(_params.back()));
      }
    double spacing = 0;
    for (size_t k = 1; k < points.size(); ++k)
      spacing = std::max(spacing, points[k].DistanceTo(points[k - 1]));
    _reach = 2 * spacing;
    _grid.emplace(std::max(spacing, 1e-9));
    for (const VKMMathPoint& point : points) _grid->Add(point);
    _points = std::move(points);
  }

  /// The parameters of the sample nearest to `point`.
  VKMSurParam Near(const VKMMathPoint& point) const {
    if (const std::optional<int> nearest = _grid->Nearest(point, _reach)) return _params[*nearest];
    size_t best = 0;
    for (size_t k = 1; k < _points.size(); ++k)
      if (point.SquareDistanceTo(_points[k]) < point.SquareDistanceTo(_points[best])) best = k;
    return _params[best];
  }

private:
  std::optional<vkm::PointGrid> _grid;
  std::vector<VKMSurParam> _params;
  std::vector<VKMMathPoint> _points;
  double _reach = 0;
};

/// Whether a surface parameter lies on the limits of the surface.
bool IsAtLimit(const VKMSurParam& at, const VKMSurLimits& limits) {
  const auto onEnd = [](double t, const VKMCrvLimits& range) {
    const double slack = 1e-9 * std::max(1.0, range.GetHigh() - range.GetLow());
    return t <= range.GetLow() + slack || t >= range.GetHigh() - slack;
  };
  return onEnd(at[0], limits.GetRangeU()) || onEnd(at[1], limits.GetRangeV());
}

}  // namespace

void VKMBvqPowerFit::ComputeDistances() {
  const size_t count = _distancePoints.size() / 3;
  _projections.assign(3 * count, 0.0f);
  _distances.assign(count, 0.0);
  _projectionParameters.assign(2 * count, 0.0f);
  _sides.assign(count, 0);
  double tolerance = _filling->GetFittingDeviation();
  if (tolerance <= kLeastDeviation) tolerance = _toleranceG0Points;

  VKMIPGMDistanceMinPtSur* distance =
      VKMPGMCreateDistanceMin(_factory, _configuration, VKMMathPoint(), _resultSurface, false, 1);
  if (!distance) return;
  distance->SetLimits(_resultSurface->GetLimits());
  distance->SetLocalSearch(true);
  const StartGrid starts(*_resultSurface);
  const VKMSurLimits limits = _resultSurface->GetLimits();
  std::optional<vkm::FaceRegion> region;
  try {
    if (_resultFace) region.emplace(*_resultFace);
  } catch (const VKMError&) {
    // A face whose loop cannot be mapped is measured on its whole surface.
  }

  std::optional<VKMSurParam> previous;
  for (size_t k = 0; k < count; ++k) {
    const VKMMathPoint p = CloudPoint(_distancePoints, k);
    // Newton steps from the previous foot, unless a sample of the surface lies nearer.
    VKMSurParam start = starts.Near(p);
    if (previous && p.SquareDistanceTo(_resultSurface->EvalPoint(*previous)) <
                        p.SquareDistanceTo(_resultSurface->EvalPoint(start)))
      start = *previous;
    distance->SetPoint(p, start);
    distance->Run();
    float* projection = &_projections[3 * k];
    float* parameter = &_projectionParameters[2 * k];
    const auto keepPoint = [&] {
      for (int c = 0; c < 3; ++c) projection[c] = _distancePoints[3 * k + c];
    };
    if (!distance->HasResult()) {
      keepPoint();
      parameter[0] = parameter[1] = static_cast<float>(kNoParameter);
      previous.reset();
      continue;
    }
    const VKMSurParam at = distance->GetParam();
    VKMMathPoint q = _resultSurface->EvalPoint(at);
    VKMMathVector normal = _resultSurface->EvalNormal(at);
    if (normal.IsZero()) normal = VKMMathVector(1, 0, 0);
    // A point whose foot is not inside the loop lies beside the face: it counts by its height over
    // the tangent plane there, so that the scan going on past the border weighs nothing and a face
    // that leaves the scan still shows.
    if (IsAtLimit(at, limits) || (region && !region->Contains(at))) {
      const VKMMathVector unit = normal.Normalized();
      q = p + Dot(q - p, unit) * unit;
    }
    _sides[k] = Dot(q - p, normal) > 0 ? 1 : 0;
    // Every point keeps its foot, however far: a far point is the sign of a face that strays. Its
    // distance is taken in double, and the foot is stored relative to the cloud's origin.
    _distances[k] = p.DistanceTo(q);
    const VKMMathVector foot = q - _cloudOrigin;
    projection[0] = static_cast<float>(foot.x);
    projection[1] = static_cast<float>(foot.y);
    projection[2] = static_cast<float>(foot.z);
    // A far foot is a poor start for the next point.
    if (distance->GetDistance() > kFarDeviations * tolerance)
      previous.reset();
    else
      previous = at;
    parameter[0] = static_cast<float>(at[0]);
    parameter[1] = static_cast<float>(at[1]);
  }
  distance->Release();

  double largest = -1e30, sum = 0, squares = 0;
  for (const double d : _distances) {
    largest = std::max(largest, d);
    sum += d;
    squares += d * d;
  }
  const double n = static_cast<double>(count);
  _largestDistance = largest;
  _meanDistance = sum / n;
  // Equal distances can round the variance below 0.
  _standardDeviation = std::sqrt(std::max(0.0, (squares - sum * sum / n) / n));
  _distancesComputed = true;
}

float VKMBvqPowerFit::GetDistanceFace(int index, float* point, float* projection,
                                      unsigned char& side) {
  if (!_filling) return 0.0f;
  try {
    for (float* output : {point, projection})
      if (output) std::fill_n(output, 3, 0.0f);
    const int count = static_cast<int>(_distancePoints.size() / 3);
    if (!_faceMade || count == 0 || index < 0 || index >= count) return 0.0f;
    if (!_distancesComputed) {
      if (!_resultSurface) return -1.0f;
      ComputeDistances();
      if (!_distancesComputed) return -1.0f;
    }
    const auto give = [&](const std::vector<float>& xyz, float* output) {
      if (!output) return;
      const VKMMathPoint at = CloudPoint(xyz, static_cast<size_t>(index));
      for (int c = 0; c < 3; ++c) output[c] = static_cast<float>(at[c]);
    };
    give(_distancePoints, point);
    give(_projections, projection);
    side = _sides[index];
    return static_cast<float>(_distances[static_cast<size_t>(index)]);
  } catch (const VKMError&) {
    return 0.0f;
  }
}

double VKMBvqPowerFit::FaceToScanDistance(double bound) {
  // Without a loop imposed, the face's extent is its own, and only the points tell.
  constexpr int kNoCurveImposed = 2;
  if (!_resultSurface || _edges.IsEmpty() || _curveHandling == kNoCurveImposed ||
      (!_mesh && _distancePoints.empty()))
    return 0;
  std::optional<vkm::FaceRegion> region;
  try {
    if (_resultFace) region.emplace(*_resultFace);
  } catch (const VKMError&) {
    // A face whose loop cannot be mapped is measured on its whole surface.
  }
  const VKMSurLimits box = region ? region->GetParamBox() : _resultSurface->GetLimits();

  // The scan is the mesh and the points measured: a sample near either is near the scan. The mesh
  // counts where it is the scan of the face, the region that the loop encloses when one was taken.
  // A sample whose nearest point of the mesh lies on a free border, as over a hole, or beyond that
  // region, as across a hole in a closed scan, has no scan under it. The loop lies on the scan, so
  // such a sample strays only by as much as that point lies farther than the loop; and a point
  // beside it, level with the face, as the scan around a hole that the loop crosses, is no stray.
  const double reach = kFaceToScanReach * bound;
  std::optional<std::vector<double>> loop;  // closed, made for the first sample that needs it
  const auto toLoop = [&](const VKMMathPoint& sample) {
    if (!loop) {
      int count = 0;
      double* polyline = nullptr;
      double length = 0;
      Discretise(_edges, 0, count, polyline, length);
      const double chords = std::min(length / (kLoopChordShare * bound), 1.0 * kMostLoopChords);
      Discretise(_edges, -std::max(1, static_cast<int>(chords)), count, polyline, length);
      loop.emplace(polyline, polyline + 3 * count);
      std::free(polyline);
      if (count > 0) loop->insert(loop->end(), {loop->at(0), loop->at(1), loop->at(2)});
    }
    std::array<double, 3> xyz = sample.ToArray();
    return Dist_Point_Polyline(xyz.data(), static_cast<int>(loop->size() / 3), loop->data());
  };
  vkm::PointGrid points(reach);
  for (size_t k = 0; k + 2 < _distancePoints.size(); k += 3)
    points.Add(CloudPoint(_distancePoints, k / 3));
  const auto inRegion = [&](int triangle) {
    if (_regionVertices.empty()) return true;
    return std::ranges::all_of(_mesh->GetCorners(triangle), [&](int vertex) {
      return vertex > 0 && vertex < std::ssize(_regionVertices) && _regionVertices[vertex];
    });
  };
  // Whether every triangle at the location is of the region, and the location on no free edge.
  const auto isUnderFace = [&](const vkm::MeshLocation& location) {
    using Kind = vkm::MeshLocation::Kind;
    if (location.kind == Kind::Triangle) return inRegion(location.triangle);
    const auto edgeIsInner = [&](int a, int b) {
      const std::vector<int> triangles = _mesh->GetTrianglesOfEdge(a, b);
      return triangles.size() > 1 && std::ranges::all_of(triangles, inRegion);
    };
    if (location.kind == Kind::Edge) return edgeIsInner(location.vertices[0], location.vertices[1]);
    const int vertex = location.vertices[0];
    return std::ranges::all_of(_mesh->GetNeighbourVertices(vertex),
                               [&](int next) { return edgeIsInner(vertex, next); });
  };
  const auto toScan = [&](const VKMMathPoint& sample, const VKMMathVector& normal) {
    double distance = std::numeric_limits<double>::infinity();
    if (_mesh) {
      if (const auto location = _mesh->GetNearestLocation(sample)) {
        distance = location->distance;
        if (!isUnderFace(*location)) {
          const double height =
              normal.IsZero() ? distance : std::abs(Dot(location->point - sample, normal));
          distance = std::min(height, std::max(0.0, distance - toLoop(sample)));
        }
      }
    }
    // A point measures the face by its height over the sample's tangent plane: beside the face,
    // as where the points stop at its loop, it lies near the face though not under the sample.
    if (const std::optional<int> nearest = points.Nearest(sample, reach)) {
      const VKMMathVector offset = points.Point(*nearest) - sample;
      const double height = normal.IsZero() ? offset.Norm() : std::abs(Dot(offset, normal));
      distance = std::min(distance, height);
    }
    return distance;
  };

  double farthest = 0;
  for (int i = 0; i <= kFaceSamples; ++i) {
    for (int j = 0; j <= kFaceSamples; ++j) {
      const VKMSurParam at = box.At(double(i) / kFaceSamples, double(j) / kFaceSamples);
      if (region && !region->Contains(at)) continue;
      farthest = std::max(farthest, toScan(_resultSurface->EvalPoint(at),
                                           _resultSurface->EvalNormal(at).Normalized()));
    }
  }
  return farthest;
}

void VKMBvqPowerFit::Healer(VKMFace* face, VKMBody* body, VKMFace*& newFace, VKMBody*& newBody) {
  newFace = nullptr;
  newBody = nullptr;
  if (!face || !_factory) return;
  const double area = face->CalcArea();
  VKMIPGMFaceBoundaryIntersectionChecker* checker = nullptr;
  VKMIPGMFaceHealerOperator* healer = nullptr;
  try {
    checker = VKMPGMCreateFaceBoundaryIntersectionChecker(_factory, _topData, body);
    if (checker) {
      checker->SetCheckMode(1);
      checker->SetReportMode(1);
      checker->Run();
      if (checker->HasIntersection())
        healer = VKMPGMCreateFaceHealerOperator(_factory, _topData, body);
    }
    if (healer && healer->Run() == 0) {
      VKMBody* healed = healer->GetResult();
      for (int rank = 1; healed && rank <= healed->GetNbDomains() && !newFace; ++rank) {
        VKMDomain* domain = healed->GetDomain(rank);
        if (!domain || domain->GetNbCells() != 1) continue;
        auto* candidate = dynamic_cast<VKMFace*>(domain->GetCell(1));
        if (!candidate || std::abs(candidate->CalcArea() - area) >= area * kHealedAreaShare)
          continue;
        newFace = candidate;
        newBody = _factory->CreateBody(1, "Unknown", 0, 0);
        newBody->AddDomain(domain);
      }
      if (!newFace && healed) _factory->Remove(healed);
    }
  } catch (const VKMError&) {
    newFace = nullptr;
    newBody = nullptr;
  }
  if (healer) healer->Release();
  if (checker) checker->Release();
}
