/*
 * Finds the poles that minimise a sum of weighted squares while meeting linear conditions. Callers
 * add terms for targets and fairing, which gather in a banded matrix and a load, and impose
 * conditions, which are kept aside until Solve. Terms that treat the three axes alike share one
 * small matrix; terms along a direction need a second one that couples the axes. Solve hands a
 * copy to the Solver, which stiffens the conditions into the matrix, factors it and then corrects
 * the poles until the conditions hold.
 */
#include "platform/modeler/splines/core/PoleSystem.h"

#include <Eigen/Core>
#include <algorithm>
#include <cmath>

#include "platform/geometry/internal/Require.h"

namespace vkm {
namespace {

using Vectors = std::vector<VKMMathVector>;

constexpr int kAxes = 3;

/// A pivot below this share of its diagonal entry is rounding noise.
constexpr double kLostPivot = 1e-15;

/// How much stiffer than the terms around it a condition is in the factored matrix. More would
/// speed up the multipliers, but drown a light fairing in rounding.
constexpr double kPenalty = 1e3;

/// Violations of the conditions, relative to the size of the solution.
constexpr double kSoughtViolation = 1e-15;
// A result between the sought and the accepted violation is still returned; beyond this one there
// is none.
constexpr double kAcceptedViolation = 1e-10;
constexpr int kMaxMultiplierSteps = 500;
// The violation may rise for a few steps before it falls further, so a single step without gain
// does not end the search.
constexpr int kMaxStepsWithoutGain = 30;

/// The lower band of a symmetric matrix, stored by rows with the diagonal last.
struct Band {
  // The number of entries kept to the left of the diagonal.
  int width;

  size_t Size(int rows) const { return static_cast<size_t>(rows) * (width + 1); }
  // With width 2, row 3 fills the places 9 to 11: its diagonal is at 11 and column 2 at 10. The
  // column must lie between row - width and row.
  size_t operator()(int row, int column) const { return Size(row) + width - (row - column); }
  int FirstColumn(int row) const { return std::max(0, row - width); }
};

// Poles one apart couple up to 3 * 2 - 1 = 5 places: the last axis of pole 1 is row 5 and the
// first axis of pole 0 is column 0.
Band CoupledBand(int bandwidth) { return {kAxes * (bandwidth + 1) - 1}; }

/// Cholesky's factorisation in place. A lost pivot is replaced, which pins its unknown.
void Factor(std::vector<double>& entries, const Band& band, int rows) {
  using Row = Eigen::Map<const Eigen::VectorXd>;
  // Each row needs the finished rows above it, so the order of the loops matters.
  for (int row = 0; row < rows; ++row) {
    const int first = band.FirstColumn(row);
    for (int column = first; column <= row; ++column) {
      double& entry = entries[band(row, column)];
      const double rest = entry - Row(&entries[band(row, first)], column - first)
                                      .dot(Row(&entries[band(column, first)], column - first));
      // On the diagonal, entry still holds the original value, against which the pivot is judged.
      // With an entry of 4 and a rest of 1e-16 the pivot counts as lost and 2 is stored. A pole
      // that no term touches has an entry of 0 and gets 1, which keeps the later divisions
      // possible.
      if (column < row)
        entry = rest / entries[band(column, column)];
      else if (rest > kLostPivot * entry)
        entry = std::sqrt(rest);
      else
        entry = entry == 0 ? 1 : std::sqrt(entry);
    }
  }
}

/// Solves with a factored matrix in place, for numbers or for vectors.
template <class Value>
void Substitute(const std::vector<double>& factor, const Band& band, std::vector<Value>& values) {
  const int rows = static_cast<int>(values.size());
  for (int row = 0; row < rows; ++row) {
    Value sum = values[row];
    for (int column = band.FirstColumn(row); column < row; ++column)
      sum -= factor[band(row, column)] * values[column];
    values[row] = sum / factor[band(row, row)];
  }
  // Only the lower half is stored, so the backward pass takes each solved value out of the
  // unknowns before it instead of summing along a column.
  for (int row = rows - 1; row >= 0; --row) {
    const Value solved = values[row] /= factor[band(row, row)];
    for (int column = band.FirstColumn(row); column < row; ++column)
      values[column] -= factor[band(row, column)] * solved;
  }
}

double LargestNorm(const std::vector<VKMMathVector>& vectors) {
  double largest = 0;
  for (const VKMMathVector& vector : vectors) largest = std::max(largest, vector.SquareNorm());
  return std::sqrt(largest);
}

}  // namespace

/// The method of multipliers: the conditions enter the matrix as stiff terms, which keeps it banded
/// and definite, and conjugate gradients on their multipliers remove what violation is left.
class PoleSystem::Solver {
public:
  explicit Solver(const PoleSystem& system) : _system(system) {
    // All penalties are computed before the first is added. Otherwise the stiffness of one
    // condition would inflate the penalty of the next one on the same poles.
    for (const Condition& condition : system._conditions)
      _penalties.push_back(kPenalty * StiffnessAt(condition.form));
    for (size_t i = 0; i < _penalties.size(); ++i) AddPenalty(system._conditions[i], _penalties[i]);
    FactorMatrix();
  }

