#include "inspection/characteristics/Feature.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ostream>

#include "VKMBvqScan2DOper.h"
#include "VKMCldTolerance.h"
#include "meshedit/section/PolygonCutInDouble.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/math/VKMMathBox.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/meshops/recognition/FormFit.h"
#include "platform/model/VKMGeoFactory.h"

namespace vkm {
namespace {

/// Pieces of each segment of a loop that its fit samples at their middles.
constexpr int kPiecesOfASegment = 8;
constexpr int kMostFitSteps = 50;
/// How many roundings of the coordinates a station at an end of a feature moves inside.
constexpr double kRimRoundings = 4;

struct Sample {
  VKMMathPoint2D point;
  double weight = 0;
};

/// The geometric least-squares circle of weighted points in a plane, by Gauss-Newton from their
/// weighted mean. None when the steps do not settle.
std::optional<std::pair<VKMMathPoint2D, double>> WeightedCircle(
    const std::vector<Sample>& samples) {
  double total = 0;
  VKMMathVector2D mean;
  for (const Sample& sample : samples) {
    total += sample.weight;
    mean += sample.weight * sample.point.AsVector();
  }
  if (!(total > 0)) return std::nullopt;
  VKMMathPoint2D centre(mean / total);
  double radius = 0;
  for (const Sample& sample : samples) radius += sample.weight * sample.point.DistanceTo(centre);
  radius /= total;
  if (!(radius > 0)) return std::nullopt;

  for (int step = 0; step < kMostFitSteps; ++step) {
    // Normal equations of the residuals |p - c| - r in (cx, cy, r).
    double a[3][3] = {}, b[3] = {};
    for (const Sample& sample : samples) {
      const VKMMathVector2D spoke = sample.point - centre;
      const double length = spoke.Norm();
      if (length == 0) continue;
      const double row[3] = {-spoke.x / length, -spoke.y / length, -1};
      const double residual = length - radius;
      for (int i = 0; i < 3; ++i) {
        b[i] -= sample.weight * row[i] * residual;
        for (int j = 0; j < 3; ++j) a[i][j] += sample.weight * row[i] * row[j];
      }
    }
    const auto det = [](const double m[3][3]) {
      return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
             m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double full = det(a);
    if (!(std::abs(full) > 0)) return std::nullopt;
    double delta[3];
    for (int k = 0; k < 3; ++k) {
      double m[3][3];
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[i][j] = j == k ? b[i] : a[i][j];
      }
      delta[k] = det(m) / full;
    }
    centre += VKMMathVector2D(delta[0], delta[1]);
    radius += delta[2];
    if (!std::isfinite(radius) || radius <= 0) return std::nullopt;
    if (std::abs(delta[0]) + std::abs(delta[1]) + std::abs(delta[2]) <= 1e-13 * radius) break;
  }
  return std::pair{centre, radius};
}

/// The distance from `point` to the segment from a to b.
double DistanceToSegment(const VKMMathPoint2D& point, const VKMMathPoint2D& a,
                         const VKMMathPoint2D& b) {
  const VKMMathVector2D along = b - a;
  const double squared = along.SquareNorm();
  const double t = squared > 0 ? std::clamp(Dot(point - a, along) / squared, 0.0, 1.0) : 0.0;
  return point.DistanceTo(a + t * along);
}

/// Whether a polyline of the cut closes on itself, within the drift of its matched ends.
bool IsClosed(const Polyline& polyline, double resolution) {
  return polyline.size() >= 4 && polyline.front().DistanceTo(polyline.back()) <= 2 * resolution;
}

/// The length of the plane's section through the triangles of the meshes that it crosses, cut by
/// cut and summed. A plane that grazes a corner by less than a resolution adds next to nothing.
double SectionLength(const std::vector<VKMCldMeshArrays>& meshes, const VKMMathPlane& plane) {
  const VKMMathVector normal = plane.GetNormal().Normalized();
  double length = 0;
  for (const VKMCldMeshArrays& mesh : meshes) {
    for (const auto& triangle : mesh.triangles) {
      std::array<double, 3> side;
      for (int k = 0; k < 3; ++k)
        side[k] = Dot(mesh.points[triangle[k]] - plane.GetOrigin(), normal);
      if (!(std::ranges::min(side) < 0 && std::ranges::max(side) > 0)) continue;
      // The two points where the sides change sign, a corner on the plane being one of them.
      std::array<VKMMathPoint, 2> ends;
      int found = 0;
      for (int k = 0; k < 3 && found < 2; ++k) {
        const VKMMathPoint& a = mesh.points[triangle[k]];
        const VKMMathPoint& b = mesh.points[triangle[(k + 1) % 3]];
        const double sa = side[k], sb = side[(k + 1) % 3];
        if (sa == 0) {
          ends[found++] = a;
        } else if ((sa < 0) != (sb < 0) && sb != 0) {
          ends[found++] = a + (sa / (sa - sb)) * (b - a);
        }
      }
      if (found == 2) length += ends[0].DistanceTo(ends[1]);
    }
  }
  return length;
}

}  // namespace

std::vector<VKMMathPoint> FloatPointsOf(const VKMCldBody* body) {
  if (!body) return {};
  std::vector<VKMMathPoint> points = body->GetPoints();
  if (points.empty()) return points;
  // Rounded about the middle of their box, a part far from the origin keeps its single precision,
  // and every point rounds alike in whatever order the body lists them.
  VKMMathBox box;
  for (const VKMMathPoint& point : points) {
    if (point.IsFinite()) box.AddInside(point);
  }
  const VKMMathPoint reference = box.GetCenter();
  for (VKMMathPoint& point : points) {
    const VKMMathVector offset = point - reference;
    point = reference + VKMMathVectorf(offset).ToDouble();
  }
  return points;
}

std::vector<Polyline> CutPolylines(VKMZqCloudPolygonCutOper& cutter, const VKMMathPlane& plane) {
  try {
    cutter.Run(&plane);
    cutter.InitGetResult();
  } catch (const VKMError&) {
    VKMHWBOutput::GetOut()
        << "ERROR in VKMZqCloudPolygonCutOper operator: planar section not computable" << std::endl;
    return {};
  }
  std::vector<Polyline> polylines;
  for (Polyline polyline = NextPolylineInDouble(cutter); !polyline.empty();
       polyline = NextPolylineInDouble(cutter)) {
    polylines.push_back(std::move(polyline));
  }
  return polylines;
}

std::span<const VKMMathPoint> EachPointOnce(std::span<const VKMMathPoint> polyline) {
  const bool repeatsItsStart = polyline.size() > 2 && polyline.front() == polyline.back();
  return polyline.first(polyline.size() - (repeatsItsStart ? 1 : 0));
}

VKMCldVectors& AddVectorsCell(VKMCldBody& body, const VKMCldUniCell* source) {
  VKMCldVectors* cell = body.GetFactory()->CreateCldVectors(&body);
  cell->BindTo(source);
  body.AddCell(cell);
  return *cell;
}

std::optional<RoundSection> RoundSection::Of(std::vector<VKMMathPoint> points, double resolution) {
  VKMBvqScan2DOper recognizer(resolution);
  recognizer.SetPoints(VKMMathSetOfPointsND(points));
  if (recognizer.ComputeMedianPlane() != 0) return std::nullopt;
  recognizer.SetTolerance(std::numeric_limits<double>::infinity());
  recognizer.Run({0, static_cast<int>(points.size()) - 1}, {VKMBvqScan2DOper::kAskCircle});

  VKMMathPlane plane;
  double radius = 0, start = 0, end = 0;
  int orientation = 0;
  if (recognizer.GetType(0) != VKMBvqScan2DOper::kCircle ||
      !recognizer.GetCircle(0, radius, plane, start, end, orientation)) {
    return std::nullopt;
  }
  RoundSection section{std::move(points), plane.GetOrigin()};
  const auto distance = [&](const VKMMathPoint& point) { return point.DistanceTo(section.centre); };
  const auto [nearest, farthest] = std::ranges::minmax(section.points, {}, distance);
  section.nearest = distance(nearest);
  section.farthest = distance(farthest);
  return section;
}

std::optional<RoundSection> RoundSection::OfLoop(const Polyline& loop, const VKMMathPlane& plane) {
  // In the plane's frame, about its origin, so that a part far from the origin keeps its digits.
  std::vector<VKMMathPoint2D> corners;
  for (std::size_t i = 0; i + 1 < loop.size(); ++i) corners.push_back(plane.Project(loop[i]));
  if (corners.size() < 3) return std::nullopt;
  std::vector<Sample> samples;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const VKMMathPoint2D& a = corners[i];
    const VKMMathPoint2D& b = corners[(i + 1) % corners.size()];
    const double weight = a.DistanceTo(b) / kPiecesOfASegment;
    for (int k = 0; k < kPiecesOfASegment; ++k) {
      samples.push_back({a + ((k + 0.5) / kPiecesOfASegment) * (b - a), weight});
    }
  }
  const auto circle = WeightedCircle(samples);
  if (!circle) return std::nullopt;

