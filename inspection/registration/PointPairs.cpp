#include "inspection/registration/PointPairs.h"

#include "platform/base/VKMEnvironment.h"
#include "platform/math/VKMMathNxNMatrix.h"

namespace vkm {
namespace {

/// The tessellation only seeds an exact projection, but stands for the surface otherwise.
constexpr double kSeedSag = 0.2;
constexpr double kMeshSag = 0.01;

VKMMath3x3Matrix RightHanded(const VKMMath3x3Matrix& columns) {
  if (columns.Determinant() >= 0) return columns;
  return VKMMath3x3Matrix::FromColumns(columns.GetColumn(1), columns.GetColumn(2),
                                       -columns.GetColumn(3));
}

}  // namespace

VKMCldProjectionOper::VKMCldPrjResultType RegistrationResultType() {
  return VKMGetEnv("VKMCldBestFitExact") ? VKMCldProjectionOper::kExact
                                         : VKMCldProjectionOper::kOnMesh;
}

void PrepareProjector(VKMCldProjectionOper& projector,
                      VKMCldProjectionOper::VKMCldPrjResultType type) {
  projector.SetParameters(true, false, 0,
                          type == VKMCldProjectionOper::kExact ? kSeedSag : kMeshSag);
}

std::optional<VKMMath3x3Matrix> BestRotation(const VKMMath3x3Matrix& crossCovariance) {
  VKMMathNxNMatrix left, values, right;
  if (VKMMathNxNMatrix(crossCovariance).SVD(left, values, right) != 0) return std::nullopt;
  const VKMMath3x3Matrix rotation =
      RightHanded(right.To3x3()) * RightHanded(left.To3x3()).Transposed();
  return rotation.IsIsometry() ? std::optional(rotation) : std::nullopt;
}

}  // namespace vkm
