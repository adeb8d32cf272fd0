/*
 * Runs Open3D's ICP behind plain arrays: the points are copied into Open3D clouds, and the 4x4
 * matrix that comes back is cut down to a rotation and a translation.
 */
#include <omp.h>
#include <open3d/geometry/PointCloud.h>
#include <open3d/pipelines/registration/Registration.h>
#include <open3d/utility/Logging.h>

#include "benchmarks/peers/PointRegistration.h"

namespace vkm::bench {
namespace {

open3d::geometry::PointCloud CloudOf(Triples points) {
  open3d::geometry::PointCloud cloud;
  cloud.points_.reserve(points.size());
  for (const auto& [x, y, z] : points) cloud.points_.emplace_back(x, y, z);
  return cloud;
}

}  // namespace

RigidMotion Open3dPointToPointIcp(Triples moving, Triples target, double reach, int steps) {
  namespace registration = open3d::pipelines::registration;
  open3d::utility::SetVerbosityLevel(open3d::utility::VerbosityLevel::Error);
  // This outlasts the call: later parallel regions started from this thread get one thread too.
  omp_set_num_threads(1);
  // The search starts from the identity, so pairs form only where the clouds already lie within
  // `reach`. The `false` turns scaling off, which keeps the result rigid.
  const registration::RegistrationResult result = registration::RegistrationICP(
      CloudOf(moving), CloudOf(target), reach, Eigen::Matrix4d::Identity(),
      registration::TransformationEstimationPointToPoint(false),
      registration::ICPConvergenceCriteria(1e-6, 1e-6, steps));
  RigidMotion motion;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Row by row: entry (1, 2) lands in rotation[5].
      motion.rotation[3 * row + column] = result.transformation_(row, column);
    }
    motion.translation[row] = result.transformation_(row, 3);
  }
  return motion;
}

}  // namespace vkm::bench
