#include "toolbox/projection/curves/CurveTracer.h"

#include <utility>

#include "platform/math/VKMMathConstants.h"

namespace vkm {
namespace {

constexpr int kOrthogonalSteps = 99;
constexpr int kDirectionalSteps = 499;
constexpr std::size_t kMaxStretches = 20;
constexpr double kParameterSlack = 1e-6;
constexpr double kBoundaryPrecision = 1.0 / 4096;  // of the step that brackets it
constexpr int kMaxHalvings = 10;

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

class Tracer {
public:
  Tracer(const CurveImage& image, double tolerance, bool isOrthogonal)
      : _image(image), _tolerance(tolerance), _isOrthogonal(isOrthogonal) {}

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
      ExtendTo(*sample);
    } else if (sample) {
      if (_polylines.size() < kMaxStretches) _polylines.emplace_back();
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
          if (_polylines.size() < kMaxStretches) _polylines.emplace_back();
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

std::vector<TracedPolyline> TraceImage(const CurveImage& image, const VKMCrvLimits& range,
                                       double tolerance, bool isOrthogonal) {
  std::vector<TracedPolyline> polylines;
  if (!range.IsFinite()) return polylines;
  for (const TracedPolyline& polyline : Tracer(image, tolerance, isOrthogonal).Trace(range)) {
    if (polyline.size() > 1) polylines.push_back(Thinned(polyline, 2 * tolerance));
  }
  return polylines;
}

}  // namespace vkm
