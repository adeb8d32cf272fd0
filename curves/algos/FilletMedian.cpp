#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "VKMCldCurveOnSupportAlgos.h"
#include "curves/algos/Section.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/math/VKMMath3x3Matrix.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/splines/smoothing/VKMIPGMBtoSmoothingOper.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "toolbox/SegmentFoot.h"
#include "toolbox/mesh/TriangleFlood.h"

namespace {

constexpr int kSmoothingDegree = 5;
constexpr double kSmoothingTolerance = 0.1;
constexpr int kSampleCount = 52;
/// A window is smoothed through this many points at equal steps along the section.
constexpr int kWindowPoints = 2 * kSampleCount;
/// A window is flat when its chord is this many times the square of its bulge, or more.
constexpr double kFlatness = 750;
/// Bisections, which narrow the place of the bulge from two sample spacings to rounding.
constexpr int kBulgeSteps = 52;

constexpr int kStartAttempts = 3;
constexpr VKMMathVector kRetryShift(0.15, 0.1, 0.05);
constexpr double kMinStartSpan = 0.1;
constexpr double kTraceStep = 10;
constexpr int kForwardSteps = 76;
constexpr int kBackwardSteps = 51;
constexpr int kCentringPasses = 8;
/// Of the half-width: a median point that moves less on centring its window stays.
constexpr double kCentred = 1e-4;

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
int FindBulge(VKMGeoFactory* factory, const std::vector<VKMMathPoint>& points,
              VKMMathPoint& location) {
  if (!factory || points.size() < 2) return 0;
  // The curve is fitted about the window's first point, which keeps its digits far from the
  // origin.
  const VKMMathPoint origin = points.front();
  std::vector<VKMMathPoint> window;
  for (const VKMMathPoint& point : points) window.push_back(VKMMathPoint() + (point - origin));
  const vkm::ScopedGeometry wire(factory, SmoothWindow(*factory, window));
  if (!wire) return 0;

  const VKMEdge& edge = *wire->GetAllEdges().front();
  const auto squareAt = [&](double fraction, VKMMathPoint& sample) {
    VKMCrvParam parameter;
    parameter.SetParam(fraction, edge.GetStartParam(), edge.GetEndParam());
    sample = edge.EvalPoint(parameter);
    return vkm::FootOnSegment(sample, window.front(), window.back()).squareDistance;
  };
  int farthest = 0;
  double squareBulge = 0;
  VKMMathPoint bulge;
  for (int number = 1; number <= kSampleCount; ++number) {
    VKMMathPoint sample;
    const double square = squareAt((number - 1.0) / (kSampleCount - 1), sample);
    if (square > squareBulge) {
      squareBulge = square;
      bulge = sample;
      farthest = number;
    }
  }
  if (farthest != 0 && window.front().DistanceTo(window.back()) / kFlatness > squareBulge) {
    VKMHWBOutput::GetOut() << "Zone plate\n";
    return 0;
  }
  if (farthest != 0) {
    // The samples lie a fifty-first of the curve apart, so the farthest of them may stand off the
    // bulge by half that, a few tenths on a window of the usual width. Between the two neighbours
    // of that sample the bulge is where the curve runs parallel to the chord: there the slope of
    // the distance changes sign, which bisection finds to rounding, where the distance itself,
    // flat at its top, would give the place only to the square root of it.
    const auto slopeAt = [&](double fraction) {
      VKMCrvParam parameter;
      parameter.SetParam(fraction, edge.GetStartParam(), edge.GetEndParam());
      const VKMMathPoint sample = edge.EvalPoint(parameter);
      const VKMMathPoint foot = vkm::FootOnSegment(sample, window.front(), window.back()).point;
      return Dot(edge.EvalFirstDeriv(parameter), sample - foot);
    };
    double low = std::max(farthest - 2.0, 0.0) / (kSampleCount - 1);
    double high = std::min<double>(farthest, kSampleCount - 1) / (kSampleCount - 1);
    if (slopeAt(low) > 0 && slopeAt(high) < 0) {
      for (int step = 0; step < kBulgeSteps; ++step) {
        const double middle = (low + high) / 2;
        (slopeAt(middle) > 0 ? low : high) = middle;
      }
      VKMMathPoint refined;
      if (squareAt((low + high) / 2, refined) >= squareBulge) bulge = refined;
    }
    location = origin + (bulge - VKMMathPoint());
  }
  return farthest;
}

/// Whether the end of a window, whose end segment runs along `inward` into it, lies on a face past
/// the round through the bulge that touches the line along that segment, with its centre from the
/// bulge along the unit `toCentre`. The face must be long enough to part from the round by more
/// than the smoothing's tolerance.
bool EndReachesAFace(const VKMMathPoint& end, const VKMMathVector& inward,
                     const VKMMathPoint& bulge, const VKMMathVector& toCentre) {
  // The radius r puts the centre, bulge + r toCentre, r from the end line.
  const VKMMathVector toBulge = bulge - end;
  const double along = Dot(toCentre, inward);
  const double a = along * along;
  if (!(a > 1e-12)) return true;
  const VKMMathVector bulgeAcross = toBulge - Dot(toBulge, inward) * inward;
  const VKMMathVector centreAcross = toCentre - along * inward;
  const double b = 2 * Dot(bulgeAcross, centreAcross);
  const double radius = (b + std::sqrt(b * b + 4 * a * Dot(bulgeAcross, bulgeAcross))) / (2 * a);
  // The face runs from the end to the foot of the centre on the end line.
  const double face = Dot(toBulge + radius * toCentre, inward);
  return face > std::sqrt(2 * radius * kSmoothingTolerance);
}

/// Whether both ends of a window lie on the faces beside its bulge, and not on the round itself.
/// The lines along the window's end segments meet at a corner; the round that touches both and
/// passes through the bulge leaves each of them at its tangent length from that corner. Beyond
/// that, a face of length f parts from the round's continuation by f squared over twice its
/// radius, so an end is told from the round only when that exceeds the smoothing's tolerance. A
/// window that lies on the round alone ends where the round touches its end lines, with no face
/// beyond. Where the end lines meet behind both ends or run side by side the same way, the window
/// turns by a half round or more, and each end is judged by the round through the bulge that
/// touches its own end line, centred square to the chord from the bulge, as on a round that both
/// ends leave alike. Where they meet ahead of one end and behind the other (an S), or run side by
/// side opposite ways (a window nearly straight), nothing is told.
bool ReachesTheFaces(const std::vector<VKMMathPoint>& window, const VKMMathPoint& bulge) {
  const std::size_t count = window.size();
  if (count < 3) return true;
  const VKMMathPoint& first = window.front();
  const VKMMathPoint& last = window.back();
  const VKMMathVector in1 = (window[1] - first).Normalized();
  const VKMMathVector in2 = (window[count - 2] - last).Normalized();
  // The corner: first + s1 in1 = last + s2 in2, solved in the least squares.
  const double c = Dot(in1, in2);
  const double det = 1 - c * c;
  const VKMMathVector gap = last - first;
  const double s1 = det > 1e-12 ? (Dot(gap, in1) - c * Dot(gap, in2)) / det : 0;
  const double s2 = det > 1e-12 ? (c * Dot(gap, in1) - Dot(gap, in2)) / det : 0;
  if (det > 1e-12 ? s1 < 0 && s2 < 0 : c > 0) {
    const VKMMathVector chord = gap.Normalized();
    const VKMMathVector toChord = (first + 0.5 * gap) - bulge;
    const VKMMathVector toCentre = (toChord - Dot(toChord, chord) * chord).Normalized();
    return EndReachesAFace(first, in1, bulge, toCentre) &&
           EndReachesAFace(last, in2, bulge, toCentre);
  }
  if (!(s1 > 0 && s2 > 0)) return true;
  const VKMMathPoint corner = first + s1 * in1 + (0.5 * ((last + s2 * in2) - (first + s1 * in1)));
  // Half the angle at the corner between the two faces.
  const double sine = std::sqrt(std::max(0.0, (1 - c) / 2));
  if (!(sine < 1)) return true;
  const double toBulge = corner.DistanceTo(bulge);
  const double radius = toBulge * sine / (1 - sine);
  const double tangentLength = toBulge * std::sqrt(1 - sine * sine) / (1 - sine);
  const double face = std::sqrt(2 * radius * kSmoothingTolerance);
  return std::min(s1, s2) > tangentLength + face;
}

/// Points at equal steps along a polyline, its ends included, so that a smoothing of them follows
/// its shape alone: a plane through a row of vertices meets the edges that lie in it wherever
/// rounding puts the crossings, and a smoothing that weighed every point would lean towards them.
std::vector<VKMMathPoint> Resampled(const std::vector<VKMMathPoint>& polyline) {
  std::vector<double> lengths{0};
  for (std::size_t i = 1; i < polyline.size(); ++i)
    lengths.push_back(lengths.back() + polyline[i].DistanceTo(polyline[i - 1]));
  if (polyline.size() < 2 || !(lengths.back() > 0)) return polyline;
  std::vector<VKMMathPoint> points{polyline.front()};
  std::size_t segment = 1;
  for (int step = 1; step < kWindowPoints - 1; ++step) {
    const double at = lengths.back() * step / (kWindowPoints - 1);
    while (segment + 1 < polyline.size() && lengths[segment] < at) ++segment;
    const double span = lengths[segment] - lengths[segment - 1];
    const double fraction = span > 0 ? std::clamp((at - lengths[segment - 1]) / span, 0.0, 1.0) : 0;
    points.push_back(polyline[segment - 1] +
                     fraction * (polyline[segment] - polyline[segment - 1]));
  }
  points.push_back(polyline.back());
  return points;
}

/// Finds the median points of the fillets of one body, all with one section operator.
class MedianFinder {
public:
  struct Frame {
    VKMMathVector along;
    VKMMathVector normal;
  };

