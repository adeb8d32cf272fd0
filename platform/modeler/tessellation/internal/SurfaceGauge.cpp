/*
 * Tells how well segments and triangles of a face follow its surface, measured by the permitted
 * sag, angle and span. The constructor prepares span limits, probe lines and densities once, and
 * later calls only read them. Load and Fits lift parameters to the surface and probe between them,
 * at fixed places and where probe lines cross, and both leave the distance to Deviation. Load may
 * be the stricter one about sag, as a segment can be granted only a share of it.
 */
#include "platform/modeler/tessellation/internal/SurfaceGauge.h"

#include <cmath>
#include <span>

#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/plain/AnalyticSurface.h"
#include "platform/geometry/plain/ParametricCurve.h"

namespace vkm {
namespace {

/// The part of the sag that a triangle's sides may use. Where a surface bends both ways, the middle
/// of a triangle strays up to 4/3 as far as its sides; and probes may miss the top of an arc.
double SegmentShare(const AnalyticSurface* analytic) {
  if (!analytic) return 0.7;
  if (analytic->GetKind() == AnalyticSurface::Kind::Cylinder) return 1.0;
  // A side at 0.73 of the sag lets the middle reach 0.97 of it, still within the limit.
  return analytic->GetKind() == AnalyticSurface::Kind::Cone ? 0.9 : 0.73;
}

std::span<const double> Between(const std::vector<double>& sorted, double a, double b) {
  // Leaves out a and b themselves: {1, 2, 3} between 3 and 1 gives {2}, and equal limits give
  // nothing. The result points into `sorted`.
  const auto first = std::ranges::upper_bound(sorted, std::min(a, b));
  return {first, std::lower_bound(first, sorted.end(), std::max(a, b))};
}

}  // namespace

SurfaceGauge::SurfaceGauge(const FaceRegion& region, const Fineness& fineness)
    : _surface(&region.GetSurface()),
      _box(region.GetParamBox()),
      _fineness(fineness),
      _segmentSag(SegmentShare(_surface->GetAnalyticSurface()) * fineness.sag) {
  if (const AnalyticSurface* analytic = _surface->GetAnalyticSurface()) {
    _isPlane = analytic->GetKind() == AnalyticSurface::Kind::Plane;
    if (analytic->IsSingleSheet(_box)) _projectable = analytic;
  } else {
    SetProbeLines();
  }
  SetSpanLimits(region);
  SetDensities();
}

/// It takes three segments to go round a closed face without welding two of them together.
void SurfaceGauge::SetSpanLimits(const FaceRegion& region) {
  constexpr double kPartOfRound = 0.34;
  const auto& loop = region.GetLoops().front();
  for (const BorderPiece& side : loop) {
    if (side.kind != BorderPiece::Kind::Seam) continue;
    for (const BorderPiece& other : loop) {
      if (other.edge != side.edge || &other == &side) continue;
      // The edge of a seam bounds the face twice, in opposite directions, so the end of one piece
      // and the start of the other are the same point, one turn apart.
      const VKMMathVector2D across = other.points.back() - side.points.front();
      for (int direction = 0; direction < 2; ++direction) {
        const double round = std::abs(across[direction]);
        // Three equal thirds have a load of 0.333 / 0.34 = 0.98 and pass, while two halves have
        // 1.47 and do not. The test leaves out the direction in which the ends hardly differ.
        if (round > kPartOfRound * _box[direction].GetSpan())
          _maxSpan[direction] = kPartOfRound * round;
      }
    }
  }
}

void SurfaceGauge::SetProbeLines() {
  for (int direction = 0; direction < 2; ++direction) {
    const VKMCrvLimits& range = _box[direction];
    for (const VKMCrvLimits& span : SplitAt(range, _surface->GetBreaks(direction, range))) {
      // A span from 0 to 4 gives 1, 2, 3 and 4, so its end is a line as well. Between searches by
      // bisection and needs the lines ascending.
      for (const double fraction : {0.25, 0.5, 0.75, 1.0})
        _probeLines[direction].push_back(span.At(fraction));
    }
  }
}

/// The mean number of segments that one unit of each parameter needs.
void SurfaceGauge::SetDensities() {
  constexpr int kSamples = 7;
  std::array<double, 2> speed{};
  for (int sample = 0; sample < kSamples * kSamples; ++sample) {
    const VKMSurParam at =
        _box.At((sample / kSamples + 0.5) / kSamples, (sample % kSamples + 0.5) / kSamples);
    const SurfaceJet jet = _surface->Eval(at);
    const VKMMathVector normal = _surface->EvalNormal(at);
    for (int direction = 0; direction < 2; ++direction) {
      const double pace = (direction == 0 ? jet.du : jet.dv).Norm();
      // Where the surface stands still in this direction, the divisions below have no value.
      if (!(pace > 0)) continue;
      const double bend = std::abs(Dot(direction == 0 ? jet.duu : jet.dvv, normal));
      speed[direction] += pace / Square(kSamples);
      // A segment of parameter length h strays by about bend * h * h / 8 from its chord, hence the
      // root. With a bend of 10 and a segment sag of 0.05, the sag asks for 5 segments per unit.
      _density[direction] += std::max({pace / _fineness.step, bend / pace / _fineness.angle,
                                       std::sqrt(bend / (8 * _segmentSag))}) /
                             Square(kSamples);
    }
  }
  const double size = std::max(speed[0] * _box[0].GetSpan(), speed[1] * _box[1].GetSpan());
  // A plane without a step would have density 0 and be flattened to nothing; this gives the longer
  // direction a width of at least 1.
  for (int direction = 0; direction < 2; ++direction)
    _density[direction] = std::max(_density[direction], speed[direction] / size);
}

VKMMathPoint SurfaceGauge::Lift(const VKMMathPoint2D& uv) const {
  return _surface->EvalPoint(ToSurParam(uv));
}

VKMMathVector SurfaceGauge::Normal(const VKMMathPoint2D& uv) const {
  return _surface->EvalNormal(ToSurParam(uv));
}

std::vector<double> SurfaceGauge::ProbeFractions(const VKMMathPoint2D& from,
                                                 const VKMMathPoint2D& to) const {
  std::vector<double> fractions{0.25, 0.5, 0.75, 1.0};
  for (int direction = 0; direction < 2; ++direction) {
    for (const double line : Between(_probeLines[direction], from[direction], to[direction]))
      fractions.push_back((line - from[direction]) / (to[direction] - from[direction]));
  }
  std::ranges::sort(fractions);
  return fractions;
}

/// How far a chord or a facet is from the surface at `onFlat`, which stands for `uv`.
double SurfaceGauge::Deviation(const Simplex& flat, const VKMMathPoint& onFlat,
                               const VKMMathPoint2D& uv) const {
  // With a projection, the point on the chord or facet is measured to the surface; without one,
  // the lifted point is measured to the chord or facet.
  if (_projectable)
    return onFlat.DistanceTo(
        _projectable->EvalPoint(_projectable->Project(onFlat, ToSurParam(uv))));
  const VKMMathPoint point = Lift(uv);
  return NearestPoint(flat, point).point.DistanceTo(point);
}

/// Whether the normal turns beyond the angle within the resolution, which no refinement mends.
bool SurfaceGauge::CrossesCrease(VKMMathPoint2D from, VKMMathPoint2D to) const {
  constexpr int kMaxHalvings = 60;
  for (int halving = 0; halving < kMaxHalvings; ++halving) {
    if (Lift(from).DistanceTo(Lift(to)) <= _fineness.resolution / 2) return true;
    const VKMMathPoint2D middle = Midpoint(from, to);
    const VKMMathVector normal = Normal(middle);
    const double before = Normal(from).GetAngleTo(normal);
    const double after = Normal(to).GetAngleTo(normal);
    // Both halves within the angle mean an ordinary bend, which refinement can deal with.
    // Otherwise the search goes on in the half that turns more.
    if (!(std::max(before, after) > _fineness.angle)) break;
    (before > after ? to : from) = middle;
  }
  return false;
}

double SurfaceGauge::Load(const VKMMathPoint2D& from, const VKMMathPoint2D& to) const {
  if (_isPlane) return 0;
  const VKMMathPoint start = Lift(from);
  const Simplex chord(start, Lift(to));
  const bool isSmooth = _surface->GetAnalyticSurface() != nullptr;

  double deviation = 0, turn = 0;
  VKMMathPoint2D previous = from;
  VKMMathVector previousNormal = Normal(from);
  for (const double fraction : ProbeFractions(from, to)) {
    const VKMMathPoint2D uv = fraction == 1 ? to : from + fraction * (to - from);
    if (fraction < 1) {
      const VKMMathPoint onChord = start + fraction * (chord.corners[1] - start);
      deviation = std::max(deviation, Deviation(chord, onChord, uv));
    }
    const VKMMathVector normal = Normal(uv);
    const double angle = previousNormal.GetAngleTo(normal);
    // A crease would add its turn to the load however short the segment, and halving would not
    // help.
    if (isSmooth || angle <= _fineness.angle || !CrossesCrease(previous, uv)) turn += angle;
    previous = uv;
    previousNormal = normal;
  }
  // Halving a chord roughly quarters its deviation, hence the root: four times the segment sag is
  // a load of 2.
  return std::max({std::sqrt(deviation / _segmentSag), turn / _fineness.angle,
                   std::abs(to.x - from.x) / _maxSpan[0], std::abs(to.y - from.y) / _maxSpan[1]});
}

bool SurfaceGauge::Fits(const std::array<VKMMathPoint2D, 3>& corners) const {
  constexpr double kLeastAgreement = 0.5;  // the cosine between facet and surface normal
  if (_isPlane) return true;
  const auto& [a, b, c] = corners;
  const Simplex facet(Lift(a), Lift(b), Lift(c));
  const auto& [pointA, pointB, pointC] = facet.corners;
  const VKMMathPoint2D middle = a + ((b - a) + (c - a)) / 3;

  // Across a crease, a facet can agree with one side only.
  const VKMMathVector normal = TriangleNormal(pointA, pointB, pointC);
  const auto agrees = [&](const auto& uv) { return Dot(normal, Normal(uv)) >= kLeastAgreement; };
  if (!agrees(middle) && std::ranges::none_of(corners, agrees)) return false;

  const auto strays = [&](const VKMMathPoint2D& uv) {
    const double area = Cross(b - a, c - a);
    const double toB = Cross(uv - a, c - a) / area;
    const double toC = Cross(b - a, uv - a) / area;
    // Points outside the triangle do not count. The negated test also drops weights that are not
    // finite, as a triangle without area gives them.
    if (!(toB >= 0 && toC >= 0 && toB + toC <= 1)) return false;
    const VKMMathPoint onFacet = pointA + toB * (pointB - pointA) + toC * (pointC - pointA);
    return Deviation(facet, onFacet, uv) > _fineness.sag * Square(Fineness::kFullLoad);
  };
  const auto linesAcross = [&](int direction) {
    const auto [low, high] = std::minmax({a[direction], b[direction], c[direction]});
    return Between(_probeLines[direction], low, high);
  };
  if (strays(middle)) return false;
  // Analytic surfaces have no probe lines, so for them the middle alone decides.
  for (const double u : linesAcross(0)) {
    for (const double v : linesAcross(1)) {
      if (strays({u, v})) return false;
    }
  }
  return true;
}

}  // namespace vkm