  std::optional<Vectors> Run() const {
    Vectors poles = Respond(_system._load);
    if (!std::ranges::all_of(poles, &VKMMathVector::IsFinite)) return std::nullopt;
    // Without conditions the first response is already the minimum.
    if (_penalties.empty()) return poles;
    return MeetConditions(std::move(poles));
  }

private:
  double StiffnessAt(const PoleForm& form) const {
    const Band shared{_system._bandwidth}, coupled = CoupledBand(_system._bandwidth);
    double largest = 0;
    for (const PoleTerm& term : form) {
      double diagonal = _system._shared[shared(term.pole, term.pole)];
      if (!_system._coupled.empty())
        for (int row = kAxes * term.pole; row < kAxes * (term.pole + 1); ++row)
          diagonal += _system._coupled[coupled(row, row)];
      largest = std::max(largest, diagonal);
    }
    // Poles that no term touches have no stiffness to go by, as in a straight displacement without
    // fairing, and a penalty of zero would lose the condition.
    return largest > 0 ? largest : 1;
  }

  void AddPenalty(const Condition& condition, double penalty) {
    // The stored target is a vector along the unit direction; its dot product with that direction
    // gives back the plain number.
    if (const auto& direction = condition.direction)
      _system.AddAlong(condition.form, *direction, Dot(*direction, condition.target), penalty);
    else
      _system.Add(condition.form, condition.target, penalty);
  }

  void FactorMatrix() {
    const Band shared{_system._bandwidth}, coupled = CoupledBand(_system._bandwidth);
    if (_system._coupled.empty()) return Factor(_system._shared, shared, _system._poleCount);

    // The shared matrix acts on each axis alike, so each of its entries goes to the three diagonal
    // places of a 3 by 3 block. After this the coupled matrix holds all terms and is the one
    // factored.
    for (int row = 0; row < _system._poleCount; ++row)
      for (int column = shared.FirstColumn(row); column <= row; ++column)
        for (int axis = 0; axis < kAxes; ++axis)
          _system._coupled[coupled(kAxes * row + axis, kAxes * column + axis)] +=
              _system._shared[shared(row, column)];
    Factor(_system._coupled, coupled, kAxes * _system._poleCount);
  }

  Vectors Respond(Vectors load) const {
    // One small factor then serves the three axes at once, with vectors as unknowns.
    if (_system._coupled.empty()) {
      Substitute(_system._shared, Band{_system._bandwidth}, load);
      return load;
    }
    std::vector<double> flat(kAxes * load.size());
    // The order, axis by axis within each pole, has to match the rows of the coupled matrix.
    for (size_t i = 0; i < load.size(); ++i) load[i].CopyTo(&flat[kAxes * i]);
    Substitute(_system._coupled, CoupledBand(_system._bandwidth), flat);
    for (size_t i = 0; i < load.size(); ++i) load[i] = VKMMathVector(&flat[kAxes * i]);
    return load;
  }

  /// What the poles give for a condition, to be compared with its target.
  static VKMMathVector Measure(const Condition& condition, const Vectors& poles) {
    VKMMathVector sum;
    for (const PoleTerm& term : condition.form) sum += term.factor * poles[term.pole];
    return condition.direction ? sum.Along(*condition.direction) : sum;
  }

  Vectors Violations(const Vectors& poles) const {
    Vectors violations;
    for (const Condition& condition : _system._conditions) {
      const VKMMathVector gap = condition.target - Measure(condition, poles);
      violations.push_back(condition.direction ? gap.Along(*condition.direction) : gap);
    }
    return violations;
  }

  // Spreads the force of each condition over its poles by the factors of its form, the transpose
  // of what Measure does, and returns how the poles give way.
  Vectors RespondToForces(const Vectors& forces) const {
    Vectors load(_system._poleCount);
    for (size_t i = 0; i < forces.size(); ++i)
      for (const PoleTerm& term : _system._conditions[i].form)
        load[term.pole] += term.factor * forces[i];
    return Respond(std::move(load));
  }

