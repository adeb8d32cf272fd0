/*
 * Builds a face on a support surface from closed loops of border arcs. Each loop is traced in the
 * parameter plane, unrolled across the periods, and sorted into rims that run round the surface,
 * outer loops and holes. The outer loop then comes from the one outer outline, from one or two
 * rims joined by a seam, or, on a whole sphere or torus, from seams laid between the holes. Its
 * polygon in the parameter plane decides into which period each hole must move before its edges
 * are built. New geometry is held in a scratch scope until the face exists, so a failure on the
 * way leaves nothing behind.
 */
#include "platform/modeler/reconstruction/internal/TrimmedFace.h"

#include <algorithm>

#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMLine.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/measure/CurveProjection.h"
#include "platform/math/VKMMathBox.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/reconstruction/internal/SeamRoute.h"
#include "platform/modeler/splines/core/SplineBasis.h"
#include "platform/topology/Builders.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/Topology.h"

namespace vkm {
namespace {

using Kind = AnalyticSurface::Kind;

/// An arc with its image in the parameter plane.
struct Side {
  // The curve and its samples have to move together. The arc stays, since it is the same in space
  // in whichever period its image lies.
  void Shift(const VKMMathVector2D& shift) {
    if (shift.IsZero()) return;
    trace = Translated(trace, {shift.x, shift.y, 0});
    for (VKMMathPoint2D& point : points) point += shift;
  }

  BorderArc arc;
  PlainCurve trace;
  Polyline2D points;  // in the direction of the loop
};

/// A closed path, unrolled: each side starts where the one before it ends.
struct Outline {
  void Shift(const VKMMathVector2D& shift) {
    for (Side& side : sides) side.Shift(shift);
  }

  /// Makes another side the first.
  void StartAt(int first) {
    // The sides that go to the back must follow on from the old end, one winding further. With
    // sides that start at 0, 2 and 4 and a winding of 2π, starting at side 1 gives 2, 4 and 6.28.
    for (int i = 0; i < first; ++i) sides[i].Shift(winding);
    std::ranges::rotate(sides, sides.begin() + first);
  }

  const VKMMathPoint2D& Start() const { return sides.front().points.front(); }

  Polyline2D Points() const {
    Polyline2D all;
    // A joint appears twice, as the end of one side and the start of the next; the two agree only
    // as closely as the traces do.
    for (const Side& side : sides) all.insert(all.end(), side.points.begin(), side.points.end());
    return all;
  }

  Polyline2D Vertices() const {
    Polyline2D vertices;
    for (const Side& side : sides) vertices.push_back(side.points.front());
    return vertices;
  }

  bool IsCounterClockwise() const {
    const Polyline2D points = Points();
    // Twice the signed area, as a fan of triangles from the first point; a unit square gives 2.
    // The closing edge would add nothing, as it ends at the fan's centre.
    double area = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
      area += Cross(points[i - 1] - points.front(), points[i] - points.front());
    }
    return area > 0;
  }

  std::vector<Side> sides;
  VKMMathVector2D winding;  // the periods from its start to its end
};

bool Encloses(const Polyline2D& polygon, const VKMMathPoint2D& point) {
  // The ray is slanted so that it does not run along borders of constant u or v. An odd number of
  // crossings means inside, and the joint rule of SegmentsCross keeps a vertex on the ray from
  // counting twice.
  constexpr VKMMathVector2D kFarAway(1e9, 0.37e9);
  bool isInside = false;
  for (std::size_t i = 0, previous = polygon.size() - 1; i < polygon.size(); previous = i++) {
    isInside ^= SegmentsCross(point, point + kFarAway, polygon[previous], polygon[i]);
  }
  return isInside;
}

class FaceTrimmer {
public:
  FaceTrimmer(VKMGeoFactory& factory, const Support& support)
      : _factory(factory),
        _support(support),
        _scratch(&factory),
        _template(&factory),
        _surface(*_scratch.Add(support.Create(factory))) {}

