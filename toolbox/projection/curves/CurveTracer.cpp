#include "toolbox/projection/curves/CurveTracer.h"

#include <utility>

#include "platform/math/VKMMathConstants.h"

namespace vkm {
namespace {

constexpr int kOrthogonalSteps = 99;
constexpr int kDirectionalSteps = 499;
constexpr double kParameterSlack = 1e-6;
constexpr double kBoundaryPrecision = 1.0 / 4096;  // of the step that brackets it
constexpr int kMaxHalvings = 10;
/// How far half-way the image of one surface may stray from the middle of a chord, as a share of
/// the chord and in widths of the image's precision; and how often a chord is halved to tell.
constexpr double kChordBend = 0.25;
constexpr double kPrecisionWidths = 2;
constexpr int kMostJumpHalvings = 8;

struct Sample {
  double parameter = 0.0;
  VKMMathPoint point;
};

double Deviation(const VKMMathPoint& point, const Sample& from, const Sample& to) {
  return point.DistanceTo(Midpoint(from.point, to.point));
}

/// None when doubles have no value between the two.
std::optional<double> Middle(double a, double b) {
  const double middle = (a + b) / 2;
  return middle == a || middle == b ? std::nullopt : std::optional(middle);
}

/// The jump test of the header. A bend of the image within a quarter of the chord passes only on
/// the shortest chord: a step of the image, which the bend would hide on a long chord, stays as
/// high however often the chord is halved, while a bend flattens. A chord whose ends' images stay
/// apart however often it is halved still runs on one surface when the piece between the images
/// does: where the sheet folds away from the curve the nearest point leaps across the fold, but
/// the piece stays on it.
bool RunsOnOneSurface(const CurveImage& image, const PointImage& anywhere, const Sample& from,
                      const Sample& to, double width, int halvings) {
  const std::optional<double> middle = Middle(from.parameter, to.parameter);
  if (!middle) return true;
  const auto point = image(*middle);
  if (!point) return false;
  const VKMMathPoint chordMiddle = Midpoint(from.point, to.point);
  const double precision = kPrecisionWidths * width;
  const double deviation = point->DistanceTo(chordMiddle);
  if (deviation <= precision) return true;
  if (halvings == kMostJumpHalvings) {
    if (deviation <= precision + kChordBend * from.point.DistanceTo(to.point)) return true;
    const auto onSurface = anywhere(chordMiddle);
    return onSurface && onSurface->DistanceTo(chordMiddle) <= precision;
  }
  const Sample half{*middle, *point};
  return RunsOnOneSurface(image, anywhere, from, half, width, halvings + 1) &&
         RunsOnOneSurface(image, anywhere, half, to, width, halvings + 1);
}

class Tracer {
public:
  Tracer(const CurveImage& image, const PointImage& anywhere, double tolerance, bool isOrthogonal)
      : _image(image), _anywhere(anywhere), _tolerance(tolerance), _isOrthogonal(isOrthogonal) {}

  bool RunsOnOneSurface(const Sample& from, const Sample& to) const {
    return vkm::RunsOnOneSurface(_image, _anywhere, from, to, _tolerance, 0);
  }

  std::vector<TracedPolyline> Trace(const VKMCrvLimits& range) {
    const double end = range.GetHigh();
    const double step = range.GetSpan() / (_isOrthogonal ? kOrthogonalSteps : kDirectionalSteps);
    double parameter = range.GetLow();
    _reached = parameter;
    for (;;) {
      Visit(parameter);
      const bool isAtEnd = end - _reached <= kParameterSlack;
      // A stretch that begins within the last step has yet to be followed to the end.
      if (parameter == end && (isAtEnd || !_last)) break;
      parameter = _reached + step;
      if (isAtEnd && parameter - end > kParameterSlack) break;
      if (parameter > end || parameter == _reached) parameter = end;
    }
    return std::move(_polylines);
  }

private:
  std::optional<Sample> SampleAt(std::optional<double> parameter) const {
    const auto point = parameter ? _image(*parameter) : std::nullopt;
    return point ? std::optional(Sample{*parameter, *point}) : std::nullopt;
  }

  /// Goes on to the parameter, or to the boundary of a stretch that lies before it.
  void Visit(double parameter) {
    const std::optional<Sample> sample = SampleAt(parameter);
    if (sample && _last) {
      if (_isOrthogonal) StepOverJumps(*sample);
      if (_last->parameter != sample->parameter) ExtendTo(*sample);
    } else if (sample) {
      _polylines.emplace_back();
      Reach(Boundary(*sample, _reached));
    } else if (_last) {
      ExtendTo(Boundary(*_last, parameter));
      _last.reset();
    } else {
      _reached = parameter;
    }
  }

  Sample Boundary(Sample inside, double outside) const {
    const double precision = std::abs(outside - inside.parameter) * kBoundaryPrecision;
    while (std::abs(outside - inside.parameter) > precision) {
      const std::optional<double> middle = Middle(inside.parameter, outside);
      if (!middle) break;
      if (const auto sample = SampleAt(middle)) {
        inside = *sample;
      } else {
        outside = *middle;
      }
    }
    return inside;
  }

