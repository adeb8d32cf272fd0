/*
 * Finds where a curve meets a plane and where a line meets a surface. Each intersector prepares
 * its partition in the constructor and reuses it for each Intersect call. The curve case samples
 * signed heights at stations, isolates their zeros and passes them through AddWithinLimits. The
 * line case first rescales to unit speed, then either solves a polynomial for a simple analytic
 * surface or searches the cells of a partition, and finally scales the parameters back. In both,
 * stretches that lie in the surface are told apart from isolated hits.
 */
#include "platform/geometry/measure/Intersections.h"

#include "platform/geometry/internal/CurvePartition.h"
#include "platform/geometry/internal/IsolatedZeros.h"
#include "platform/geometry/internal/Require.h"
#include "platform/geometry/internal/SurfacePartition.h"
#include "platform/geometry/measure/SurfaceDistance.h"
#include "platform/geometry/plain/AnalyticSurface.h"

namespace vkm {
namespace {

using Kind = AnalyticSurface::Kind;

/// A part of a curve in the surface is a point up to this many tolerances long, then a stretch.
constexpr double kLongestPoint = 100;

/// Adds the hit of a point on the whole surface, unless it lies outside the limits, as the far
/// half of a cone does.
void AddWithinLimits(const AnalyticSurface& surface, const std::optional<VKMSurLimits>& limits,
                     double tolerance, double t, const VKMMathPoint& point,
                     std::vector<CurveSurfaceHit>& hits) {
  VKMSurParam at = surface.Project(point, limits ? limits->At(0.5, 0.5) : VKMSurParam());
  if (limits) {
    // The point counts as inside if clamping moves it by at most two tolerances. With a tolerance
    // of 0.001, a point 0.0015 beyond the border is kept with the border's parameter, and one
    // 0.0025 beyond is dropped. The hit keeps the unclamped point.
    at = limits->Clamp(at);
    if (surface.EvalPoint(at).DistanceTo(point) > 2 * tolerance) return;
  }
  hits.push_back({t, at, point});
}

/// The ends and the turning points of the pieces that come near a plane.
std::vector<Station> StationsAlong(const CurvePartition& partition, const VKMMathPlane& plane,
                                   double tolerance) {
  const VKMMathVector& normal = plane.GetNormal();
  const double level = Dot(plane.GetOrigin().AsVector(), normal);
  // Compares the box's span along the normal with the plane's level. For level 5 and tolerance
  // 0.1, a box that spans 5.2 to 6 is apart, since 5.2 > 5.1.
  const auto isApart = [&](const VKMMathBox& box) {
    return Reach(box, normal) < level - tolerance || -Reach(box, -normal) > level + tolerance;
  };

  std::vector<Station> stations;
  partition.Boxes().Search(
      [&](const VKMMathBox& box) { return isApart(box) ? 1.0 : 0.0; }, 0.0,
      [&](int index) {
        const CurvePiece& piece = partition.Pieces()[index];
        // Marks where this piece's stations begin, so that the flatness test below ignores those
        // of earlier pieces.
        const size_t first = stations.size();
        stations.push_back({piece.range.GetLow(), plane.SignedDistanceTo(piece.start.point)});
        partition.FindTurns(piece, normal, [&](double t) {
          stations.push_back({t, plane.SignedDistanceTo(partition.Curve().EvalPoint(t))});
        });
        stations.push_back({piece.range.GetHigh(), plane.SignedDistanceTo(piece.end.point)});
        // The flag sits on the last station of a piece and speaks for the whole piece. With a
        // tolerance of 0.001 the chord must exceed 0.1; a shorter piece in the plane is left to
        // count as a point.
        stations.back().lying =
            piece.start.point.DistanceTo(piece.end.point) > kLongestPoint * tolerance &&
            std::all_of(stations.begin() + first, stations.end(),
                        [&](const Station& at) { return std::abs(at.height) <= tolerance; });
      });
  return stations;
}

/// Coefficients by rising power.
struct Polynomial {
  std::vector<double> coefficients;

  // Horner's scheme for value and derivative at once; the derivative step needs the value from
  // before the update. For coefficients 1, 2, 3 at t = 2 the pairs run (3, 0), (8, 3), (17, 14).
  Slope operator()(double t) const {
    Slope result{0, 0};
    for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c)
      result = {result.value * t + *c, result.derivative * t + result.value};
    return result;
  }

