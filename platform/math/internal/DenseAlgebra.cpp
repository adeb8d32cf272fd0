/*
 * Runs Eigen's decompositions on plain arrays by rows. The functions map the caller's arrays,
 * compute in Eigen's own matrices and then write the results back. Singularity is judged in two
 * stages, by a suspiciously small pivot and then by exact arithmetic. Eigenvalues and the singular
 * values of symmetric input share SolveSymmetric, which leaves coordinate axes alone where it can.
 */
#include "platform/math/internal/DenseAlgebra.h"

#include <Eigen/Cholesky>
#include <Eigen/Eigenvalues>
#include <Eigen/LU>
#include <Eigen/SVD>
#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/math/Sense.h"
#include "platform/math/VKMMathConstants.h"
#include "platform/math/internal/ExactSingularity.h"

namespace vkm::dense {
namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;
using ByRows = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using Input = Eigen::Map<const ByRows>;
using Output = Eigen::Map<ByRows>;
using Factors = Eigen::PartialPivLU<MatrixXd>;

// Elimination leaves a pivot of rounding noise, not of zero, in most singular matrices.
constexpr double kSuspectPivotRatio = 1e-9;

bool IsSingular(const Input& matrix, const Factors& factors) {
  const double smallestPivot = factors.matrixLU().diagonal().cwiseAbs().minCoeff();
  // The exact test runs only for a small pivot. With 1 and 1e-12 on the diagonal the pivot is
  // suspect, yet exact arithmetic finds the matrix regular. The comparison includes equality for
  // the zero matrix, where both sides are 0.
  return smallestPivot <= kSuspectPivotRatio * matrix.cwiseAbs().maxCoeff() &&
         IsExactlySingular(static_cast<int>(matrix.rows()), matrix.data());
}

bool FinishInverse(bool done, Output& inverse) {
  // A regular matrix can still have an inverse beyond the range of doubles, as 1e-310 has, and
  // that counts as failure.
  if (done && inverse.allFinite()) return true;
  inverse.setConstant(VKMMathInfinite);
  return false;
}

struct Spectrum {
  VectorXd values;
  MatrixXd vectors;
};

/// The order of descending keys, stable on ties.
std::vector<int> DescendingOrder(const VectorXd& keys) {
  std::vector<int> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] > keys[b]; });
  return order;
}

/// The rows with an entry off the diagonal. Each of the others has its coordinate axis as an
/// eigenvector, which the solver's reflections would blur.
std::vector<int> CoupledRows(const MatrixXd& symmetric) {
  std::vector<int> rows;
  for (int row = 0; row < symmetric.rows(); ++row) {
    // Discounts the diagonal: row 1 with entries 0, 5, 0 has one non-zero entry and is not
    // coupled, while 2, 0, 0 also has one and is.
    const int onDiagonal = symmetric(row, row) != 0 ? 1 : 0;
    if ((symmetric.row(row).array() != 0).count() > onDiagonal) rows.push_back(row);
  }
  return rows;
}

/// Eigenpairs in no particular order, each vector in the sense of `HasCanonicalSense`.
bool SolveSymmetric(const MatrixXd& symmetric, Spectrum& spectrum) {
  // Already the answer for a diagonal matrix; below, only the coupled rows and columns are
  // overwritten.
  spectrum = {symmetric.diagonal(), MatrixXd::Identity(symmetric.rows(), symmetric.cols())};
  const std::vector<int> coupled = CoupledRows(symmetric);
  if (coupled.empty()) return true;

  // By symmetry, coupled rows have only zeros in the columns left out, so the smaller problem
  // loses nothing. For the rows 2 0 1, 0 3 0 and 1 0 2 it solves 2 1 and 1 2, and the middle axis
  // keeps its value 3.
  const Eigen::SelfAdjointEigenSolver<MatrixXd> solver(MatrixXd(symmetric(coupled, coupled)));
  if (solver.info() != Eigen::Success || !solver.eigenvalues().allFinite()) return false;
  spectrum.values(coupled) = solver.eigenvalues();
  spectrum.vectors(coupled, coupled) = solver.eigenvectors();
  for (const int column : coupled) {
    auto vector = spectrum.vectors.col(column);
    if (!HasCanonicalSense({vector.data(), static_cast<std::size_t>(vector.size())})) vector *= -1;
  }
  return true;
}

/// Turns round the last eigenvector of a row that is not zero: zero rows keep their very axes.
void MakeRightHanded(const MatrixXd& symmetric, const std::vector<int>& order, MatrixXd& vectors) {
  // The eigenvectors are orthonormal, so the determinant is close to 1 or -1, and turning one
  // column round changes its sign.
  if (Factors(vectors).determinant() > 0) return;
  for (int column = static_cast<int>(order.size()) - 1; column >= 0; --column) {
    if ((symmetric.row(order[column]).array() != 0).any()) {
      vectors.col(column) *= -1;
      return;
    }
  }
}

