/*
 * Checks decompositions, inverses and input errors of the matrix classes on inputs whose answer is
 * known beforehand. Integer factors give exact ranks, and a known diagonal turned by the skew
 * motion gives known eigenvalues. Results are mostly judged by multiplying the factors back
 * together and measuring the gap to the input or to the identity.
 */
#include <gtest/gtest.h>

#include "platform/base/VKMError.h"
#include "platform/math/VKMMath2x2Matrix.h"
#include "platform/math/VKMMathNxNFullSymMatrix.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Matrix = VKMMathMxNMatrix;
using Symmetric = VKMMathNxNFullSymMatrix;

Matrix Diagonal(const std::vector<double>& values) {
  const int size = static_cast<int>(values.size());
  Matrix matrix(size, size);
  // Coefficients are numbered from 1, the vector from 0.
  for (int i = 1; i <= size; ++i) matrix.SetCoef(i, i, values[i - 1]);
  return matrix;
}

double Gap(const Matrix& a, const Matrix& b) { return a.Substract(b).SchurNorm(); }

double GapToIdentity(const Matrix& matrix) {
  return Gap(matrix, Diagonal(std::vector<double>(matrix.GetRowCount(), 1)));
}

/// Small integers, so that products are exact and have exactly the rank that is asked for.
Matrix RandomIntegers(int rows, int columns, Random& random) {
  std::vector<double> entries(rows * columns);
  for (double& entry : entries) entry = random.Integer(-99, 99);
  return {rows, columns, entries.data()};
}

// A product through an inner size of `rank` cannot have a higher rank. Rank 0 makes both factors
// empty and the product a zero matrix.
Matrix OfRank(int rows, int columns, int rank, Random& random) {
  const Matrix left = RandomIntegers(rows, rank, random);
  return left.Multiply(RandomIntegers(rank, columns, random));
}

// The columns of the turn are the eigenvectors, in the order of the values, so the third value
// belongs to the turned z axis.
Symmetric WithEigenvalues(const std::vector<double>& values) {
  const VKMMathNxNMatrix turn(kSkewMotion.GetMatrix());
  return Symmetric(turn.Multiply(Diagonal(values)).Multiply(turn.Transposed()));
}

TEST(Matrix, SvdReproducesItsInputAtEveryRank) {
  Random random;
  for (const auto& [rows, columns] : {std::pair(3, 3), {6, 4}, {2, 5}}) {
    for (int rank = 0; rank <= std::min(rows, columns); ++rank) {
      SCOPED_TRACE(testing::Message() << rows << " x " << columns << ", rank " << rank);
      const Matrix matrix = OfRank(rows, columns, rank, random);
      Matrix u, w, v;
      ASSERT_EQ(matrix.SVD(u, w, v), 0);
      // The tolerance scales with the input and is zero for the zero matrix of rank 0, which must
      // therefore come back exactly; hence LE and not LT.
      EXPECT_LE(Gap(u.Multiply(w).Multiply(v.Transposed()), matrix), 1e-14 * matrix.SchurNorm());
      EXPECT_LT(GapToIdentity(u.Transposed().Multiply(u)), 1e-14);
      EXPECT_LT(GapToIdentity(v.Transposed().Multiply(v)), 1e-14);
      for (int i = 2; i <= std::min(rows, columns); ++i) {
        EXPECT_GE(w.GetCoef(i, i), 0);
        EXPECT_LE(w.GetCoef(i, i), w.GetCoef(i - 1, i - 1));
      }
    }
  }
}

TEST(Matrix, SvdOfAConeKeepsTheOddAxisApart) {
  VKMMathNxNMatrix u, w, v;
  // All three singular values are 1, so many pairs of bases would reproduce the input. This asks
  // for one where u and v share two columns exactly and differ only in sign on the axis of the -1.
  ASSERT_EQ(WithEigenvalues({1, 1, -1}).SVD(u, w, v), 0);
  EXPECT_LT(GapToIdentity(w), 1e-14);
  int negatives = 0;
  for (int column = 1; column <= 3; ++column) {
    const VKMMathVector left = u.To3x3().GetColumn(column);
    if (v.To3x3().GetColumn(column) == left) continue;
    ++negatives;
    EXPECT_EQ(v.To3x3().GetColumn(column), -left);
    EXPECT_TRUE(NearUpToSign(left, kSkewMotion * VKMMathVector(0, 0, 1)));
  }
  EXPECT_EQ(negatives, 1);
}

TEST(Matrix, EigenvectorsAreARotationForAnySpectrum) {
  // Values are expected in descending order with their sign, so -7 comes last despite its size.
  // Repeated values leave the vectors free to turn, but they must still form a rotation with
  // determinant +1.
  const std::vector<double> spectra[] = {{3, 1, -7}, {2, 2, 1}, {5, 0, 0}, {4, 4, 4}, {0, 0, 0}};
  for (const auto& spectrum : spectra) {
    SCOPED_TRACE(testing::PrintToString(spectrum));
    const Symmetric matrix = WithEigenvalues(spectrum);
    VKMMathNxNMatrix vectors;
    std::vector<double> values(3);
    ASSERT_EQ(matrix.EvalEigenVal(vectors, values.data()), 0);
    EXPECT_LT(Gap(Diagonal(values), Diagonal(spectrum)), 1e-13);
    EXPECT_LT(Gap(vectors.Multiply(Diagonal(values)).Multiply(vectors.Transposed()), matrix),
              1e-13);
    EXPECT_TRUE(vectors.To3x3().IsIsometry());
    EXPECT_NEAR(vectors.Determinant(), 1, 1e-14);
  }
}