  /// The ends of the range, and between them the parameters at which the polynomial turns.
  std::vector<double> MonotoneCuts(const VKMCrvLimits& range) const {
    // Recurses on the derivative, whose own cuts bracket its zeros one at a time; two or fewer
    // coefficients end the recursion, since a straight line has no turns. For t^2 - 1 on -2 to 2,
    // the derivative 2t goes from -4 to 4, so the cuts are -2, 0 and 2.
    std::vector<double> cuts{range.GetLow()};
    if (coefficients.size() > 2) {
      Polynomial derivative;
      for (size_t i = 1; i < coefficients.size(); ++i)
        derivative.coefficients.push_back(static_cast<double>(i) * coefficients[i]);
      const std::vector<double> brackets = derivative.MonotoneCuts(range);
      for (size_t i = 1; i < brackets.size(); ++i) {
        const double atLow = derivative(brackets[i - 1]).value;
        const double atHigh = derivative(brackets[i]).value;
        // Only a change of sign is a turn. Where the derivative merely touches zero, the
        // polynomial goes on in the same direction and needs no cut.
        if ((atLow < 0) != (atHigh < 0))
          cuts.push_back(SolveBracketed(derivative, {brackets[i - 1], brackets[i]}, atLow, atHigh));
      }
    }
    cuts.push_back(range.GetHigh());
    return cuts;
  }
};

/// An analytic surface seen along the line `origin + t direction`, both given in its frame.
class ImplicitAlongLine {
public:
  ImplicitAlongLine(const AnalyticSurface& surface, const VKMMathVector& origin,
                    const VKMMathVector& direction)
      : _surface(surface), _origin(origin), _direction(direction) {}

  /// The signed distance; of a cone, from the nearer of its two halves.
  double Height(double t) const {
    const VKMMathVector at = _origin + t * _direction;
    const double out = std::hypot(at.x, at.y);
    const double radius = _surface.GetRadius();
    if (_surface.GetKind() == Kind::Plane) return at.z;
    if (_surface.GetKind() == Kind::Sphere) return at.Norm() - radius;
    if (_surface.GetKind() == Kind::Torus)
      return std::hypot(out - radius, at.z) - _surface.GetMinorRadius();
    // The remaining kinds share the cone's formula; with a half angle of zero it reduces to out -
    // radius. The absolute value folds the far half over: with radius 2, 45 degrees and z = -5 the
    // wall is at distance 3 from the axis.
    const double angle = _surface.GetHalfAngle();
    return (out - std::abs(radius + at.z * std::tan(angle))) * std::cos(angle);
  }