/// A general decomposition is free to mix the eigenvectors of 1 and -1; this one never does.
bool DecomposeSymmetric(const MatrixXd& symmetric, Output& left, double* values, Output& right) {
  Spectrum spectrum;
  if (!SolveSymmetric(symmetric, spectrum)) return false;
  int column = 0;
  for (const int source : DescendingOrder(spectrum.values.cwiseAbs())) {
    const double value = spectrum.values[source];
    values[column] = std::abs(value);
    left.col(column) = spectrum.vectors.col(source);
    // The sign moves to the right vector: eigenvalue -3 gives the singular value 3 with v and -v,
    // whose product is again -3 times v by its transpose.
    right.col(column) = (value < 0 ? -1.0 : 1.0) * spectrum.vectors.col(source);
    ++column;
  }
  return true;
}

}  // namespace

double Determinant(int size, const double* matrix) {
  if (size == 0) return 1;
  const Input input(matrix, size, size);
  const Factors factors{MatrixXd(input)};
  // Input that is not finite must not reach the exact test, which takes entries apart into
  // mantissa and exponent; it gets what elimination yields.
  return input.allFinite() && IsSingular(input, factors) ? 0 : factors.determinant();
}

bool Invert(int size, const double* matrix, double* inverse) {
  if (size == 0) return true;
  const Input input(matrix, size, size);
  Output output(inverse, size, size);
  if (!input.allFinite()) return FinishInverse(false, output);
  const Factors factors{MatrixXd(input)};
  if (IsSingular(input, factors)) return FinishInverse(false, output);
  output = MatrixXd(factors.inverse());
  return FinishInverse(true, output);
}

bool InvertPositiveDefinite(int size, const double* matrix, double* inverse) {
  if (size == 0) return true;
  const Input input(matrix, size, size);
  Output output(inverse, size, size);
  if (!input.allFinite()) return FinishInverse(false, output);
  const MatrixXd symmetric = input;
  const Eigen::LLT<MatrixXd> factors(symmetric);
  // Rounding can leave a tiny positive pivot in a singular matrix, which Cholesky then accepts, so
  // success alone does not settle it.
  if (factors.info() != Eigen::Success || IsSingular(input, Factors(symmetric))) {
    return FinishInverse(false, output);
  }
  MatrixXd solution = MatrixXd::Identity(size, size);
  factors.solveInPlace(solution);
  output = solution;
  return FinishInverse(true, output);
}

bool Diagonalize(int size, const double* matrix, double* values, double* vectors) {
  if (size == 0) return true;
  // Mirrors the lower triangle into the upper one, since later steps look at whole rows.
  const MatrixXd symmetric = Input(matrix, size, size).selfadjointView<Eigen::Lower>();
  Output output(vectors, size, size);
  Spectrum spectrum;
  if (!symmetric.allFinite() || !SolveSymmetric(symmetric, spectrum)) {
    std::fill_n(values, size, 0.0);
    output.setIdentity();
    return false;
  }
  const std::vector<int> order = DescendingOrder(spectrum.values);
  MatrixXd sorted = spectrum.vectors(Eigen::all, order);
  // Must follow the sort, because exchanging two columns changes the handedness.
  MakeRightHanded(symmetric, order, sorted);
  output = sorted;
  for (int i = 0; i < size; ++i) values[i] = spectrum.values[order[i]];
  return true;
}

bool DecomposeSingular(int rows, int columns, const double* matrix, double* left, double* values,
                       double* right) {
  const MatrixXd input = Input(matrix, rows, columns);
  if (input.size() == 0 || !input.allFinite()) return false;
  Output leftOutput(left, rows, rows);
  Output rightOutput(right, columns, columns);
  // The sizes are compared first because Eigen compares only matrices of equal shape; the entries
  // must match exactly.
  if (rows == columns && input == input.transpose()) {
    return DecomposeSymmetric(input, leftOutput, values, rightOutput);
  }
  const Eigen::JacobiSVD<MatrixXd> solver(input, Eigen::ComputeFullU | Eigen::ComputeFullV);
  // Checked before the first write, so that a failure leaves the outputs untouched.
  if (solver.info() != Eigen::Success || !solver.singularValues().allFinite()) return false;
  leftOutput = solver.matrixU();
  rightOutput = solver.matrixV();
  std::copy_n(solver.singularValues().data(), std::min(rows, columns), values);
  return true;
}

}  // namespace vkm::dense