  /// Ends the stretch before each jump of the image on the way to `next`, and begins the next one
  /// past it.
  void StepOverJumps(const Sample& next) {
    while (!RunsOnOneSurface(*_last, next)) {
      const auto [before, after] = Jump(*_last, next);
      if (before.parameter != _last->parameter) ExtendTo(before);
      _polylines.emplace_back();
      Reach(after);
    }
  }

  /// The two ends of the narrowest step found between `from` and `to` across which the image jumps.
  std::pair<Sample, Sample> Jump(Sample from, Sample to) const {
    const double precision = (to.parameter - from.parameter) * kBoundaryPrecision;
    while (to.parameter - from.parameter > precision) {
      const auto middle = SampleAt(Middle(from.parameter, to.parameter));
      if (!middle) break;
      if (RunsOnOneSurface(from, *middle)) {
        from = *middle;
      } else {
        to = *middle;
      }
    }
    return {from, to};
  }

  void Append(const Sample& sample) { _polylines.back().push_back(sample.point); }

  void Reach(const Sample& sample) {
    Append(sample);
    _last = sample;
    _reached = sample.parameter;
  }

  void ExtendTo(const Sample& end) {
    _isOrthogonal ? RefineByQuarters(*_last, end) : RefineAdaptively(*_last, end);
    Reach(end);
  }

  void RefineByQuarters(const Sample& start, const Sample& end) {
    constexpr int kQuarters = 4;
    const auto middle = SampleAt(Middle(start.parameter, end.parameter));
    if (!middle) return;
    if (Deviation(middle->point, start, end) < _tolerance) return Append(*middle);
    const double quarter = (end.parameter - start.parameter) / kQuarters;
    for (int i = 1; i < kQuarters; ++i) {
      if (const auto sample = SampleAt(start.parameter + i * quarter)) Append(*sample);
    }
  }

  /// Halves a chord towards its start until it is flat enough, then goes on from its middle. Where
  /// the halvings run out, the projection jumps from one sheet to another, as past a silhouette:
  /// the stretch ends there, and the next one begins past the jump.
  void RefineAdaptively(Sample from, const Sample& end) {
    Sample to = end;
    int halvings = 0;
    while (const auto middle = SampleAt(Middle(from.parameter, to.parameter))) {
      const double deviation = Deviation(middle->point, from, to);
      if (deviation < _tolerance && halvings == 0) return;
      if (deviation > _tolerance) {
        if (halvings++ > kMaxHalvings) {
          _polylines.emplace_back();
          Append(to);
          from = to;
          to = end;
          halvings = 0;
          continue;
        }
        to = *middle;
      } else {
        Append(*middle);
        from = *middle;
        to = end;
        halvings = 0;
      }
    }
  }

  const CurveImage& _image;
  const PointImage& _anywhere;
  double _tolerance;
  bool _isOrthogonal;
  std::vector<TracedPolyline> _polylines;
  double _reached = 0.0;
  std::optional<Sample> _last;  // while inside a stretch
};

TracedPolyline Thinned(const TracedPolyline& polyline, double spacing) {
  TracedPolyline kept{polyline.front()};
  for (std::size_t i = 1; i + 1 < polyline.size(); ++i) {
    if (polyline[i].SquareDistanceTo(kept.back()) > Square(spacing)) kept.push_back(polyline[i]);
  }
  kept.push_back(polyline.back());
  return kept;
}

}  // namespace

std::vector<TracedPolyline> TraceImage(const CurveImage& image, const PointImage& anywhere,
                                       const VKMCrvLimits& range, double tolerance,
                                       bool isOrthogonal) {
  std::vector<TracedPolyline> polylines;
  if (!range.IsFinite()) return polylines;
  for (const TracedPolyline& polyline :
       Tracer(image, anywhere, tolerance, isOrthogonal).Trace(range)) {
    if (polyline.size() > 1) polylines.push_back(Thinned(polyline, 2 * tolerance));
  }
  if (polylines.size() > kMaxStretches) polylines.clear();
  return polylines;
}

std::vector<TracedPolyline> ImagesBySurface(const std::vector<VKMMathPoint>& points,
                                            const PointImage& image, double width) {
  std::vector<TracedPolyline> polylines;
  std::optional<Sample> previous;  // its parameter is that of the point, from 0
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto point = image(points[i]);
    if (!point) {
      previous.reset();
      continue;
    }
    const Sample sample{static_cast<double>(i), *point};
    if (previous) {
      const VKMMathPoint& from = points[i - 1];
      const VKMMathVector step = points[i] - from;
      const auto between = [&](double parameter) {
        return image(from + (parameter - previous->parameter) * step);
      };
      if (!RunsOnOneSurface(between, image, *previous, sample, width, 0)) previous.reset();
    }
    if (!previous) polylines.emplace_back();
    polylines.back().push_back(*point);
    previous = sample;
  }
  return polylines;
}

}  // namespace vkm