  /// The implicit equation, which has the sign of the height. The origin is perpendicular to the
  /// direction.
  Polynomial Equation() const {
    const double radius = _surface.GetRadius();
    // Coefficients of the squared distance from the axis, x^2 + y^2, as a quadratic in t.
    const double out[] = {Square(_origin.x) + Square(_origin.y),
                          2 * (_origin.x * _direction.x + _origin.y * _direction.y),
                          Square(_direction.x) + Square(_direction.y)};
    if (_surface.GetKind() == Kind::Plane) return {{_origin.z, _direction.z}};
    // The linear term is zero and the leading one is 1 only because the origin is perpendicular to
    // a direction of unit length. The torus below relies on the same.
    if (_surface.GetKind() == Kind::Sphere) return {{_origin.SquareNorm() - Square(radius), 0, 1}};
    if (_surface.GetKind() == Kind::Torus) {
      // Expands (|p|^2 + R^2 - r^2)^2 - 4 R^2 (x^2 + y^2). For R = 3, r = 1 and a line along the x
      // axis through the centre, sum is 8 and ring is 36, which gives t^4 - 20 t^2 + 64 with zeros
      // at 2, 4 and their negatives.
      const double sum = _origin.SquareNorm() + Square(radius) - Square(_surface.GetMinorRadius());
      const double ring = 4 * Square(radius);
      return {{Square(sum) - ring * out[0], -ring * out[1], 2 * sum - ring * out[2], 0, 1}};
    }
    const double slope = std::tan(_surface.GetHalfAngle());
    // The wall's radius is linear in t. Its square loses the sign, so the equation also vanishes
    // on the far half of a cone, and AddWithinLimits has to sort those hits out.
    const double wall[] = {radius + _origin.z * slope, _direction.z * slope};
    return {{out[0] - Square(wall[0]), out[1] - 2 * wall[0] * wall[1], out[2] - Square(wall[1])}};
  }

private:
  const AnalyticSurface& _surface;
  VKMMathVector _origin;
  VKMMathVector _direction;
};

/// A line of unit speed, with the part of it that counts.
struct Probe {
  LinearCurve line;
  // Measured in length along the line, not in the caller's parameter; it may be infinite.
  VKMCrvLimits range;
};

// Without limits the surface must be a plane, because the other kinds read the limits to bound the
// search. The constructor of LineSurfaceIntersector ensures this.
std::vector<CurveSurfaceHit> PierceAnalytic(const AnalyticSurface& surface,
                                            const std::optional<VKMSurLimits>& limits,
                                            const Probe& probe, double tolerance) {
  const VKMMathPlane& frame = surface.GetFrame();
  const auto inFrame = [&](const VKMMathVector& vector) {
    const VKMMathVector2D flat = frame.ProjectVector(vector);
    return VKMMathVector(flat.x, flat.y, Dot(vector, frame.GetNormal()));
  };
  const VKMMathVector direction = inFrame(probe.line.velocity);
  // Counting from the point nearest to the frame keeps the coefficients small.
  const double shift = Dot(frame.GetOrigin() - probe.line.origin, probe.line.velocity);
  // The line's point nearest to the frame's origin, hence perpendicular to the direction as
  // Equation requires. From here on t counts from that point, and adding shift returns to the
  // probe's parameter.
  const VKMMathVector origin = inFrame(probe.line.EvalPoint(shift) - frame.GetOrigin());

  // The search reaches well beyond every point of the surface that can be hit.
  double reach = surface.GetRadius() + surface.GetMinorRadius() + 1;
  if (surface.GetKind() == Kind::Plane) {
    // A line parallel to the plane gives no hits, even if it lies in it. The exit also keeps the
    // division below away from zero.
    if (std::abs(direction.z) <= kNumericalEpsilon) return {};
    reach += (std::abs(origin.z) + tolerance) / std::abs(direction.z);
  } else {
    reach += std::max(-limits->GetLow().GetV(), limits->GetHigh().GetV());
  }
  // Cuts an infinite probe down to a finite interval, which the polynomial needs for its cuts. If
  // the probe's own range ends before the surface's reach, the interval comes out empty and there
  // are no hits.
  const double low = std::max(-2 * reach, probe.range.GetLow() - shift);
  const double high = std::min(2 * reach, probe.range.GetHigh() - shift);
  if (low > high) return {};

  const ImplicitAlongLine implicit(surface, origin, direction);
  const Polynomial equation = implicit.Equation();
  std::vector<Station> stations;
  // The turns of the equation place the stations, but their heights are true distances, so that
  // they can be compared with the tolerance. Between neighbouring stations the equation is
  // monotone and crosses zero at most once.
  for (const double t : equation.MonotoneCuts({low, high}))
    stations.push_back({t, implicit.Height(t)});
  // Applies when the whole interval lies in the surface, as for a line along the wall of a
  // cylinder, where the equation is constant.
  stations.back().lying = high - low > kLongestPoint * tolerance &&
                          std::ranges::all_of(stations, [&](const Station& at) {
                            return std::abs(at.height) <= tolerance;
                          });

  std::vector<CurveSurfaceHit> hits;
  for (const double t : IsolatedZeros(stations, tolerance, equation))
    AddWithinLimits(surface, limits, tolerance, t + shift, probe.line.EvalPoint(t + shift), hits);
  return hits;
}

/// Finds where a line meets the cells of a surface, as the zeros of their distance from it.
class CellPiercer {
public:
  // Holds references to the surface, the partition and the probe, which must outlive it. The
  // section plane is normal to the unit velocity at the line's origin, so a signed distance from
  // it is a parameter on the line. Contacts pile up in the object, so one object serves one Run.
  CellPiercer(const ParametricSurface& surface, const VKMSurLimits& limits,
              const SurfacePartition& partition, const Probe& probe, double tolerance)
      : _surface(surface),
        _distance(surface, limits),
        _partition(partition),
        _probe(probe),
        _section(probe.line.origin, probe.line.velocity),
        _tolerance(tolerance) {}