  VKMFace* Build(const std::vector<BorderPath>& loops, std::span<const VKMMathPoint> innerPoints) {
    for (const BorderPath& loop : loops) {
      std::optional<Outline> outline = Unroll(loop);
      if (!outline) return nullptr;
      // A rim ends whole periods away from its start, so it bounds no region of the plane by
      // itself. The other loops are told apart by their sense, so they must come with the face on
      // their left.
      const bool isRim = !outline->winding.IsZero();
      (isRim ? _rims : outline->IsCounterClockwise() ? _outers : _holes).push_back(*outline);
    }

    // The holes must be sorted out before this call, because the seams are laid to avoid them. It
    // also sets `_border`, which MoveInside needs, and puts the outer loop first in `_loops`.
    const bool isBounded = _rims.empty() ? AddOuterLoop() : AddBand(innerPoints);
    if (!isBounded) return nullptr;
    for (Outline& hole : _holes) {
      if (!MoveInside(hole)) return nullptr;
      _loops.push_back(BuildEdges(hole));
    }
    VKMFace* face = BuildFace(_surface, _loops);
    // From here on the geometry belongs to a finished face. Each earlier return lets the scratch
    // scope discard it.
    _scratch.KeepAll();
    FitSurfaceLimits(*face);
    return face;
  }

private:
  /// The whole periods that bring `point` next to `other`.
  VKMMathVector2D PeriodsTo(const VKMMathPoint2D& point, const VKMMathPoint2D& other) const {
    VKMMathVector2D shift;
    for (const int direction : {0, 1}) {
      const double period = _surface.GetPeriod(direction);
      // With a period of 2π, a point at 0.1 and another at 6.2, the difference rounds to one
      // period and the point moves to 6.38. A direction without a period keeps a shift of 0, which
      // also avoids dividing by it.
      if (period > 0) shift[direction] = period * std::round((other - point)[direction] / period);
    }
    return shift;
  }

  std::optional<Side> Trace(const BorderArc& arc) const {
    constexpr double kAccuracyInResolutions = 0.1;
    constexpr int kFewestChords = 16;
    const AnalyticSurface* plane = _support.As(Kind::Plane);
    // On a plane the curve can be carried over directly. Elsewhere it is projected, ten times
    // finer than the factory's resolution.
    const std::optional<PlainCurve> trace =
        plane ? TraceOnPlane(arc.curve, plane->GetFrame())
              : ProjectCurve(AsParametric(arc.curve), arc.limits, _surface, _surface.GetMaxLimits(),
                             kAccuracyInResolutions * _factory.GetResolution());
    if (!trace) return std::nullopt;
    Side side{arc, *trace, {}};
    // Breaks in the trace add chords: 3 of them give 19 chords and 20 points. The samples serve
    // only for tests of position; the edges use the trace itself.
    const int chords = kFewestChords + std::ssize(AsParametric(*trace).GetBreaks(arc.limits));
    for (int i = 0; i <= chords; ++i) {
      const VKMMathPoint point = AsParametric(*trace).EvalPoint(arc.ParamAt(double(i) / chords));
      side.points.emplace_back(point.x, point.y);
    }
    return side;
  }

  std::optional<Outline> Unroll(BorderPath loop) const {
    // The angle jumps at an apex. A loop through it starts there, and never runs round the cone.
    const auto apex = std::ranges::find_if(loop, [&](const auto& a) {
      return _support.ApexNear(a.PointAt(0), _factory.GetResolution()).has_value();
    });
    const bool meetsApex = apex != loop.end();
    // Without an apex this rotates by nothing. With one, the jump falls between the last side and
    // the first, where no shift is computed.
    std::ranges::rotate(loop, apex);

    Outline outline;
    for (const BorderArc& arc : loop) {
      std::optional<Side> side = Trace(arc);
      if (!side) return std::nullopt;
      if (!outline.sides.empty()) {
        // A trace may come out in any period, so it is moved next to the end of the side before
        // it.
        side->Shift(PeriodsTo(side->points.front(), outline.sides.back().points.back()));
      }
      outline.sides.push_back(std::move(*side));
    }
    // Rounding to whole periods absorbs the small gap between traces, so a loop that closes in the
    // plane gets a winding of exactly zero.
    if (!meetsApex)
      outline.winding = PeriodsTo(outline.Start(), outline.sides.back().points.back());
    return outline;
  }

