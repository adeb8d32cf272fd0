#pragma once

namespace vkm {

/// Whether the determinant of a square matrix of finite doubles is zero without any rounding.
///
/// A power of two makes the entries integers, which are eliminated modulo a large prime. A singular
/// matrix is always found; a regular one is taken for singular with a chance of 1e-18.
bool IsExactlySingular(int size, const double* matrix);

}  // namespace vkm