  struct Start {
    VKMMathPoint point;
    VKMMathVector direction;
  };

  MedianFinder(VKMCldBody& body, VKMCldPolygon& mesh, double halfWidth)
      : _cutter(&body), _mesh(mesh), _halfWidth(halfWidth) {}

  /// The median point where the window is centred on it. A window that reaches farther on one
  /// side tilts its chord, and with it the point of the arc whose tangent is parallel to the
  /// chord: the found point then lies off the middle towards the longer side, by up to a few
  /// tenths of the radius. Centring the window again on the point found brings it back.
  bool FindPoint(const VKMMathPoint& point, const VKMMathVector& normal, VKMMathPoint& result,
                 bool mustReachTheFaces = true) {
    if (!FindInWindow(point, normal, result)) return false;
    bool isNarrow = _isNarrow;
    VKMMathPoint centred;
    // Only the window centred on the answer must reach the faces: the first may reach farther on
    // one side and not at all on the other. An oblique window, which only gives a direction, may
    // fall short too.
    for (int pass = 0; pass < kCentringPasses && FindInWindow(result, normal, centred); ++pass) {
      const double move = centred.DistanceTo(result);
      result = centred;
      isNarrow = _isNarrow;
      if (move <= kCentred * _halfWidth) break;
    }
    return !(mustReachTheFaces && isNarrow);
  }

