/*
 * Fits a NURBS surface in one of two ways. When nothing is prescribed, a plane or a NURBS is
 * rebuilt directly. Otherwise knots are chosen for each direction from parameter lines of the
 * source, the surface is fitted on both knot vectors at once, and the deviation is measured on a
 * grid whose peaks are then climbed. Run repeats this with stricter settings until the tolerance
 * is met or the attempts are used up, and keeps the closest fit for GetResult.
 */
#include "platform/modeler/splines/fitting/VKMSurFittingToNurbsSur.h"

#include <algorithm>

#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/geometry/plain/AnalyticSurface.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/splines/core/KnotPlacement.h"
#include "platform/modeler/splines/core/Peaks.h"
#include "platform/modeler/splines/fitting/CurveFit.h"
#include "platform/modeler/splines/fitting/Projector.h"

namespace vkm {
namespace {

/// The knots of each direction are chosen on some lines of the surface. The errors of the two
/// directions add up, so each gets a share of the tolerance; a miss halves it and doubles the
/// lines.
constexpr int kFirstLineSteps = 6;
// The two directions together take 0.8 of the tolerance at first, which leaves a fifth in reserve
// for what the chosen lines do not show.
constexpr double kFirstToleranceShare = 0.4;
constexpr int kMaxAttempts = 4;

/// How often the search for a peak of the deviation goes through both directions.
constexpr int kClimbingRounds = 2;

/// The line of a surface along which only one parameter varies.
class ParameterLine final : public ParametricCurve {
public:
  // Keeps a pointer to the surface, which must outlive the line.
  ParameterLine(const ParametricSurface& surface, int direction, double other)
      : _surface(&surface), _direction(direction), _other(other) {}

  CurveJet Eval(double t) const override {
    const SurfaceJet jet = _surface->Eval(At(t));
    return _direction == 0 ? CurveJet{jet.point, jet.du, jet.duu}
                           : CurveJet{jet.point, jet.dv, jet.dvv};
  }
  VKMMathPoint EvalPoint(double t) const override { return _surface->EvalPoint(At(t)); }
  std::vector<double> GetBreaks(const VKMCrvLimits& within) const override {
    return _surface->GetBreaks(_direction, within);
  }

private:
  VKMSurParam At(double t) const {
    return _direction == 0 ? VKMSurParam(t, _other) : VKMSurParam(_other, t);
  }

  const ParametricSurface* _surface;
  int _direction;
  double _other;
};

VKMKnotVector ChooseKnotsAlong(const ParametricSurface& surface, const VKMSurLimits& limits,
                               int direction, int lineSteps, const FitRequest& request) {
  std::vector<ParameterLine> lines;
  for (const double other : EvenKnots(limits[1 - direction], lineSteps))
    lines.emplace_back(surface, direction, other);
  std::vector<const ParametricCurve*> curves;
  // Pointers are taken only once all lines are in place, because a growing vector moves its
  // elements.
  for (const ParameterLine& line : lines) curves.push_back(&line);
  return ChooseKnots(curves, limits[direction], request);
}

/// Places that resolve the error on each arc of the fit, with several on each arc of the source.
std::vector<double> ProbingPlaces(const ParametricSurface& source, const NurbsSurfaceData& fit,
                                  int direction) {
  constexpr int kLeastSteps = 4;
  const VKMCrvLimits range = fit.GetRange()[direction];
  const int steps = StepsPerArc(fit.GetKnotVector(direction).GetDegree());
  std::vector<double> places{range.GetLow()};
  for (const VKMCrvLimits& arc : SplitAt(range, fit.GetBreaks(direction, range))) {
    for (const VKMCrvLimits& piece : SplitAt(arc, source.GetBreaks(direction, arc))) {
      // Steps are shared out by length: with 10 steps per arc, a piece that covers half of the arc
      // gets 5, and one that covers a quarter gets 3, raised to 4.
      const int share = static_cast<int>(std::ceil(steps * piece.GetSpan() / arc.GetSpan()));
      const std::vector<double> even = EvenKnots(piece, std::max(kLeastSteps, share));
      // The first place of a piece is the last of the one before, or the start of the range, and
      // is already in the list.
      places.insert(places.end(), even.begin() + 1, even.end());
    }
  }
  return places;
}

struct GridPeak {
  double value;
  int index[2];
};

/// The local peaks of values on a grid, the highest first.
std::vector<GridPeak> LocalPeaks(const std::vector<std::vector<double>>& values) {
  const int rows = static_cast<int>(values.size()), columns = static_cast<int>(values[0].size());
  const auto at = [&](int i, int j) {
    // Beyond the border a value stands for its own neighbour, so that peaks on the edges and
    // corners of the surface are found too.
    return values[std::clamp(i, 0, rows - 1)][std::clamp(j, 0, columns - 1)];
  };
  // The comparison below admits equals, so a plateau yields a peak for each of its inner places
  // rather than none.
  std::vector<GridPeak> peaks;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      if (at(i, j) >= std::max({at(i - 1, j), at(i + 1, j), at(i, j - 1), at(i, j + 1)}))
        peaks.push_back({at(i, j), {i, j}});
  std::ranges::stable_sort(peaks, std::greater(), &GridPeak::value);
  return peaks;
}

// Takes the distance at equal parameters on the whole grid, then refines the local peaks between
// the grid lines, as the true maximum seldom lies on a grid point.
double LargestSurfaceDeviation(const ParametricSurface& source, const NurbsSurfaceData& fit) {
  const auto distance = [&](const VKMSurParam& at) {
    return source.EvalPoint(at).DistanceTo(fit.EvalPoint(at));
  };
  const std::vector<double> places[] = {ProbingPlaces(source, fit, 0),
                                        ProbingPlaces(source, fit, 1)};
  std::vector<std::vector<double>> values;
  for (const double u : places[0]) {
    values.emplace_back();
    for (const double v : places[1]) values.back().push_back(distance({u, v}));
  }

  double largest = 0;
  for (auto [value, index] : LocalPeaks(values)) {
    // The peaks come in falling order, so once one is too low to matter the rest are as well. Its
    // own value still counts, which covers a fit whose highest peak is within rounding.
    if (value <= kPeakShare * largest || value <= kNumericalEpsilon) {
      largest = std::max(largest, value);
      break;
    }
    VKMSurParam at(places[0][index[0]], places[1][index[1]]);
    // Climbs along u, v, u, v, each time with the other parameter held.
    for (int climb = 0; climb < 2 * kClimbingRounds; ++climb) {
      const int direction = climb % 2;
      const std::vector<double>& line = places[direction];
      // Reaches one grid step to either side of the grid peak, or to one side at a border. It
      // stays around the grid peak in the second round too.
      const VKMCrvLimits around(line[std::max(index[direction] - 1, 0)],
                                line[std::min<int>(index[direction] + 1, line.size() - 1)]);
      const auto along = [&](double t) {
        VKMSurParam moved = at;
        moved[direction] = t;
        return distance(moved);
      };
      value = ClimbPeak(along, around, around.GetSpan() / 2, at[direction], value);
    }
    largest = std::max(largest, value);
  }
  return largest;
}

// Empty unless the surface is a NURBS, which is cut to the limits, or a plane. Four corners and
// degree 1 both ways reproduce a plane, since its points depend linearly on the parameters.
std::optional<NurbsSurfaceData> ExactForm(const VKMSurface& surface, const VKMSurLimits& limits) {
  if (const auto* nurbs = dynamic_cast<const VKMNurbsSurface*>(&surface))
    return nurbs->GetShape().Segment(limits);
  const AnalyticSurface* analytic = surface.GetAnalyticSurface();
  if (!analytic || analytic->GetKind() != AnalyticSurface::Kind::Plane) return std::nullopt;
  std::vector<VKMMathPoint> corners;
  // The poles run through v first: (0,0), (0,1), (1,0), (1,1).
  for (const double u : {0, 1})
    for (const double v : {0, 1}) corners.push_back(surface.EvalPoint(limits.At(u, v)));
  return NurbsSurfaceData({1, false, 1, limits[0]}, {1, false, 1, limits[1]}, std::move(corners));
}

}  // namespace
}  // namespace vkm

