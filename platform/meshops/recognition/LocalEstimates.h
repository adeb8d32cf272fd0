#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/meshops/recognition/FormFit.h"

namespace vkm {

/// The standard deviation of the points across the surface that they sample, from local fits at a
/// bounded number of places. Curvature and a minority of places on sharp edges do not count as
/// noise. It is 0 when the points are too few to tell. The places are chosen in the points' own
/// frame, so a turned, moved or reordered copy is measured at the same points.
VKM_EXPORT double EstimateNoise(std::span<const VKMMathPoint> points);

/// The same along the edges of a mesh, which suits elongated triangles too. They index the points
/// from 0.
VKM_EXPORT double EstimateNoise(std::span<const VKMMathPoint> points,
                                std::span<const std::array<int, 3>> triangles);

/// The same from neighbourhoods that the caller gathers, each of distinct points. Those with fewer
/// than `kNoiseNeighbours` points are skipped.
VKM_EXPORT double EstimateNoiseIn(std::span<const std::vector<VKMMathPoint>> neighbourhoods);
inline constexpr int kNoiseNeighbours = 20;

/// The distance within which a surface that fits holds all its points: a small multiple of the
/// noise, and at least the G0 resolution.
VKM_EXPORT double ToleranceForNoise(double noise);

/// Normals at a bounded number of the points, from the planes of their neighbours.
VKM_EXPORT std::vector<NormalSample> EstimateNormals(std::span<const VKMMathPoint> points);

}  // namespace vkm