  /// A value of a periodic parameter, of a few tried, whose line is farthest from the holes.
  std::optional<double> ClearOfHoles(int direction) const {
    constexpr int kTries = 72;
    std::optional<double> best;
    double bestClearance = 0;
    for (int i = 0; i < kTries; ++i) {
      const double value = i * VKM2PI / kTries;
      // With no holes this stays the clearance, and the first value tried, 0, is taken.
      double clearance = VKMPI;
      for (const Outline& hole : _holes) {
        const auto [low, high] = std::ranges::minmax(
            hole.Points(), {}, [&](const VKMMathPoint2D& point) { return point[direction]; });
        const VKMCrvLimits range(low[direction], high[direction]);
        // The offset is measured the short way round from the middle of the hole's range. For a
        // hole from 1 to 2, the value 3 is 1.5 from the middle and so 1 clear of the hole. A value
        // inside the range comes out negative and can never be the best.
        const double offset = std::abs(std::remainder(value - range.At(0.5), VKM2PI));
        clearance = std::min(clearance, offset - range.GetSpan() / 2);
      }
      if (clearance <= bestClearance) continue;
      best = value;
      bestClearance = clearance;
    }
    return best;
  }

  /// The seams of a whole sphere or torus, between its holes.
  bool AddSeamsAllRound() {
    // Without a rim or an outer loop, only a surface that closes on itself can bound a face.
    if (!_support.As(Kind::Sphere) && !_support.As(Kind::Torus)) return false;
    VKMSurLimits limits = _surface.GetMaxLimits();
    for (const int direction : {0, 1}) {
      // A sphere has no period in v, where it keeps its limits from pole to pole.
      if (_surface.GetPeriod(direction) <= 0) continue;
      const std::optional<double> start = ClearOfHoles(direction);
      if (!start) return false;
      limits[direction] = {*start, *start + VKM2PI};
    }
    // A face over one full period already has the seams in the right places, so its edges and
    // their curves are taken over for the loop.
    const VKMFace* whole = _template.Add(BuildPatchFace(_surface, limits));
    if (!whole) return false;
    std::vector<LoopEdge>& loop = _loops.emplace_back();
    for (const auto& [edge, orientation] : whole->GetLoop(1)->GetEdges()) {
      loop.push_back({edge, orientation, edge->GetGeometryOnFace(whole, orientation)});
    }
    // The corners go counter-clockwise and are left open, as Encloses joins the last point to the
    // first.
    for (const VKMSurParam& corner :
         {limits.At(0, 0), limits.At(1, 0), limits.At(1, 1), limits.At(0, 1)}) {
      _border.push_back(ToPlanePoint(corner));
    }
    return true;
  }

  bool AddOuterLoop() {
    if (_outers.empty()) return AddSeamsAllRound();
    // A face has a single outer loop, so several of them cannot be met with one face.
    if (_outers.size() != 1) return false;
    _border = _outers.front().Points();
    _loops.push_back(BuildEdges(_outers.front()));
    return true;
  }

  /// The value of v at which the surface closes above (+1) or below (-1).
  std::optional<double> PoleTowards(double side) const {
    if (_support.As(Kind::Sphere)) return side * VKMPIBY2;
    const AnalyticSurface* cone = _support.As(Kind::Cone);
    // A cone closes on one side only. With a positive half angle the apex lies at negative v, so
    // it is found for side -1 alone; a negative half angle turns this round.
    if (cone && side * cone->GetHalfAngle() < 0) return ApexOf(*cone);
    return std::nullopt;
  }

  /// On a torus, the periods across the band that bring a point just to the face's side of the
  /// first rim, which is the side +1 or -1.
  VKMMathVector2D PeriodsAcross(const VKMMathPoint2D& point, int direction, double side) const {
    const int across = 1 - direction;
    const Polyline2D rim = _rims.front().Points();
    VKMMathPoint2D middle = std::ranges::min(rim, {}, [&](const VKMMathPoint2D& onRim) {
      return std::abs(std::remainder(onRim[direction] - point[direction], VKM2PI));
    });
    middle[direction] = point[direction];
    // Half a period beyond the rim is the middle of the one period that starts at the rim, so the
    // nearest copy of the point falls within it. For a rim at v = 1 and side +1 the middle is
    // 4.14, and a point at 0.5 moves to 6.78, between 1 and 7.28.
    middle[across] += side * VKMPI;
    return PeriodsTo(point, middle);
  }

