#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/modeler/splines/core/SplineBasis.h"

namespace vkm {

/// The banded least-squares problem behind every B-spline fit: finds the poles that minimise a sum
/// of weighted squares and meet a set of conditions exactly.
///
/// A weight multiplies the *square* of its residual. Time is linear in the number of terms and of
/// poles, and quadratic in the bandwidth. The three coordinates share one matrix until a term along
/// a direction couples them, which makes the factorisation 27 times dearer.
///
/// Rounding is relative to the size of the poles, so solve for a displacement, or about a nearby
/// origin, when the fairing is light.
class VKM_EXPORT PoleSystem {
public:
  /// The poles of one form differ by at most `bandwidth`.
  PoleSystem(int poleCount, int bandwidth);
  explicit PoleSystem(const SplineBasis& basis)
      : PoleSystem(basis.GetPoleCount(), basis.GetBandwidth()) {}
  explicit PoleSystem(const TensorBasis& basis)
      : PoleSystem(basis.GetPoleCount(), basis.GetBandwidth()) {}

  /// Adds `weight |form - target|^2`.
  void Add(const PoleForm& form, const VKMMathVector& target, double weight = 1);

  /// Adds `weight (form . direction - target)^2`.
  void AddAlong(const PoleForm& form, const VKMMathVector& direction, double target,
                double weight = 1);

  /// Adds the integral of the squared derivative of that order over an arc, from 0, or over all.
  void AddArcFairing(const SplineBasis& basis, int arc, int order, double weight);
  void AddFairing(const SplineBasis& basis, int order, double weight);

  /// Adds the integral of one squared partial derivative over the whole surface.
  void AddFairing(const TensorBasis& basis, int orderU, int orderV, double weight);

  /// Adds the thin-plate energy, the integral of Sxx^2 + 2 Sxy^2 + Syy^2 over x = `scaleU` u and
  /// y = `scaleV` v. With the lengths per unit of parameter as scales it bends alike both ways.
  void AddBending(const TensorBasis& basis, double weight, double scaleU = 1, double scaleV = 1);

  /// Demands `form = target`, or `form . direction = target`. Conditions may repeat each other.
  void Impose(const PoleForm& form, const VKMMathVector& target);
  void ImposeAlong(const PoleForm& form, const VKMMathVector& direction, double target);

  /// Empty when the conditions contradict each other or a value is not finite. What neither terms
  /// nor conditions determine comes out finite but arbitrary: fairing prevents that.
  std::optional<std::vector<VKMMathPoint>> Solve() const;

private:
  class Solver;

  /// Scaled so that the form, like the direction, has unit length.
  struct Condition {
    PoleForm form;
    std::optional<VKMMathVector> direction;  // all three when empty
    VKMMathVector target;                    // along the direction when there is one
  };

  void AddCondition(PoleForm form, std::optional<VKMMathVector> direction, VKMMathVector target);
  void AddSquare(const PoleForm& form, double weight);
  void AddSquareAlong(const PoleForm& form, const VKMMathVector& direction, double weight);
  void CheckForm(const PoleForm& form) const;

  int _poleCount;
  int _bandwidth;
  std::vector<double> _shared;   // lower band by rows, one row for each pole
  std::vector<double> _coupled;  // the same with three rows for each pole; empty until needed
  std::vector<VKMMathVector> _load;
  std::vector<Condition> _conditions;
};

}  // namespace vkm