  RoundSection section;
  section.centre = plane.EvalPoint(circle->first);
  section.nearest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const VKMMathPoint2D& a = corners[i];
    const VKMMathPoint2D& b = corners[(i + 1) % corners.size()];
    section.nearest = std::min(section.nearest, DistanceToSegment(circle->first, a, b));
    section.farthest = std::max(section.farthest, a.DistanceTo(circle->first));
    section.points.push_back(plane.EvalPoint(a));
  }
  return section;
}

double RoundSection::Circularity() const { return farthest - nearest; }

bool SectionsAreApart(double length, int count, double resolution) {
  return count >= 2 && std::isfinite(length) && std::abs(length) / (count - 1) >= resolution;
}

SectionSurvey SurveySections(const VKMCldBody& body, const VKMMathPoint& origin,
                             const VKMMathVector& direction, double length, int count) {
  SectionSurvey survey;
  if (!IsAxis(origin, direction) || count < 2) return survey;
  VKMZqCloudPolygonCutOper cutter(&body);
  const double resolution = VKMCldTolerance::ResolutionG0(body.GetFactory());
  const std::vector<VKMMathPoint> points = body.GetPoints();
  VKMMathBox box;
  for (const VKMMathPoint& point : points) {
    if (point.IsFinite()) box.AddInside(point);
  }
  // Only the stations whose planes meet the box of the points are cut; the others miss the
  // feature without a cut, so that a count of stations far beyond it costs nothing.
  const double step = length / (count - 1);
  const double margin = resolution / direction.Norm();
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (int corner = 0; corner < 8; ++corner) {
    const double along = Dot(box.GetCorner(corner) - origin, direction) / direction.SquareNorm();
    for (const double end : {along - margin, along + margin}) {
      low = std::min(low, end / step);
      high = std::max(high, end / step);
    }
  }
  const double first = box.IsEmpty() ? count : std::clamp(std::ceil(low), 0.0, double(count));
  const double last = box.IsEmpty() ? -1 : std::clamp(std::floor(high), -1.0, count - 1.0);
  survey.missed = count - std::max(0, static_cast<int>(last - first) + 1);
  std::vector<VKMCldMeshArrays> meshes;  // read at the first cut that gives nothing
  // What one cut gives: its closed loops, or whether it misses the feature.
  const auto cut = [&](const VKMMathPlane& plane) {
    std::pair<std::vector<RoundSection>, bool> result{{}, false};
    const std::vector<Polyline> polylines = CutPolylines(cutter, plane);
    if (polylines.empty()) {
      // A cut that drops segments shorter than the resolution can lose a fine feature whole; a
      // plane that only grazes a corner of the feature, as at its ends, misses it.
      if (meshes.empty()) {
        for (const VKMCldPolygon* mesh : body.GetMeshes()) {
          meshes.push_back(mesh->GetArrays(VKMCldPolygon::Scope::Active));
        }
      }
      result.second = SectionLength(meshes, plane) <= resolution;
      return result;
    }
    for (const Polyline& polyline : polylines) {
      if (!IsClosed(polyline, resolution)) continue;
      if (auto loop = RoundSection::OfLoop(polyline, plane))
        result.first.push_back(std::move(*loop));
    }
    return result;
  };
  // Each coordinate of a rim point may be off by its rounding, along the axis by three of them; a
  // step of the resolution, where the roundings are finer, is tried only where they give no loop,
  // since the section there may be another than the rim's.
  const double roundings = kRimRoundings * CoordinateStep(points);
  const double rimDepths[] = {std::min(resolution, roundings), std::max(resolution, roundings)};
  for (int i = static_cast<int>(first); i <= static_cast<int>(last); ++i) {
    const VKMMathPoint station = origin + direction * (i * step);
    auto [loops, misses] = cut(VKMMathPlane(station, direction));
    if (loops.empty() && !misses && (i == 0 || i == count - 1)) {
      // A station at an end of the feature may lie on its rim, which the rounding of the points
      // puts on both sides of the plane: the cut there gives pieces of the rim and no loop. The
      // section a few roundings of the points inside, or failing that a resolution inside, is the
      // end's, as far as the points tell.
      for (const double depth : rimDepths) {
        const VKMMathVector inward =
            ((step < 0) == (i == 0) ? -depth : depth) / direction.Norm() * direction;
        auto inside = cut(VKMMathPlane(station + inward, direction));
        if (inside.first.empty()) continue;
        loops = std::move(inside.first);
        break;
      }
    }
    if (!loops.empty()) {
      ++survey.measured;
      for (RoundSection& loop : loops) survey.loops.push_back(std::move(loop));
    } else {
      ++(misses ? survey.missed : survey.unmeasured);
    }
  }
  return survey;
}

}  // namespace vkm