  std::optional<Band> LayOutBand(std::span<const VKMMathPoint> innerPoints) {
    const VKMMathVector2D winding = _rims.front().winding;
    // The exact comparison works because a winding is a whole multiple of the period. A loop that
    // goes round twice, or round a torus both ways at once, is refused.
    const bool goesOnceRound = std::abs(winding.x) + std::abs(winding.y) == VKM2PI;
    if (!goesOnceRound || !_outers.empty() || _rims.size() > 2) return std::nullopt;
    Band band;
    band.direction = winding.x != 0 ? 0 : 1;
    // The perpendicular of the winding points to the side of the rim on which the face lies.
    const double side = std::copysign(1.0, winding.Perpendicular()[1 - band.direction]);
    const auto bringAcross = [&](Outline& outline) {
      // This moves the stored outline itself, not a copy, so its edges are later built in the same
      // period as the route. The first rim stays where it is, as the others are placed by it.
      outline.Shift(PeriodsAcross(outline.Start(), band.direction, side));
      band.borders.push_back(outline.Points());
    };

    band.starts = _rims.front().Vertices();
    band.borders.push_back(_rims.front().Points());
    if (_rims.size() == 2) {
      // The face lies between the two rims, so they must run round in opposite senses.
      if (!(_rims.back().winding + winding).IsZero()) return std::nullopt;
      bringAcross(_rims.back());
      band.ends = _rims.back().Vertices();
    } else if (const std::optional<double> pole = PoleTowards(side)) {
      band.pole = *pole;
    } else {
      return std::nullopt;
    }
    for (Outline& hole : _holes) bringAcross(hole);
    for (const VKMMathPoint& point : innerPoints) {
      const VKMMathPoint2D param = ToPlanePoint(_support.FootOf(point).param);
      band.waypoints.push_back(param + PeriodsAcross(param, band.direction, side));
    }
    return band;
  }

  /// The outer loop of a band: along the first rim, up the seam, back along the second rim unless
  /// that is a pole, and down the seam.
  bool AddBand(std::span<const VKMMathPoint> innerPoints) {
    const std::optional<Band> band = LayOutBand(innerPoints);
    const std::optional<SeamRoute> route = band ? RouteSeam(*band) : std::nullopt;
    if (!route) return false;

    Outline& first = _rims.front();
    // The rim now begins where the seam does, and ends one winding further on.
    first.StartAt(route->start);
    std::vector<LoopEdge> loop = BuildEdges(first);
    _border = first.Points();
    // The way up starts from the rim's end, so it is the route moved by the winding; the way down
    // is the route as it stands. For a rim from 0 to 2π, the face lies between the seam's two
    // images at those angles.
    for (const VKMMathPoint2D& point : route->points) _border.push_back(point + first.winding);

    std::vector<LoopEdge> back;
    if (_rims.size() == 2) {
      Outline& second = _rims.back();
      second.StartAt(route->end);
      // The route may end in another period than the one in which the second rim was laid out, so
      // the rim is brought to the top of the way up. It then runs back by one winding, to the top
      // of the way down.
      second.Shift(PeriodsTo(second.Start(), _border.back()));
      back = BuildEdges(second);
      std::ranges::copy(second.Points(), std::back_inserter(_border));
    }
    _border.insert(_border.end(), route->points.rbegin(), route->points.rend());

    const auto entryOf = [](const LoopEdge& use) { return EntryOf({use.edge, use.orientation}); };
    VKMPCurve* curve = CreateSeamCurve(route->points);
    // The seam shares the vertices at which the two rims begin, which is why both were rotated to
    // the route's ends. A pole has no rim to lend a vertex.
    VKMEdge* seam = _scratch.Add(BuildEdge(*curve, curve->GetLimits(), entryOf(loop.front()),
                                           back.empty() ? nullptr : entryOf(back.front())));
    loop.push_back({seam, kForward, curve});
    loop.insert(loop.end(), back.begin(), back.end());
    // One edge serves both ways, so the face closes on itself along the seam.
    loop.push_back({seam, kReversed, curve});
    _loops.push_back(std::move(loop));
    return true;
  }