TEST(Matrix, AZeroRowGivesExactlyItsAxis) {
  Random random;
  for (int trial = 0; trial < 30; ++trial) {
    const int axis = trial % 3;
    VKMMath3x3Matrix scatter(0);
    for (int i = 0; i < 5; ++i) {
      VKMMathVector offset = random.Vector();
      // Clearing one component makes that row and column of the sum exactly zero. The other
      // eigenvalues cannot be negative, so the exact 0 comes last, with the positive axis as its
      // vector.
      offset[axis] = 0;
      scatter += VKMMath3x3Matrix::OuterProduct(offset, offset);
    }
    int count = 0;
    double values[3];
    VKMMathVector vectors[3];
    scatter.EigenVectors(count, values, vectors);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(vectors[2], VKMMathVector::Axis(axis));
    EXPECT_TRUE(Near(Cross(vectors[0], vectors[1]), vectors[2]));
  }
}

TEST(Matrix, InverseFailsOnlyWhenExactlySingular) {
  Random random;
  for (int rank = 0; rank <= 5; ++rank) {
    SCOPED_TRACE(rank);
    const VKMMathNxNMatrix matrix(5, OfRank(5, 5, rank, random).GetEntries().data());
    VKMMathNxNMatrix inverse;
    EXPECT_EQ(matrix.Inverse(inverse) == 0, rank == 5);
    EXPECT_EQ(matrix.Determinant() != 0, rank == 5);
    if (rank == 5) {
      EXPECT_LT(GapToIdentity(matrix.Multiply(inverse)), 1e-11);
    } else {
      // A failed inverse is filled with VKMMathInfinite in all 25 entries, so stale values cannot
      // pass for a result.
      EXPECT_EQ(inverse.GetEntries(), std::vector<double>(25, VKMMathInfinite));
    }
  }
  VKMMath2x2Matrix inverse;
  const double ulp = std::ldexp(1.0, -52);
  // The determinant is a single ulp, 2^-52: tiny, but not zero. The inverse must exist, with
  // exactly -2^52 off the diagonal.
  ASSERT_EQ(VKMMath2x2Matrix(1, 1, 1, 1 + ulp).Inverse(inverse), 0);
  EXPECT_EQ(inverse.GetCoef(1, 2), -1 / ulp);
  // Entries 80 orders of magnitude apart still have determinant -1, so size alone must not make
  // the matrix count as singular.
  ASSERT_EQ(VKMMath2x2Matrix(0, 1e-40, 1e40, 0).Inverse(inverse), 0);
  EXPECT_TRUE(Near(inverse * VKMMathVector2D(2e-40, 3e40), {3, 2}));
}

TEST(Matrix, OnlyCholeskyNeedsPositivePivots) {
  const struct {
    const char* name;
    // Packed by columns of the upper triangle: (1,1), (1,2), (2,2), (1,3), (2,3), (3,3). In the
    // semi-definite case the third row is the sum of the first two, and the indefinite one has a
    // zero diagonal, so no diagonal entry can serve as first pivot.
    double packed[6];
    bool isRegular, isPositive;
  } cases[] = {
      {"positive", {4, 1, 3, -2, 0, 5}, true, true},
      {"indefinite", {0, 1, 0, 2, 3, 0}, true, false},
      {"semi-definite", {2, 3, 5, 5, 8, 13}, false, false},
      {"not finite", {1, 0, NAN, 0, 0, 1}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Symmetric matrix(3, c.packed);
    EXPECT_EQ(matrix.GetCoef(1, 3), c.packed[3]);
    Symmetric inverse = matrix;
    // The result is written over its own input, which Inverse must allow.
    EXPECT_EQ(inverse.Inverse(inverse) == 0, c.isRegular);
    EXPECT_EQ(GapToIdentity(matrix.Multiply(inverse)) < 1e-14, c.isRegular);
    EXPECT_EQ(matrix.InverseCholesky(inverse) == 0, c.isPositive);
    // In the indefinite case `inverse` still held the right answer from above, so a failing
    // InverseCholesky must overwrite it.
    EXPECT_EQ(GapToIdentity(matrix.Multiply(inverse)) < 1e-14, c.isPositive);
  }
}

TEST(Matrix, RefusesBadInput) {
  Matrix matrix(2, 3);
  EXPECT_THROW(matrix.GetCoef(0, 1), VKMHWBIndexOutOfRangeError);
  EXPECT_THROW((void)matrix.Multiply(matrix), VKMMathInputError);
  matrix.SetCoef(2, 1, NAN);
  VKMMathNxNMatrix u, w, v;
  EXPECT_NE(matrix.SVD(u, w, v), 0);
  double values[2];
  EXPECT_NE(Symmetric(matrix).EvalEigenVal(u, values), 0);
  // After the failed eigenvalue call the vectors are exactly the identity, so the output is still
  // a rotation.
  EXPECT_EQ(GapToIdentity(u), 0);
}

}  // namespace
}  // namespace vkm::test
