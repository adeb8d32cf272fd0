/*
 * Builds affine maps from a rotation axis or a frame, converts them to and from twelve
 * coefficients, and inverts and applies them. Throughout, the matrix acts first and the
 * translation is added afterwards.
 */
#include "platform/math/VKMMathTransformation.h"

#include "platform/math/VKMMathAxis.h"
#include "platform/math/VKMMathLine.h"
#include "platform/math/VKMMathPlane.h"

VKMMathTransformation::VKMMathTransformation(double angle, const VKMMathLine& axis)
    : _matrix(VKMMath3x3Matrix::Rotation(angle, axis.GetDirection())) {
  const VKMMathVector pivot = axis.GetOrigin().AsVector();
  // Chosen so that the pivot maps to itself. For a quarter turn about z through (1, 0, 0), the
  // matrix gives (0, 1, 0), so the translation is (1, -1, 0).
  _vector = pivot - _matrix * pivot;
}

VKMMathTransformation::VKMMathTransformation(const VKMMathAxis& frame)
    : _matrix(VKMMath3x3Matrix::FromColumns(frame.GetFirstDirection(), frame.GetSecondDirection(),
                                            frame.GetThirdDirection())),
      _vector(frame.GetOrigin().AsVector()) {}

std::array<double, VKMMathTransformation::kCoefficientCount> VKMMathTransformation::GetCoef()
    const {
  std::array<double, kCoefficientCount> coefficients;
  // `GetRow` counts rows from 1, the array from 0. The rows fill positions 0 to 8, the translation
  // 9 to 11; `SetCoefficients` relies on the same layout.
  for (int row = 0; row < 3; ++row) _matrix.GetRow(row + 1).CopyTo(&coefficients[3 * row]);
  _vector.CopyTo(&coefficients[9]);
  return coefficients;
}

void VKMMathTransformation::SetCoefficients(
    const std::array<double, kCoefficientCount>& coefficients) {
  const auto triple = [&](int index) { return VKMMathVector(&coefficients[3 * index]); };
  _matrix = VKMMath3x3Matrix::FromRows(triple(0), triple(1), triple(2));
  _vector = triple(3);
}

std::optional<VKMMathTransformation> VKMMathTransformation::Inverse() const {
  VKMMath3x3Matrix inverse;
  if (_matrix.Inverse(inverse) != 0) return std::nullopt;
  // Solving q = M p + v for p gives the inverse matrix times q, minus the inverse matrix times v.
  return VKMMathTransformation(inverse, -(inverse * _vector));
}

VKMMathPlane VKMMathTransformation::operator*(const VKMMathPlane& plane) const {
  return {*this * plane.GetOrigin(), *this * plane.GetFirstDirection(),
          *this * plane.GetSecondDirection()};
}
