#pragma once

#include <array>

namespace vkm {

/// A node of a quadrature rule on [0, 1].
struct GaussNode {
  double fraction;
  double weight;
};

/// The Gauss-Legendre rule of eight points, which is exact up to degree 15.
inline constexpr std::array<GaussNode, 8> kGaussRule{{
    {0.019855071751231884, 0.05061426814518813},
    {0.10166676129318664, 0.11119051722668724},
    {0.2372337950418355, 0.15685332293894364},
    {0.4082826787521751, 0.181341891689181},
    {0.5917173212478249, 0.181341891689181},
    {0.7627662049581645, 0.15685332293894364},
    {0.8983332387068134, 0.11119051722668724},
    {0.9801449282487681, 0.05061426814518813},
}};

}  // namespace vkm
