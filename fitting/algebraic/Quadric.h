#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "fitting/algebraic/LeastSquares.h"
#include "platform/math/VKMMath3x3Matrix.h"
#include "platform/math/VKMMathVector2D.h"

namespace vkm {

/// The polynomial constant + linear . x + x . quadratic x, with a symmetric matrix. One that does
/// not depend on z serves as a conic.
struct Quadric {
  /// x . `form` x - `level`, with x taken from `centre`.
  static Quadric Central(const VKMMath3x3Matrix& form, const VKMMathVector& centre, double level) {
    return Quadric{-level, {}, form}.Translated(centre);
  }

  /// The weight of a cross factor (xy, xz, yz) whose half fills each of two cells of the matrix:
  /// the length of the factors so weighed is that of the matrix, which no turn changes.
  static constexpr double kCrossWeight = std::numbers::sqrt2;

  /// The matrix of the factors of x^2, y^2, z^2, xy, xz and yz.
  static VKMMath3x3Matrix Form(const std::array<double, 6>& factors) {
    const auto [xx, yy, zz, xy, xz, yz] = factors;
    return VKMMath3x3Matrix::FromRows({xx, xy / 2, xz / 2}, {xy / 2, yy, yz / 2},
                                      {xz / 2, yz / 2, zz});
  }

  /// The factors of 1, x, y, z, x^2, y^2, z^2, xy, xz and yz.
  std::array<double, 10> Coefficients() const {
    const auto at = [&](int row, int column) { return quadratic.GetCoef(row, column); };
    return {constant, linear.x, linear.y,     linear.z,     at(1, 1),
            at(2, 2), at(3, 3), 2 * at(1, 2), 2 * at(1, 3), 2 * at(2, 3)};
  }

  double Value(const VKMMathVector& x) const { return constant + Dot(linear + quadratic * x, x); }
  VKMMathVector Gradient(const VKMMathVector& x) const { return linear + 2 * (quadratic * x); }

  /// The second derivative along `first` and `second`.
  double Hessian(const VKMMathVector& first, const VKMMathVector& second) const {
    return 2 * Dot(first, quadratic * second);
  }

  /// The same surface, moved by `shift`.
  Quadric Translated(const VKMMathVector& shift) const {
    return {Value(-shift), Gradient(-shift), quadratic};
  }

  Quadric Negated() const { return {-constant, -linear, quadratic * -1.0}; }

  /// The sum of the squared entries of the matrix, which is that of its squared eigenvalues.
  double SquareFormNorm() const { return (quadratic * quadratic).Trace(); }

  bool IsFinite() const {
    return std::isfinite(constant) && linear.IsFinite() && quadratic.IsFinite();
  }

  double constant = 0;
  VKMMathVector linear;
  VKMMath3x3Matrix quadratic{0};
};

/// The eigenvalues of a symmetric matrix, descending, with their unit vectors.
struct Eigenpairs {
  explicit Eigenpairs(const VKMMath3x3Matrix& matrix) {
    int count = 0;
    matrix.EigenVectors(count, values.data(), vectors.data());
  }

  std::array<double, 3> values;
  std::array<VKMMathVector, 3> vectors;
};

/// The same for the matrix with the rows (xx, xy) and (xy, yy).
struct Eigenpairs2D {
  Eigenpairs2D(double xx, double xy, double yy) {
    const double packed[] = {xx, xy, yy};
    VKMMathNxNMatrix columns;
    VKMMathNxNFullSymMatrix(2, packed).EvalEigenVal(columns, values.data());
    for (int k = 0; k < 2; ++k) vectors[k] = {columns.GetCoef(1, k + 1), columns.GetCoef(2, k + 1)};
  }

  std::array<double, 2> values;
  std::array<VKMMathVector2D, 2> vectors;
};

}  // namespace vkm
