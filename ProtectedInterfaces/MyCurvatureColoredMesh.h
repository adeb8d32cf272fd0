#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "VKMCldColoredMesh.h"

/// The colours of `VKMCldCurvatureMap`.
class VKM_EXPORT MyCurvatureColoredMesh : public VKMCldColoredMesh {
public:
  unsigned char Compute() override;
  /// Writes nothing for a triangle that is not active, and zeros for one activated since `Compute`.
  void GetTriangleColor(int triangle, unsigned int* red, unsigned int* green, unsigned int* blue,
                        unsigned int* alpha, const int* extra) override;

private:
  using Color = std::array<std::uint8_t, 4>;

  std::vector<std::array<Color, 3>> _cornerColors;
};
