#pragma once

#include "curves/onsupport/Sketch.h"
#include "platform/model/ScopedGeometry.h"

namespace vkm::onsupport {

/// Turns the tangents that are marked for it into the support's tangent plane.
void AdjustMarkedTangents(Sketch& sketch);

/// A wire on the piecewise cubic through the support points, of which there are two at least. Point
/// i has the parameter i - 1. It computes the free tangents, lets the inner points drift, and maps
/// all points on the curve.
ScopedGeometry<VKMBody> BuildDriftedCurve(VKMGeoFactory& factory, Sketch& sketch);

/// Gives the point that parameter, and the curve's position and derivative there.
void MapOnCurve(UserPoint& point, const VKMCurve& curve, double parameter);

}  // namespace vkm::onsupport
