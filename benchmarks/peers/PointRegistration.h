#pragma once

#include <array>
#include <span>

/// Rigid registrations of other libraries, on one thread, behind plain functions on arrays.
namespace vkm::bench {

using Triples = std::span<const std::array<double, 3>>;

/// A rotation, row by row, and a translation: x -> rotation x + translation.
struct RigidMotion {
  std::array<double, 9> rotation;
  std::array<double, 3> translation;
};

/// Open3D's point-to-point ICP from `moving` onto `target`, pairing points no farther apart than
/// `reach`, in at most `steps` steps or until its own relative changes fall below 1e-6.
RigidMotion Open3dPointToPointIcp(Triples moving, Triples target, double reach, int steps);

}  // namespace vkm::bench
