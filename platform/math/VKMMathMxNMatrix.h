#pragma once

#include <vector>

#include "platform/base/VKMExport.h"

/// A dense matrix, zero at first.
///
/// Rows and columns count from 1; a bad one raises the index error. Sizes that are negative or do
/// not match raise `VKMMathInputError`. A diagnostic of 0 is success; a matrix that is not finite
/// fails. Results take the size they need, and may be the matrix itself.
class VKM_EXPORT VKMMathMxNMatrix {
public:
  VKMMathMxNMatrix() = default;
  VKMMathMxNMatrix(int rows, int columns);

  /// Copies `rows * columns` entries, row by row.
  VKMMathMxNMatrix(int rows, int columns, const double* entries);

  int GetRowCount() const { return _rows; }
  int GetColumnCount() const { return _columns; }
  double GetCoef(int row, int column) const { return _entries[Offset(row, column)]; }
  void SetCoef(int row, int column, double value) { _entries[Offset(row, column)] = value; }

  /// Row by row.
  const std::vector<double>& GetEntries() const { return _entries; }

  [[nodiscard]] VKMMathMxNMatrix Transposed() const;
  [[nodiscard]] VKMMathMxNMatrix Multiply(const VKMMathMxNMatrix& right) const;
  [[nodiscard]] VKMMathMxNMatrix Substract(const VKMMathMxNMatrix& other) const;

  /// `result` (one value a row) = this * `vector` (one value a column).
  void Multiply(const double* vector, double* result) const;

  /// The root of the sum of the squared entries (the Frobenius norm).
  double SchurNorm() const;

  /// this = `left` * `values` * transpose(`right`). `values` has this matrix's size and holds the
  /// singular values, descending, on its diagonal. `left` and `right` are square and orthogonal at
  /// any rank. On failure the outputs are untouched.
  ///
  /// For an exactly symmetric matrix the columns of `left` are eigenvectors, and those of `right`
  /// are the same, negated where the eigenvalue is negative.
  int SVD(VKMMathMxNMatrix& left, VKMMathMxNMatrix& values, VKMMathMxNMatrix& right) const;

private:
  std::size_t Offset(int row, int column) const;

  int _rows = 0;
  int _columns = 0;
  std::vector<double> _entries;
};

/// Every matrix stores all its entries.
using VKMMathMxNFullMatrix = VKMMathMxNMatrix;
