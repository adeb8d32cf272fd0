#pragma once

#include <cstdint>
#include <vector>

#include "VKMCldColoredMesh.h"

/// The values of `VKMCldContrastMap` as ten greys, from 250 for smooth to 25 for sharp.
class VKM_EXPORT MyContrastColoredMesh : public VKMCldColoredMesh {
public:
  /// Along the sorted triangles, **the class rises by at most one from each to the next**.
  /// **Answers 1 even without a mesh.**
  unsigned char Compute() override;
  void GetTriangleColor(int triangle, unsigned int* red, unsigned int* green, unsigned int* blue,
                        unsigned int* alpha, const int* extra) override;

private:
  std::vector<std::uint8_t> _greys;
};