  std::optional<Vectors> MeetConditions(Vectors poles) const {
    // Taken from the first solution, so the limits stay the same through all steps.
    const double size = LargestNorm(poles);
    Vectors violations = Violations(poles), forces(violations.size()), best = poles;
    double leastViolation = LargestNorm(violations), lastEnergy = 0;

    for (int step = 0, lastGain = 0; step < kMaxMultiplierSteps; ++step) {
      if (leastViolation <= kSoughtViolation * size || step - lastGain > kMaxStepsWithoutGain)
        break;
      double energy = 0, stiffness = 0;
      for (size_t i = 0; i < forces.size(); ++i)
        energy += _penalties[i] * violations[i].SquareNorm();
      // The share of the previous direction that conjugate gradients keep. The first step has no
      // previous one and no energy to divide by.
      const double kept = step == 0 ? 0 : energy / lastEnergy;
      for (size_t i = 0; i < forces.size(); ++i)
        forces[i] = _penalties[i] * violations[i] + kept * forces[i];
      lastEnergy = energy;

      // The step length is the energy over the stiffness met along this direction, so the response
      // has to be known before the poles move.
      const Vectors move = RespondToForces(forces);
      for (size_t i = 0; i < forces.size(); ++i)
        stiffness += Dot(forces[i], Measure(_system._conditions[i], move));
      // Also catches a stiffness that is not a number. The best poles so far are then judged below
      // like any others.
      if (!(stiffness > 0) || !std::isfinite(energy / stiffness)) break;
      for (size_t i = 0; i < poles.size(); ++i) poles[i] += energy / stiffness * move[i];

      // Computed anew from the poles, so that rounding does not build up over the steps.
      violations = Violations(poles);
      if (const double violation = LargestNorm(violations); violation < leastViolation) {
        leastViolation = violation;
        best = poles;
        lastGain = step;
      }
    }
    // Conditions that contradict each other end here. For poles of size 100 a violation up to 1e-8
    // passes.
    if (leastViolation > kAcceptedViolation * size) return std::nullopt;
    return best;
  }

