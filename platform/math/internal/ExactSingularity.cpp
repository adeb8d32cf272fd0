/*
 * Tests for a zero determinant by elimination modulo a prime, on entries scaled to integers by one
 * power of two. A singular matrix is always found, as zero stays zero; a regular one passes for
 * singular only if the prime divides its scaled determinant.
 */
#include "platform/math/internal/ExactSingularity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vkm {
namespace {

using Residue = std::uint64_t;
__extension__ using WideResidue = unsigned __int128;

constexpr Residue kPrime = 1'000'000'000'000'000'003;
constexpr int kMantissaBits = std::numeric_limits<double>::digits;
constexpr int kLowestExponent = std::numeric_limits<double>::min_exponent - kMantissaBits;

Residue Product(Residue a, Residue b) { return static_cast<Residue>(WideResidue{a} * b % kPrime); }
Residue Difference(Residue a, Residue b) { return (a + kPrime - b) % kPrime; }

Residue ResidueOf(double value) {
  int exponent = 0;
  const double fraction = std::frexp(std::abs(value), &exponent);
  // Together with the doublings below, this scales each value by 2^1127: 1 has fraction 0.5 and
  // exponent 1, giving 2^52 and then 1075 doublings.
  auto residue = static_cast<Residue>(std::ldexp(fraction, kMantissaBits));
  Residue power = 2;
  for (int shift = exponent - kLowestExponent; shift > 0; shift /= 2) {
    if (shift % 2 == 1) residue = Product(residue, power);
    power = Product(power, power);
  }
  return value < 0 ? Difference(0, residue) : residue;
}

}  // namespace

bool IsExactlySingular(int size, const double* matrix) {
  std::vector<std::vector<Residue>> rows(size, std::vector<Residue>(size));
  for (auto& row : rows) {
    for (Residue& entry : row) entry = ResidueOf(*matrix++);
  }
  for (int step = 0; step < size; ++step) {
    const auto pivot = std::find_if(rows.begin() + step, rows.end(),
                                    [step](const auto& row) { return row[step] != 0; });
    if (pivot == rows.end()) return true;
    pivot->swap(rows[step]);
    for (int row = step + 1; row < size; ++row) {
      for (int column = step + 1; column < size; ++column) {
        // Multiplies by the pivot instead of dividing; the pivot is not zero modulo the prime, so
        // singularity is unaffected. Entries below it are left, as no later step reads them.
        rows[row][column] = Difference(Product(rows[row][column], rows[step][step]),
                                       Product(rows[step][column], rows[row][step]));
      }
    }
  }
  return false;
}

}  // namespace vkm