  std::vector<CurveSurfaceHit> Run() {
    _partition.Boxes().Search([&](const VKMMathBox& box) { return Misses(box) ? 1.0 : 0.0; }, 0.0,
                              [&](int index) {
                                const SurfaceCell& cell = _partition.Cells()[index];
                                // The cell's diagonal is handed down unchanged through all
                                // halvings; it scales the steps by which contacts are later
                                // compared.
                                Search(cell.range, cell.box.GetDiagonal().Norm(), 0);
                              });
    // AreOne expects its second contact not to come before the first, and duplicates must be
    // neighbours to be merged.
    std::ranges::stable_sort(_contacts, {}, &Contact::t);

    std::vector<Contact> distinct;
    for (const Contact& contact : _contacts) {
      // This needs _grazes from the complete search. If the line was steep to all parts, it cannot
      // run within the surface and the costly test is skipped.
      if (_grazes && IsOnStretch(contact)) continue;
      if (distinct.empty() || !AreOne(distinct.back(), contact))
        distinct.push_back(contact);
      else if (contact.gap < distinct.back().gap)
        distinct.back() = contact;
    }
    // The ends of the range are applied only after merging. For a range of 0 to 10 and a tolerance
    // of 0.01, a contact at 10.005 is kept, and Intersect later clamps it to 10.
    std::vector<CurveSurfaceHit> hits;
    for (const Contact& contact : distinct)
      if (std::abs(_probe.range.Clamp(contact.t) - contact.t) <= _tolerance)
        hits.push_back({contact.t, contact.at, _probe.line.EvalPoint(contact.t)});
    return hits;
  }

private:
  /// Halvings of a cell that the line grazes.
  static constexpr int kMaxDepth = 12;

  struct Contact {
    double t;
    VKMSurParam at;
    double gap;
    double cellSize;
  };

  /// The line's directions across a box's edges separate them if anything does.
  bool Misses(const VKMMathBox& box) const {
    for (int axis = 0; axis < 3; ++axis) {
      // The cross product is at most one long, so an extent along it is never stretched. Using the
      // full tolerance can therefore keep a box too many but not lose one.
      const VKMMathVector across = Cross(_probe.line.velocity, VKMMathVector::Axis(axis));
      const double level = Dot(_probe.line.origin.AsVector(), across);
      if (Reach(box, across) < level - _tolerance || -Reach(box, -across) > level + _tolerance)
        return true;
    }
    return false;
  }

  bool Misses(const SurfaceSamples& samples) const {
    // Seen along the line, a grazed cell is thin across its normal.
    const SurfaceJet& center = samples.jets[SurfaceSamples::kCount / 2];
    const VKMMathVector thin =
        Cross(center.du, center.dv).Across(_probe.line.velocity).Normalized();
    // If the extent across the line holds zero, clamping zero gives zero and this direction does
    // not separate. An extent of 0.3 to 0.8 clamps to 0.3, and beyond the tolerance that is a
    // miss.
    for (const VKMMathVector& across : {_section.GetFirstDirection(), _section.GetSecondDirection(),
                                        thin.Across(_probe.line.velocity)})
      if (std::abs(samples.Extent(_probe.line.origin, across).Clamp(0)) > _tolerance) return true;
    return false;
  }

  /// True when the line is so steep to the whole part that it can cross it only once.
  bool IsSteep(const SurfaceSamples& samples) const {
    double least = 1;
    double most = -1;
    for (const SurfaceJet& jet : samples.jets) {
      const double sine = Dot(Cross(jet.du, jet.dv).Normalized(), _probe.line.velocity);
      least = std::min(least, sine);
      most = std::max(most, sine);
    }
    // The smallest sine, taken with one common sign, must exceed the spread of the samples. Sines
    // from 0.6 to 0.8 pass, as 0.6 > 0.2; 0.1 to 0.5 fail, and so do mixed signs, for which the
    // left side is not positive.
    return std::max(least, -most) > most - least + kAngularEpsilon;
  }

