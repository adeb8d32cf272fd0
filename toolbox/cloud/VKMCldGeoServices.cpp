#include "VKMCldGeoServices.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "VKMCldPolygonServices.h"
#include "platform/cloud/CloudModel.h"
#include "platform/math/VKMCldBscServices.h"
#include "platform/math/VKMMathAxis.h"
#include "platform/math/VKMMathTransformation.h"
#include "toolbox/cloud/UniCells.h"
#include "toolbox/mesh/MassProperties.h"

namespace {

constexpr double kSameTransformationLimit = 0.001;
/// A shorter sum of two unit vectors is mostly rounding noise: they count as opposite.
constexpr double kShortestHalfVector = 1e-8;
constexpr int kNoDimension = -1;

template <class Real>
std::optional<VKMMathAxis> PrincipalFrame(const Real* points, int count, double* values = nullptr) {
  double center[3];
  double spreads[3];
  double axes[3][3];
  if (!points || count < 1) return std::nullopt;
  if (!VKMCldBscServices::MedialAxis(count, points, center, values ? values : spreads, axes)) {
    return std::nullopt;
  }
  return VKMMathAxis(VKMMathPoint(center), VKMMathVector(axes[0]), VKMMathVector(axes[1]),
                     VKMMathVector(axes[2]));
}

template <class Real>
bool FitPlane(const Real* points, int count, VKMMathPlane& plane, double* values = nullptr) {
  const auto frame = PrincipalFrame(points, count, values);
  if (frame) plane.Set(frame->GetOrigin(), frame->GetFirstDirection(), frame->GetSecondDirection());
  return frame.has_value();
}

template <class Real>
bool FitPlaneAtOffsets(const Real* points, int count, const int* offsets, int offsetCount,
                       VKMMathPlane& plane) {
  if (!points || !offsets || offsetCount < 1) return FitPlane(points, count, plane);
  std::vector<Real> addressed;
  for (const int offset : std::span(offsets, offsetCount)) {
    if (offset < 0 || offset > 3 * (std::int64_t{count} - 1)) return false;
    addressed.insert(addressed.end(), points + offset, points + offset + 3);
  }
  return FitPlane(addressed.data(), offsetCount, plane);
}

int CellDimension(const VKMCldUniCell& cell) {
  if (const auto* mesh = dynamic_cast<const VKMCldPolygon*>(&cell)) return mesh->IsClosed() ? 3 : 2;
  if (cell.IsATypeOf(VKMCldScan::kType) || cell.IsATypeOf(VKMCldGrid::kType)) return 1;
  const bool isLoose = cell.IsATypeOf(VKMCldCloud::kType) || cell.IsATypeOf(VKMCldVectors::kType);
  return isLoose ? 0 : kNoDimension;
}

/// The mesh toolbox's geometrical properties of an entity, but with the closed pieces nested and
/// each facing out of the matter, so that the volume is the solid's whatever the stored winding.
struct EntityMeasures {
  VKMMathPoint barycenter;
  vkm::MassProperties mass;  // none but of a mesh or a body
};

EntityMeasures Measure(const VKMCldGenEntity& entity) {
  EntityMeasures measures;
  double barycenter[3];
  VKMCldPolygonServices::ComputeBarycenter(&entity, barycenter);
  measures.barycenter = VKMMathPoint(barycenter);
  if (const auto* body = dynamic_cast<const VKMCldBody*>(&entity)) {
    measures.mass = vkm::MeasureSolid(*body, measures.barycenter);
  } else if (const auto* mesh = dynamic_cast<const VKMCldPolygon*>(&entity)) {
    measures.mass = vkm::MeasureSolid(*mesh, measures.barycenter);
  }
  return measures;
}

VKMMathVector Reflected(const VKMMathVector& vector, const VKMMathVector& unitNormal) {
  return vector - 2 * Dot(vector, unitNormal) * unitNormal;
}

/// The points of a scan about their centroid, in double precision so that a scan far from the
/// origin keeps its shape, and the normal of its plane or zero.
struct ScanShape {
  std::vector<VKMMathVector> points;
  VKMMathVectorf normal;
  /// Flagged, or ending on its first point within the resolution.
  bool isClosed = false;
};

ScanShape ShapeOf(const VKMCldScan& scan) {
  ScanShape shape;
  const std::vector<VKMMathPoint> points = scan.GetPoints();
  const double resolution = scan.GetFactory() ? scan.GetFactory()->GetResolution() : 0.0;
  shape.isClosed = scan.IsClosed() ||
                   (points.size() > 2 && points.front().DistanceTo(points.back()) <= resolution);
  VKMMathVector sum;
  for (const VKMMathPoint& point : points) {
    sum += shape.points.emplace_back(point.AsVector());
  }
  const VKMMathVector centroid = sum / static_cast<double>(shape.points.size());
  for (VKMMathVector& point : shape.points) point -= centroid;
  if (scan.GetPlane()) shape.normal = VKMMathVectorf(scan.GetPlane()->GetNormal());
  return shape;
}

/// Mirrors a shape from its own plane into that of the reference.
void FoldOnto(const ScanShape& reference, ScanShape& shape) {
  if (reference.normal.IsZero() || shape.normal.IsZero()) return;
  const float cosine = Dot(shape.normal, reference.normal);
  if (cosine < 0) shape.normal = -shape.normal;
  if (std::abs(cosine) == 1) return;
  const VKMMathVector bisector = (shape.normal + reference.normal).ToDouble().Normalized();
  for (VKMMathVector& point : shape.points) point = Reflected(point, bisector);
}

/// The squared distances from each point of `from` to the one as far along `to`.
double Mismatch(const ScanShape& from, const ScanShape& to, bool isReversed) {
  const std::int64_t lastFrom = std::ssize(from.points) - 1;
  const std::int64_t lastTo = std::ssize(to.points) - 1;
  double sum = 0.0;
  for (std::int64_t i = 0; i <= lastFrom; ++i) {
    const std::int64_t match = (isReversed ? lastFrom - i : i) * lastTo / lastFrom;
    sum += (from.points[i] - to.points[match]).SquareNorm();
  }
  return sum;
}

/// Twice the vector area of the loop, closed by its last segment.
VKMMathVector VectorArea(const ScanShape& loop) {
  VKMMathVector twice;
  for (std::size_t i = 0; i < loop.points.size(); ++i) {
    twice += Cross(loop.points[i], loop.points[(i + 1) % loop.points.size()]);
  }
  return twice;
}

/// Points matched by their rank along the scans tell the sense of open scans only: the rank of a
/// point of a loop counts from wherever the loop starts. Two loops run opposite ways when they
/// turn opposite ways, each folded into the reference plane; loops whose turns are too near square
/// to tell, as a figure of eight, are matched by rank.
bool RunOppositeWays(const ScanShape& a, const ScanShape& b) {
  constexpr double kSmallestCosine = 1e-6;
  if (a.isClosed && b.isClosed) {
    const VKMMathVector turnA = VectorArea(a);
    const VKMMathVector turnB = VectorArea(b);
    const double agreement = Dot(turnA, turnB);
    if (std::abs(agreement) > kSmallestCosine * turnA.Norm() * turnB.Norm()) return agreement < 0;
  }
  return Mismatch(a, b, true) + Mismatch(b, a, true) <
         Mismatch(a, b, false) + Mismatch(b, a, false);
}

void Reverse(VKMCldScan& scan) {
  const int count = scan.GetPointCount();
  for (int position = 1; position <= count / 2; ++position) {
    scan.SwapPointsAt(position, count + 1 - position);
  }
}

}  // namespace

