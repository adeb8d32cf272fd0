#pragma once

#include <optional>

#include "platform/math/VKMMath3x3Matrix.h"
#include "platform/math/VKMMathPoint.h"

class VKMMathAxis;
class VKMMathLine;
class VKMMathPlane;

/// An affine map, point -> matrix * point + vector. The default is the identity.
class VKM_EXPORT VKMMathTransformation {
public:
  /// The matrix by rows, then the translation.
  static constexpr int kCoefficientCount = 12;

  constexpr VKMMathTransformation() = default;
  constexpr VKMMathTransformation(const VKMMath3x3Matrix& matrix, const VKMMathVector& vector)
      : _matrix(matrix), _vector(vector) {}

  /// A translation.
  constexpr explicit VKMMathTransformation(const VKMMathVector& vector) : _vector(vector) {}

  /// The right-handed rotation about a line, in radians; the identity if it has no direction.
  VKMMathTransformation(double angle, const VKMMathLine& axis);

  /// The motion that takes the world's axes onto `frame`.
  explicit VKMMathTransformation(const VKMMathAxis& frame);

  constexpr const VKMMath3x3Matrix& GetMatrix() const { return _matrix; }
  constexpr const VKMMathVector& GetVector() const { return _vector; }
  constexpr void SetMatrix(const VKMMath3x3Matrix& matrix) { _matrix = matrix; }
  constexpr void SetVector(const VKMMathVector& vector) { _vector = vector; }

  std::array<double, kCoefficientCount> GetCoef() const;
  void SetCoefficients(const std::array<double, kCoefficientCount>& coefficients);

  bool IsIsometry() const { return _matrix.IsIsometry(); }
  bool IsFinite() const { return _matrix.IsFinite() && _vector.IsFinite(); }

  /// None when the matrix is singular.
  std::optional<VKMMathTransformation> Inverse() const;

  /// `a * b` applies `b` first.
  constexpr VKMMathTransformation operator*(const VKMMathTransformation& first) const {
    return {_matrix * first._matrix, _matrix * first._vector + _vector};
  }
  constexpr VKMMathPoint operator*(const VKMMathPoint& point) const {
    return VKMMathPoint(_matrix * point.AsVector() + _vector);
  }

  /// Vectors are not translated.
  constexpr VKMMathVector operator*(const VKMMathVector& vector) const { return _matrix * vector; }

  /// The plane of the images of the origin and of the two directions.
  VKMMathPlane operator*(const VKMMathPlane& plane) const;

  constexpr bool operator==(const VKMMathTransformation&) const = default;

private:
  VKMMath3x3Matrix _matrix;
  VKMMathVector _vector;
};
