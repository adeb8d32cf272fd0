#pragma once

#include <array>
#include <cmath>

#include "platform/math/internal/DenseAlgebra.h"

namespace vkm {

/// The normal equations of a linear least-squares problem in a few unknowns.
template <int Size>
class SmallLeastSquares {
public:
  using Row = std::array<double, Size>;

  void Add(const Row& row, double value) {
    for (int i = 0; i < Size; ++i) {
      for (int j = 0; j <= i; ++j) _matrix[i * Size + j] += row[i] * row[j];
      _right[i] += row[i] * value;
    }
  }

  /// `damping` is relative to the diagonal. The default only settles dependent unknowns, and one
  /// that no row touches is 0. All are 0 when the rows are not finite.
  Row Solve(double damping = 1e-13) const {
    Row scale{};
    for (int i = 0; i < Size; ++i) {
      if (_matrix[i * Size + i] > 0) scale[i] = 1 / std::sqrt(_matrix[i * Size + i]);
    }
    std::array<double, Size * Size> scaled;
    for (int i = 0; i < Size; ++i) {
      for (int j = 0; j < i; ++j) {
        scaled[i * Size + j] = scaled[j * Size + i] = _matrix[i * Size + j] * scale[i] * scale[j];
      }
      scaled[i * Size + i] = 1 + damping;
    }
    Row solution{};
    std::array<double, Size * Size> inverse;
    if (!dense::InvertPositiveDefinite(Size, scaled.data(), inverse.data())) return solution;

    // The product with the inverse of a nearly singular matrix is rough: solve for what it leaves.
    Row rest;
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < Size; ++i) rest[i] = _right[i] * scale[i] - Times(scaled, i, solution);
      for (int i = 0; i < Size; ++i) solution[i] += Times(inverse, i, rest);
    }
    for (int i = 0; i < Size; ++i) solution[i] *= scale[i];
    return solution;
  }

  static double Evaluate(const Row& row, const Row& solution) {
    double sum = 0;
    for (int i = 0; i < Size; ++i) sum += row[i] * solution[i];
    return sum;
  }

private:
  static double Times(const std::array<double, Size * Size>& matrix, int row, const Row& column) {
    double sum = 0;
    for (int j = 0; j < Size; ++j) sum += matrix[row * Size + j] * column[j];
    return sum;
  }

  std::array<double, Size * Size> _matrix{};  // the lower triangle
  Row _right{};
};

}  // namespace vkm
