#include <algorithm>
#include <optional>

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
    const VKMCldStructCylinder fitted(Radius(origin, axis), origin, axis, height);

    const VKMCldCriterionTolZone criterion(_envelope.criterion);
    const int sliceCount =
        std::min(static_cast<int>(_points.size()) / kFewestSlicePoints, kMostSlices);
    // The fitted axis is a candidate too: the centres of slices that are arcs stray from the axis,
    // and every chord between them can be worse.
    VKMCldStructCylinder best = fitted;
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
    return best;
  }

private:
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
        best.emplace(radius, origin, Dot(unit, previousAxis) < 0 ? -unit : unit,
                     fitted.GetHeight());
      }
    }
    return best;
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
