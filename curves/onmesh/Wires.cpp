// The smooth wire through a range of arcs.

#include "curves/WireGauge.h"
#include "curves/onmesh/Curve.h"
#include "platform/modeler/splines/smoothing/VKMIPGMBtoSmoothingOper.h"
#include "platform/topology/VKMCloneManager.h"
#include "platform/topology/VKMEdge.h"
#include "toolbox/mesh/HoleSpan.h"

namespace vkm::onmesh {
namespace {

using Smoother = VKMIPGMBtoSmoothingOper;

// The types of constraints. Any other value asks for the ends and their tangents.
constexpr int kNoConstraints = 0;
constexpr int kThroughBreaks = 1;
constexpr int kThroughEnds = 2;

constexpr int kUsualContinuity = 3;
constexpr int kPowerSmoothContinuity = 2;

int InnerContinuity(const Settings& settings) {
  // For a bound of 6 the smoother works with degree 5 and this asks for continuity 4, the most
  // that two different polynomials of degree 5 can share at a joint.
  if (settings.hasMaxContinuity) return settings.maxDegree - 2;
  return settings.isAsPowerSmooth ? kPowerSmoothContinuity : kUsualContinuity;
}

}  // namespace

VKMBody* Curve::MakeWire(int first, int last) {
  if (!Has(first) || !Has(last) || first >= last || !_factory || _factory->IsClosed()) {
    return nullptr;
  }
  // The events keep track of whole ranges only.
  if (!IsWholeRange(first, last)) return Smooth(first, last);

  // The wire of a whole range is kept at the point where the range ends. A failed attempt leaves
  // nothing there, so the next call tries again.
  ScopedGeometry<VKMBody>& cached = At(last).range.body;
  if (!cached) cached = {_factory, Smooth(first, last), VKMRemoval::Alone};
  if (!cached) return nullptr;
  // The cached wire stays with the curve and the caller gets a clone, which it may change or
  // remove.
  VKMCloneManager cloner(_factory);
  cloner.Add(cached.Get());
  cloner.Run();
  return cloner.ReadImage(cached.Get());
}

// Such a range starts at point 1 or at a break and ends at the next break or the end. With five
// points and a break at 3, 1 to 3 is whole, but 2 to 3 and 1 to 5 are not.
bool Curve::IsWholeRange(int first, int last) const {
  return (first == 1 || !IsSmooth(first)) && RangeEnd(first + 1) == last;
}

VKMBody* Curve::Smooth(int first, int last) {
  // An arc is filed under the point where it ends, so the loop starts after the first point. One
  // marked arc is enough to refuse the range.
  for (int arc = first + 1; arc <= last; ++arc) {
    if (At(arc).isBridgedUnseen) return nullptr;
  }
  // When the range reaches an end of the curve and one of its own ends is off the mesh, samples on
  // the mesh cannot describe it. Its two end points are used alone, and the comparisons with the
  // mesh and the view are left out below.
  const bool hasLooseEnd = (first == 1 || last == Count()) && (IsOffMesh(first) || IsOffMesh(last));
  Polyline points =
      hasLooseEnd ? Polyline{At(first).place.point, At(last).place.point} : Samples(first, last);
  const int pointCount = static_cast<int>(points.size());

  VKMBody* wire = nullptr;
  try {
    const auto smoother = MakeRef<Smoother>(*_factory, points);
    smoother->SetTolerance(settings.tolerance);
    smoother->SetMaxDegree(settings.maxDegree - 1);
    smoother->SetMaxArcs(settings.maxArcs, InnerContinuity(settings));
    Constrain(*smoother, first, last, pointCount);
    if (smoother->Run() == 0) wire = smoother->GetResult();
  } catch (const VKMError&) {
    return nullptr;
  }
  if (wire && (!IsFaithful(*wire, points, !hasLooseEnd, IsSampled(first, last)) ||
               (!hasLooseEnd && !IsInSight(*wire, points, first, last)))) {
    // A refused wire is already in the factory, so it is removed together with what it depends on.
    _factory->Remove(wire, VKMRemoval::WithDependencies);
    return nullptr;
  }

  // The mesh cannot tell how the curve leaves a corner on another support, but the wire does.
  CurvePoint& start = At(first);
  if (wire && first == 1 && start.continuity == Continuity::kCorner && start.isExternal &&
      !start.after.isImposed) {
    const VKMEdge& edge = *wire->GetAllEdges().front();
    start.after.tangent = edge.EvalTangent(edge.GetStartParam());
    start.after.ratio = 1;
  }
  return wire;
}

bool Curve::IsSampled(int first, int last) const {
  for (int arc = first + 1; arc <= last; ++arc) {
    if (_points[arc - 1].samples.empty()) return false;
  }
  return true;
}

bool Curve::IsFaithful(const VKMBody& wire, const Polyline& samples, bool isOnMesh,
                       bool isSampled) const {
  // A wire may bridge a hole, but not drop through it or run on past a border.
  std::optional<HoleSpan> holes;
  if (_support.Mesh()) holes.emplace(*_support.Mesh());
  const DistanceToSurface toMesh = [&](const VKMMathPoint& point) -> std::optional<double> {
    bool isOnBorder = false;
    // A point over a hole is nearest to the border, where the plain distance would condemn a wire
    // that rightly bridges the hole. The hole's span is measured there instead.
    const auto nearest = _support.Nearest(point, isOnBorder);
    if (!nearest) return std::nullopt;
    if (!isOnBorder || !holes) return nearest->point.DistanceTo(point);
    return holes->Off(point);
  };
  const double tolerance = settings.tolerance;
  const auto deviation =
      WireDeviation(wire, samples, tolerance, isOnMesh ? toMesh : nullptr, isSampled);
  // A deviation that could not be measured counts as unfaithful.
  return deviation && *deviation <= kMostWireDeviation * tolerance;
}

void Curve::Constrain(Smoother& smoother, int first, int last, int pointCount) {
  const int type = settings.constraintsType;
  if (type == kNoConstraints) return;
  smoother.SetConstraint(1, Smoother::kPosition);
  smoother.SetConstraint(pointCount, Smoother::kPosition);
  if (type == kThroughEnds) return;

  if (type == kThroughBreaks) {
    int rank = 1;
    for (int index = first + 1; index < last; ++index) {
      // The rank is the place of a point among the samples, counted from 1. If the arc to point 2
      // has four inner samples, point 2 has rank 1 + 4 + 1 = 6. The limit matters for a loose end,
      // where only two points were given and inner ranks do not exist.
      rank += static_cast<int>(At(index).samples.size()) + 1;
      if (!IsSmooth(index) && rank < pointCount) smoother.SetConstraint(rank, Smoother::kPosition);
    }
    return;
  }
  ConstrainTangent(smoother, 1, first, &CurvePoint::after);
  ConstrainTangent(smoother, pointCount, last, &CurvePoint::before);
}

// On the mesh the tangent is used whether imposed or estimated, and without a ratio. Off the mesh
// an estimate means little, so only an imposed tangent counts, together with its ratio. A missing
// one leaves the position constraint alone.
void Curve::ConstrainTangent(Smoother& smoother, int rank, int index, SideMember side) {
  const VKMMathVector tangent =
      side == &CurvePoint::after ? TangentAfter(index) : TangentBefore(index);
  if (IsMissing(tangent)) return;
  if (!IsOffMesh(index)) {
    smoother.SetConstraint(rank, Smoother::kTangent, &tangent);
  } else if (const Side& data = At(index).*side; data.isImposed) {
    smoother.SetConstraint(rank, Smoother::kTangent, &tangent, data.ratio);
  }
}

}  // namespace vkm::onmesh
