#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/geometry/VKMCrvLimits.h"
#include "platform/math/VKMMathPoint.h"

namespace vkm {

using TracedPolyline = std::vector<VKMMathPoint>;

/// The projection of a curve's point at a parameter, if it has one.
using CurveImage = std::function<std::optional<VKMMathPoint>(double)>;
/// The projection of a point, if it has one.
using PointImage = std::function<std::optional<VKMMathPoint>(const VKMMathPoint&)>;

/// The most polylines that a traced curve gives.
constexpr std::size_t kMaxStretches = 20;

// The jump test: the image of a stretch runs on one surface between two points when half-way
// between them the image lies within twice `width`, the precision of an image, of the chord's
// middle, or else when each half of the way runs on one surface. After 8 halvings it runs on when
// the image lies within a quarter of the chord besides, as on a curved surface, or when the
// chord's middle lies within twice `width` of its own image, as across a fold seen from inside
// it. A bend of the image flattens by a quarter at each halving; past a jump the image stays near
// one end, however often the step is halved, and the chord crosses the air. Jumps under about 8
// widths go unseen, and so do those under about a 400th of the step between the two points, whose
// chord 8 halvings leave longer than the jump; where doubles hold no value between the two, the
// image runs on.

/// One polyline for each stretch of the range that has an image, refined and thinned by the
/// tolerance. A stretch also ends where its image jumps from one sheet to another, so that no piece
/// of a polyline bridges the two: along a direction where refining the chord runs out of halvings,
/// to the nearest point by the jump test with the tolerance for width, `anywhere` projecting the
/// chords' middles. A curve of more than `kMaxStretches` polylines gives none, since those would
/// not lay it wholly.
std::vector<TracedPolyline> TraceImage(const CurveImage& image, const PointImage& anywhere,
                                       const VKMCrvLimits& range, double tolerance,
                                       bool isOrthogonal);

/// The images of the points of a polyline, one polyline for each run on one surface: a polyline
/// ends at a point without image and where the image jumps between two points, by the jump test
/// along the segment between them. Polylines of a single point are kept.
std::vector<TracedPolyline> ImagesBySurface(const std::vector<VKMMathPoint>& points,
                                            const PointImage& image, double width);

}  // namespace vkm
