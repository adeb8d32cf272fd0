#include <algorithm>
#include <optional>

#include "VKMCldCurveOnSupportAlgos.h"
#include "VKMCldPolygonServices.h"
#include "curves/algos/Section.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/splines/smoothing/VKMIPGMBtoSmoothingOper.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "toolbox/SegmentFoot.h"

namespace {

constexpr int kSmoothingDegree = 5;
constexpr double kSmoothingTolerance = 0.1;
constexpr int kSampleCount = 52;
/// A window is flat when its chord is this many times the square of its bulge, or more.
constexpr double kFlatness = 750;

constexpr int kStartAttempts = 3;
constexpr VKMMathVector kRetryShift(0.15, 0.1, 0.05);
constexpr double kMinStartSpan = 0.1;
constexpr double kTraceStep = 10;
constexpr int kForwardSteps = 76;
constexpr int kBackwardSteps = 51;

/// Null on failure. There are two points at least.
VKMBody* SmoothWindow(VKMGeoFactory& factory, const std::vector<VKMMathPoint>& window) {
  const int count = static_cast<int>(window.size());
  const VKMMathVector startTangent = (window[1] - window[0]).Normalized();
  const VKMMathVector endTangent =
      count > 2 ? (window[count - 1] - window[count - 2]).Normalized() : VKMMathVector();
  try {
    VKMIPGMBtoSmoothingOper smoother(factory, window);
    smoother.SetMaxDegree(kSmoothingDegree);
    smoother.SetTolerance(kSmoothingTolerance);
    smoother.SetConstraint(1, VKMIPGMBtoSmoothingOper::kTangent, &startTangent);
    smoother.SetConstraint(count, VKMIPGMBtoSmoothingOper::kTangent, &endTangent);
    smoother.Run();
    return smoother.GetResult();
  } catch (const VKMError&) {
    return nullptr;
  }
}

/// The number of the sample farthest from the chord of the window, or 0 when that is flat.
int FindBulge(VKMGeoFactory* factory, const std::vector<VKMMathPoint>& window,
              VKMMathPoint& location) {
  if (!factory || window.size() < 2) return 0;
  const vkm::ScopedGeometry wire(factory, SmoothWindow(*factory, window));
  if (!wire) return 0;

  const VKMEdge& edge = *wire->GetAllEdges().front();
  int farthest = 0;
  double squareBulge = 0;
  for (int number = 1; number <= kSampleCount; ++number) {
    VKMCrvParam parameter;
    parameter.SetParam((number - 1.0) / (kSampleCount - 1), edge.GetStartParam(),
                       edge.GetEndParam());
    const VKMMathPoint sample = edge.EvalPoint(parameter);
    const double square = vkm::FootOnSegment(sample, window.front(), window.back()).squareDistance;
    if (square > squareBulge) {
      squareBulge = square;
      location = sample;
      farthest = number;
    }
  }
  if (farthest != 0 && window.front().DistanceTo(window.back()) / kFlatness > squareBulge) {
    VKMHWBOutput::GetOut() << "Zone plate\n";
    return 0;
  }
  return farthest;
}

/// Finds the median points of the fillets of one body, all with one section operator.
class MedianFinder {
public:
  struct Start {
    VKMMathPoint point;
    VKMMathVector direction;
  };

  MedianFinder(VKMCldBody& body, VKMCldPolygon& mesh, double halfWidth)
      : _cutter(&body), _mesh(mesh), _halfWidth(halfWidth) {}

  bool FindPoint(VKMMathPoint point, const VKMMathVector& normal, VKMMathPoint& result) {
    vkm::SectionPolyline section;
    for (const vkm::SectionPolyline& polyline : vkm::SectionOf(_cutter, point, normal)) {
      section.insert(section.end(), polyline.begin(), polyline.end());
    }
    result = point;
    if (section.size() < 2) return false;

    const int end = static_cast<int>(section.size()) - 1;
    const int nearest = vkm::NearestIndex(section, point);
    const auto isInside = [&](int i) { return point.DistanceTo(section[i]) < _halfWidth; };
    int first = std::max(nearest - 1, 0);
    while (first > 0 && isInside(first)) --first;
    int last = std::min(nearest + 1, end);
    while (last < end && isInside(last)) ++last;

    const std::vector<VKMMathPoint> window(section.begin() + first, section.begin() + last + 1);
    const int sample = FindBulge(_mesh.GetFactory(), window, result);
    if (sample == 0) result = section[nearest < end ? last : first];
    return sample > 1 && sample < kSampleCount;
  }

  /// Two sections across each other meet the median line in two points, which give its direction.
  /// Each failed attempt shifts `point`.
  std::optional<Start> FindStart(VKMMathPoint& point) {
    VKMMathVector normal, first, second;
    VKMCldPolygonServices::MeshNormal(&_mesh, point, normal);
    VKMMathPlane(point, normal).GetDirections(first, second);
    for (int attempt = 0; attempt < kStartAttempts; ++attempt, point += kRetryShift) {
      VKMMathPoint onFirst, onSecond;
      if (!FindPoint(point, first, onFirst)) {
        first = (first + second).Normalized();
        second = (first + Cross(normal, first)).Normalized();
      } else if (!FindPoint(point, second, onSecond)) {
        second = (first + second).Normalized();
      } else if (onFirst.DistanceTo(onSecond) >= kMinStartSpan) {
        return Start{onFirst, (onSecond - onFirst).Normalized()};
      }
    }
    return std::nullopt;
  }

  /// Appends the points beyond `last`.
  void Trace(VKMMathPoint last, VKMMathVector direction, int steps, VKMListValVKMMathPoint& line) {
    VKMMathPoint next;
    for (; steps > 0 && FindPoint(last + kTraceStep * direction, direction, next); --steps) {
      line.Append(next);
      direction = (next - last).Normalized();
      last = next;
    }
  }

private:
  VKMCldPolygonPlanarSectionOper _cutter;
  VKMCldPolygon& _mesh;
  double _halfWidth;
};

}  // namespace

bool VKMCldCurveOnSupportAlgos::ComputeFilletMedianLine(VKMCldBody* body, VKMCldPolygon* mesh,
                                                        VKMMathPoint& point,
                                                        VKMMathVector& /*direction*/,
                                                        const double& halfWidth,
                                                        VKMListValVKMMathPoint& line) {
  line.RemoveAll();
  if (!body || !mesh) return false;
  MedianFinder finder(*body, *mesh, halfWidth);
  const auto start = finder.FindStart(point);
  if (!start) return false;

  point = start->point;
  finder.Trace(point, -start->direction, kBackwardSteps, line);
  std::ranges::reverse(line);
  finder.Trace(point, start->direction, kForwardSteps, line);
  return !line.IsEmpty();
}

bool VKMCldCurveOnSupportAlgos::ComputeMedianLinePoint(VKMCldBody* body, VKMCldPolygon* mesh,
                                                       VKMMathPoint& point, VKMMathVector& normal,
                                                       double halfWidth, VKMMathPoint& result) {
  return body && mesh && MedianFinder(*body, *mesh, halfWidth).FindPoint(point, normal, result);
}

bool VKMCldCurveOnSupportAlgos::FindMaxCurveLocation(VKMCldPolygon* mesh, float* points, int first,
                                                     int last, VKMMathPoint& location,
                                                     int& number) {
  number = 0;
  if (!mesh || !points || first < 0) return false;
  std::vector<VKMMathPoint> window;
  for (std::ptrdiff_t i = first; i <= last; ++i) window.emplace_back(points + 3 * i);
  number = FindBulge(mesh->GetFactory(), window, location);
  return number != 0;
}
