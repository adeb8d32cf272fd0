#include "platform/modeler/morphing/VKMMarshDefine.h"

#include <algorithm>
#include <cmath>

#include "platform/modeler/morphing/internal/DisplacementField.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMVertex.h"
#include "platform/topology/VKMWire.h"

namespace {

constexpr int kCurveSamples = 500;

struct Segment {
  VKMMathPoint start;
  VKMMathPoint end;
  double Length() const { return start.DistanceTo(end); }
};

/// Empty unless the body has only wires.
std::vector<Segment> SegmentsOf(const VKMBody& body) {
  std::vector<Segment> segments;
  for (const VKMDomain* domain : body.GetDomains()) {
    const auto* wire = dynamic_cast<const VKMWire*>(domain);
    if (!wire) return {};
    for (int rank = 1; rank <= wire->GetNbEdges(); ++rank) {
      const VKMVertex* start = wire->GetVertex(rank - 1);
      const VKMVertex* end = wire->GetVertex(rank);
      if (!start || !end) return {};
      segments.push_back({start->GetPosition(), end->GetPosition()});
    }
  }
  return segments;
}

/// The corners, and along each segment evenly spaced points no farther apart than `step`. Each
/// segment is sampled on its own, so that the samples do not depend on where a closed polyline
/// starts or which way it runs.
std::vector<VKMMathPoint> CornersAndSamples(const std::vector<Segment>& segments, double step) {
  // The margin keeps a segment whose length is a whole number of steps from being cut into one
  // piece more or less by rounding, in a moved or turned copy.
  constexpr double kMargin = 1e-6;
  std::vector<VKMMathPoint> samples;
  for (const Segment& segment : segments) {
    const int pieces = std::max(1, static_cast<int>(std::ceil(segment.Length() / step - kMargin)));
    for (int piece = 0; piece <= pieces; ++piece) {
      const double fraction = static_cast<double>(piece) / pieces;
      samples.push_back(segment.start + fraction * (segment.end - segment.start));
    }
  }
  return samples;
}

/// The point of a closed polyline that its shape fixes: the corner farthest from the centre of
/// its length. Answered as the length along the polyline from its first point.
double FixedPlaceOf(const std::vector<Segment>& segments) {
  // About the first corner, which keeps the digits of a polyline far from the origin.
  const VKMMathPoint first = segments.front().start;
  VKMMathVector sum;
  double length = 0.0;
  for (const Segment& segment : segments) {
    sum += segment.Length() * (Midpoint(segment.start, segment.end) - first);
    length += segment.Length();
  }
  const VKMMathPoint centre = first + sum / length;
  double farthest = -1.0;
  double place = 0.0;
  double passed = 0.0;
  for (const Segment& segment : segments) {
    if (const double distance = segment.start.DistanceTo(centre); distance > farthest) {
      farthest = distance;
      place = passed;
    }
    passed += segment.Length();
  }
  return place;
}

/// `count` points spaced evenly along the polyline by length: from its first point to its last
/// when it is open, and all round from the point that its shape fixes when it is closed, so that
/// neither its start nor its sense changes them.
std::vector<VKMMathPoint> EvenSamples(const std::vector<Segment>& segments, double length,
                                      int count) {
  const bool isClosed = segments.front().start == segments.back().end;
  const double step = length / (isClosed ? count : count - 1);
  const double offset = isClosed ? FixedPlaceOf(segments) : 0.0;
  std::vector<double> places;
  for (int k = 0; k < count; ++k) {
    const double place = offset + k * step;
    places.push_back(std::min(place < length ? place : place - length, length));
  }
  std::ranges::sort(places);
  std::vector<VKMMathPoint> samples;
  double passed = 0.0;
  auto next = places.begin();
  for (const Segment& segment : segments) {
    const double end = passed + segment.Length();
    for (; next != places.end() && (*next <= end || &segment == &segments.back()); ++next) {
      const double fraction =
          segment.Length() > 0 ? std::clamp((*next - passed) / segment.Length(), 0.0, 1.0) : 0.0;
      samples.push_back(segment.start + fraction * (segment.end - segment.start));
    }
    passed = end;
  }
  return samples;
}

/// A polyline of few corners is held by its corners and evenly spaced points along each segment,
/// about `kCurveSamples` in all; one of more corners by `kCurveSamples` points evenly spaced along
/// it, as many nodes as the solve can take at the cost of a few more. Empty for a length that is
/// zero or not finite.
std::vector<VKMMathPoint> Samples(const std::vector<Segment>& segments) {
  double length = 0.0;
  for (const Segment& segment : segments) length += segment.Length();
  if (!std::isfinite(length) || length == 0) return {};
  if (std::ssize(segments) < kCurveSamples) {
    return CornersAndSamples(segments, length / (kCurveSamples - 1));
  }
  return EvenSamples(segments, length, kCurveSamples);
}

std::optional<VKMMathPoint> PositionOf(const VKMBody* body) {
  if (!body || body->GetDimension() != 0) return std::nullopt;
  const std::vector<VKMVertex*> vertices = body->GetAllVertices();
  if (vertices.size() != 1 || !vertices.front()->GetPosition().IsFinite()) return std::nullopt;
  return vertices.front()->GetPosition();
}

}  // namespace

