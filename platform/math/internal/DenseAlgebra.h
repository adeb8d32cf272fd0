#pragma once

/// The decompositions behind all the matrix classes. Matrices are arrays by rows, and outputs
/// never overlap inputs. Input that is not finite fails.
namespace vkm::dense {

/// The diagnostic that the matrix classes answer.
constexpr int Diagnostic(bool done) { return done ? 0 : 1; }

/// Exactly 0 for an exactly singular matrix.
double Determinant(int size, const double* matrix);

/// Both fill `inverse` with `VKMMathInfinite` on failure.
bool Invert(int size, const double* matrix, double* inverse);
bool InvertPositiveDefinite(int size, const double* matrix, double* inverse);

/// Descending eigenvalues of a symmetric matrix, given by its lower triangle, and its eigenvectors
/// as the columns of a rotation. Zeros and the identity on failure.
bool Diagonalize(int size, const double* matrix, double* values, double* vectors);

/// Full singular value decomposition, with min(rows, columns) values. Writes nothing on failure.
bool DecomposeSingular(int rows, int columns, const double* matrix, double* left, double* values,
                       double* right);

}  // namespace vkm::dense
