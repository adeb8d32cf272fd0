// The tangents at the points of a curve on a mesh, imposed or estimated.

#include "curves/onmesh/Curve.h"
#include "platform/base/VKMEnvironment.h"

namespace vkm::onmesh {
namespace {

/// How far the last tangent goes from the chord towards the mirror image of the one before it.
constexpr double kMirrorWeight = 0.75;

// A corner and a tangent break both count here, but only a corner keeps a tangent for each side;
// at a tangent break the point's single tangent is still the one that is read.
bool BreaksTangency(Continuity continuity) {
  return continuity == Continuity::kCorner || continuity == Continuity::kTangentBreak;
}

/// Zero without two points.
VKMMathVector StartDirection(const Polyline& points) {
  return points.size() > 1 ? (points[1] - points[0]).Normalized() : VKMMathVector();
}

}  // namespace

// At a corner the tangent of the leaving side is read, and the strokes of the arc to the next
// point are computed first when none is stored. At other points both sides share the single
// tangent. The answer can still be missing, for example without a mesh.
VKMMathVector Curve::TangentAfter(int index) {
  if (ContinuityAt(index) != Continuity::kCorner) return SingleTangent(index);
  if (IsMissing(At(index).after.tangent)) ComputeStrokes(index, index + 1);
  return At(index).after.tangent;
}

VKMMathVector Curve::TangentBefore(int index) {
  if (ContinuityAt(index) != Continuity::kCorner) return SingleTangent(index);
  // The last point of a closed curve stands for point 1 again, so the arc that arrives at point 1
  // is filed there. With five points, the side before point 1 is read from point 5, and the
  // strokes run from 4 to 5.
  if (_isClosed && index == 1) index = Count();
  if (IsMissing(At(index).before.tangent)) ComputeStrokes(index - 1, index);
  return At(index).before.tangent;
}

void Curve::ImposeTangent(int index, SideMember side, const VKMMathVector& direction) {
  if (!_support.Mesh()) return;
  const VKMMathVector tangent = InTangentPlane(index, direction.Normalized());
  // A direction along the normal leaves nothing in the tangent plane, and the point then keeps
  // what it had.
  if (IsMissing(tangent)) return;

  CurvePoint& point = At(index);
  if (point.continuity == Continuity::kCorner) {
    (point.*side).tangent = tangent.Normalized();
    (point.*side).isImposed = true;
  } else {
    point.tangent = tangent.Normalized();
    point.before.isImposed = point.after.isImposed = true;
  }
}

void Curve::FreeTangent(int index, SideMember side) {
  if (!_support.Mesh()) return;
  CurvePoint& point = At(index);
  if (point.continuity == Continuity::kCorner) {
    (point.*side).isImposed = false;
    PointChanged(index);
  } else {
    point.before.isImposed = point.after.isImposed = false;
    ShapeChanged(index);
  }
}

// What the vector has along the normal at the located point is taken out. That can shorten it, so
// callers normalise the result again.
VKMMathVector Curve::InTangentPlane(int index, const VKMMathVector& vector) {
  return vector.Across(_support.NormalAt(Locate(index)));
}

VKMMathVector Curve::SingleTangent(int index) {
  // The single tangent of a closed curve's seam is kept at point 1 only.
  if (_isClosed && index == Count()) index = 1;
  if (IsMissing(At(index).tangent)) EstimateTangent(index);
  return At(index).tangent;
}

// An open curve's first point looks only at the arc ahead, its last point only at the arc behind,
// and the others at both. Estimating one point can also fill the tangent of the point before it.
// When too little is known the tangent stays missing.
void Curve::EstimateTangent(int index) {
  if (!_support.Mesh() || !CanProject() || Count() < 2) return;
  if (!_isClosed && index == 1) {
    const Polyline outgoing = Strokes(1, 2);
    if (outgoing.size() > 1) At(1).tangent = StartDirection(outgoing);
    return;
  }
  // The last point of a closed curve repeats point 1, so with four points the one before point 1
  // is point 3.
  const int previous = _isClosed && Count() > 2 && index == 1 ? Count() - 1 : index - 1;
  const ArcDirections incoming = IncomingDirections(previous, index);
  if (!_isClosed && index == Count()) {
    EstimateLastTangent(incoming);
  } else {
    EstimateInnerTangent(previous, index, incoming);
  }
}

Curve::ArcDirections Curve::IncomingDirections(int previous, int index) {
  const Polyline stroke = Strokes(previous, index);
  // Two points are just the ends of the arc, so a third is needed before the first and last
  // segments can tell different directions.
  if (stroke.size() > 2) {
    return {StartDirection(stroke), (stroke.back() - stroke.end()[-2]).Normalized()};
  }

  // Without a crossing the chord serves, laid on the mesh.
  const int chordEnd = std::max(index, 2);
  VKMMathVector chord = (At(chordEnd).place.point - At(chordEnd - 1).place.point).Normalized();
  const CurvePoint& point = At(index);
  // A point one unit along the chord is projected in the view direction. The gap to its image
  // serves as a normal, and the chord loses its part along that gap.
  const VKMMathPoint ahead = point.place.point + chord;
  if (const auto hit = IsView(point.view) ? _support.Project(ahead, point.view) : std::nullopt) {
    // On a plane the gap is rounding, and points anywhere.
    const VKMMathVector gap = ahead - hit->point;
    if (!IsMissing(gap)) chord = chord.Across(gap);
  }
  chord = InTangentPlane(index, chord).Normalized();
  return {chord, chord};
}

void Curve::EstimateLastTangent(const ArcDirections& incoming) {
  const int last = Count();
  CurvePoint& point = At(last);
  CurvePoint& previous = At(last - 1);
  if (last == 2 || BreaksTangency(point.continuity)) {
    point.tangent = incoming.end;
    if (point.continuity == Continuity::kTangentBreak) previous.tangent = incoming.start;
    return;
  }

  // This may first estimate the point before the last one, so that point's tangent is settled
  // before it is mirrored.
  const VKMMathVector leaving = TangentAfter(last - 1);
  if (IsMissing(leaving)) {
    point.tangent = incoming.end;
    return;
  }
  const VKMMathVector chord = (point.place.point - previous.place.point).Normalized();
  // With chord (1, 0, 0) and leaving (0.8, 0.6, 0) in a flat tangent plane, the part across is (0,
  // 0.6, 0), and the result is (1, -0.45, 0) before it is normalised. A full mirror image would
  // fall off more steeply, with (0.8, -0.6, 0).
  const VKMMathVector mirrored =
      InTangentPlane(last, chord - kMirrorWeight * leaving.Across(chord));
  if (!mirrored.IsZero()) point.tangent = mirrored.Normalized();
}

void Curve::EstimateInnerTangent(int previous, int index, const ArcDirections& incoming) {
  const int next = index + 1;
  VKMMathVector outgoing = StartDirection(Strokes(index, next));
  CurvePoint& point = At(index);

  // Before point 1 of a closed curve, the continuity of the last point counts too.
  if (ContinuityAt(previous) == Continuity::kCorner || BreaksTangency(point.continuity) ||
      BreaksTangency(ContinuityAt(previous + 1))) {
    point.tangent = incoming.end;
    if (ContinuityAt(previous) == Continuity::kTangent) At(previous).tangent = incoming.start;
    return;
  }
  // A break at the next point leaves the arc ahead free at its far end, so its own start direction
  // is taken without averaging.
  if (BreaksTangency(ContinuityAt(next))) {
    point.tangent = outgoing;
    return;
  }

  VKMMathVector arriving = incoming.end;
  // Unweighted, two unit vectors give their bisector. With the variable set, an arriving chord of
  // length 3 counts three times as much as a leaving one of length 1.
  if (VKMGetEnv("REV_TGT_WITH_WEIGHT")) {
    arriving *= point.place.point.DistanceTo(At(previous).place.point);
    outgoing *= point.place.point.DistanceTo(At(next).place.point);
  }
  const VKMMathVector mean = InTangentPlane(index, arriving + outgoing);
  // Opposite directions cancel out, and the tangent is then left as it was.
  if (!mean.IsZero()) point.tangent = mean.Normalized();
}

}  // namespace vkm::onmesh
