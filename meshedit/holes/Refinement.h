#pragma once

#include <span>

#include "platform/math/VKMMathPoint2D.h"
#include "platform/poly/IndexedMesh.h"

namespace vkm::holes {

/// The step at which a contour is meshed: its mean edge length when `targetStep` is not positive,
/// and never less than a quarter of that, which is reported on the output stream. It is longer
/// where it would give more than about 100,000 interior points.
double RefinementStep(std::span<const VKMMathPoint2D> contour, double targetStep);

/// Triangulates a contour that does not cross itself, in the plane z = 0, with interior points
/// about `step` apart after the contour's own; with none when `inserts` is false. Answers 0, or an
/// error of the hole filler or of the triangulator.
int Mesh_Reffine_Contour2D(std::span<const VKMMathPoint2D> contour, bool inserts, double step,
                           IndexedMesh& patch);

}  // namespace vkm::holes
