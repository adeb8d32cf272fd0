#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/math/VKMMathNxNFullSymMatrix.h"

// What the conic and the quadric fits share.
namespace vkm {

/// A determinant, a norm or a divisor this small counts as zero.
constexpr double kVanishing = 1e-50;

constexpr int kMaxNewtonSteps = 10;

/// A radius or semi-axis that a caller fixes: positive and finite.
inline bool IsSize(double value) { return value > 0 && std::isfinite(value); }

constexpr double kNewtonTolerance = 1e-12;

/// Whether points whose second moments about some point are these, in any order, spread across a
/// line and not only along it. Narrower than a millionth of their length, they lie on a line for
/// single precision, and any circle, sphere or cylinder through the line would hold them.
inline bool SpreadsAcross(double first, double second, double third = 0) {
  constexpr double kLeastWidthPerLength = 1e-6;
  const double greatest = std::max({first, second, third});
  const double middle =
      std::max({std::min(first, second), std::min(first, third), std::min(second, third)});
  return middle > kLeastWidthPerLength * kLeastWidthPerLength * greatest;
}

/// A small symmetric linear system, summed point by point.
template <int Size>
class SymmetricSystem {
public:
  using Vector = std::array<double, Size>;

  /// The normal equations of `row` . x = `target`.
  void AddEquation(const Vector& row, double target) {
    for (int i = 0; i < Size; ++i) {
      for (int j = 0; j <= i; ++j) AddToMatrix(i, j, row[i] * row[j]);
      _right[i] += row[i] * target;
    }
  }

  /// Adds to an entry of the lower triangle, counted from 0.
  void AddToMatrix(int row, int column, double value) {
    _packed[row * (row + 1) / 2 + column] += value;
  }

  VKMMathNxNFullSymMatrix Matrix() const { return {Size, _packed.data()}; }

  /// None when the determinant vanishes.
  std::optional<Vector> Solve() const {
    const VKMMathNxNFullSymMatrix matrix = Matrix();
    VKMMathNxNFullSymMatrix inverse;
    if (!(std::abs(matrix.Determinant()) > kVanishing) || matrix.Inverse(inverse) != 0) {
      return std::nullopt;
    }
    Vector solution;
    inverse.Multiply(_right.data(), solution.data());
    return solution;
  }

private:
  std::array<double, Size*(Size + 1) / 2> _packed{};
  Vector _right{};
};

/// Statistics of the absolute distances of points to a shape.
class FitErrors {
public:
  void Add(double distance) {
    _maximum = std::max(_maximum, std::abs(distance));
    _sum += std::abs(distance);
    _squareSum += distance * distance;
    ++_count;
  }

  double Maximum() const { return _maximum; }
  double Mean() const { return _sum / _count; }
  double Rms() const { return std::sqrt(_squareSum / _count); }
  double Deviation() const { return std::sqrt(std::abs(_squareSum / _count - Mean() * Mean())); }
  bool IsFinite() const { return std::isfinite(Rms()); }

  void Write(double& maximum, double& mean, double& rms, double& deviation) const {
    maximum = Maximum();
    mean = Mean();
    rms = Rms();
    deviation = Deviation();
  }

private:
  double _maximum = 0;
  double _sum = 0;
  double _squareSum = 0;
  int _count = 0;
};

}  // namespace vkm
