#include "inspection/characteristics/Feature.h"

#include <algorithm>
#include <ostream>

#include "VKMBvqScan2DOper.h"
#include "VKMCldTolerance.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/model/VKMGeoFactory.h"

namespace vkm {
namespace {

/// How far a section may stray from its circle, in resolutions of its factory: 0.1 model units
/// at the default resolution, and the same share of a part modelled in other units.
constexpr double kRoundnessLimit = 100;

}  // namespace

std::vector<VKMMathPoint> FloatPointsOf(const VKMCldBody* body) {
  if (!body) return {};
  std::vector<VKMMathPoint> points = body->GetPoints();
  if (points.empty()) return points;
  // Rounded about the first point, a part far from the origin keeps its single precision.
  const VKMMathPoint reference = points.front().IsFinite() ? points.front() : VKMMathPoint();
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
  for (int count = 0; const float* xyz = cutter.GetResult(count);) {
    Polyline& polyline = polylines.emplace_back();
    for (int i = 0; i < count; ++i) polyline.emplace_back(xyz + 3 * i);
  }
  return polylines;
}

std::vector<VKMMathPoint> CutPoints(VKMZqCloudPolygonCutOper& cutter, const VKMMathPlane& plane) {
  std::vector<VKMMathPoint> points;
  for (const Polyline& polyline : CutPolylines(cutter, plane)) {
    points.insert(points.end(), polyline.begin(), polyline.end());
  }
  return points;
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
  recognizer.SetTolerance(kRoundnessLimit * resolution);
  recognizer.Run({0, static_cast<int>(points.size()) - 1}, {VKMBvqScan2DOper::kAskCircle});

  VKMMathPlane plane;
  double radius = 0, start = 0, end = 0;
  int orientation = 0;
  if (recognizer.GetType(0) != VKMBvqScan2DOper::kCircle ||
      !recognizer.GetCircle(0, radius, plane, start, end, orientation)) {
    return std::nullopt;
  }
  return RoundSection{std::move(points), plane.GetOrigin()};
}

double RoundSection::Circularity() const {
  const auto radius = [&](const VKMMathPoint& point) { return point.DistanceTo(centre); };
  const auto [nearest, farthest] = std::ranges::minmax(points, {}, radius);
  return radius(farthest) - radius(nearest);
}

std::vector<RoundSection> RoundSections(const VKMCldBody& body, const VKMMathPoint& origin,
                                        const VKMMathVector& direction, double length, int count) {
  std::vector<RoundSection> sections;
  if (!IsAxis(origin, direction)) return sections;
  VKMZqCloudPolygonCutOper cutter(&body);
  const double resolution = VKMCldTolerance::ResolutionG0(body.GetFactory());
  for (int i = 0; i < count; ++i) {
    const VKMMathPlane plane(origin + direction * (i * length) / (count - 1), direction);
    if (auto section = RoundSection::Of(CutPoints(cutter, plane), resolution)) {
      sections.push_back(std::move(*section));
    }
  }
  return sections;
}

}  // namespace vkm
