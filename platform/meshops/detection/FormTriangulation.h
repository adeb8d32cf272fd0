#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/meshops/recognition/VKMPolyGeometricForm.h"

namespace vkm {

/// The Delaunay triangles of points near a form, in its parameters and joined across its seams.
///
/// Triangles much longer than the typical one are dropped, which leaves holes and bays open, and so
/// are those lower than a billionth of their longest side, which lie along a straight border. They
/// index the points from 0 and face along the form's normal. There are none when a point is not
/// finite or the form is no surface.
VKM_EXPORT std::vector<std::array<int, 3>> TriangulateOnForm(const VKMPolyGeometricForm& form,
                                                             std::span<const VKMMathPoint> points);

}  // namespace vkm