bool VKMCldGeoServices::GetMedianPlane(const float* points, int count, const int* offsets,
                                       int offsetCount, VKMMathPlane& plane) {
  return FitPlaneAtOffsets(points, count, offsets, offsetCount, plane);
}

bool VKMCldGeoServices::GetMedianPlane(const double* points, int count, const int* offsets,
                                       int offsetCount, VKMMathPlane& plane) {
  return FitPlaneAtOffsets(points, count, offsets, offsetCount, plane);
}

bool VKMCldGeoServices::GetMedianPlaned(const double* points, int count, VKMMathPlane& plane,
                                        double* values) {
  return FitPlane(points, count, plane, values);
}

bool VKMCldGeoServices::GetMedianPlanef(const float* points, int count, VKMMathPlane& plane,
                                        double* values) {
  return FitPlane(points, count, plane, values);
}

bool VKMCldGeoServices::InertialFrame(int count, const float* points, VKMMathAxis& frame) {
  const auto found = PrincipalFrame(points, count);
  if (found) frame = *found;
  return found.has_value();
}

int VKMCldGeoServices::GetCldDimension(const VKMCldGenEntity* entity) {
  int dimension = kNoDimension;
  if (!entity) return dimension;
  for (const VKMCldUniCell* cell : vkm::UniCellsOf(*entity)) {
    dimension = std::max(dimension, CellDimension(*cell));
  }
  return dimension;
}