  /// Two sections across each other meet the median line in two points, which give its direction.
  /// Each failed attempt shifts `point`.
  std::optional<Start> FindStart(VKMMathPoint& point) {
    const std::optional<Frame> frame = FrameAt(point);
    if (!frame) return std::nullopt;
    const VKMMathVector& normal = frame->normal;
    // Both sections cross the fillet at half a right angle, one each way, so that they meet its
    // middle on either side of the point: their order gives the line its sense.
    const VKMMathVector across = Cross(normal, frame->along);
    VKMMathVector first = (frame->along + across).Normalized();
    VKMMathVector second = (frame->along - across).Normalized();
    const VKMMathVector shift =
        kRetryShift.x * frame->along + kRetryShift.y * across + kRetryShift.z * normal;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt, point += shift) {
      VKMMathPoint onFirst, onSecond;
      if (!FindPoint(point, first, onFirst, false)) {
        first = (first + second).Normalized();
        second = (first + Cross(normal, first)).Normalized();
      } else if (!FindPoint(point, second, onSecond, false)) {
        second = (first + second).Normalized();
      } else if (onFirst.DistanceTo(onSecond) >= kMinStartSpan) {
        // An oblique section is not symmetric about the middle, so its median point lies a little
        // off it: the start is taken again from a section square to the line.
        const VKMMathVector direction = (onSecond - onFirst).Normalized();
        VKMMathPoint square;
        return Start{FindPoint(onFirst, direction, square) ? square : onFirst, direction};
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
  /// The window runs along the polyline of the section that passes nearest to `point`, round it
  /// when it is closed, to the first point at least the half-width away on each side.
  bool FindInWindow(VKMMathPoint point, const VKMMathVector& normal, VKMMathPoint& result) {
    const std::vector<vkm::SectionPolyline> polylines = vkm::SectionOf(_cutter, point, normal);
    result = point;
    const auto [nearest, start] = vkm::NearestOf(polylines, point);
    if (!nearest || nearest->size() < 2) return false;

    const auto isInside = [&](const VKMMathPoint& q) { return point.DistanceTo(q) < _halfWidth; };
    // A loop that lies within the half-width has no ends to give the window but where it is
    // stored to begin: it is no section across a fillet.
    const bool isClosed = nearest->front() == nearest->back();
    if (isClosed && std::ranges::all_of(*nearest, isInside)) return false;
    // How many points of a walk the window takes: the first that is the half-width away ends it.
    const auto reach = [&](const vkm::SectionPolyline& walk, std::size_t most) {
      std::size_t size = 1;
      while (size < std::min(walk.size(), most)) {
        if (!isInside(walk[size++])) break;
      }
      return size;
    };
    const vkm::SectionPolyline behind = vkm::Walk(*nearest, start, -1);
    const vkm::SectionPolyline ahead = vkm::Walk(*nearest, start, 1);
    const std::size_t back = reach(behind, behind.size());
    // Round a closed polyline, the two walks together go round it once at most.
    const std::size_t front =
        reach(ahead, isClosed ? ahead.size() + 1 - std::min(back, ahead.size()) : ahead.size());
    std::vector<VKMMathPoint> window(behind.rend() - back, behind.rend());
    window.insert(window.end(), ahead.begin() + 1, ahead.begin() + front);
    if (window.size() < 2) return false;
    const VKMMathPoint last = front > 1 ? window.back() : window.front();
    // The window ends where the section is the half-width away: ending at the section's next
    // point would tilt the chord by up to a segment's length, and move the bulge along the arc
    // by as much as that times its radius over the chord.
    CutAtHalfWidth(point, window, 0, 1);
    CutAtHalfWidth(point, window, window.size() - 1, window.size() - 2);

    const std::vector<VKMMathPoint> resampled = Resampled(window);
    const int sample = FindBulge(_mesh.GetFactory(), resampled, result);
    if (sample == 0) result = last;
    if (!(sample > 1 && sample < kSampleCount)) return false;
    _isNarrow = !ReachesTheFaces(resampled, result);
    return true;
  }

  /// Moves the end `outer` of a window, when it lies the half-width or more from `centre`, to that
  /// distance along its segment from the point `inner` that is nearer.
  void CutAtHalfWidth(const VKMMathPoint& centre, std::vector<VKMMathPoint>& window,
                      std::size_t outer, std::size_t inner) const {
    if (window.size() < 2 || centre.DistanceTo(window[outer]) < _halfWidth) return;
    window[outer] = vkm::PointAtDistance(window[inner], window[outer], centre, _halfWidth);
  }

  /// The fillet's own frame at a point, from the triangles within the half-width of it: its
  /// direction is that along which their normals change least, pointing to the side where more of
  /// their area lies, and its normal the one nearest to all of theirs, turned away from their
  /// centroid. Neither depends on the winding, the numbering or the pose; the direction's sense is
  /// a tie only where the triangles lie symmetrically about the point.
  std::optional<Frame> FrameAt(const VKMMathPoint& point) const {
    if (!point.IsFinite()) return std::nullopt;
    const std::optional<vkm::MeshLocation> location = _mesh.GetNearestLocation(point);
    if (!location) return std::nullopt;
    const auto isNear = [&](int triangle) {
      for (const VKMMathPoint& corner : _mesh.GetCornerPoints(triangle)) {
        if (corner.DistanceTo(point) <= _halfWidth) return true;
      }
      return false;
    };
    std::unordered_set<int> reached{location->triangle};
    const std::vector<int> near = vkm::FloodTriangles(_mesh, location->triangle, [&](int triangle) {
      return !reached.contains(triangle) && isNear(triangle) && reached.insert(triangle).second;
    });
    // The normals weighted by area, with their sense squared away.
    VKMMath3x3Matrix spread(0);
    VKMMathVector centroid;
    for (const int triangle : near) {
      const std::array<VKMMathPoint, 3> corners = _mesh.GetCornerPoints(triangle);
      const VKMMathVector a = corners[0] - point, b = corners[1] - point, c = corners[2] - point;
      const VKMMathVector areaVector = 0.5 * Cross(b - a, c - a);
      const double area = areaVector.Norm();
      if (area == 0) continue;
      spread += VKMMath3x3Matrix::OuterProduct(areaVector, areaVector) * (1 / area);
      centroid += (area / 3) * (a + b + c);
    }
    int count = 0;
    double values[3];
    VKMMathVector vectors[3];
    spread.EigenVectors(count, values, vectors);
    if (count != 3) return std::nullopt;
    const VKMMathVector along = Dot(vectors[2], centroid) < 0 ? -vectors[2] : vectors[2];
    const VKMMathVector normal = Dot(vectors[0], centroid) > 0 ? -vectors[0] : vectors[0];
    return Frame{along, normal};
  }

  VKMCldPolygonPlanarSectionOper _cutter;
  VKMCldPolygon& _mesh;
  double _halfWidth;
  /// Whether the last window found lay on the round alone.
  bool _isNarrow = false;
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