  VKMPCurve* CreateSeamCurve(const Polyline2D& route) const {
    std::vector<VKMMathPoint> poles;
    std::vector<double> knots;
    for (const VKMMathPoint2D& point : route) {
      // The count of poles so far is the knot, so the points lie at 0, 1, 2 and so on, and the
      // spline of degree 1 passes through each of them. Two points need only a line.
      knots.push_back(poles.size());
      poles.emplace_back(point.x, point.y, 0);
    }
    const VKMCrvLimits limits(0, knots.back());
    const PlainCurve trace = poles.size() == 2
                                 ? PlainCurve(LinearCurve::Through(poles[0], poles[1], limits))
                                 : NurbsCurveData(ClampedKnots(1, knots, 0), poles);
    return _factory.CreatePCurve(&_surface, trace, limits);
  }

  /// Moves a hole into the period in which the outer loop encloses it.
  bool MoveInside(Outline& hole) const {
    const Polyline2D& points = hole.sides.front().points;
    // One point is enough to place a hole whose border does not cross the outer loop.
    const VKMMathPoint2D probe = points[points.size() / 2];
    const VKMMathVector2D nearest = PeriodsTo(probe, _border[_border.size() / 2]);
    // The nearest period is tried first, then its neighbours, further in u than in v. A hole that
    // fits in none of them makes the whole build fail.
    for (const int u : {0, -1, 1, -2, 2}) {
      for (const int v : {0, -1, 1}) {
        const VKMMathVector2D shift =
            nearest + VKMMathVector2D(u * _surface.GetPeriod(0), v * _surface.GetPeriod(1));
        if (!Encloses(_border, probe + shift)) continue;
        hole.Shift(shift);
        return true;
      }
    }
    return false;
  }

  VKMCurve* CreateCurve(const BorderArc& arc) const {
    if (const auto* line = std::get_if<LinearCurve>(&arc.curve)) {
      return _factory.Adopt(new VKMLine(line->origin, line->velocity, arc.limits));
    }
    if (const auto* circle = std::get_if<ConicCurve>(&arc.curve)) {
      // The length of `cosineAxis` alone gives the radius, so the conic has to be a circle.
      return _factory.CreateCircle(circle->cosineAxis.Norm(),
                                   {circle->center, circle->cosineAxis, circle->sineAxis},
                                   arc.limits.GetLow(), arc.limits.GetHigh());
    }
    return _factory.CreateNurbsCurve(std::get<NurbsCurveData>(arc.curve));
  }

  // The outline must already be in its final period, because its traces go into the edges as they
  // are. Neighbouring sides share one vertex object: of three sides, the last ends at vertex 0,
  // and a single closed side starts and ends at the same one.
  std::vector<LoopEdge> BuildEdges(const Outline& outline) {
    std::vector<VKMVertex*> vertices;
    for (const Side& side : outline.sides) {
      vertices.push_back(_scratch.Add(BuildVertex(_factory, side.arc.PointAt(0))));
    }
    std::vector<LoopEdge> edges;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      const auto& [arc, trace, points] = outline.sides[i];
      VKMVertex* start = vertices[i];
      VKMVertex* end = vertices[(i + 1) % vertices.size()];
      // An edge runs with its curve, so for a reversed arc the vertices change places and the
      // orientation records the loop's direction.
      if (arc.isReversed) std::swap(start, end);
      edges.push_back({_scratch.Add(BuildEdge(*CreateCurve(arc), arc.limits, start, end)),
                       arc.isReversed ? kReversed : kForward,
                       _scratch.Add(_factory.CreatePCurve(&_surface, trace, arc.limits))});
    }
    return edges;
  }

  VKMGeoFactory& _factory;
  const Support& _support;
  ScopedGeometries _scratch;   // goes unless there is a face
  ScopedGeometries _template;  // a face that only lends its edges
  // Refers to the surface held by `_scratch`, which must therefore be declared, and so
  // constructed, before it.
  VKMSurface& _surface;
  std::vector<Outline> _outers, _holes;
  std::vector<Outline> _rims;  // those that run round the surface
  Polyline2D _border;          // of the outer loop
  std::vector<std::vector<LoopEdge>> _loops;
};

}  // namespace

VKMFace* BuildTrimmedFace(VKMGeoFactory& factory, const Support& support,
                          const std::vector<BorderPath>& loops,
                          std::span<const VKMMathPoint> innerPoints) {
  // The trimmer gathers its outlines and loops as it goes, so each face gets a new one.
  return FaceTrimmer(factory, support).Build(loops, innerPoints);
}

}  // namespace vkm
