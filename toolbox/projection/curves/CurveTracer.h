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

/// Whether the image runs on one surface between two parameters, given their images. Half-way the
/// image of a surface lies within a quarter of the chord of the chord's middle, give or take twice
/// `width`, the precision of an image; past a jump it stays near one end, however often the step is
/// halved (8 times at most). Jumps under about 8 widths go unseen. Where doubles hold no parameter
/// between the two, it runs on.
bool RunsOnOneSurface(const CurveImage& image, double from, const VKMMathPoint& fromImage,
                      double to, const VKMMathPoint& toImage, double width);

/// One polyline for each stretch of the range that has an image, refined and thinned by the
/// tolerance. A stretch also ends where its image jumps from one sheet to another, so that no piece
/// of a polyline bridges the two: along a direction where refining the chord runs out of halvings,
/// to the nearest point as `RunsOnOneSurface` with the tolerance for width. A curve of more than
/// `kMaxStretches` polylines gives none, since those would not lay it wholly.
std::vector<TracedPolyline> TraceImage(const CurveImage& image, const VKMCrvLimits& range,
                                       double tolerance, bool isOrthogonal);

/// The images of the points of a polyline, one polyline for each run on one surface: a polyline
/// ends at a point without image and where the image jumps between two points, as
/// `RunsOnOneSurface` along the segment between them. Polylines of a single point are kept.
std::vector<TracedPolyline> ImagesBySurface(const std::vector<VKMMathPoint>& points,
                                            const PointImage& image, double width);

}  // namespace vkm
