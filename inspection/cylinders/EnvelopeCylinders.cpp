#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "VKMCldCriterionTolZone.h"
#include "VKMCldGTCServices.h"
#include "VKMCldMCCylinderOper.h"
#include "VKMCldMICylinderOper.h"
#include "inspection/characteristics/Feature.h"

namespace {

using Points = std::vector<VKMMathPoint>;

/// A cylinder has five degrees of freedom.
constexpr int kFewestCylinderPoints = 5;
constexpr int kMostSlices = 100;
constexpr int kFewestSlicePoints = 10;
constexpr int kMaxPasses = 10;
constexpr double kSteadyAxisDegrees = 0.005;
/// The first and the last bound of a polishing step, as shares of the cylinder's size.
constexpr double kFirstPolishBound = 1e-4;
constexpr double kLastPolishBound = 1e-13;
constexpr int kMostPolishSteps = 200;
/// The points whose distances model the envelope at each step, the worst first.
constexpr std::size_t kMostPolishPoints = 48;

/// What tells the two cylinders apart.
struct Envelope {
  /// Whether a point at distance `a` from the axis bounds the cylinder more than one at `b`, which
  /// is also whether `a` is the worse radius.
  bool IsTighter(double a, double b) const { return isOutside ? a > b : a < b; }

  const char* criterion;
  bool isOutside;
  double radiusOfNoPoint;
};

constexpr Envelope kCircumscribed{VKMCldCriterionTolZone::kMinimumCircumscribed, true, 0};
constexpr Envelope kInscribed{VKMCldCriterionTolZone::kMaximumInscribed, false, VKMdoubleMax};

/// Shift along two sides of an axis, then tilt towards them as the move of a point one height
/// along it.
using Move = std::array<double, 4>;

/// The move within `bound` of each coordinate that makes the largest of the affine values
/// `value[i] + slope[i] · move` least: the linear programme, by the simplex method on a dense
/// tableau with Bland's rule. Its variables are the move plus `bound` and how far the largest
/// value falls below a ceiling that no move exceeds, so that no move at all is a start.
Move LeastLargest(const std::vector<double>& value, const std::vector<Move>& slope, double bound) {
  constexpr int kMoves = 4;
  constexpr int kColumns = kMoves + 1;  // the shifted move, then the fall
  const int rows = static_cast<int>(value.size()) + kMoves;
  double ceiling = -VKMdoubleMax;
  for (std::size_t i = 0; i < value.size(); ++i) {
    double reach = 0;
    for (const double s : slope[i]) reach += std::abs(s);
    ceiling = std::max(ceiling, value[i] + bound * reach);
  }
  // Rows of [coefficients of the columns, then of the slacks, then the right-hand side].
  const int width = kColumns + rows + 1;
  std::vector<double> tableau(static_cast<std::size_t>((rows + 1) * width), 0.0);
  const auto at = [&](int row, int column) -> double& {
    return tableau[static_cast<std::size_t>(row * width + column)];
  };
  std::vector<int> basis(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    if (i < static_cast<int>(value.size())) {
      double sum = 0;
      for (int k = 0; k < kMoves; ++k) {
        at(i, k) = slope[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
        sum += at(i, k);
      }
      at(i, kMoves) = 1;
      at(i, width - 1) = std::max(0.0, ceiling - value[static_cast<std::size_t>(i)] + bound * sum);
    } else {
      at(i, i - static_cast<int>(value.size())) = 1;
      at(i, width - 1) = 2 * bound;
    }
    at(i, kColumns + i) = 1;
    basis[static_cast<std::size_t>(i)] = kColumns + i;
  }
  at(rows, kMoves) = -1;  // the objective row: the fall, to be made as large as it goes
  constexpr int kMostPivots = 10000;
  for (int pivot = 0; pivot < kMostPivots; ++pivot) {
    int entering = -1;
    for (int column = 0; column < width - 1 && entering < 0; ++column) {
      if (at(rows, column) < -1e-14) entering = column;
    }
    if (entering < 0) break;
    int leaving = -1;
    double ratio = VKMdoubleMax;
    for (int i = 0; i < rows; ++i) {
      if (at(i, entering) <= 1e-14) continue;
      const double candidate = at(i, width - 1) / at(i, entering);
      if (candidate < ratio ||
          (candidate == ratio &&
           basis[static_cast<std::size_t>(i)] < basis[static_cast<std::size_t>(leaving)])) {
        ratio = candidate;
        leaving = i;
      }
    }
    if (leaving < 0) break;  // unbounded, which the bounds rule out
    const double scale = at(leaving, entering);
    for (int column = 0; column < width; ++column) at(leaving, column) /= scale;
    for (int i = 0; i <= rows; ++i) {
      if (i == leaving || at(i, entering) == 0) continue;
      const double factor = at(i, entering);
      for (int column = 0; column < width; ++column) at(i, column) -= factor * at(leaving, column);
    }
    basis[static_cast<std::size_t>(leaving)] = entering;
  }
  Move move{};
  for (int i = 0; i < rows; ++i) {
    const int column = basis[static_cast<std::size_t>(i)];
    if (column < kMoves) move[static_cast<std::size_t>(column)] = at(i, width - 1);
  }
  for (double& coordinate : move) coordinate = std::clamp(coordinate - bound, -bound, bound);
  return move;
}

class EnvelopeSearch {
public:
  EnvelopeSearch(const Envelope& envelope, const VKMCldBody* body)
      : _envelope(envelope), _points(vkm::FloatPointsOf(body)) {}

  /// Stops at a value that is no better than `toBeat`, if that is given.
  double Radius(const VKMMathPoint& origin, const VKMMathVector& axis,
                std::optional<double> toBeat = {}) {
    double radius = _envelope.radiusOfNoPoint;
    if (axis.IsZero()) return radius;
    const VKMMathVector unit = axis.Normalized();
    for (auto point = _points.begin(); point != _points.end(); ++point) {
      const double distance = Cross(*point - origin, unit).Norm();
      if (!_envelope.IsTighter(distance, radius)) continue;
      radius = distance;
      if (toBeat && !_envelope.IsTighter(*toBeat, radius)) {
        // The point that ruled out this axis is likely to rule out the next.
        std::rotate(_points.begin(), point, point + 1);
        break;
      }
    }
    return radius;
  }

  VKMCldStructCylinder Run(VKMCldBody* body) {
    VKMMathPoint origin;
    VKMMathVector axis;
    double height = 0;
    if (std::ssize(_points) < kFewestCylinderPoints ||
        FAILED(VKMCldGTCServices::ComputeCylinderAxis(body, origin, axis, height, nullptr))) {
      return {};
    }
    const VKMCldStructCylinder given(Radius(origin, axis), origin, axis, height);
    // Points that leave an opening of half a turn about their own axis, as an arc of a bore, hold
    // no inscribed cylinder: the empty ones that they surround lie between the arc and its chord.
    if (!IsSurrounded(origin, axis.Normalized())) return {};
    // The slices are counted from the end where a search starts, and a turn may reverse the fitted
    // axis: the search starts from each end, and the better envelope of the two is the answer.
    std::optional<VKMCldStructCylinder> best;
    for (const bool isReversed : {false, true}) {
      const VKMCldStructCylinder found =
          InTheSenseOf(Search(body, FromAnEnd(given, isReversed)), given);
      if (found.GetAxis().IsZero()) continue;
      if (!best || _envelope.IsTighter(best->GetRayon(), found.GetRayon())) best = found;
    }
    return best ? *best : VKMCldStructCylinder();
  }

  /// The envelope found from the start `fitted`, whose origin lies at an end of the points.
  VKMCldStructCylinder Search(VKMCldBody* body, const VKMCldStructCylinder& fitted) {
    VKMMathPoint origin = fitted.GetOrigine();
    VKMMathVector axis = fitted.GetAxis();
    const double height = fitted.GetHeight();
    const VKMCldCriterionTolZone criterion(_envelope.criterion);
    const int sliceCount =
        std::min(static_cast<int>(_points.size()) / kFewestSlicePoints, kMostSlices);
    // The fitted axis is a candidate too: the centres of slices that are arcs stray from the axis,
    // and every chord between them can be worse. An inscribed cylinder about an axis that the
    // points do not surround is none, and any chord's is better.
    VKMCldStructCylinder best =
        IsSurrounded(origin, axis.Normalized()) ? fitted : VKMCldStructCylinder();
    for (int pass = 0; pass < kMaxPasses; ++pass) {
      const auto chord = BestChord(VKMCldGTCServices::ComputeRealAxeFromConic(
                                       body, origin, axis, height, sliceCount, &criterion),
                                   fitted, axis);
      if (!chord) break;
      if (_envelope.IsTighter(best.GetRayon(), chord->GetRayon())) best = *chord;
      if (chord->GetAxis().AngleTo(axis) <= kSteadyAxisDegrees) break;
      origin = chord->GetOrigine();
      axis = chord->GetAxis();
    }
    return Polished(best);
  }

private:
  /// `cylinder` along its axis, or against it where `isReversed`, with its origin level with the
  /// lowest of the points in that sense.
  VKMCldStructCylinder FromAnEnd(const VKMCldStructCylinder& cylinder, bool isReversed) const {
    const VKMMathVector unit =
        isReversed ? -cylinder.GetAxis().Normalized() : cylinder.GetAxis().Normalized();
    double lowest = VKMdoubleMax;
    for (const VKMMathPoint& point : _points) {
      lowest = std::min(lowest, Dot(point - cylinder.GetOrigine(), unit));
    }
    return {cylinder.GetRayon(), cylinder.GetOrigine() + lowest * unit, unit, cylinder.GetHeight()};
  }

  /// `found` along the sense of `given`, its origin level with that of `given`.
  VKMCldStructCylinder InTheSenseOf(const VKMCldStructCylinder& found,
                                    const VKMCldStructCylinder& given) {
    if (found.GetAxis().IsZero()) return found;
    const VKMMathVector unit =
        Dot(found.GetAxis(), given.GetAxis()) < 0 ? -found.GetAxis() : found.GetAxis();
    const VKMMathPoint origin =
        VKMCldGTCServices::ProjetedeASurVect(given.GetOrigine(), found.GetOrigine(), unit);
    return {Radius(origin, unit), origin, unit, found.GetHeight()};
  }

  /// The side along which the points spread most across `axis`, as a unit square to it, so that
  /// the bound of each polishing step lies as the points do on every copy.
  VKMMathVector SpreadSide(const VKMMathVector& axis) const {
    const VKMMathVector first = axis.AnyPerpendicular().Normalized();
    const VKMMathVector second = Cross(axis, first);
    // Summed in an order of their own, not the body's.
    Points points = _points;
    std::ranges::sort(points, {}, [](const VKMMathPoint& p) { return p.ToArray(); });
    double meanX = 0, meanY = 0;
    for (const VKMMathPoint& point : points) {
      meanX += Dot(point - points.front(), first);
      meanY += Dot(point - points.front(), second);
    }
    meanX /= static_cast<double>(points.size());
    meanY /= static_cast<double>(points.size());
    double xx = 0, xy = 0, yy = 0;
    for (const VKMMathPoint& point : points) {
      const double x = Dot(point - points.front(), first) - meanX;
      const double y = Dot(point - points.front(), second) - meanY;
      xx += x * x;
      xy += x * y;
      yy += y * y;
    }
    const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
    return std::cos(angle) * first + std::sin(angle) * second;
  }

  /// `cylinder` with its axis moved to where the envelope is tightest nearby: steps that solve the
  /// envelope's linear model over the points that may bound it, within a bound that grows after a
  /// step that tightens and shrinks after one that does not. The chords between slice centres
  /// land near that axis, but which comes nearest follows the points that round into each slice.
  VKMCldStructCylinder Polished(const VKMCldStructCylinder& cylinder) {
    if (cylinder.GetAxis().IsZero() || _points.empty()) return cylinder;
    const double size = std::max(cylinder.GetRayon(), cylinder.GetHeight());
    if (!(size > 0) || !std::isfinite(size)) return cylinder;
    const double height = std::max(cylinder.GetHeight(), size);
    const VKMMathPoint level = cylinder.GetOrigine();
    // The worst distance is the largest for the circumscribed cylinder, the smallest for the
    // inscribed one, whose sign then turns so that both are made least.
    const double sense = _envelope.isOutside ? 1 : -1;
    const auto worst = [&](const VKMMathPoint& origin, const VKMMathVector& axis) {
      return sense * Radius(origin, axis);
    };
    VKMMathVector axis = cylinder.GetAxis().Normalized();
    VKMMathPoint origin = cylinder.GetOrigine();
    double least = worst(origin, axis);
    double bound = kFirstPolishBound * size;
    const VKMMathVector spread = SpreadSide(axis);
    for (int step = 0; step < kMostPolishSteps && bound > kLastPolishBound * size; ++step) {
      const VKMMathVector side = (spread - Dot(spread, axis) * axis).Normalized();
      const VKMMathVector other = Cross(axis, side);
      std::vector<double> values;
      std::vector<Move> slopes;
      for (const VKMMathPoint& point : _points) {
        const VKMMathVector offset = point - origin;
        const double along = Dot(offset, axis);
        const VKMMathVector spoke = offset - along * axis;
        const double distance = spoke.Norm();
        if (!(distance > 0)) continue;
        const VKMMathVector outward = spoke / distance;
        const double acrossSide = Dot(outward, side), acrossOther = Dot(outward, other);
        const Move slope{-acrossSide, -acrossOther, -along / height * acrossSide,
                         -along / height * acrossOther};
        double reach = 0;
        for (const double s : slope) reach += std::abs(s);
        // Only a point that some move within the bound can make the worst takes part.
        if (sense * distance + 2 * bound * reach < least) continue;
        values.push_back(sense * distance);
        Move signedSlope;
        for (std::size_t k = 0; k < slope.size(); ++k) signedSlope[k] = sense * slope[k];
        slopes.push_back(signedSlope);
      }
      if (values.empty()) break;
      if (values.size() > kMostPolishPoints) {
        // The worst of them: another that overtakes them shows in the true value, and the bound
        // shrinks.
        std::vector<std::size_t> order(values.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::ranges::nth_element(order, order.begin() + kMostPolishPoints,
                                 [&](std::size_t a, std::size_t b) {
                                   return values[a] != values[b] ? values[a] > values[b] : a < b;
                                 });
        order.resize(kMostPolishPoints);
        std::vector<double> worstValues;
        std::vector<Move> worstSlopes;
        for (const std::size_t i : order) {
          worstValues.push_back(values[i]);
          worstSlopes.push_back(slopes[i]);
        }
        values = std::move(worstValues);
        slopes = std::move(worstSlopes);
      }
      const Move move = LeastLargest(values, slopes, bound);
      const VKMMathVector tilted =
          (axis + (move[2] / height) * side + (move[3] / height) * other).Normalized();
      const VKMMathPoint shifted = origin + move[0] * side + move[1] * other;
      const VKMMathPoint placed = shifted + Dot(level - shifted, tilted) * tilted;
      const double value = worst(placed, tilted);
      if (value < least && IsSurrounded(placed, tilted)) {
        least = value;
        axis = tilted;
        origin = placed;
        bound *= 2;
      } else {
        bound /= 4;
      }
    }
    if (!(least < worst(cylinder.GetOrigine(), cylinder.GetAxis()))) return cylinder;
    const VKMMathVector sensed = Dot(axis, cylinder.GetAxis()) < 0 ? -axis : axis;
    return {sense * least, origin, sensed, cylinder.GetHeight()};
  }

  /// The best cylinder about a line through two centres, in the sense of `previousAxis` and with
  /// its origin level with that of `fitted`.
  std::optional<VKMCldStructCylinder> BestChord(const Points& centres,
                                                const VKMCldStructCylinder& fitted,
                                                const VKMMathVector& previousAxis) {
    std::optional<VKMCldStructCylinder> best;
    for (std::size_t i = 0; i < centres.size(); ++i) {
      for (std::size_t j = i + 1; j < centres.size(); ++j) {
        const VKMMathVector unit = (centres[i] - centres[j]).Normalized();
        if (unit.IsZero()) continue;
        const VKMMathPoint origin =
            VKMCldGTCServices::ProjetedeASurVect(fitted.GetOrigine(), centres[i], unit);
        const double radius = best ? Radius(origin, unit, best->GetRayon()) : Radius(origin, unit);
        if (best && !_envelope.IsTighter(best->GetRayon(), radius)) continue;
        if (!IsSurrounded(origin, unit)) continue;
        best.emplace(radius, origin, Dot(unit, previousAxis) < 0 ? -unit : unit,
                     fitted.GetHeight());
      }
    }
    return best;
  }

  /// Whether the points surround the line through `origin` along the unit `unit`, as they must an
  /// inscribed cylinder's axis: seen along it, they leave no opening of half a turn. An empty
  /// cylinder beside the feature is empty as well, and away from the points it grows without bound.
  bool IsSurrounded(const VKMMathPoint& origin, const VKMMathVector& unit) const {
    if (_envelope.isOutside) return true;
    const VKMMathVector side = unit.AnyPerpendicular().Normalized();
    const VKMMathVector other = Cross(unit, side);
    std::vector<double> angles;
    angles.reserve(_points.size());
    for (const VKMMathPoint& point : _points) {
      const VKMMathVector offset = point - origin;
      const double x = Dot(offset, side), y = Dot(offset, other);
      if (x != 0 || y != 0) angles.push_back(std::atan2(y, x));
    }
    if (angles.size() < 3) return false;
    // An opening of half a turn leaves a run of half the sectors, less one, empty; without such a
    // run, as about a full ring, no sort is needed.
    constexpr int kSectors = 64;
    std::array<bool, kSectors> isFilled{};
    for (const double angle : angles) {
      const int sector = static_cast<int>((angle + VKMPI) / VKM2PI * kSectors);
      isFilled[static_cast<std::size_t>(std::clamp(sector, 0, kSectors - 1))] = true;
    }
    int emptyRun = 0, longestEmptyRun = 0;
    for (int k = 0; k < 2 * kSectors; ++k) {
      emptyRun = isFilled[static_cast<std::size_t>(k % kSectors)] ? 0 : emptyRun + 1;
      longestEmptyRun = std::max(longestEmptyRun, emptyRun);
    }
    if (longestEmptyRun < kSectors / 2 - 1) return true;
    std::ranges::sort(angles);
    double opening = angles.front() + VKM2PI - angles.back();
    for (std::size_t i = 1; i < angles.size(); ++i) {
      opening = std::max(opening, angles[i] - angles[i - 1]);
    }
    return opening < VKMPI;
  }

  const Envelope& _envelope;
  Points _points;
};

}  // namespace

void VKMCldMCCylinderOper::InitMCCylinder(VKMCldBody* body) {
  _cylinder = EnvelopeSearch(kCircumscribed, body).Run(body);
}

double VKMCldMCCylinderOper::ComputeRayon(const VKMCldBody* body) const {
  return EnvelopeSearch(kCircumscribed, body).Radius(_cylinder.GetOrigine(), _cylinder.GetAxis());
}

HRESULT VKMCldMCCylinderOper::InitCoordsAndThickness(const VKMCldBody* body, int& count,
                                                     float*& xyz) {
  if (!body) return E_INVALIDARG;
  const Points points = body->GetPoints();
  count = static_cast<int>(points.size());
  if (count == 0) return E_FAIL;
  xyz = new float[3 * points.size()];
  for (std::size_t i = 0; i < points.size(); ++i) points[i].CopyTo(xyz + 3 * i);
  return S_OK;
}

VKMCldMICylinderOper::~VKMCldMICylinderOper() = default;

void VKMCldMICylinderOper::InitMICylinder(VKMCldBody* body) {
  _cylinder = EnvelopeSearch(kInscribed, body).Run(body);
  // Points that do not surround an axis, as a half scan, let an empty cylinder grow past them: it
  // is then no inscribed cylinder, and it shows by exceeding the circumscribed one.
  if (_cylinder.GetAxis().IsZero()) return;
  const VKMCldStructCylinder outside = EnvelopeSearch(kCircumscribed, body).Run(body);
  if (_cylinder.GetRayon() > outside.GetRayon()) _cylinder = {};
}

double VKMCldMICylinderOper::ComputeRayon(const VKMCldBody* body) const {
  return EnvelopeSearch(kInscribed, body).Radius(_cylinder.GetOrigine(), _cylinder.GetAxis());
}

HRESULT VKMCldMICylinderOper::InitCoordsAndThickness(const VKMCldBody* body, int& count,
                                                     float*& xyz) {
  return VKMCldMCCylinderOper::InitCoordsAndThickness(body, count, xyz);
}