  std::optional<Contact> ContactIn(const VKMSurLimits& range, double cellSize) const {
    const auto across = [&](const VKMMathVector& vector) {
      return vector - Dot(vector, _probe.line.velocity) * _probe.line.velocity;
    };
    // Removing the part along the line from the offset and both derivatives turns the distance
    // from a point into the distance from the whole line.
    const Minimum found = _partition.MinimizeIn(range, range.At(0.5, 0.5), [&](SurfaceJet jet) {
      jet.du = across(jet.du);
      jet.dv = across(jet.dv);
      return HalfSquare(across(jet.point - _probe.line.origin), jet,
                        RoundingAt(jet.point) + RoundingAt(_probe.line.origin));
    });
    const double gap = std::sqrt(2 * found.value);
    // Written as a negation so that a gap that is not a number is rejected as well.
    if (!(gap <= _tolerance)) return std::nullopt;
    return Contact{_section.SignedDistanceTo(_surface.EvalPoint(found.at)), found.at, gap,
                   cellSize};
  }

  void Search(const VKMSurLimits& range, double cellSize, int depth) {
    const SurfaceSamples samples(_surface, range);
    if (Misses(samples)) return;
    const bool steep = IsSteep(samples);
    // Set before the exits below, so that even a grazed part without a contact switches on the
    // stretch test in Run.
    _grazes = _grazes || !steep;
    const std::optional<Contact> contact = ContactIn(range, cellSize);
    const bool tiny =
        samples.Extent({}, _probe.line.velocity).GetSpan() <= kLongestPoint * _tolerance;
    // A steep part holds one crossing at most, so one minimum settles it. A grazed part is split
    // into quarters until its contact spans no more than 100 tolerances along the line or the
    // depth runs out.
    if (steep || depth == kMaxDepth || (contact && tiny)) {
      if (contact) _contacts.push_back(*contact);
      return;
    }
    // A contact inside a stretch is dropped without a record, which also spares splitting the part
    // all along the stretch.
    if (contact && IsOnStretch(*contact)) return;
    for (const VKMSurLimits& half : SplitAt(range, 0, range[0].At(0.5)))
      for (const VKMSurLimits& quarter : SplitAt(half, 1, range[1].At(0.5)))
        Search(quarter, cellSize, depth + 1);
  }

  bool IsOnSurface(double t, const VKMSurParam& near) const {
    // Refines from a nearby parameter instead of searching the whole surface, so `near` has to
    // belong to the same part of it.
    const auto foot = _distance.Refine(_probe.line.EvalPoint(t), near);
    return foot && foot->distance <= _tolerance;
  }

  bool IsOnStretch(const Contact& contact) const {
    // For a cell size of 1.6, points 0.1 and 0.05 away are tested on each side. One side is
    // enough, so that the end of a stretch is recognised too.
    const double step = contact.cellSize / 16;
    for (const double way : {-step, step})
      if (IsOnSurface(contact.t + way, contact.at) && IsOnSurface(contact.t + way / 2, contact.at))
        return true;
    return false;
  }

  /// Neighbouring cells find the same crossing, and many find one touch.
  bool AreOne(const Contact& first, const Contact& second) const {
    const double apart = second.t - first.t;
    // Close contacts merge at once. Others merge only within a quarter of the cell size, and only
    // if the line's point halfway between them is on the surface; two real crossings with a gap
    // between them stay apart.
    return apart <= 2 * _tolerance ||
           (apart < first.cellSize / 4 && IsOnSurface(first.t + apart / 2, first.at));
  }

  const ParametricSurface& _surface;
  SurfaceDistance _distance;
  const SurfacePartition& _partition;
  const Probe& _probe;
  VKMMathPlane _section;
  double _tolerance;
  std::vector<Contact> _contacts;
  bool _grazes = false;
};

}  // namespace

CurvePlaneIntersector::CurvePlaneIntersector(const ParametricCurve& curve,
                                             const VKMCrvLimits& limits, double tolerance)
    : _partition(std::make_shared<CurvePartition>(curve, limits)), _tolerance(tolerance) {}