int VKMSurFittingToNurbsSur::Run() {
  _result.reset();
  _deviation = -1;
  if (!vkm::HasExtent(_limits[0]) || !vkm::HasExtent(_limits[1])) return 1;
  // A count left open enters the product as 1. So 1024 by 64 patches, 65,536 in all, still pass,
  // while 1024 by 65 do not.
  if (std::max(_patchCounts[0], _patchCounts[1]) > kMaxPatchCount ||
      static_cast<long long>(std::max(_patchCounts[0], 1)) * std::max(_patchCounts[1], 1) >
          kMaxPatchTotal) {
    return 2;
  }

  const auto settings = {_degrees[0], _degrees[1], _patchCounts[0], _patchCounts[1]};
  // The largest setting is not positive only when all four are open; a single prescribed degree or
  // count already rules out the exact form, which might not honour it.
  if (std::max(settings) <= 0) _result = vkm::ExactForm(_surface, _limits);
  if (_result) {
    _deviation = 0;
    return 0;
  }

  const double tolerance = _tolerance > 0 ? _tolerance : _factory.GetResolution();
  // With both degrees and both counts prescribed, a stricter tolerance can add neither patches nor
  // degree, so one attempt has to do.
  const int attempts = std::min(settings) > 0 ? 1 : vkm::kMaxAttempts;
  for (int attempt = 0; attempt < attempts && !(_result && _deviation <= tolerance); ++attempt) {
    // Runs through 1, 2, 4, 8: the share of the tolerance falls from 0.4 to 0.2, 0.1 and 0.05,
    // while the line steps rise from 6 to 12, 24 and 48.
    const int fineness = 1 << attempt;
    const auto knotsAlong = [&](int direction) {
      const vkm::FitRequest request{vkm::kFirstToleranceShare * tolerance / fineness,
                                    _degrees[direction], _patchCounts[direction]};
      return vkm::ChooseKnotsAlong(_surface, _limits, direction, vkm::kFirstLineSteps * fineness,
                                   request);
    };
    const auto fit = vkm::FitSurfaceOnKnots(_surface, knotsAlong(0), knotsAlong(1));
    const double deviation = vkm::LargestSurfaceDeviation(_surface, fit);
    // A stricter attempt may still come out worse, so the earlier fit stays unless the new one is
    // closer. The first fit is taken whatever its deviation.
    if (_result && deviation >= _deviation) continue;
    _result = fit;
    _deviation = deviation;
  }
  return 0;
}

VKMNurbsSurface* VKMSurFittingToNurbsSur::GetResult() const {
  return _result ? _factory.CreateNurbsSurface(*_result) : nullptr;
}

VKMSurFittingToNurbsSur* VKMPGMCreateSurFittingToNurbsSur(VKMGeoFactory* factory,
                                                          const VKMSoftwareConfiguration*,
                                                          const VKMSurface* surface,
                                                          const VKMSurLimits& limits,
                                                          double tolerance, int, int) {
  if (!factory || !surface) return nullptr;
  return new VKMSurFittingToNurbsSur(*factory, *surface, limits, tolerance);
}