  PoleSystem _system;  // a copy, whose matrix becomes the factor
  std::vector<double> _penalties;
};

PoleSystem::PoleSystem(int poleCount, int bandwidth)
    : _poleCount(poleCount), _bandwidth(bandwidth) {
  Require(poleCount > 0 && bandwidth >= 0, "A fit needs poles and a band");
  _shared.resize(Band{bandwidth}.Size(poleCount));
  _load.resize(poleCount);
}

// Looks at the first and last term alone, so the terms have to come in rising order of poles. The
// loops over the lower band rely on that order too.
void PoleSystem::CheckForm(const PoleForm& form) const {
  Require(!form.empty() && form.front().pole >= 0 && form.back().pole < _poleCount &&
              form.back().pole - form.front().pole <= _bandwidth,
          "A form lies outside the band");
}

// Factors 0.5 and 0.5 on poles 0 and 1 with weight 4 add 1 to both diagonal entries and to the one
// between them.
void PoleSystem::AddSquare(const PoleForm& form, double weight) {
  CheckForm(form);
  const Band band{_bandwidth};
  for (size_t i = 0; i < form.size(); ++i) {
    const double scaled = weight * form[i].factor;
    for (size_t j = 0; j <= i; ++j)
      _shared[band(form[i].pole, form[j].pole)] += scaled * form[j].factor;
  }
}

void PoleSystem::AddSquareAlong(const PoleForm& form, const VKMMathVector& direction,
                                double weight) {
  CheckForm(form);
  const Band band = CoupledBand(_bandwidth);
  // Created by the first term along a direction, at nine times the size of the shared matrix; an
  // empty one tells the Solver that the axes are independent. Later calls leave the size as it is.
  _coupled.resize(band.Size(kAxes * _poleCount));
  const auto along = direction.ToArray();
  for (size_t i = 0; i < form.size(); ++i) {
    for (int axis = 0; axis < kAxes; ++axis) {
      const int row = kAxes * form[i].pole + axis;
      const double scaled = weight * form[i].factor * along[axis];
      // Between different poles the whole 3 by 3 block lies below the diagonal; within one pole it
      // does so up to the row's own axis.
      for (size_t j = 0; j <= i; ++j)
        for (int other = 0; other < (j < i ? kAxes : axis + 1); ++other)
          _coupled[band(row, kAxes * form[j].pole + other)] +=
              scaled * form[j].factor * along[other];
    }
  }
}

void PoleSystem::Add(const PoleForm& form, const VKMMathVector& target, double weight) {
  AddSquare(form, weight);
  for (const PoleTerm& term : form) _load[term.pole] += weight * term.factor * target;
}

void PoleSystem::AddAlong(const PoleForm& form, const VKMMathVector& direction, double target,
                          double weight) {
  AddSquareAlong(form, direction, weight);
  for (const PoleTerm& term : form) _load[term.pole] += weight * term.factor * target * direction;
}

void PoleSystem::AddArcFairing(const SplineBasis& basis, int arc, int order, double weight) {
  CheckIndex(arc + 1, basis.GetKnotVector().GetNumberOfArcs());
  // A derivative above the degree vanishes, so there is nothing to add.
  if (order > basis.GetDegree()) return;
  const auto bounds = std::span(basis.GetKnotVector().GetKnots()).subspan(arc, 2);
  PoleForm form;
  // The squared derivative has degree 2 (degree - order), which this many Gauss nodes integrate
  // exactly. For bending a cubic, two nodes do.
  for (const QuadratureNode& node : GaussNodes(bounds, basis.GetDegree() - order + 1)) {
    basis.Form(node.at, order, form);
    AddSquare(form, weight * node.weight);
  }
}

void PoleSystem::AddFairing(const SplineBasis& basis, int order, double weight) {
  for (int arc = 0; arc < basis.GetKnotVector().GetNumberOfArcs(); ++arc)
    AddArcFairing(basis, arc, order, weight);
}

void PoleSystem::AddFairing(const TensorBasis& basis, int orderU, int orderV, double weight) {
  Require(basis.GetPoleCount() <= _poleCount && basis.GetBandwidth() <= _bandwidth,
          "A basis lies outside the band");

  // The integral separates: its matrix is the Kronecker product of those of the two directions.
  PoleSystem alongU(basis[0]), alongV(basis[1]);
  // The weight enters in one direction alone, since the two matrices are multiplied.
  alongU.AddFairing(basis[0], orderU, weight);
  alongV.AddFairing(basis[1], orderV, 1);
  const Band band{_bandwidth}, bandU{alongU._bandwidth}, bandV{alongV._bandwidth};
  const int rowLength = alongV._poleCount;
  for (int u = 0; u < alongU._poleCount; ++u) {
    for (int otherU = bandU.FirstColumn(u); otherU <= u; ++otherU) {
      for (int v = 0; v < rowLength; ++v) {
        // Pole (u, v) has the index u * rowLength + v. Within the same u only the lower half is
        // wanted, but against an earlier u both sides of v are, and the missing upper half is read
        // mirrored through max and min.
        const int lastV = otherU == u ? v : std::min(rowLength - 1, v + bandV.width);
        for (int otherV = bandV.FirstColumn(v); otherV <= lastV; ++otherV)
          _shared[band(u * rowLength + v, otherU * rowLength + otherV)] +=
              alongU._shared[bandU(u, otherU)] *
              alongV._shared[bandV(std::max(v, otherV), std::min(v, otherV))];
      }
    }
  }
}

void PoleSystem::AddBending(const TensorBasis& basis, double weight, double scaleU, double scaleV) {
  // Turns derivatives by parameter into derivatives by length, with the area as a factor. Scales 2
  // and 1 with weight 1 give 2 / 16 = 0.125, 2 * 2 / 4 = 1 and 2 / 1 = 2.
  const double overArea = weight * scaleU * scaleV;
  AddFairing(basis, 2, 0, overArea / Square(scaleU * scaleU));
  AddFairing(basis, 1, 1, 2 * overArea / Square(scaleU * scaleV));
  AddFairing(basis, 0, 2, overArea / Square(scaleV * scaleV));
}

void PoleSystem::AddCondition(PoleForm form, std::optional<VKMMathVector> direction,
                              VKMMathVector target) {
  CheckForm(form);
  double squareLength = 0;
  for (const PoleTerm& term : form) squareLength += Square(term.factor);
  // Scales the form to unit length, so that violations of points and of derivatives compare.
  // Factors 3 and 4 with target 10 become 0.6 and 0.8 with target 2. A form of zeros stays as it
  // is, and a target other than zero then leaves Solve without a result.
  if (squareLength > 0) {
    const double length = std::sqrt(squareLength);
    for (PoleTerm& term : form) term.factor /= length;
    target /= length;
  }
  _conditions.push_back({std::move(form), direction, target});
}

void PoleSystem::Impose(const PoleForm& form, const VKMMathVector& target) {
  AddCondition(form, std::nullopt, target);
}

void PoleSystem::ImposeAlong(const PoleForm& form, const VKMMathVector& direction, double target) {
  Require(!direction.IsZero(), "A condition needs a direction");
  // Dividing by the square length rescales the target along with the direction: direction (0, 0,
  // 2) with target 6 becomes (0, 0, 1) with (0, 0, 3).
  AddCondition(form, direction.Normalized(), target / direction.SquareNorm() * direction);
}

std::optional<std::vector<VKMMathPoint>> PoleSystem::Solve() const {
  // The Solver alters its own copy, so more terms can be added afterwards and the system solved
  // again.
  const auto poles = Solver(*this).Run();
  if (!poles) return std::nullopt;
  return std::vector<VKMMathPoint>(poles->begin(), poles->end());
}

}  // namespace vkm
