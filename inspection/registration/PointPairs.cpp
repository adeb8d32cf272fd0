#include "inspection/registration/PointPairs.h"

#include "VKMCldTolerance.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/math/VKMMathNxNMatrix.h"

namespace vkm {
namespace {

/// The tessellation only seeds an exact projection, but stands for the surface otherwise.
constexpr double kSeedSag = 0.2;
constexpr double kMeshSag = 0.01;
constexpr double kRoundingShare = 0.01;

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

VKMMathBox BoxOf(std::span<const float> xyz) {
  VKMMathBox box;
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) box.AddInside(VKMMathPoint(&xyz[i]));
  return box;
}

bool Convergence::IsSteady(const VKMMathTransformation& step, const VKMMathTransformation& before) {
  double shift = 0;
  for (int corner = 0; corner < 8; ++corner) {
    const VKMMathPoint moved = before * _box.GetCorner(corner);
    shift = std::max(shift, moved.DistanceTo(step * moved));
  }
  const double rate = shift / _lastShift;
  _lastShift = shift;
  // Steps that no longer shrink are rounding once they are this small.
  if (!(rate < 1)) return shift <= kRoundingShare * _resolution;
  // Linear convergence: the steps to come add up to a geometric series.
  return shift / (1 - rate) <= _resolution;
}

double ResolutionOf(const VKMListPtrVKMGeometry& targets) {
  const VKMGeometry* first = targets.IsEmpty() ? nullptr : targets[1];
  return VKMCldTolerance::TolG0(VKMCldTolerance::GetTolerance(first));
}

}  // namespace vkm
