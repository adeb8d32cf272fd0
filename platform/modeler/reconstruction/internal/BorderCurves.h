#pragma once

#include <span>
#include <vector>

#include "platform/geometry/plain/PlainCurve.h"
#include "platform/modeler/reconstruction/internal/Support.h"

namespace vkm {

/// The curve of one edge to be built, and the way in which it is run.
struct BorderArc {
  /// The parameter at a part of the way.
  double ParamAt(double fraction) const { return limits.At(isReversed ? 1 - fraction : fraction); }
  VKMMathPoint PointAt(double fraction) const {
    return AsParametric(curve).EvalPoint(ParamAt(fraction));
  }

  PlainCurve curve;
  VKMCrvLimits limits;
  bool isReversed = false;
};

/// Arcs that follow each other.
using BorderPath = std::vector<BorderArc>;

BorderPath Reversed(BorderPath path);

/// A chain of mesh edges between two patches, or along a free border.
struct BorderChain {
  /// A closed chain repeats its first point.
  std::vector<VKMMathPoint> points;
  /// The surfaces on its sides, as far as there are any.
  std::vector<const Support*> supports;
  /// Where its curve starts and ends. There are none for a closed chain that meets no other.
  std::optional<std::array<VKMMathPoint, 2>> ends;
};

/// The intersection of the chain's surfaces where they cross, and else a curve fitted to the chain
/// and split at its corners. Lines and circles come out as such, and a closed curve as four arcs.
/// Empty for a chain without length.
BorderPath TraceBorder(BorderChain chain, double resolution);

}  // namespace vkm