bool VKMCldGeoServices::GetVolumeAreaCOfG(const VKMCldGenEntity* entity, double& volume,
                                          double& area, double* center, int& dimension) {
  volume = area = 0.0;
  dimension = kNoDimension;
  if (center) VKMMathPoint().CopyTo(center);
  if (!entity) return false;

  const auto [barycenter, mass] = Measure(*entity);
  const bool isSolid = mass.closedZoneCount > 0;
  const bool hasArea = isSolid || mass.zoneCount > 0;
  const VKMMathPoint centroid = isSolid   ? VKMMathPoint(mass.VolumeCentroid())
                                : hasArea ? VKMMathPoint(mass.AreaCentroid())
                                          : barycenter;
  if (!centroid.IsFinite() || !std::isfinite(mass.area + mass.volume)) return false;
  if (isSolid) volume = std::abs(mass.volume);
  if (hasArea) area = mass.area;
  if (center) centroid.CopyTo(center);
  dimension = isSolid ? 3 : hasArea ? 2 : 1;
  return true;
}

void VKMCldGeoServices::ScansOrientation(VKMCldSetOfScans*& scans) {
  if (!scans) return;
  std::optional<ScanShape> reference;
  for (VKMCldScan* scan : scans->GetScans()) {
    if (scan->GetValidPointCount() < 2) continue;
    ScanShape shape = ShapeOf(*scan);
    if (reference) {
      FoldOnto(*reference, shape);
      if (RunOppositeWays(*reference, shape)) {
        Reverse(*scan);
        std::ranges::reverse(shape.points);
      }
    }
    reference = std::move(shape);
  }
}

bool VKMCldGeoServices::IsSameTransformation(const VKMMathTransformation& a,
                                             const VKMMathTransformation& b) {
  const auto first = a.GetCoef();
  const auto second = b.GetCoef();
  double difference = 0.0;
  for (std::size_t i = 0; i < first.size(); ++i) difference += std::abs(first[i] - second[i]);
  return difference < kSameTransformationLimit;
}

bool VKMCldGeoServices::VectorRotation(const double* from, const double* to, const double* vector,
                                       double* result) {
  const auto orZero = [](const double* xyz) { return xyz ? VKMMathVector(xyz) : VKMMathVector(); };
  const VKMMathVector start = orZero(from).Normalized();
  const VKMMathVector end = orZero(to).Normalized();
  const bool areOpposite = !start.IsZero() && (start + end).Norm() < kShortestHalfVector;
  const VKMMathVector half = areOpposite ? start.AnyPerpendicular() : (start + end).Normalized();
  if (result) Reflected(Reflected(orZero(vector), half), end).CopyTo(result);
  return true;
}