std::vector<CurveSurfaceHit> CurvePlaneIntersector::Intersect(
    const VKMMathPlane& plane, const std::optional<VKMSurLimits>& limits) const {
  const AnalyticSurface surface = AnalyticSurface::Plane(plane);
  const ParametricCurve& curve = _partition->Curve();
  const std::vector<Station> stations = StationsAlong(*_partition, plane, _tolerance);
  std::vector<double> zeros = IsolatedZeros(stations, _tolerance, [&](double t) {
    const CurveJet jet = curve.Eval(t);
    return Slope{plane.SignedDistanceTo(jet.point), Dot(jet.first, plane.GetNormal())};
  });

  // The two ends of a closed curve are one point, and none if a stretch arrives at either.
  const VKMMathPoint& start = _partition->Pieces().front().start.point;
  if (start.DistanceTo(_partition->Pieces().back().end.point) <= _tolerance &&
      plane.DistanceTo(start) <= _tolerance && !zeros.empty()) {
    const auto isOff = [&](const Station& at) { return std::abs(at.height) > _tolerance; };
    const auto firstOff = std::ranges::find_if(stations, isOff);
    const auto lastOff = std::find_if(stations.rbegin(), stations.rend(), isOff);
    // If no station is off the plane, the zeros stay as they are, and neither iterator may be
    // read.
    if (firstOff != stations.end()) {
      // A zero after the last station off the plane belongs to the closing point. A circle from 0
      // to 2 pi that starts in a plane through its centre has zeros 0, pi and 2 pi; the last is
      // removed as a repeat of the first.
      const bool hasLast = zeros.back() > lastOff->t;
      const bool endsInStretch =
          std::any_of(stations.rbegin(), lastOff, [](const Station& at) { return at.lying; });
      if (hasLast) zeros.pop_back();
      if (endsInStretch && zeros.front() < firstOff->t) zeros.erase(zeros.begin());
    }
  }

  std::vector<CurveSurfaceHit> hits;
  for (const double t : zeros)
    AddWithinLimits(surface, limits, _tolerance, t, curve.EvalPoint(t), hits);
  return hits;
}

LineSurfaceIntersector::LineSurfaceIntersector(const ParametricSurface& surface,
                                               const std::optional<VKMSurLimits>& limits,
                                               double tolerance)
    : _surface(&surface), _limits(limits), _tolerance(tolerance) {
  const AnalyticSurface* analytic = surface.GetAnalyticSurface();
  // Only a plane can do without limits, because its search bounds itself from the line's slope.
  Require(limits ? limits->IsFinite() : analytic && analytic->GetKind() == Kind::Plane,
          "A surface needs finite limits.");
  // Without a partition Intersect dereferences the analytic surface. That holds because each case
  // that skips this line has one.
  if (limits && !(analytic && analytic->IsSingleSheet(*limits)))
    _partition = std::make_shared<SurfacePartition>(surface, *limits);
}

std::vector<CurveSurfaceHit> LineSurfaceIntersector::Intersect(
    const LinearCurve& line, const std::optional<VKMCrvLimits>& limits) const {
  const double speed = line.velocity.Norm();
  Require(std::isfinite(speed + line.origin.AsVector().SquareNorm()), "A line is not finite.");
  // Has to come before the division by the speed: a line that does not move has no crossings.
  if (speed == 0) return {};
  const VKMCrvLimits range = limits.value_or(VKMCrvLimits(-VKMMathInfinite, VKMMathInfinite));
  // Dividing the velocity and multiplying the range by the speed keeps the same points. With speed
  // 2, a range of 0 to 3 becomes 0 to 6, and a hit at 4 is returned as parameter 2.
  const Probe probe{{line.origin, line.velocity / speed},
                    {range.GetLow() * speed, range.GetHigh() * speed}};
  std::vector<CurveSurfaceHit> hits =
      _partition ? CellPiercer(*_surface, *_limits, *_partition, probe, _tolerance).Run()
                 : PierceAnalytic(*_surface->GetAnalyticSurface(), _limits, probe, _tolerance);
  for (CurveSurfaceHit& hit : hits) hit.curveParameter = range.Clamp(hit.curveParameter / speed);
  return hits;
}

}  // namespace vkm