VKMMarshDefine::VKMMarshDefine(VKMGeoFactory& factory)
    : _resolution(factory.GetResolution()), _origins(_resolution), _pointBodies(&factory) {}

VKMMarshDefine::~VKMMarshDefine() = default;

bool VKMMarshDefine::CanAdd(const VKMMathPoint& origin, const VKMMathPoint& target) const {
  const std::optional<int> twin = _origins.Nearest(origin, _resolution);
  return !twin || _targets[*twin].DistanceTo(target) <= _resolution;
}

void VKMMarshDefine::Add(const VKMMathPoint& origin, const VKMMathPoint& target) {
  if (_origins.Nearest(origin, _resolution)) return;
  _origins.Add(origin);
  _targets.push_back(target);
  _field.reset();
}

int VKMMarshDefine::AddFixedCurve(const VKMBody* polyline, int, int) {
  if (!polyline) return 0;
  const std::vector<VKMMathPoint> samples = Samples(SegmentsOf(*polyline));
  const auto canStay = [&](const VKMMathPoint& sample) { return CanAdd(sample, sample); };
  if (samples.empty() || !std::ranges::all_of(samples, canStay)) return 0;
  for (const VKMMathPoint& sample : samples) Add(sample, sample);
  return 1;
}

int VKMMarshDefine::AddPointDisplacement(VKMBody* origin, VKMBody* target, int, int, int) {
  const std::optional<VKMMathPoint> from = PositionOf(origin);
  const std::optional<VKMMathPoint> to = PositionOf(target);
  if (!from || !to || !CanAdd(*from, *to)) return 0;
  Add(*from, *to);
  _pointBodies.Add(origin);
  _pointBodies.Add(target);
  return 1;
}

void VKMMarshDefine::SetPropagationType(VKMFDFPropagationType type) {
  _type = type;
  _field.reset();
}

int VKMMarshDefine::Evaluate() {
  _field.reset();
  if (_targets.empty()) return 1;
  std::vector<VKMMathPoint> nodes;
  std::vector<VKMMathVector> displacements;
  for (int i = 0; i < _origins.Size(); ++i) {
    nodes.push_back(_origins.Point(i));
    displacements.push_back(_targets[i] - nodes.back());
  }
  auto field = std::make_unique<vkm::DisplacementField>(nodes, displacements, _type);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!((field->At(nodes[i]) - displacements[i]).Norm() <= _resolution)) return 1;
  }
  _field = std::move(field);
  return 0;
}

std::optional<VKMMathPoint> VKMMarshDefine::GetImage(const VKMMathPoint& point) const {
  if (!_field) return std::nullopt;
  return point + _field->At(point);
}

VKMMarshDefine* VKMCreateMarshDefine(VKMGeoFactory* factory, VKMTopData*, const VKMGeometry* body,
                                     bool) {
  return factory && body ? new VKMMarshDefine(*factory) : nullptr;
}
