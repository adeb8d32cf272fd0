#pragma once

#include "platform/geometry/plain/NurbsSurfaceData.h"
#include "platform/modeler/filling/internal/FillLayout.h"

namespace vkm {

struct FillSettings {
  std::array<int, 2> degrees{5, 5};
  int totalSpans = 64;
  std::optional<std::array<int, 2>> spans;  ///< The limit of each direction, if there is one.
  int tension = 3;
};

struct FillFit {
  NurbsSurfaceData surface;
  FillLayout layout;  ///< Each sample at its foot on `surface`.
};

/// The fit on the fewest spans that meets the tolerances, else the best one within the limits.
/// A tolerance is missed rather than met by a surface that swings or folds between its constraints.
std::optional<FillFit> FitFilling(const ParametricSurface& start, const FillLayout& layout,
                                  const FillSettings& settings, double resolution);

}  // namespace vkm
